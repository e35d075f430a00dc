/*
 * Works out what the task editor shows and how its lists change, as plain values without state
 * kept between calls. LoadEditorState turns a task, or none, into one TaskEditorState, using the
 * row, day and caption helpers for its parts. The list edits take the current rows and return a
 * complete replacement together with the field text to store, or nothing when there is no edit to
 * apply. Row numbers follow the convention the minute check reads: 0 is every, k is the hour or
 * minute k - 1.
 */
#include "tasks/TaskEditorState.h"

#include <QFileInfo>
#include <QTime>
#include <algorithm>

#include "platform/Calendar.h"
#include "store/SystemServices.h"
#include "store/TextValues.h"
#include "tasks/TaskClass.h"

namespace TaskEditor {

namespace {

const QString& every() {
  static const QString text = QStringLiteral("Every");
  return text;
}

// Serves both lists; `text` supplies the wording. Minute field "6,0,9" gives ":05" and "Every",
// and the 9 is dropped. Numbers outside the menu are kept as rows, so an edit of another row does
// not lose them.
TimeRows rowsOf(const QString& field, QString (*text)(int)) {
  TimeRows rows;
  // Splitting an empty field would give one empty part, which reads as 0 and would show "Every"
  // for a task with no times.
  if (field.isEmpty()) return rows;
  for (const QString& part : field.split(u',')) {
    const int value = store::leadingInteger(part);
    rows.push_back({text(value), value});
    // "Every" stands alone: what follows it is not read.
    if (value == 0) break;
  }
  return rows;
}

// The menu row of the stored script name; none leaves the menu as it is when there are no
// scripts to choose from.
Menu scriptMenu(const QString& name, const QStringList& rows, std::optional<bool>& edit) {
  Menu menu{true, std::nullopt, false};
  // Only the empty row exists, so `edit` is not written and the caller's value stays as it was.
  if (rows.size() <= 1) return menu;
  // Row 0, the empty row, is never chosen by a load.
  const int row = Module1::ScriptMenuRow(rows, name);
  // A name without a script row clears the choice and turns editing off, rather than leaving the
  // previous task's script showing.
  menu.row = row >= 1 ? row : -1;
  edit = row >= 1;
  return menu;
}

}  // namespace

QString HourRowText(int value) {
  if (value == 0) return every();
  if (value < 1 || value > 24) return QString::number(value);
  // Row 15 is 14:00, shown as "2 PM" in a 12-hour locale.
  return platform::shortTimeText(QTime(value - 1, 0)).remove(QStringLiteral(":00"));
}

QString MinuteRowText(int value) {
  if (value == 0) return every();
  if (value < 1 || value > 60) return QString::number(value);
  return QStringLiteral(":%1").arg(value - 1, 2, 10, QLatin1Char('0'));
}

QStringList HourMenuRows() {
  QStringList rows;
  // The position in the menu equals the stored value, which lets AddTimeRow store menuRow
  // directly.
  for (int row = 0; row <= 24; ++row) rows << HourRowText(row);
  return rows;
}

QStringList MinuteMenuRows() {
  QStringList rows;
  for (int row = 0; row <= 60; ++row) rows << MinuteRowText(row);
  return rows;
}

TimeRows HourRows(const QString& field) { return rowsOf(field, HourRowText); }

TimeRows MinuteRows(const QString& field) { return rowsOf(field, MinuteRowText); }

QString JoinedValues(const TimeRows& rows) {
  QStringList values;
  for (const TimeRow& row : rows) values << QString::number(row.value);
  return values.join(u',');
}

std::optional<TimesEdit> AddTimeRow(const TimeRows& rows, int menuRow, const QString& text) {
  // No row chosen in the menu: nothing to add.
  if (menuRow < 0) return std::nullopt;
  // Returned even when "Every" is already the only row.
  if (menuRow == 0) return TimesEdit{{{every(), 0}}, QStringLiteral("0"), -1};
  TimeRows edited = rows;
  const bool everyGone = !edited.empty() && edited.front().value == 0;
  if (everyGone) edited.erase(edited.begin());
  // Duplicates are found by the text shown, not by the value.
  const bool present = std::any_of(edited.begin(), edited.end(),
                                   [&](const TimeRow& row) { return row.text == text; });
  // If "Every" was just taken out, the list has changed even though the chosen row was there
  // already, so the edit still goes through.
  if (present && !everyGone) return std::nullopt;
  if (!present) {
    edited.push_back({text, menuRow});
    // Adding row 3, ":02", to a list holding row 6, ":05", stores "3,6".
    std::stable_sort(edited.begin(), edited.end(),
                     [](const TimeRow& a, const TimeRow& b) { return a.value < b.value; });
  }
  return TimesEdit{edited, JoinedValues(edited), -1};
}

std::optional<TimesEdit> RemoveTimeRow(const TimeRows& rows, int index) {
  if (index < 0 || index >= int(rows.size())) return std::nullopt;
  TimeRows edited = rows;
  edited.erase(edited.begin() + index);
  // The field becomes empty, not "0": such a task has no times and is never due.
  if (edited.empty()) return TimesEdit{{}, QString(), -1};
  // Removing row 2 selects row 1; removing row 0 selects the new first row.
  return TimesEdit{edited, JoinedValues(edited), std::max(0, index - 1)};
}

Days DaysOf(const QString& dotw) {
  // Counted as bytes, as the file stores them.
  const QByteArray flags = dotw.toUtf8();
  Days days{};
  // "01" ticks Monday only; the missing flags count as unticked.
  for (int i = 0; i < 7; ++i) days[i] = i < flags.size() && flags[i] == '1';
  return days;
}

QString DayFlags(const Days& days) {
  QString flags;
  for (bool ticked : days) flags += ticked ? u'1' : u'0';
  return flags;
}

Days NoDays() { return Days{}; }

Days WithWeekdays(Days days) {
  // Sunday is index 0, so 1 to 5 are Monday to Friday.
  for (int i = 1; i <= 5; ++i) days[i] = true;
  return days;
}

Days WithWeekends(Days days) {
  days[0] = true;
  days[6] = true;
  return days;
}

QString DateCaption(const std::optional<double>& date, bool isStart) {
  if (!date) return isStart ? QStringLiteral("Always") : QStringLiteral("Never");
  return platform::longDateText(platform::LocalSeconds::date(*date));
}

TaskEditorState LoadEditorState(const TaskClass* task, const QStringList& scriptRows) {
  TaskEditorState state;
  // Set before the check for a task, so the disabled buttons also read "Always" and "Never".
  state.startButton.text = DateCaption(std::nullopt, true);
  state.stopButton.text = DateCaption(std::nullopt, false);
  if (!task) {
    // Everything disabled and empty; the menus show no row, "Download" is chosen.
    state.hourMenu.row = -1;
    state.minuteMenu.row = -1;
    state.scriptMenu.row = -1;
    state.scriptMenu1.row = -1;
    // An explicit false is needed: none would leave the button as the last task set it.
    state.scriptEdit = false;
    state.scriptEdit1 = false;
    return state;
  }
  state.single = true;
  state.enabledBox = {true, task->Enabled};
  state.startButton = {true, DateCaption(task->StartDate, true)};
  state.stopButton = {true, DateCaption(task->StopDate, false)};

  // No row is given, so the user's menu choice survives a change of task; row 0 is chosen only if
  // the menu has none, as after the state without a task.
  state.hourMenu = {true, std::nullopt, true};
  state.hourList = {true, HourRows(task->Hour)};
  state.hourAdd = true;
  state.minuteMenu = {true, std::nullopt, true};
  state.minuteList = {true, MinuteRows(task->Minute)};
  state.minuteAdd = true;

  const Days days = DaysOf(task->DOTW);
  for (int i = 0; i < 7; ++i) state.days[i] = {true, days[i]};
  state.dayButtons = true;
  state.runNow = true;
  state.shellRun = true;

  state.scriptMenu = scriptMenu(task->ASName, scriptRows, state.scriptEdit);
  state.scriptNew = true;
  state.shell = {true, task->ShellText};
  state.scriptMenu1 = scriptMenu(task->ASName1, scriptRows, state.scriptEdit1);
  state.scriptNew1 = true;
  state.deleteButton = true;

  state.transferGroup = true;
  state.url = task->URLPath;
  state.upload = task->Upload;
  state.username = task->Username;
  state.password = task->Password;
  const bool hasLocal = !task->LocalFile.isEmpty();
  state.localPath = hasLocal ? QFileInfo(task->LocalFile).absoluteFilePath() : QString();
  state.removeAndReveal = hasLocal;
  // Needs both ends, as StartTaskTransfer starts nothing without a URL path or a local file.
  state.testRun = hasLocal && !task->URLPath.isEmpty();
  return state;
}

}  // namespace TaskEditor
