#include <QPalette>
#include <QStackedWidget>
#include <QTabWidget>

#include "podcasts/ui/PodcastsPage.h"
#include "support/PageHarness.h"
#include "support/WindowFixture.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Pages.h"
#include "ui/log/LogPage.h"
#include "ui/programs/ProgramsPage.h"
#include "window/Toolbar1.h"

// The whole window with every page: how its controls follow a larger window, and a picture
// of every page and tab for a person to look at.
namespace {

class WholeWindow : public WindowTest {
 protected:
  // The window shown with its content area at the design size plus (dw, dh).
  static ProgramList& shownAt(int dw, int dh) {
    ProgramList& window = ProgramList::instance();
    window.show();
    settle();
    const QSize chrome = window.size() - window.centralWidget()->size();
    window.resize(QSize(1052 + dw, 650 + dh) + chrome);
    settle();
    return window;
  }
  static void settle() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(WholeWindow, itsControlsFollowTheWindowGrownBy300By200) {
  ProgramList& window = shownAt(300, 200);
  ASSERT_EQ(window.centralWidget()->size(), QSize(1352, 850));
  const struct Row {
    int page;  // -1: the strip
    const char* name;
    int dx, dy, dw, dh;
  } rows[] = {
      {-1, "NextLastScheduleLabel", 0, 0, 300, 0},
      {-1, "ScheduleCancelButton", 0, 0, 0, 0},
      {-1, "SchedulingProgressWheel", 0, 0, 0, 0},
      {-1, "SchedulingStatic", 0, 0, 0, 0},
      {-1, "Line1", 0, 0, 300, 0},
      {-1, "BevelButton5", 300, 0, 0, 0},
      {-1, "WeekForwardButton1", 300, 0, 0, 0},
      {-1, "WeekBackwardbutton1", 300, 0, 0, 0},
      {-1, "WeekBeginning", 300, 0, 0, 0},
      {-1, "DisclosureCanvas", 0, 0, 0, 0},
      {-1, "PagePanel1", 0, 0, 300, 200},
      {0, "ProgramListBox", 0, 0, 300, 200},
      {0, "TabPanel1", 300, 0, 0, 200},
      {1, "FlightsListBox", 0, 0, 300, 200},
      {1, "FlightTimesBox", 300, 0, 0, 200},
      {2, "Weeklist", 0, 0, 300, 200},
      {3, "LogTabPanel", 0, 0, 300, 200},
      {3, "LogField1", 0, 0, 300, 200},
      {4, "OverlapListBox", 0, 0, 300, 200},
      {5, "VoiceworkList", 0, 0, 300, 200},
      {7, "TasksListBox", 0, 0, 0, 200},
      {8, "SilenceProfileListbox", 0, 0, 0, 200},
      {8, "SilenceLogField", 0, 0, 300, 200},
      {9, "PodcastListbox", 0, 0, 0, 200},
      {9, "PodcastTabPanel", 0, 0, 300, 200},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.page >= 0) {
      window.PagePanel1->setCurrentIndex(row.page);
      settle();
    }
    auto* control = window.findChild<QWidget*>(row.name);
    ASSERT_NE(control, nullptr);
    const QRect design = ui::designRect(control);
    ASSERT_FALSE(design.isNull());
    const QRect expected = movedRect(design, row.dx, row.dy, row.dw, row.dh);
    const QRect at = ui::windowRect(control);
    EXPECT_EQ(at.topLeft(), expected.topLeft());
    EXPECT_EQ(at.height(), expected.height());
    // A caption wider than its box widens a label or button; lists and panels keep theirs.
    EXPECT_GE(at.width(), expected.width());
    if (row.dw) EXPECT_EQ(at.right(), expected.right());
  }
  // The separator under the strip reaches the window's right edge.
  EXPECT_EQ(ui::windowRect(window.Line1).right(), window.centralWidget()->width() - 1);
}

// Every page and every tab at the design size, the window larger, and the script tab in
// dark colours: each written and not of one colour.
TEST_F(WholeWindow, picturesOfEveryPageAndTab) {
  ProgramList& window = shownAt(0, 0);
  const char* names[] = {"programs",     "traffic", "week",  "log",     "trackprep",
                         "introsoutros", "backup",  "tasks", "silence", "podcasts"};
  // Each page shown as its toolbar item shows it, so the picture has that item pressed.
  auto showPage = [&](int page) {
    const int position = ui::ToolbarPositionOfPage(page);
    window.HitToolbar(position, page);
    EXPECT_TRUE(window.ProgramToolbar->item(position)->isChecked()) << page;
    EXPECT_EQ(window.currentPage(), page);
  };
  for (int page = 0; page < 10; ++page) {
    showPage(page);
    settle();
    EXPECT_TRUE(grabScreen(&window, QString("window-page-%1-%2.png").arg(page).arg(names[page])))
        << names[page];
  }
  const struct {
    int page;
    QTabWidget* tabs;
    const char* name;
  } panels[] = {{0, window.programsPage()->TabPanel1, "programs"},
                {3, window.logPage()->LogTabPanel, "log"},
                {9, window.podcastsPage()->PodcastTabPanel, "podcasts"}};
  for (const auto& panel : panels) {
    ASSERT_NE(panel.tabs, nullptr) << panel.name;
    showPage(panel.page);
    for (int tab = 0; tab < panel.tabs->count(); ++tab) {
      panel.tabs->setCurrentIndex(tab);
      settle();
      EXPECT_TRUE(grabScreen(
          &window,
          QString("window-page-%1-%2-tab-%3.png").arg(panel.page).arg(panel.name).arg(tab + 1)))
          << panel.name << " " << tab;
    }
    panel.tabs->setCurrentIndex(0);
  }
  showPage(0);
  const QSize chrome = window.size() - window.centralWidget()->size();
  window.resize(QSize(1400, 900) + chrome);
  settle();
  EXPECT_EQ(window.centralWidget()->size(), QSize(1400, 900));
  EXPECT_TRUE(grabScreen(&window, "window-1400x900.png"));

  window.resize(QSize(1052, 650) + chrome);
  window.programsPage()->TabPanel1->setCurrentIndex(1);
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
  dark.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
  dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  dark.setColor(QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
  dark.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
  dark.setColor(QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
  QApplication::setPalette(dark);
  settle();
  EXPECT_TRUE(grabScreen(&window, "window-page-0-programs-tab-2-dark.png"));
  QApplication::setPalette(QPalette());
}

}  // namespace
