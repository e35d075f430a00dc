/*
 * Checks the functions that turn a task's stored texts into what an editor shows, and back,
 * without opening a window. Hours and minutes are stored as comma-separated menu row numbers: 0 is
 * "Every" and any other row is one above the time it names, so hour 1 is midnight and minute 31 is
 * :30. Adding or removing a row yields an edit with the new rows and the text to store, or nothing
 * when there is nothing to change. LoadEditorState combines these pieces into one value for the
 * whole editor. Row texts and dates depend on the locale, which the fixture therefore sets.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "platform/Calendar.h"
#include "support/ScopedEnv.h"
#include "tasks/TaskClass.h"
#include "tasks/TaskEditorState.h"
#include "tasks/TaskUrl.h"

// The task editor's rules as values: the load of a task, the hour and minute lists, the
// weekday flags and the URL as stored and as handed over.
namespace {

using TaskEditor::TimeRow;
using TaskEditor::TimeRows;

// The locale's short times may use a narrow blank before "AM".
QString plain(QString text) {
  // U+202F is the narrow no-break space and U+00A0 the normal one. With both turned into a plain
  // blank, the expected texts hold whichever of them the locale data uses.
  text.replace(QChar(0x202F), u' ');
  text.replace(QChar(0x00A0), u' ');
  return text;
}

QStringList texts(const TimeRows& rows) {
  QStringList out;
  for (const TimeRow& row : rows) out << plain(row.text);
  return out;
}

// Kept apart from the texts because a row can show one thing and store another: "12 AM" stores 1.
QList<int> values(const TimeRows& rows) {
  QList<int> out;
  for (const TimeRow& row : rows) out << row.value;
  return out;
}

class TaskEditorTest : public ::testing::Test {
 protected:
  // As a member it is set before each test body and undone after it. A test can put a second one
  // on top for a different locale.
  ScopedEnv locale{"QUILLSTONE_LOCALE", "en_US"};
};

TEST_F(TaskEditorTest, menusNameEveryHourAndMinute) {
  const QStringList hours = TaskEditor::HourMenuRows();
  // "Every" plus 24 hours. The index in the menu is also the number stored in the task, so 12 PM
  // has to be at 13.
  ASSERT_EQ(hours.size(), 25);
  EXPECT_EQ(hours[0], "Every");
  EXPECT_EQ(plain(hours[1]), "12 AM");
  EXPECT_EQ(plain(hours[2]), "1 AM");
  EXPECT_EQ(plain(hours[13]), "12 PM");
  EXPECT_EQ(plain(hours[24]), "11 PM");
  const QStringList minutes = TaskEditor::MinuteMenuRows();
  // "Every" plus 60 minutes, which puts :59 at 60.
  ASSERT_EQ(minutes.size(), 61);
  EXPECT_EQ(minutes[0], "Every");
  EXPECT_EQ(minutes[1], ":00");
  EXPECT_EQ(minutes[31], ":30");
  EXPECT_EQ(minutes[60], ":59");

  // A 24-hour locale: the hours lose their ":00" too.
  const ScopedEnv german("QUILLSTONE_LOCALE", "de_DE");
  // The locale is looked up on each call, so the change takes effect in the middle of the test.
  // Row 1 is hour 0 and row 15 is hour 14.
  EXPECT_EQ(TaskEditor::HourRowText(1), "00");
  EXPECT_EQ(TaskEditor::HourRowText(15), "14");
}

TEST_F(TaskEditorTest, storedListsGiveTheirRows) {
  struct Case {
    const char* field;
    bool hours;
    QStringList texts;
    QList<int> values;
  };
  const Case cases[] = {
      {"", true, {}, {}},
      {"0", true, {"Every"}, {0}},
      {"1,13", true, {"12 AM", "12 PM"}, {1, 13}},
      // "Every" ends the list: the 5 is not read.
      {"3,0,5", true, {"2 AM", "Every"}, {3, 0}},
      // The leading number of each field; text that is no number is 0.
      {"4x,abc,9", true, {"3 AM", "Every"}, {4, 0}},
      // A number no menu row has shows as itself and never matches.
      {"25,-2", true, {"25", "-2"}, {25, -2}},
      {"1,31", false, {":00", ":30"}, {1, 31}},
      {"61,60", false, {"61", ":59"}, {61, 60}},
  };
  for (const Case& c : cases) {
    // The same kind of text means different times in the two lists: 1 is "12 AM" among the hours
    // and ":00" among the minutes.
    const TimeRows rows = c.hours ? TaskEditor::HourRows(c.field) : TaskEditor::MinuteRows(c.field);
    EXPECT_EQ(texts(rows), c.texts) << c.field;
    EXPECT_EQ(values(rows), c.values) << c.field;
  }
}

TEST_F(TaskEditorTest, addingKeepsOneSortedEntryEachOrEveryAlone) {
  const QStringList hours = TaskEditor::HourMenuRows();
  auto add = [&](const TimeRows& rows, int row) {
    // A row outside the menu gets an empty text, because indexing the list with -1 would be out of
    // range. The refusal itself is left to AddTimeRow.
    return TaskEditor::AddTimeRow(rows, row, row >= 0 && row < hours.size() ? hours[row] : "");
  };
  // 10 AM, 2 AM, 11 PM in that order: sorted by value.
  TimeRows rows;
  // Each edit starts from the rows of the one before. The rows 11, 3 and 24 end up as 3, 11, 24.
  for (int row : {11, 3, 24}) {
    auto edit = add(rows, row);
    ASSERT_TRUE(edit);
    rows = edit->rows;
  }
  EXPECT_EQ(texts(rows), QStringList({"2 AM", "10 AM", "11 PM"}));
  // Sorted as numbers; as texts, "11" would come before "3".
  EXPECT_EQ(TaskEditor::JoinedValues(rows), "3,11,24");

  // The same hour again changes nothing.
  EXPECT_FALSE(add(rows, 3));
  // No row chosen in the menu: nothing is added.
  EXPECT_FALSE(add(rows, -1));

  // "Every" replaces every row and stores "0".
  auto every = add(rows, 0);
  ASSERT_TRUE(every);
  EXPECT_EQ(every->rows, TimeRows({{"Every", 0}}));
  EXPECT_EQ(every->field, "0");

  // Another entry replaces "Every": the minute 15 stores 16.
  const QStringList minutes = TaskEditor::MinuteMenuRows();
  // Starts from a list holding only "Every". Keeping the 0 beside the 16 would make the task run
  // every minute.
  auto minute = TaskEditor::AddTimeRow({{"Every", 0}}, 16, minutes[16]);
  ASSERT_TRUE(minute);
  EXPECT_EQ(minute->rows, TimeRows({{":15", 16}}));
  EXPECT_EQ(minute->field, "16");
}

TEST_F(TaskEditorTest, removingSelectsTheRowBefore) {
  const TimeRows three = {{":00", 1}, {":15", 16}, {":30", 31}};
  struct Case {
    TimeRows rows;
    int index;
    QString field;
    int selected;
  };
  // The selection moves to index - 1 but not below 0 while rows remain: removing 2 selects 1, and
  // removing 0 selects the new first row. An emptied list has no selection, which is -1.
  const Case cases[] = {
      {three, 0, "16,31", 0},
      {three, 1, "1,31", 0},
      {three, 2, "1,16", 1},
      {{{":00", 1}}, 0, "", -1},
  };
  for (const Case& c : cases) {
    auto edit = TaskEditor::RemoveTimeRow(c.rows, c.index);
    ASSERT_TRUE(edit) << c.index;
    EXPECT_EQ(edit->field, c.field) << c.index;
    EXPECT_EQ(edit->selected, c.selected) << c.index;
    EXPECT_EQ(int(edit->rows.size()), int(c.rows.size()) - 1);
  }
  // An index equal to the size is already past the end. Both calls return no edit, so the caller
  // stores nothing.
  EXPECT_FALSE(TaskEditor::RemoveTimeRow(three, 3));
  EXPECT_FALSE(TaskEditor::RemoveTimeRow(three, -1));
}

TEST_F(TaskEditorTest, weekdayFlagsAreSundayFirst) {
  using TaskEditor::Days;
  // Position 0 is Sunday, so the ones at 1 and 5 are Monday and Friday.
  const Days mondayFriday = TaskEditor::DaysOf("0100010");
  EXPECT_EQ(mondayFriday, Days({false, true, false, false, false, true, false}));
  // A short field ticks what it has.
  EXPECT_EQ(TaskEditor::DaysOf("11"), Days({true, true, false, false, false, false, false}));
  // Only the character 1 ticks a day. Others count as off but still take up their position.
  EXPECT_EQ(TaskEditor::DaysOf("x1y"), Days({false, true, false, false, false, false, false}));

  Days days = TaskEditor::WithWeekdays(TaskEditor::NoDays());
  EXPECT_EQ(TaskEditor::DayFlags(days), "0111110");
  // Adds positions 0 and 6 to the five weekdays set before, which makes all seven.
  days = TaskEditor::WithWeekends(days);
  EXPECT_EQ(TaskEditor::DayFlags(days), "1111111");
  days = TaskEditor::NoDays();
  EXPECT_EQ(TaskEditor::DayFlags(days), "0000000");
  days[0] = true;
  EXPECT_EQ(TaskEditor::DayFlags(days), "1000000");
  // Weekends keep the weekdays as they were.
  EXPECT_EQ(TaskEditor::DayFlags(TaskEditor::WithWeekends(mondayFriday)), "1100011");
}

TEST_F(TaskEditorTest, aNewTaskLoadsEnabledAndEmpty) {
  // The first entry is the blank row, so script rows count from 1.
  const QStringList scripts = {"", "Backup.sh", "News.sh"};
  TaskClass task;
  const TaskEditor::TaskEditorState s = TaskEditor::LoadEditorState(&task, scripts);
  EXPECT_TRUE(s.single);
  EXPECT_TRUE(s.enabledBox.enabled);
  EXPECT_TRUE(s.enabledBox.checked);
  EXPECT_EQ(s.startButton.text, "Always");
  EXPECT_EQ(s.stopButton.text, "Never");
  EXPECT_TRUE(s.startButton.enabled && s.stopButton.enabled);
  EXPECT_TRUE(s.hourList.rows.empty());
  EXPECT_TRUE(s.minuteList.rows.empty());
  // A menu row without a value differs from -1: the menu is not told to clear its choice, and the
  // flag asks for the first row if it has none.
  EXPECT_TRUE(s.hourMenu.enabled && s.hourMenu.firstRowWhenNone && !s.hourMenu.row);
  EXPECT_TRUE(s.hourAdd && s.minuteAdd);
  EXPECT_FALSE(s.hourRemove || s.minuteRemove);
  for (const TaskEditor::Switch& day : s.days) EXPECT_TRUE(day.enabled && !day.checked);
  EXPECT_EQ(s.scriptMenu.row, -1);
  EXPECT_EQ(s.scriptMenu1.row, -1);
  // Compared with false on purpose. The value can also be absent, as the load without scripts
  // shows, and a plain test for false would accept that too.
  EXPECT_EQ(s.scriptEdit, false);
  EXPECT_TRUE(s.scriptNew && s.scriptNew1 && s.runNow && s.shellRun && s.deleteButton);
  EXPECT_EQ(s.shell.text, "");
  EXPECT_TRUE(s.transferGroup);
  EXPECT_FALSE(s.upload);
  EXPECT_EQ(s.url, "");
  EXPECT_EQ(s.localPath, "");
  EXPECT_EQ(s.removeAndReveal, false);
  EXPECT_EQ(s.testRun, false);
}

TEST_F(TaskEditorTest, aTaskLoadsItsValuesAndTheirStates) {
  const QStringList scripts = {"", "Backup.sh", "News.sh"};
  TaskClass task;
  task.Enabled = false;
  task.StartDate = platform::LocalSeconds::from(QDate(2026, 3, 2));
  // The stop date is the last second of its day, and the button shows the day alone.
  task.StopDate = platform::LocalSeconds::from(QDate(2026, 12, 16), QTime(23, 59, 59));
  task.Hour = "1,14";
  task.Minute = "56";
  task.DOTW = "0100010";
  task.ASName = "news.sh";  // case ignored
  task.ASName1 = "Gone";    // no longer in the folder
  task.ShellText = "date >> marker";
  task.Upload = true;
  task.URLPath = "ftp://127.0.0.1/news";
  task.Username = "news";
  task.Password = "secret";
  task.LocalFile = "/srv/news/../news/hourly.mp3";

  const TaskEditor::TaskEditorState s = TaskEditor::LoadEditorState(&task, scripts);
  EXPECT_TRUE(s.enabledBox.enabled);
  EXPECT_FALSE(s.enabledBox.checked);
  EXPECT_EQ(s.startButton.text, "Monday, March 2, 2026");
  EXPECT_EQ(s.stopButton.text, "Wednesday, December 16, 2026");
  EXPECT_EQ(texts(s.hourList.rows), QStringList({"12 AM", "1 PM"}));
  EXPECT_EQ(values(s.minuteList.rows), QList<int>({56}));
  EXPECT_EQ(texts(s.minuteList.rows), QStringList({":55"}));
  EXPECT_TRUE(s.days[1].checked && s.days[5].checked);
  EXPECT_FALSE(s.days[0].checked || s.days[2].checked || s.days[6].checked);
  // Row 2 is News.sh, counted with the blank row in front.
  EXPECT_EQ(s.scriptMenu.row, 2);
  EXPECT_EQ(s.scriptEdit, true);
  // A script that is no longer found selects nothing and cannot be edited, but the load goes on
  // with the other fields.
  EXPECT_EQ(s.scriptMenu1.row, -1);
  EXPECT_EQ(s.scriptEdit1, false);
  EXPECT_EQ(s.shell.text, "date >> marker");
  EXPECT_TRUE(s.upload);
  EXPECT_EQ(s.url, "ftp://127.0.0.1/news");
  EXPECT_EQ(s.username, "news");
  EXPECT_EQ(s.password, "secret");
  // The path is tidied by its text: "news/../news" collapses to "news" without the file having to
  // exist.
  EXPECT_EQ(s.localPath, "/srv/news/hourly.mp3");
  EXPECT_EQ(s.removeAndReveal, true);
  EXPECT_EQ(s.testRun, true);

  // No scripts to choose from: the menus keep what they show.
  const TaskEditor::TaskEditorState none = TaskEditor::LoadEditorState(&task, {""});
  // Both are absent here, which tells the editor to leave the menu and its button alone.
  EXPECT_FALSE(none.scriptMenu.row);
  EXPECT_FALSE(none.scriptEdit);

  // Test Run needs both sides of the transfer.
  task.URLPath.clear();
  EXPECT_EQ(TaskEditor::LoadEditorState(&task, scripts).testRun, false);
  task.URLPath = "ftp://127.0.0.1/news";
  task.LocalFile.clear();
  // The local path alone decides about removeAndReveal, so it goes off here along with the test
  // run.
  const TaskEditor::TaskEditorState noLocal = TaskEditor::LoadEditorState(&task, scripts);
  EXPECT_EQ(noLocal.testRun, false);
  EXPECT_EQ(noLocal.removeAndReveal, false);
}

TEST_F(TaskEditorTest, noSingleTaskClearsAndDisablesEverything) {
  // A null task means that no single task is selected. Scripts are offered all the same, to show
  // that they enable nothing.
  const TaskEditor::TaskEditorState s = TaskEditor::LoadEditorState(nullptr, {"", "A.sh"});
  EXPECT_FALSE(s.single);
  EXPECT_FALSE(s.enabledBox.enabled || s.enabledBox.checked);
  EXPECT_EQ(s.startButton.text, "Always");
  EXPECT_EQ(s.stopButton.text, "Never");
  EXPECT_FALSE(s.startButton.enabled || s.stopButton.enabled);
  // Here the menus are cleared with -1, whereas a new task leaves the row without a value.
  EXPECT_EQ(s.hourMenu.row, -1);
  EXPECT_EQ(s.minuteMenu.row, -1);
  EXPECT_FALSE(s.hourMenu.enabled || s.hourList.enabled || s.hourAdd || s.hourRemove);
  for (const TaskEditor::Switch& day : s.days) EXPECT_FALSE(day.enabled || day.checked);
  EXPECT_FALSE(s.dayButtons || s.runNow || s.shellRun || s.deleteButton || s.transferGroup);
  EXPECT_EQ(s.scriptMenu.row, -1);
  EXPECT_EQ(s.scriptEdit, false);
  EXPECT_FALSE(s.scriptNew || s.scriptNew1 || s.shell.enabled);
  EXPECT_FALSE(s.upload);
  // The transfer group's buttons keep their state inside the disabled group.
  EXPECT_FALSE(s.removeAndReveal);
  EXPECT_FALSE(s.testRun);
}

TEST(TaskUrl, handedOverPercentEncodedWithEscapesKept) {
  EXPECT_EQ(TasksModule::TransferURL("ftp://host/My Files/a.mp3"), "ftp://host/My%20Files/a.mp3");
  // "%20" is a complete escape and stays. The last "%" has no two hex digits after it, so it is a
  // literal percent sign and becomes %25.
  EXPECT_EQ(TasksModule::TransferURL("http://host/a%20b/100%"), "http://host/a%20b/100%25");
  // The letter is encoded as its two UTF-8 bytes, C3 and 9C.
  EXPECT_EQ(TasksModule::TransferURL(QString::fromUtf8("http://host/Nachrichten Ü.mp3")),
            "http://host/Nachrichten%20%C3%9C.mp3");
  // The file name is joined to the folder with a slash and encoded as a name, so its "#" does not
  // start a fragment.
  EXPECT_EQ(TasksModule::UploadURL("ftp://host/up", "Now Playing #1.html"),
            "ftp://host/up/Now%20Playing%20%231.html");
}

}  // namespace
