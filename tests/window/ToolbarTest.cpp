/*
 * Drives the real program window through its toolbar, its Ctrl+digit keys and direct page changes,
 * and checks which page shows, which button is pressed and what happens on the side. Three
 * numberings meet here and must not be mixed: a button's position in the bar, the number in its
 * object name and the index of the page it shows. The fixture creates the clock timers on top of
 * the base window set-up, because a Traffic click writes to one of them. Its helpers click a
 * button by mouse, list the pressed buttons and fill the Intros & Outros list. The later tests
 * follow the row and the player timer of that page across page changes.
 */
#include <QAction>
#include <QFile>
#include <QHelpEvent>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include "clock/ClockTimers.h"
#include "support/VoiceworkRows.h"
#include "support/WindowFixture.h"
#include "ui/controls/Listbox.h"
#include "voicework/ui/IntrosOutrosPage.h"
#include "window/Toolbar1.h"

// The toolbar, the View commands and the page panel's change.
namespace {

class ToolbarAndPages : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Module1::CreateClockTimers(&clockOwner_);
  }

  // Sends a mouse click to the button itself, so the toolbar's own click handling runs, which a
  // direct HitToolbar call does not go through. A failed ASSERT_NE leaves this helper only; the
  // calling test carries on.
  static void click(ProgramList& window, QAction* item) {
    auto* button = qobject_cast<QToolButton*>(window.ProgramToolbar->widgetForAction(item));
    ASSERT_NE(button, nullptr) << item->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // The page buttons pressed now, by name.
  static QStringList pressed(ProgramList& window) {
    // Names are gathered in bar order, so comparing the result with a one-name list proves both
    // that this button is pressed and that no other is.
    QStringList names;
    for (int i = 0; i < 12; ++i)
      if (window.ProgramToolbar->item(i)->isChecked())
        names << window.ProgramToolbar->item(i)->objectName();
    return names;
  }
  // The Intros & Outros list with rows.
  static ui::Listbox* voiceworkList(ProgramList& window, int rows) {
    // Rows are captioned from "Track 0" upwards; a count of 0 gives an empty list.
    std::vector<QStringList> tracks;
    for (int row = 0; row < rows; ++row) tracks.push_back({QString("Track %1").arg(row)});
    showVoiceworkRows(*window.introsOutrosPage(), tracks);
    return window.introsOutrosPage()->VoiceworkList;
  }

  // A member rather than a local of SetUp, so it outlives the test body that uses the timers.
  QObject clockOwner_;
};

TEST_F(ToolbarAndPages, holdsTwelveItemsAtTheirPositions) {
  ProgramList& window = ProgramList::instance();
  // The row's index is the position in the bar, which the object names do not follow: ToolItem12
  // sits at position 1. pageButton is false for the two spaces, at 7 and 10, which are neither
  // checkable nor have an icon.
  struct Row {
    const char* name;
    const char* shown;
    bool pageButton;
  } rows[] = {{"ToolItem1", "Programs", true},
              {"ToolItem12", "Podcasts", true},
              {"ToolItem2", "Traffic", true},
              {"ToolItem3", "Week View", true},
              {"ToolItem4", "Log", true},
              {"ToolItem9", "Tasks", true},
              {"ToolItem10", "Silence Sensor", true},
              {"ToolItem7", "Untitled", false},
              {"ToolItem5", "Track Prep", true},
              {"ToolItem8", "Intros & Outros", true},
              {"ToolItem11", "Untitled", false},
              {"ToolItem6", "Track Properties Backup", true}};
  const QList<QAction*> bar = window.ProgramToolbar->actions();
  ASSERT_EQ(bar.size(), 12);
  for (int position = 0; position < 12; ++position) {
    const Row& row = rows[position];
    SCOPED_TRACE(row.name);
    QAction* item = window.ProgramToolbar->item(position);
    EXPECT_EQ(bar[position], item);
    EXPECT_EQ(item->objectName(), row.name);
    EXPECT_EQ(item->iconText(), row.shown);
    EXPECT_EQ(item->isCheckable(), row.pageButton);
    EXPECT_EQ(!item->icon().isNull(), row.pageButton);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->isChecked(), position == 0);
  }
  // The named members and the positions must lead to the same actions, since other tests use the
  // two interchangeably.
  EXPECT_EQ(window.ProgramToolbar->ToolItem8, window.ProgramToolbar->item(9));
  EXPECT_EQ(window.ProgramToolbar->ToolItem6, window.ProgramToolbar->item(11));
}

