#pragma once

#include <gtest/gtest.h>

#include <QFont>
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

// The application font's own size, which the "system size" controls keep.
inline bool hasDefaultSize(const QWidget* w, const QFont& appFont) {
  return w->font().pixelSize() == appFont.pixelSize() &&
         w->font().pointSizeF() == appFont.pointSizeF();
}
