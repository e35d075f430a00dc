/*
 * Positions child widgets from stored design rects instead of from size hints. placeWidget() hands
 * a control to its parent's AnchorLayout, where add() records the rect and puts the control in
 * place at once. Each later pass through setGeometry() starts again from the stored rects,
 * subtracts designOrigin(), applies growth() by the anchors and then widens captions that do not
 * fit. The design rect also lives on the widget as a dynamic property, and nested layouts read
 * their origin and design size from it. A container therefore needs its own design rect before its
 * children are added.
 */
#include "ui/controls/AnchorLayout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QWidget>

namespace ui {

namespace {

// Dynamic property names. The first holds the rect read by designRect(), the second marks the
// widget where windowRect() stops climbing.
const char* const kDesignRect = "qsDesignRect";
const char* const kDesignRoot = "qsDesignRoot";

// The width a control needs to show its caption whole. Push and tool buttons count the
// caption and icon with a small margin, not the style's full padding, so a caption that
// fits its design box leaves the box as it is.
int captionWidth(const QWidget* w) {
  const auto* button = qobject_cast<const QAbstractButton*>(w);
  if (!button) return w->sizeHint().width();
  QString caption = button->text();
  // A doubled ampersand is parked as a control character while the single mnemonic marks are
  // removed, then put back as one. "Cut && &Paste" is measured as "Cut & Paste".
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  caption.remove(u'&');
  caption.replace(u'\x01', u'&');
  const int text = button->fontMetrics().horizontalAdvance(caption);
  // A check box or radio button needs its indicator, the gap and the caption, not the
  // style's padding around them all.
  const bool check = qobject_cast<const QCheckBox*>(w) != nullptr;
  if (check || qobject_cast<const QRadioButton*>(w)) {
    const QStyle* style = button->style();
    const int indicator = style->pixelMetric(
        check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, button);
    const int spacing = style->pixelMetric(
        check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr,
        button);
    // With an indicator of 16, a spacing of 6 and a text of 50 this gives 74. Without a caption
    // the spacing drops out and 18 remains.
    return indicator + (caption.isEmpty() ? 0 : spacing + text) + 2;
  }
  // A text of 40 needs 46, and a 16 pixel icon beside it makes 64. An icon alone needs 20.
  int width = caption.isEmpty() ? 0 : text + 6;
  if (!button->icon().isNull()) width += button->iconSize().width() + (caption.isEmpty() ? 4 : 2);
  return width;
}

}  // namespace

// One placed child. The layout owns the entry and its item, while the widget belongs to its Qt
// parent. The design rect stays in window coordinates and is not altered by layout passes.
struct AnchorLayout::Entry {
  QWidgetItem* item;
  QRect design;
  Anchors anchors;
  bool growToFit = false;
  bool keepRight = false;
  // Labels and buttons: growing and the kept edge follow the control's own settings.
  bool automatic = false;
};

AnchorLayout::AnchorLayout(QWidget* container, QWidget* designed)
    : QLayout(container), designed_(designed ? designed : container) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(0);
  // The layout does not impose a minimum or maximum size on its container. Sizes run from the
  // container down to the children.
  setSizeConstraint(QLayout::SetNoConstraint);
}

AnchorLayout::~AnchorLayout() {
  for (Entry* e : entries_) {
    // Deleting a QWidgetItem leaves its widget alive.
    delete e->item;
    delete e;
  }
}

void AnchorLayout::add(QWidget* child, const QRect& rect, Anchors anchors) {
  addChildWidget(child);
  auto* e = new Entry{new QWidgetItem(child), rect, anchors};
  // Lets the child act as the designed widget of a nested layout, as a group box does for its own
  // children.
  child->setProperty(kDesignRect, rect);
  e->growToFit = qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child);
  e->automatic = true;
  entries_.append(e);
  // Placed at once, so a control has its design geometry before the first layout pass.
  const QPoint origin = designOrigin();
  // Window coordinates become container coordinates: with an origin of (20, 40), a rect at (30,
  // 60) lands at (10, 20).
  child->setGeometry(rect.translated(-origin));
  invalidate();
}

void AnchorLayout::setGrowToFit(QWidget* child, bool grow, bool keepRight) {
  for (Entry* e : entries_) {
    if (e->item->widget() == child) {
      e->growToFit = grow;
      e->keepRight = keepRight;
      // From here on the caller's two values hold, and setGeometry() no longer consults the
      // label's word wrap, scaled contents or alignment.
      e->automatic = false;
    }
  }
  invalidate();
}

void AnchorLayout::setDesignRect(QWidget* child, const QRect& rect) {
  for (Entry* e : entries_) {
    if (e->item->widget() == child) e->design = rect;
  }
  // The entry and the property must change together, since layouts nested in the child take their
  // origin from the property.
  child->setProperty(kDesignRect, rect);
  invalidate();
  // Places the children again right away instead of waiting for the next layout pass.
  if (parentWidget()) setGeometry(parentWidget()->rect());
}

// Can be negative: a design of 400 by 300 shown at 460 by 290 gives (60, -10). Without a design
// rect it is zero, so children keep their design size.
QSize AnchorLayout::growth() const {
  const QRect design = designRect(designed_);
  if (design.isNull()) return {0, 0};
  return designed_->size() - design.size();
}

QPoint AnchorLayout::designOrigin() const {
  QPoint origin = designRect(designed_).topLeft();
  QWidget* container = parentWidget();
  // mapTo() needs a real ancestor, hence the test. For a tab widget designed at (10, 20) whose
  // page sits at (2, 25) inside it, the origin is (12, 45).
  if (container && container != designed_ && designed_->isAncestorOf(container))
    origin += container->mapTo(designed_, QPoint(0, 0));
  return origin;
}

