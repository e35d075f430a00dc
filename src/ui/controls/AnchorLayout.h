#pragma once

#include <QLayout>
#include <QList>
#include <QRect>

class QStackedWidget;
class QTabWidget;

namespace ui {

// The edges of its container that a control keeps its distance to when the container
// changes size. Left and right: the control stretches; right only: it moves; neither:
// it keeps its distance to the left edge (likewise top and bottom).
enum Anchor { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };
Q_DECLARE_FLAGS(Anchors, Anchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors)
constexpr Anchors kLeftTop = Anchors(AnchorLeft | AnchorTop);
constexpr Anchors kAllSides = Anchors(AnchorLeft | AnchorTop | AnchorRight | AnchorBottom);
// The sets the pages use besides those. Anchored to neither vertical edge, a control keeps
// its distance to the top edge.
constexpr Anchors kLeftOnly = Anchors(AnchorLeft);
constexpr Anchors kTopOnly = Anchors(AnchorTop);
constexpr Anchors kTopRight = Anchors(AnchorTop | AnchorRight);
constexpr Anchors kLeftBottom = Anchors(AnchorLeft | AnchorBottom);
constexpr Anchors kRightBottom = Anchors(AnchorRight | AnchorBottom);
constexpr Anchors kLeftTopRight = Anchors(AnchorLeft | AnchorTop | AnchorRight);
constexpr Anchors kLeftTopBottom = Anchors(AnchorLeft | AnchorTop | AnchorBottom);
constexpr Anchors kLeftRight = Anchors(AnchorLeft | AnchorRight);
constexpr Anchors kLeftRightBottom = Anchors(AnchorLeft | AnchorRight | AnchorBottom);
constexpr Anchors kTopRightBottom = Anchors(AnchorTop | AnchorRight | AnchorBottom);

// Places each child of one container at its design rect, given in window coordinates,
// and moves or stretches it by its anchors when the container grows. The container's
// design origin is the design position of `designed` (the container itself, or the
// anchored ancestor it fills, such as a tab widget for its tab pages) plus the offset
// Qt gives the container inside that ancestor, so children land on their design pixel
// whatever the tab bar's height. No scaling, no spacing.
class AnchorLayout : public QLayout {
 public:
  // designed: the widget whose design rect gives this container's origin and design
  // size; nullptr means the container itself. The layout is installed on the container.
  explicit AnchorLayout(QWidget* container, QWidget* designed = nullptr);
  ~AnchorLayout() override;

  // Adds a child of the container at its design rect (window coordinates).
  void add(QWidget* child, const QRect& designRect, Anchors anchors);
  // A caption wider than the box widens the control (default on for labels and buttons):
  // keepRight keeps the right edge (right-anchored or right-aligned controls).
  void setGrowToFit(QWidget* child, bool grow, bool keepRight);
  // Changes a child's design rect (code that moves a control).
  void setDesignRect(QWidget* child, const QRect& designRect);

  // The container's growth over its design size.
  QSize growth() const;

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  struct Entry;
  QPoint designOrigin() const;
  QWidget* designed_;
  QList<Entry*> entries_;
};

// A new page of a page panel (QStackedWidget) or tab widget, with its AnchorLayout: its
// children are placed in window coordinates counting from where Qt puts the page.
QWidget* addPanelPage(QStackedWidget* panel, const QString& name);
QWidget* addTabPage(QTabWidget* tabs, const QString& caption, const QString& name);
// Gives a container placed at its design rect (a group box) an AnchorLayout of its own.
AnchorLayout* makeContainer(QWidget* container);

// The design rect a control was placed at (window coordinates); null if none.
QRect designRect(const QWidget* w);
// Marks the widget whose top-left is the window's design origin (the main window's
// content area, under the toolbar), with its design size.
void setDesignRoot(QWidget* root, const QSize& designSize);
// A widget's rect in design coordinates (relative to its design root), as placed now.
QRect windowRect(const QWidget* w);

// Sets the object name, adds w (a child of container) to the container's AnchorLayout at
// its design rect. Labels get plain text; labels and buttons grow to fit their caption.
template <class W>
W* place(W* w, const QString& name, const QRect& design, Anchors anchors = kLeftTop);
void placeWidget(QWidget* w, const QString& name, const QRect& design, Anchors anchors);

template <class W>
W* place(W* w, const QString& name, const QRect& design, Anchors anchors) {
  placeWidget(w, name, design, anchors);
  return w;
}

}  // namespace ui
