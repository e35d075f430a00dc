/*
 * Implements the caption, font and picture helpers and the small widgets that pages are built
 * from. The widgets keep little state: setters store a value and ask for a repaint, and the paint
 * handlers draw from those values and the palette. Canvas leaves drawing and mouse handling to
 * callbacks, each of which may be unset. Missing pictures share one set of logged names, which a
 * registered reset handler clears.
 */
#include "ui/controls/Controls.h"

#include <QApplication>
#include <QCompleter>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QStandardItemModel>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimerEvent>
#include <QtMath>

#include "log/Logging.h"
#include "store/StateReset.h"

namespace ui {

// Only pairs are reduced: "A && B" becomes "A & B", while a single ampersand stays as it is.
QString captionText(const QString& caption) {
  QString out = caption;
  out.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return out;
}

// "R&D" becomes "R&&D", which a caption with mnemonics shows as "R&D". captionText() turns the
// result back into the original text.
QString doubleAmpersands(const QString& text) {
  QString out = text;
  out.replace(u'&', QStringLiteral("&&"));
  return out;
}

QFont systemFont(int pixels, bool bold) {
  QFont font = QApplication::font();
  // Changes a copy, so the application font itself keeps its size.
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QFont standardFont(bool bold) { return systemFont(kStandardFontSize, bold); }

QFont fixedFont(int pixels) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(pixels);
  return font;
}

QFont sansFont(int pixels) { return systemFont(pixels); }

void showInFront(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

bool isDarkAppearance() {
  // Lightness runs from 0 to 255: a window grey of 32 counts as dark, one of 240 as light.
  return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

namespace {

// The names of missing pictures logged this run; a state reset forgets them.
QSet<QString>& missingPicturesLogged() {
  // Built on first use, so it does not depend on the order in which static objects are
  // initialised.
  static QSet<QString> logged;
  return logged;
}

void forgetMissingPictures() { missingPicturesLogged().clear(); }

// Initialising this constant performs the registration; its value is not read. After a reset, a
// picture that is still missing is logged once more.
[[maybe_unused]] const bool kMissingPicturesResetRegistered =
    store::RegisterReset(store::ResetRank::Window, "missing pictures", &forgetMissingPictures);

}  // namespace

QPixmap pictureOrEmpty(const QPixmap& picture, const QSize& size, const QString& name) {
  if (!picture.isNull()) return picture;
  QSet<QString>& logged = missingPicturesLogged();
  if (!logged.contains(name)) {
    logged.insert(name);
    Logging::LogIt(
        QStringLiteral("The picture \"%1\" is missing; an empty one is shown").arg(name));
  }
  // A pixmap with a zero side would itself be null, so an unusable size falls back to 1 by 1.
  QPixmap empty(size.isValid() && !size.isEmpty() ? size : QSize(1, 1));
  // A new pixmap has undefined content until it is filled.
  empty.fill(Qt::transparent);
  return empty;
}

void setPlainToolTip(QWidget* w, const QString& text) {
  // Qt guesses rich text in tooltips; escaped text inside a pre-wrapped paragraph shows
  // exactly as given.
  w->setToolTip(text.isEmpty() ? QString()
                               : QStringLiteral("<p style='white-space:pre-wrap'>") +
                                     text.toHtmlEscaped() + QStringLiteral("</p>"));
}

BevelButton::BevelButton(QWidget* parent, Kind kind) : QToolButton(parent), kind_(kind) {
  setFocusPolicy(Qt::NoFocus);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setAutoRaise(false);
  // A Push button stays uncheckable, so setValue() has no effect on it and value() is false.
  if (kind_ != Push) setCheckable(true);
  if (kind_ == Sticky) {
    // A click presses it; only code releases it.
    connect(this, &QToolButton::toggled, this, [this](bool down) {
      // A second click has already released the button when this runs, so it is pressed again
      // unless setValue() caused the change.
      if (!down && !releasing_) {
        // Keeps the correction from emitting toggled a second time.
        QSignalBlocker block(this);
        setChecked(true);
      }
    });
  }
}

void BevelButton::setValue(bool down) {
  // toggled is emitted inside setChecked(), so the flag must be up around that call for a Sticky
  // button to come up.
  releasing_ = true;
  setChecked(down);
  releasing_ = false;
}

void BevelButton::setCaptionAtLeadingEdge(int offset) {
  // Any offset from 0 up turns this mode on, and a negative one counts as 0. The initial -1,
  // meaning the style's own caption placement, cannot be restored through here.
  leadingOffset_ = qMax(0, offset);
  update();
}

void BevelButton::paintEvent(QPaintEvent* event) {
  if (leadingOffset_ < 0) return QToolButton::paintEvent(event);
  // The bevel as the style draws it, without its caption; then the caption at the
  // leading edge.
  QStylePainter p(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  p.drawComplexControl(QStyle::CC_ToolButton, option);
  const QRect area = rect().adjusted(leadingOffset_, 0, -leadingOffset_, 0);
  p.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  // In a right-to-left layout the caption moves to the right edge. TextShowMnemonic handles
  // ampersands as a normal button caption does.
  p.drawText(QStyle::visualRect(layoutDirection(), rect(), area),
             int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)) |
                 Qt::TextShowMnemonic,
             caption);
}

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent) {
  // The size hint follows the minimum contents length, not the longest row.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void PopupMenu::addRow(const QString& text) {
  // A separator takes up a row number: after "A", "-", "B", the row "B" has index 2.
  if (text == QStringLiteral("-"))
    insertSeparator(count());
  else
    addItem(captionText(text));
}

void PopupMenu::addRows(const QStringList& rows) {
  for (const QString& row : rows) addRow(row);
}

void PopupMenu::deleteAllRows() { clear(); }

void PopupMenu::setRowTag(int row, const QVariant& tag) { setItemData(row, tag, Qt::UserRole); }

QVariant PopupMenu::rowTag(int row) const { return itemData(row, Qt::UserRole); }

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
  // Must come first, because the combo box has a completer only once it is editable.
  setEditable(true);
  // Pressing Return does not add the typed text to the rows.
  setInsertPolicy(QComboBox::NoInsert);
  completer()->setCompletionMode(QCompleter::InlineCompletion);
  completer()->setCaseSensitivity(Qt::CaseInsensitive);
}

