#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class TaskClass;

// The Tasks page's editor as values: what loading a task shows in every control, and the
// edits of the hour and minute lists and the weekday boxes. The page applies them to its
// controls; nothing here touches a widget.
namespace TaskEditor {

// A row of the hour or minute list: the menu row's text and the row number it stands for
// (0 "Every", k the hour or minute k - 1), which the task's field stores.
struct TimeRow {
  QString text;
  int value = 0;
  bool operator==(const TimeRow&) const = default;
};
using TimeRows = std::vector<TimeRow>;

// The menu rows: "Every", then the 24 hours in the locale's short time without ":00"
// ("12 AM" … "11 PM" in a 12-hour locale); "Every", then ":00" to ":59".
QStringList HourMenuRows();
QStringList MinuteMenuRows();
// The text of the row that stands for `value`; a value no menu row has (a task file's out
// of range number) shows as that number.
QString HourRowText(int value);
QString MinuteRowText(int value);

// The rows of a stored Hour or Minute field: one per comma-separated value (its leading
// number, else 0), up to and including the first 0, which is "Every".
TimeRows HourRows(const QString& field);
TimeRows MinuteRows(const QString& field);
// The values of the rows, in order, joined by ",".
QString JoinedValues(const TimeRows& rows);

// An edit of a list: its rows, the field it stores, and the row selected after (-1 none).
struct TimesEdit {
  TimeRows rows;
  QString field;
  int selected = -1;
};
// "+" with the menu's row `menuRow` showing `text`: "Every" replaces every row; another
// row replaces "Every", is added once and the rows sorted by value. None when nothing
// changes (no menu row chosen, the entry present already).
std::optional<TimesEdit> AddTimeRow(const TimeRows& rows, int menuRow, const QString& text);
// "-" on row `index`: the row goes and the one before it (the first, when it was the
// first) is selected. None for an index outside the rows.
std::optional<TimesEdit> RemoveTimeRow(const TimeRows& rows, int index);

// The weekday boxes, Sunday first.
using Days = std::array<bool, 7>;
// Box i is ticked when character i + 1 of the field is "1"; a short field leaves the rest.
Days DaysOf(const QString& dotw);
// Seven "0"/"1" flags, Sunday first.
QString DayFlags(const Days& days);
Days NoDays();
// Monday to Friday ticked; Sunday and Saturday keep their state.
Days WithWeekdays(Days days);
// Sunday and Saturday ticked; Monday to Friday keep their state.
Days WithWeekends(Days days);

// The caption of a date button: the locale's long date of the day, or "Always" (start) or
// "Never" (stop) without one.
QString DateCaption(const std::optional<double>& date, bool isStart);

struct Switch {
  bool enabled = false;
  bool checked = false;
};
struct Caption {
  bool enabled = false;
  QString text;
};
struct Menu {
  bool enabled = false;
  // The row to choose (-1 none); none leaves the choice as it is.
  std::optional<int> row;
  // With the choice left as it is: row 0 is chosen when the menu has no row chosen.
  bool firstRowWhenNone = false;
};
struct TimesList {
  bool enabled = false;
  TimeRows rows;
};

// Every editor control's value and enabled state after the selection changed. Fields that
// are none are left as the controls have them.
struct TaskEditorState {
  bool single = false;  // exactly one task is selected
  Switch enabledBox;
  Caption startButton;
  Caption stopButton;
  Menu hourMenu;
  TimesList hourList;
  bool hourAdd = false;
  bool hourRemove = false;
  Menu minuteMenu;
  TimesList minuteList;
  bool minuteAdd = false;
  bool minuteRemove = false;
  std::array<Switch, 7> days;
  bool dayButtons = false;  // Weekdays, Weekends, No Days
  bool runNow = false;
  bool shellRun = false;
  Menu scriptMenu;
  std::optional<bool> scriptEdit;
  bool scriptNew = false;
  Caption shell;
  Menu scriptMenu1;
  std::optional<bool> scriptEdit1;
  bool scriptNew1 = false;
  bool deleteButton = false;
  // The file transfer group and its members.
  bool transferGroup = false;
  QString url;
  bool upload = false;
  QString username;
  QString password;
  QString localPath;  // shown absolute; empty for none
  std::optional<bool> removeAndReveal;
  std::optional<bool> testRun;
};

// The editor for `task` (none when not exactly one row is selected). `scriptRows` are the
// rows of the AppleScript menus, row 0 the empty row.
TaskEditorState LoadEditorState(const TaskClass* task, const QStringList& scriptRows);

}  // namespace TaskEditor