// The page buttons show no tooltip, though Qt would show the caption as one.
TEST_F(ToolbarAndPages, thePageButtonsShowNoTooltip) {
  ProgramList& window = ProgramList::instance();
  window.show();
  for (int position = 0; position < 12; ++position) {
    if (!window.ProgramToolbar->isPageButton(position)) continue;
    QWidget* button = window.ProgramToolbar->widgetForAction(window.ProgramToolbar->item(position));
    ASSERT_NE(button, nullptr);
    SCOPED_TRACE(position);
    QToolTip::hideText();
    const QPoint inside = button->rect().center();
    // The tooltip event is sent directly, so the test needs no hovering pointer and no waiting for
    // the tooltip delay.
    QHelpEvent help(QEvent::ToolTip, inside, button->mapToGlobal(inside));
    QApplication::sendEvent(button, &help);
    EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
  }
  QToolTip::hideText();
}

// Each click presses its button alone and shows its page; a second click keeps it pressed.
TEST_F(ToolbarAndPages, aClickPressesItsButtonAndShowsItsPage) {
  ProgramList& window = frontWindow();
  // Indexed by bar position: position 9 shows page 5. The -1 entries stand for the spaces at 7 and
  // 10, which the loop leaves out.
  const int pages[] = {0, 9, 1, 2, 3, 7, 8, -1, 4, 5, -1, 6};
  // Runs from the far end because position 0 is pressed at the start; this way the first click on
  // each button is a real change.
  for (int position : {11, 9, 8, 6, 5, 4, 3, 2, 1, 0}) {
    QAction* item = window.ProgramToolbar->item(position);
    SCOPED_TRACE(item->objectName().toStdString());
    // A plain checkable button would pop out on the second click, so the second round proves that
    // it is held down.
    for (int twice = 0; twice < 2; ++twice) {
      click(window, item);
      EXPECT_EQ(window.currentPage(), pages[position]);
      EXPECT_EQ(pressed(window), QStringList{item->objectName()});
    }
  }
}

// Only a click on Traffic, even on the Traffic page, asks for the clock's early refresh.
TEST_F(ToolbarAndPages, aTrafficClickAsksForTheRefreshAndTheViewCommandDoesNot) {
  ProgramList& window = frontWindow();
  ASSERT_NE(Module1::Timer1, nullptr);
  click(window, window.ProgramToolbar->ToolItem2);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
  // Cleared so that the 13 expected next can only come from the second click, made while the
  // Traffic page is already showing.
  Module1::Timer1->minuteInterleve = 0;
  click(window, window.ProgramToolbar->ToolItem2);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
  Module1::Timer1->minuteInterleve = 0;
  // Leaves Traffic first, so that Ctrl+3 has a page change to make and the counter staying at 0
  // means something.
  window.HitToolbar(0, 0);
  QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(window.currentPage(), 1);
  EXPECT_TRUE(window.ProgramToolbar->ToolItem2->isChecked());
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);
  click(window, window.ProgramToolbar->ToolItem3);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);
}

