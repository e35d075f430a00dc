#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QTabWidget>

#include "support/PageHarness.h"
#include "support/QtPrinters.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/script/ScriptTab.h"

// The script tab as the Programs page holds it: the second of TabPanel1's four tabs, the tab
// panel at its place on page 0, anchored top, right and bottom.
class ScriptTabFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    tabs = ui::place(new QTabWidget(harness.page(0)), QStringLiteral("TabPanel1"),
                     QRect(184, 30, 860, 598),
                     ui::Anchors(ui::AnchorTop | ui::AnchorRight | ui::AnchorBottom));
    const char* captions[] = {"Program Properties && Times", "Script", "Pre/Post Schedule",
                              "Notes"};
    for (int i = 0; i < 4; ++i)
      pages[i] = ui::addTabPage(tabs, QString::fromUtf8(captions[i]),
                                QStringLiteral("TabPanel1Tab%1").arg(i + 1));
    script = new ScriptTab(pages[1]);
    tabs->setCurrentIndex(1);
    harness.showPage(0);
    harness.show();
  }

  QWidget* control(const char* name) const {
    return pages[1]->findChild<QWidget*>(QString::fromUtf8(name));
  }

  PageHarness harness;
  QTabWidget* tabs = nullptr;
  QWidget* pages[4] = {};
  ScriptTab* script = nullptr;
};
