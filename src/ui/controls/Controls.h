#pragma once

#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QString>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <functional>

class QPainter;

// The control kinds of the window's pages, as thin Qt widgets.
namespace ui {

// "&&" in a caption shows one "&". Qt does this itself for buttons, check boxes, tabs,
// actions and group titles; labels, menu rows, headings and cells pass through here.
QString captionText(const QString& caption);
// Free text (a file or program name) made safe for a caption that Qt reads mnemonics in.
QString doubleAmpersands(const QString& text);

// "System" n pt: the application font at n pixels (a point was a pixel on the original).
QFont systemFont(int pixels, bool bold = false);
// "System" at its standard size: 13 pixels, the size controls without a size of their
// own take (the content area's default is the 11 of most controls).
constexpr int kStandardFontSize = 13;
QFont standardFont(bool bold = false);
// "Monaco": the system's fixed font at n pixels.
QFont fixedFont(int pixels);
// "Lucida Sans": the application font at n pixels.
QFont sansFont(int pixels);

// Whether the desktop shows dark windows: the palette's window colour darker than
// mid-grey (Qt 6.4 has no colour-scheme query).
bool isDarkAppearance();
// Shows a window, brings it to the front and makes it the active one.
void showInFront(QWidget* window);

// The picture, or where it did not load an empty (transparent) one of the size it is
// shown at; a missing picture is logged once per name.
QPixmap pictureOrEmpty(const QPixmap& picture, const QSize& size, const QString& name);

// A tooltip shown as the plain text given.
void setPlainToolTip(QWidget* w, const QString& text);

// Bevel button: a tool button of one of three kinds. Push springs back; Toggle changes
// between down and up on each click (its value is true while down); Sticky goes down on
// a click and comes up only by code (setValue(false)).
class BevelButton : public QToolButton {
  Q_OBJECT
 public:
  enum Kind { Push, Toggle, Sticky };
  explicit BevelButton(QWidget* parent, Kind kind = Push);
  Kind kind() const { return kind_; }
  bool value() const { return isChecked(); }
  void setValue(bool down);
  // The caption at the button's leading edge, offset pixels in, instead of centred.
  void setCaptionAtLeadingEdge(int offset);
  bool captionAtLeadingEdge() const { return leadingOffset_ >= 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
  bool releasing_ = false;
  int leadingOffset_ = -1;
};

// Pop-up menu: a combo box whose "-" rows are separators, so row numbers hold.
// listIndex() is -1 with no row selected.
class PopupMenu : public QComboBox {
  Q_OBJECT
 public:
  explicit PopupMenu(QWidget* parent);
  void addRow(const QString& text);  // "-" adds a separator; text passes captionText
  void addRows(const QStringList& rows);
  void deleteAllRows();
  int listIndex() const { return currentIndex(); }
  void setListIndex(int row) { setCurrentIndex(row); }
  int listCount() const { return count(); }
  QString rowText(int row) const { return itemText(row); }
  void setRowTag(int row, const QVariant& tag);
  QVariant rowTag(int row) const;
};

// Combo box: an editable combo box that completes from its rows.
class ComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ComboBox(QWidget* parent);
  void addRow(const QString& text);
};

// Text field: a line edit. A mask of "####" takes at most four digits.
class TextField : public QLineEdit {
  Q_OBJECT
 public:
  explicit TextField(QWidget* parent);
  void setDigitMask(int digits);
};

// Text area: plain text only; a horizontal scroll bar means no wrapping.
class TextArea : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TextArea(QWidget* parent);
  void setHorizontalScrolling(bool on);
};

// A small spinner that animates only while shown.
class ProgressWheel : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressWheel(QWidget* parent);
  bool animating() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  int timer_ = 0;
  int step_ = 0;
};

// Canvas: a widget that paints its backdrop picture, then calls its page's handlers.
// Mouse handlers get coordinates relative to the canvas; onMouseDown returns true to
// receive the mouse-up.
class Canvas : public QWidget {
  Q_OBJECT
 public:
  explicit Canvas(QWidget* parent);
  void setBackdrop(const QPixmap& picture);
  QPixmap backdrop() const { return backdrop_; }

  std::function<void(QPainter&)> onPaint;
  std::function<bool(int x, int y)> onMouseDown;
  std::function<void(int x, int y)> onMouseUp;
  std::function<void(int x, int y)> onMouseMove;
  std::function<void()> onMouseExit;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPixmap backdrop_;
  bool pressed_ = false;
};

// Rectangle, Line and Separator: painted in the colours their page gives.
class Shape : public QWidget {
  Q_OBJECT
 public:
  enum Kind { Rectangle, Line, Separator };
  Shape(QWidget* parent, Kind kind);
  Kind kind() const { return kind_; }
  void setFillColor(const QColor& color);
  void setBorderColor(const QColor& color);
  void setBorderWidth(int width);
  void setCornerRadius(int radius);
  QColor fillColor() const { return fill_; }
  QColor borderColor() const { return border_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
  QColor fill_ = Qt::transparent;
  QColor border_ = QColor(0x7D, 0x7D, 0x7D);
  int borderWidth_ = 1;
  int radius_ = 0;
};

}  // namespace ui