void ComboBox::addRow(const QString& text) { addItem(captionText(text)); }

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

void TextField::setDigitMask(int digits) {
  // For 4 digits the pattern accepts "", "12" and "1234" but refuses a fifth digit or a letter.
  setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), this));
}

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TextArea::setHorizontalScrolling(bool on) {
  // Wrapping and scroll bar change together: unwrapped lines need the bar, wrapped ones fit the
  // width.
  setLineWrapMode(on ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
  // Clicks pass through to the widget underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool ProgressWheel::animating() const { return timer_ != 0; }

void ProgressWheel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(width() / 2.0, height() / 2.0);
  const double outer = qMin(width(), height()) / 2.0 - 1;
  const double inner = outer / 2.0;
  const QColor base = palette().color(QPalette::WindowText);
  for (int i = 0; i < 12; ++i) {
    QColor c = base;
    // Opacity rises around the wheel from the spoke at step_. At step 3, spoke 3 has 0.15, spoke 4
    // about 0.23 and spoke 2 the full 1.0. Adding 12 keeps the remainder from going negative.
    c.setAlphaF(0.15 + 0.85 * ((i + 12 - step_) % 12) / 11.0);
    p.setPen(QPen(c, qMax(1.5, outer / 5), Qt::SolidLine, Qt::RoundCap));
    // Spokes are 30 degrees apart, starting at the top and running clockwise, since y grows
    // downwards.
    const double a = i * M_PI / 6;
    p.drawLine(centre + QPointF(inner * qSin(a), -inner * qCos(a)),
               centre + QPointF(outer * qSin(a), -outer * qCos(a)));
  }
}

void ProgressWheel::showEvent(QShowEvent*) {
  // The check prevents a second timer whose predecessor could no longer be stopped. Twelve steps
  // of 80 ms make a turn in just under a second.
  if (!timer_) timer_ = startTimer(80);
}

void ProgressWheel::hideEvent(QHideEvent*) {
  if (timer_) killTimer(timer_);
  // Zero means no timer, which animating() and the next showEvent() rely on.
  timer_ = 0;
}

void ProgressWheel::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_) return;
  step_ = (step_ + 1) % 12;
  update();
}