void AnchorLayout::addItem(QLayoutItem* item) {
  // Only add() places children; a stray item keeps its own geometry.
  entries_.append(new Entry{dynamic_cast<QWidgetItem*>(item) ? static_cast<QWidgetItem*>(item)
                                                             : new QWidgetItem(item->widget()),
                            item->geometry(), kLeftTop});
}

QLayoutItem* AnchorLayout::itemAt(int index) const {
  return index >= 0 && index < entries_.size() ? entries_[index]->item : nullptr;
}

// The entry is freed here, but the item passes to the caller, who must delete it.
QLayoutItem* AnchorLayout::takeAt(int index) {
  if (index < 0 || index >= entries_.size()) return nullptr;
  Entry* e = entries_.takeAt(index);
  QLayoutItem* item = e->item;
  delete e;
  return item;
}

int AnchorLayout::count() const { return static_cast<int>(entries_.size()); }

QSize AnchorLayout::sizeHint() const {
  const QRect design = designRect(designed_);
  return design.isNull() ? QSize(0, 0) : design.size();
}

QSize AnchorLayout::minimumSize() const {
  // Only the window's own content area holds the window at its design size.
  return designed_->isWindow() || designed_->parentWidget() == nullptr ? sizeHint() : QSize(0, 0);
}

void AnchorLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QSize grown = growth();
  const QPoint origin = designOrigin();
  for (Entry* e : entries_) {
    QWidget* w = e->item->widget();
    if (!w) continue;
    // Starting from the design rect each time keeps repeated resizes from adding up.
    QRect r = e->design.translated(-origin);
    // With a growth of 60, a box at 10 that is 100 wide becomes 160 wide when anchored on both
    // sides, and moves to 70 when anchored right only.
    if (e->anchors & AnchorRight) {
      if (e->anchors & AnchorLeft)
        r.setWidth(r.width() + grown.width());
      else
        r.moveLeft(r.left() + grown.width());
    }
    if (e->anchors & AnchorBottom) {
      if (e->anchors & AnchorTop)
        r.setHeight(r.height() + grown.height());
      else
        r.moveTop(r.top() + grown.height());
    }
    bool grow = e->growToFit;
    bool keepRight = e->keepRight;
    if (e->automatic) {
      keepRight = (e->anchors & AnchorRight) && !(e->anchors & AnchorLeft);
      if (auto* label = qobject_cast<QLabel*>(w)) {
        // Wrapped text and scaled pictures adapt to the box, so such labels keep their width.
        grow = !label->wordWrap() && !label->hasScaledContents();
        keepRight = keepRight || (label->alignment() & Qt::AlignRight);
      }
    }
    if (grow) {
      // Measured after the anchors are applied, since a stretched box may already hold the
      // caption.
      const int wanted = captionWidth(w);
      if (wanted > r.width()) {
        if (keepRight)
          r.setLeft(r.right() + 1 - wanted);
        else
          r.setWidth(wanted);
      }
    }
    // A container smaller than its design can push a stretched size below zero.
    r.setWidth(qMax(0, r.width()));
    r.setHeight(qMax(0, r.height()));
    w->setGeometry(r);
  }
}

QWidget* addPanelPage(QStackedWidget* panel, const QString& name) {
  auto* page = new QWidget(panel);
  page->setObjectName(name);
  // The page has no design rect of its own, so origin and growth come from the panel.
  new AnchorLayout(page, panel);
  panel->addWidget(page);
  return page;
}

QWidget* addTabPage(QTabWidget* tabs, const QString& caption, const QString& name) {
  auto* page = new QWidget;
  page->setObjectName(name);
  // The page's offset inside the tab widget is looked up at each placement, not here, so the
  // layout can be made before the page is inserted.
  new AnchorLayout(page, tabs);
  tabs->addTab(page, caption);
  return page;
}

AnchorLayout* makeContainer(QWidget* container) { return new AnchorLayout(container); }

QRect designRect(const QWidget* w) {
  if (!w) return {};
  const QVariant v = w->property(kDesignRect);
  return v.isValid() ? v.toRect() : QRect();
}

void setDesignRoot(QWidget* root, const QSize& designSize) {
  root->setProperty(kDesignRect, QRect(QPoint(0, 0), designSize));
  root->setProperty(kDesignRoot, true);
}

QRect windowRect(const QWidget* w) {
  const QWidget* root = w;
  // Stops at the marked design root, at a window or at a widget without a parent, whichever comes
  // first. w must not be null.
  while (root->parentWidget() && !root->property(kDesignRoot).toBool() && !root->isWindow())
    root = root->parentWidget();
  if (w == root) return QRect(QPoint(0, 0), w->size());
  return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
}

void placeWidget(QWidget* w, const QString& name, const QRect& design, Anchors anchors) {
  w->setObjectName(name);
  if (auto* label = qobject_cast<QLabel*>(w)) label->setTextFormat(Qt::PlainText);
  QWidget* container = w->parentWidget();
  auto* layout = container ? dynamic_cast<AnchorLayout*>(container->layout()) : nullptr;
  if (layout) {
    layout->add(w, design, anchors);
  } else {
    // Without an AnchorLayout the rect is used directly as parent coordinates, and anchors have no
    // effect. The property is still set, so designRect() works for the control.
    w->setProperty(kDesignRect, design);
    w->setGeometry(design);
  }
}

}  // namespace ui
