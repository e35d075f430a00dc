#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "support/PageHarness.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"

// Checks the Tasks and Silence Sensor page tests share: control kinds, creation order and
// the anchor table after the window grows.

inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << '(' << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}

namespace page_checks {

using KindCheck = bool (*)(const QWidget*);

template <class T>
bool isKind(const QWidget* w) {
  return qobject_cast<const T*>(w) != nullptr;
}

// A pop-up menu, not the editable combo box.
inline bool isPopupMenu(const QWidget* w) {
  const auto* menu = qobject_cast<const ui::PopupMenu*>(w);
  return menu && !menu->isEditable();
}

inline bool isSeparator(const QWidget* w) {
  const auto* shape = qobject_cast<const ui::Shape*>(w);
  return shape && shape->kind() == ui::Shape::Separator;
}

template <ui::BevelButton::Kind kind>
bool isBevel(const QWidget* w) {
  const auto* b = qobject_cast<const ui::BevelButton*>(w);
  return b && b->kind() == kind;
}

// One control of a page: its name, the page member holding it and its kind.
struct Control {
  const char* name;
  QWidget* member;
  KindCheck kind;
};

// Each control is found under its name in root, is the member of that name, of its kind,
// a child of container, and the named children of container were made in this order
// (which is also the keyboard's tab order).
inline void expectControls(const QWidget* root, const QWidget* container,
                           std::initializer_list<Control> controls) {
  QStringList expected;
  for (const Control& c : controls) {
    const auto* w = root->findChild<QWidget*>(QString::fromLatin1(c.name));
    EXPECT_NE(w, nullptr) << c.name;
    EXPECT_EQ(w, c.member) << c.name;
    EXPECT_TRUE(w && c.kind(w)) << c.name;
    EXPECT_TRUE(w && w->parentWidget() == container) << c.name;
    expected << QString::fromLatin1(c.name);
  }
  QStringList made;
  for (const QObject* child : container->children())
    if (child->isWidgetType() && expected.contains(child->objectName()))
      made << child->objectName();
  EXPECT_EQ(made, expected);
}

// How a control moves (dx, dy) and stretches (dw, dh) when the window grows.
struct AnchorMove {
  const char* name;
  int dx, dy, dw, dh;
};

// A control whose caption is wider than its box: it widens, keeping one edge.
struct Overflow {
  const char* name;
  bool keepsRight;
};

// Shows the harness at the design size, where each control is at its design rect but the
// overflowing ones, widened from their kept edge; then grows it by 300 x 200 and expects
// each control's rect moved and stretched as the table says.
inline void expectAnchors(PageHarness& harness, std::initializer_list<AnchorMove> moves,
                          std::initializer_list<Overflow> overflows = {}) {
  harness.show();
  std::vector<QRect> start;
  for (const AnchorMove& m : moves) {
    const auto* w = harness.root()->findChild<QWidget*>(QString::fromLatin1(m.name));
    EXPECT_NE(w, nullptr) << m.name;
    const QRect design = w ? ui::designRect(w) : QRect();
    const QRect now = w ? ui::windowRect(w) : QRect();
    start.push_back(now);
    EXPECT_FALSE(design.isNull()) << m.name;
    const Overflow* overflow = nullptr;
    for (const Overflow& o : overflows)
      if (qstrcmp(o.name, m.name) == 0) overflow = &o;
    if (!overflow) {
      EXPECT_EQ(now, design) << m.name;
      continue;
    }
    EXPECT_EQ(now.top(), design.top()) << m.name;
    EXPECT_EQ(now.height(), design.height()) << m.name;
    EXPECT_GT(now.width(), design.width()) << m.name;
    if (overflow->keepsRight) {
      EXPECT_EQ(now.right(), design.right()) << m.name;
    } else {
      EXPECT_EQ(now.left(), design.left()) << m.name;
    }
  }
  harness.grow(300, 200);
  size_t i = 0;
  for (const AnchorMove& m : moves) {
    const auto* w = harness.root()->findChild<QWidget*>(QString::fromLatin1(m.name));
    if (w) {
      EXPECT_EQ(ui::windowRect(w), movedRect(start[i], m.dx, m.dy, m.dw, m.dh)) << m.name;
    }
    ++i;
  }
}

}  // namespace page_checks
