#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "support/PageChecks.h"
#include "ui/controls/Controls.h"

// The track-prep page tests' tables: one row a control with its member, its kind and how
// it moves and stretches when the window grows by 300 x 200. The checks are the shared ones.

template <class Page>
struct PageControl {
  const char* name;
  std::function<QWidget*(const Page&)> member;
  page_checks::Kind kind;
  int dx = 0, dy = 0, dw = 0, dh = 0;
};

#define PAGE_CONTROL(Page, Name, Kind, ...)                                                        \
  PageControl<Page> {                                                                              \
#Name, [](const Page& p) -> QWidget* { return p.Name; }, page_checks::kinds::Kind, __VA_ARGS__ \
  }

using page_checks::kLeftAligned;
using page_checks::kNoAlignment;
using page_checks::kRightAligned;
constexpr int kStandardPixels = ui::kStandardFontSize;

inline QWidget* controlNamed(const QWidget* page, const char* name) {
  return page->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

template <class Page>
QStringList namesOf(const std::vector<PageControl<Page>>& table) {
  QStringList names;
  for (const PageControl<Page>& c : table) names << c.name;
  return names;
}

// The table as the shared checks take it: the controls in `container`, and their moves.
template <class Page>
std::vector<page_checks::Control> controlsIn(const QWidget* container, const Page& page,
                                             const std::vector<PageControl<Page>>& table) {
  std::vector<page_checks::Control> controls;
  for (const PageControl<Page>& c : table)
    controls.push_back({c.name, c.member(page), c.kind, container});
  return controls;
}
template <class Page>
std::vector<page_checks::Move> movesOf(const std::vector<PageControl<Page>>& table) {
  std::vector<page_checks::Move> moves;
  for (const PageControl<Page>& c : table) moves.push_back({c.name, c.dx, c.dy, c.dw, c.dh});
  return moves;
}

using page_checks::FirstState;
using page_checks::tabChain;