// Tracking delivers move events even with no button held.
Canvas::Canvas(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void Canvas::setBackdrop(const QPixmap& picture) {
  backdrop_ = picture;
  update();
}

void Canvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!backdrop_.isNull()) p.drawPixmap(0, 0, backdrop_);
  // The handler shares this painter, so it draws over the backdrop.
  if (onPaint) onPaint(p);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Without a handler, or when it returns false, the press is ignored and goes on to the parent,
  // and the matching release is not reported.
  pressed_ = onMouseDown ? onMouseDown(at.x(), at.y()) : false;
  if (!pressed_) event->ignore();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return event->ignore();
  // Cleared before the handler runs, so the press is already over for any code it calls.
  pressed_ = false;
  const QPoint at = event->position().toPoint();
  if (onMouseUp) onMouseUp(at.x(), at.y());
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (onMouseMove) onMouseMove(at.x(), at.y());
}

void Canvas::leaveEvent(QEvent*) {
  if (onMouseExit) onMouseExit();
}

Shape::Shape(QWidget* parent, Kind kind) : QWidget(parent), kind_(kind) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setFillColor(const QColor& color) {
  fill_ = color;
  update();
}

void Shape::setBorderColor(const QColor& color) {
  border_ = color;
  update();
}

void Shape::setBorderWidth(int width) {
  borderWidth_ = width;
  update();
}

void Shape::setCornerRadius(int radius) {
  radius_ = radius;
  update();
}

void Shape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  switch (kind_) {
    case Rectangle: {
      // Smoothing is needed only for rounded corners; square ones keep hard edges.
      p.setRenderHint(QPainter::Antialiasing, radius_ > 0);
      p.setBrush(fill_);
      p.setPen(borderWidth_ > 0 ? QPen(border_, borderWidth_) : Qt::NoPen);
      // A pen is centred on its path, so half its width would fall outside the widget. A border of
      // 3 moves the rectangle in by 1.5 on each side.
      const double inset = borderWidth_ / 2.0;
      p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_, radius_);
      break;
    }
    case Line:
      // A line fills its box: horizontal when wider than high.
      p.setPen(QPen(border_, qMax(1, borderWidth_)));
      if (width() >= height())
        p.drawLine(0, height() / 2, width(), height() / 2);
      else
        p.drawLine(width() / 2, 0, width() / 2, height());
      break;
    // A dark line with a light one just below or to the right looks engraved. The colours come
    // from the palette, not from the border setting. Both lines fit from a thickness of 3 pixels,
    // where they fall on 1 and 2.
    case Separator: {
      const QColor dark = palette().color(QPalette::Mid);
      const QColor light = palette().color(QPalette::Light);
      if (width() >= height()) {
        p.setPen(dark);
        p.drawLine(0, height() / 2, width(), height() / 2);
        p.setPen(light);
        p.drawLine(0, height() / 2 + 1, width(), height() / 2 + 1);
      } else {
        p.setPen(dark);
        p.drawLine(width() / 2, 0, width() / 2, height());
        p.setPen(light);
        p.drawLine(width() / 2 + 1, 0, width() / 2 + 1, height());
      }
      break;
    }
  }
}

}  // namespace ui