TEST_F(ToolbarAndPages, theViewCommandsShowTheirPagesByTheirKeys) {
  ProgramList& window = frontWindow();
  // The keys follow the bar and skip its spaces: Ctrl+7 is position 6, but Ctrl+8 is position 8,
  // showing page 4. Ctrl+1 comes last, when another page is showing, so it too has to change the
  // page.
  const struct {
    Qt::Key key;
    int position, page;
  } rows[] = {{Qt::Key_2, 1, 9},  {Qt::Key_3, 2, 1}, {Qt::Key_4, 3, 2}, {Qt::Key_5, 4, 3},
              {Qt::Key_6, 5, 7},  {Qt::Key_7, 6, 8}, {Qt::Key_8, 8, 4}, {Qt::Key_9, 9, 5},
              {Qt::Key_0, 11, 6}, {Qt::Key_1, 0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    QTest::keyClick(&window, row.key, Qt::ControlModifier);
    EXPECT_EQ(window.currentPage(), row.page);
    EXPECT_EQ(pressed(window),
              QStringList{window.ProgramToolbar->item(row.position)->objectName()});
  }
}

// The date chooser in front closes at a toolbar click, not at HitToolbar.
TEST_F(ToolbarAndPages, aChooseDateWindowClosesOnAClickOnly) {
  ProgramList& window = frontWindow();
  QWidget chooser;
  chooser.setWindowTitle("Choose Date");
  chooser.show();
  QApplication::setActiveWindow(&chooser);
  // Activation may arrive only after events have been served, and the chooser has to be the active
  // window before the toolbar is tried.
  ASSERT_TRUE(serveUntil([&] { return QApplication::activeWindow() == &chooser; }, 30000));
  window.HitToolbar(4, 3);
  EXPECT_TRUE(chooser.isVisible());
  click(window, window.ProgramToolbar->ToolItem3);
  EXPECT_FALSE(chooser.isVisible());
  EXPECT_EQ(window.currentPage(), 2);
}

TEST_F(ToolbarAndPages, captionsChangeByPositionAndHitToolbarKeepsToItsItems) {
  ProgramList& window = ProgramList::instance();
  // Captions go by position, not by the number in the name: 8 is ToolItem5 and 11 is ToolItem6.
  window.SetToolbarCaption(8, QString::fromUtf8("Track Prep\u2022"));
  window.SetToolbarCaption(11, QString::fromUtf8("Track Properties Backup\u2022"));
  EXPECT_EQ(window.ProgramToolbar->ToolItem5->iconText(), QString::fromUtf8("Track Prep\u2022"));
  EXPECT_EQ(window.ProgramToolbar->ToolItem6->iconText(),
            QString::fromUtf8("Track Properties Backup\u2022"));
  window.SetToolbarCaption(8, "Track Prep");
  EXPECT_EQ(window.ProgramToolbar->ToolItem5->iconText(), "Track Prep");
  // A space shows the page but presses nothing; a position outside the bar is ignored.
  window.HitToolbar(7, 2);
  EXPECT_EQ(window.currentPage(), 2);
  // The page is now 2, yet the Programs button stays pressed, because position 7 has no button to
  // take over from it.
  EXPECT_EQ(pressed(window), QStringList{"ToolItem1"});
  // 12 is one past the last position and -1 one before the first. Both calls ask for page 4, so
  // the page staying at 2 shows that the whole call is dropped, and each leaves a line in the
  // error log.
  window.HitToolbar(12, 4);
  window.HitToolbar(-1, 4);
  EXPECT_EQ(window.currentPage(), 2);
  QFile errors(Logging::ErrorLogPath());
  ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(errors.readAll());
  EXPECT_TRUE(logged.contains("The toolbar has no item 12")) << logged.toStdString();
  EXPECT_TRUE(logged.contains("The toolbar has no item -1")) << logged.toStdString();
}

// Leaving the Intros & Outros page keeps its row and deselects it; coming back selects it,
// focuses the list and runs the player timer, which runs on that page only.
TEST_F(ToolbarAndPages, theIntrosAndOutrosPageRemembersItsRow) {
  ProgramList& window = frontWindow();
  ui::Listbox* list = voiceworkList(window, 10);
  // No page change yet: row 0.
  window.viewVoicework();
  EXPECT_EQ(list->listIndex(), 0);
  EXPECT_TRUE(list->hasFocus());
  EXPECT_TRUE(window.VoiceworkPlayerTimer->isActive());
  list->setListIndex(7);
  window.viewPrograms();
  // Leaving the page stores the row before deselecting it; in the other order -1 would be stored.
  EXPECT_EQ(Voicework::VoiceworkListLastIndex, 7);
  EXPECT_EQ(list->listIndex(), -1);
  EXPECT_FALSE(window.VoiceworkPlayerTimer->isActive());
  window.viewVoicework();
  EXPECT_EQ(list->listIndex(), 7);
  // Two changes elsewhere: the second stores -1, so nothing is selected on the return.
  window.viewPrograms();
  // The change to Programs stored 7 and cleared the selection; this one stores the list's index
  // again, by now -1.
  window.viewTraffic();
  EXPECT_EQ(Voicework::VoiceworkListLastIndex, -1);
  window.viewPrograms();
  window.viewVoicework();
  EXPECT_EQ(list->listIndex(), -1);
  EXPECT_TRUE(list->hasFocus());
  // A remembered row the list no longer has is not restored.
  window.viewLog();
  // Ten rows have indexes 0 to 9, so 10 is the first one out of range. It is set after viewLog
  // because a page change overwrites the stored row.
  Voicework::VoiceworkListLastIndex = 10;
  window.viewVoicework();
  EXPECT_EQ(list->listIndex(), -1);
  EXPECT_TRUE(window.VoiceworkPlayerTimer->isActive());
  // Every page but 5 is tried by setting the panel's index directly, which shows that the timer
  // follows the panel's change itself and not just the View commands.
  for (int page : {0, 1, 2, 3, 4, 6, 7, 8, 9}) {
    window.PagePanel1->setCurrentIndex(page);
    EXPECT_FALSE(window.VoiceworkPlayerTimer->isActive()) << page;
    window.PagePanel1->setCurrentIndex(5);
    EXPECT_TRUE(window.VoiceworkPlayerTimer->isActive()) << page;
  }
}

TEST_F(ToolbarAndPages, anEmptyIntrosAndOutrosListSelectsNothingButRunsThePlayerTimer) {
  ProgramList& window = frontWindow();
  ui::Listbox* list = voiceworkList(window, 0);
  window.viewVoicework();
  // With rows the first visit selects row 0; here even 0 is out of range, so the index stays at
  // -1.
  EXPECT_EQ(list->listIndex(), -1);
  EXPECT_TRUE(window.VoiceworkPlayerTimer->isActive());
}

}  // namespace
