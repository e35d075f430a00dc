#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/PageHarness.h"
#include "support/QtPrinters.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"

// Checks the two track-prep page tests share.

inline std::ostream& operator<<(std::ostream& os, const QRect& r) {
  return os << '(' << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}

template <class T>
bool is(const QObject* o) {
  return qobject_cast<const T*>(o) != nullptr;
}

// One control of a page: its name, its member, its kind, and how it moves and stretches
// when the window grows by 300 x 200.
template <class Page>
struct PageControl {
  const char* name;
  std::function<QWidget*(const Page&)> member;
  std::function<bool(const QObject*)> kind;
  int dx = 0, dy = 0, dw = 0, dh = 0;
};

#define PAGE_CONTROL(Page, Name, Kind, ...)                                          \
  PageControl<Page> {                                                                \
#Name, [](const Page& p) -> QWidget* { return p.Name; }, is < Kind>, __VA_ARGS__ \
  }

inline QWidget* controlNamed(const QWidget* page, const char* name) {
  return page->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

// Every control is on the page under its name, is its member and of its kind, and the page
// holds nothing else, in the table's order (a control made later lies above).
template <class Page>
void expectControls(const QWidget* container, const Page& page,
                    const std::vector<PageControl<Page>>& table) {
  QStringList expected;
  for (const PageControl<Page>& c : table) {
    SCOPED_TRACE(c.name);
    QWidget* found = controlNamed(container, c.name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, c.member(page));
    EXPECT_TRUE(c.kind(found));
    expected << c.name;
  }
  QStringList made;
  for (const QObject* child : container->children())
    if (child->isWidgetType()) made << child->objectName();
  EXPECT_EQ(made, expected);
}

// Where each control stands now, by name.
template <class Page>
std::map<std::string, QRect> placesNow(const QWidget* container,
                                       const std::vector<PageControl<Page>>& table) {
  std::map<std::string, QRect> places;
  for (const PageControl<Page>& c : table)
    places[c.name] = ui::windowRect(controlNamed(container, c.name));
  return places;
}

// Each control moved and stretched from where it stood by its row's amounts.
template <class Page>
void expectMovedBy(const QWidget* container, const std::vector<PageControl<Page>>& table,
                   const std::map<std::string, QRect>& before) {
  for (const PageControl<Page>& c : table)
    EXPECT_EQ(ui::windowRect(controlNamed(container, c.name)),
              movedRect(before.at(c.name), c.dx, c.dy, c.dw, c.dh))
        << c.name;
}

// The page's controls that Tab visits, in the window's focus chain, starting at `first`.
inline QStringList tabChain(const QWidget* page, QWidget* first) {
  QStringList names;
  QWidget* w = first;
  do {
    if (w->parentWidget() == page && (w->focusPolicy() & Qt::TabFocus)) names << w->objectName();
    w = w->nextInFocusChain();
  } while (w && w != first);
  return names;
}

// A control right after creation: enabled or not, a label's horizontal alignment (other
// kinds have none) and its font size in pixels. Every control starts shown.
struct FirstState {
  const char* name;
  bool enabled;
  Qt::Alignment alignment;
  int pixels;
};
constexpr Qt::Alignment kNoAlignment;
constexpr Qt::Alignment kLeftAligned = Qt::AlignLeft;
constexpr Qt::Alignment kRightAligned = Qt::AlignRight;
constexpr int kStandardPixels = ui::kStandardFontSize;

// One row for every control of the table, in its order, each starting as its row says.
template <class Page>
void expectFirstStates(const QWidget* container, const std::vector<PageControl<Page>>& table,
                       const std::vector<FirstState>& rows) {
  QStringList tableNames, rowNames;
  for (const PageControl<Page>& c : table) tableNames << c.name;
  for (const FirstState& r : rows) rowNames << r.name;
  EXPECT_EQ(rowNames, tableNames);
  for (const FirstState& r : rows) {
    SCOPED_TRACE(r.name);
    const QWidget* w = controlNamed(container, r.name);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisibleTo(container));
    EXPECT_EQ(w->isEnabled(), r.enabled);
    EXPECT_EQ(w->font().pixelSize(), r.pixels);
    EXPECT_FALSE(w->font().bold());
    if (const auto* l = qobject_cast<const QLabel*>(w))
      EXPECT_EQ(l->alignment() & Qt::AlignHorizontal_Mask, r.alignment);
    else
      EXPECT_EQ(r.alignment, kNoAlignment) << "only labels are given an alignment";
  }
}

// The edge a control keeps when its caption widens it.
enum class WidenedEdge { Left, Right };

// At the design size each control stands on its design rect. Those in `widened` have a
// caption wider than their box: they keep the given edge, their top and their height, and
// are wider than designed.
template <class Page>
void expectAtDesignRects(const QWidget* container, const std::vector<PageControl<Page>>& table,
                         const std::map<std::string, WidenedEdge>& widened) {
  for (const PageControl<Page>& c : table) {
    SCOPED_TRACE(c.name);
    const QWidget* w = controlNamed(container, c.name);
    const QRect design = ui::designRect(w);
    const QRect now = ui::windowRect(w);
    const auto edge = widened.find(c.name);
    if (edge == widened.end()) {
      EXPECT_EQ(now, design);
      continue;
    }
    if (edge->second == WidenedEdge::Left)
      EXPECT_EQ(now.left(), design.left());
    else
      EXPECT_EQ(now.right(), design.right());
    EXPECT_EQ(now.top(), design.top());
    EXPECT_EQ(now.height(), design.height());
    EXPECT_GT(now.width(), design.width());
  }
  size_t listed = 0;
  for (const PageControl<Page>& c : table) listed += widened.count(c.name);
  EXPECT_EQ(listed, widened.size()) << "a widened control missing from the table";
}
