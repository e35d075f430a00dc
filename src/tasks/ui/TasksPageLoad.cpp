// The load: the selected task shown in every editor control.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include "platform/Calendar.h"
#include "store/ScopedFlag.h"
#include "tasks/TaskCheck.h"
#include "tasks/TaskClass.h"
#include "tasks/TaskEditorState.h"
#include "tasks/ui/TasksPage.h"
#include "ui/controls/MenuFill.h"

namespace {

void setCaption(ui::BevelButton* button, const TaskEditor::Caption& caption) {
  button->setText(caption.text);
  button->setEnabled(caption.enabled);
}

// The blocker silences toggled and stateChanged while a load sets the box, so filling the page is
// not taken for an edit.
void setSwitch(QCheckBox* box, const TaskEditor::Switch& value) {
  const QSignalBlocker blocker(box);
  box->setChecked(value.checked);
  box->setEnabled(value.enabled);
}

// A given row is selected as it stands. Without one, row 0 is taken only when firstRowWhenNone is
// set, nothing is selected yet and the menu has rows. Otherwise the selection stays: a menu
// standing at row 4 keeps row 4.
void setMenu(ui::PopupMenu* menu, const TaskEditor::Menu& state) {
  const QSignalBlocker blocker(menu);
  if (state.row)
    menu->setListIndex(*state.row);
  else if (state.firstRowWhenNone && menu->listIndex() < 0 && menu->listCount() > 0)
    menu->setListIndex(0);
  menu->setEnabled(state.enabled);
}

void setTimes(ui::Listbox* list, const TaskEditor::TimesList& state) {
  // The selection model is blocked, not the list, because timesListChange() hangs on the model's
  // selectionChanged. That handler writes the list's rows back into the task, which a mere refill
  // must not do.
  const QSignalBlocker blocker(list->selectionModel());
  std::vector<QStringList> rows;
  // Cell 0 holds the text shown and cell 1 the number behind it. rowsOf() reads both back in this
  // order, so the two must change together.
  for (const TaskEditor::TimeRow& row : state.rows)
    rows.push_back({row.text, QString::number(row.value)});
  list->replaceRows(std::move(rows));
  list->setEnabled(state.enabled);
}

// An empty optional means "leave it": the control keeps the enabled state it had before the load.
void setOptionalEnabled(QWidget* control, const std::optional<bool>& enabled) {
  if (enabled) control->setEnabled(*enabled);
}

}  // namespace

void TasksPage::TasksListBoxSelChange() {
  // Held until this method returns, so it covers the whole fill below; a handler reached meanwhile
  // gets no task from editedTask() and writes nothing.
  const ScopedFlag changing(TasksListBoxChanging);
  // Cleared first, so that no selected row, or several, leaves no selected task. LoadEditorState()
  // then gets a null pointer and the page shows that case.
  TasksModule::SelectedTask.reset();
  if (TasksListBox->selectedCount() == 1) {
    const int row = TasksListBox->listIndex();
    // The row's tag carries the task's id, so the lookup does not depend on the order of the rows.
    TasksModule::SelectedTask = TasksModule::TaskWithId(TasksListBox->rowTag(row).toInt());
  }
  // Must come before the state is applied: setMenu() can fall back to row 0 only in a menu that
  // already has rows.
  if (TasksModule::SelectedTask) fillTimeMenus();
  // The texts of one menu serve both script lines, since FillScriptMenus() fills TaskASMenu and
  // TaskASMenu1 from the same fill.
  const QStringList scripts = [this] {
    QStringList texts;
    for (const MenuRow& row : ui::menuRows(TaskASMenu)) texts << row.text;
    return texts;
  }();
  applyEditorState(TaskEditor::LoadEditorState(TasksModule::SelectedTask.get(), scripts));
}

// SelectedTask must already be set when this runs: the schedule, scripts and transfer come from
// the state, but showWhetherItRuns() reads the task itself.
void TasksPage::applyEditorState(const TaskEditor::TaskEditorState& state) {
  applySchedule(state);
  applyScripts(state);
  DeleteTaskButton->setEnabled(state.deleteButton);
  applyTransfer(state);
  showWhetherItRuns();
}

void TasksPage::showWhetherItRuns() {
  // Also while a load fills the page, when editedTask() gives none.
  const TaskClass* task =
      TasksListBox->selectedCount() == 1 ? TasksModule::SelectedTask.get() : nullptr;
  // No single selected task, a disabled task and an enabled one without a reason all end in an
  // empty text, which clears the label. A reason is set between the opening words and a full stop,
  // so it should bring neither.
  const QString why = task && task->Enabled
                          ? TasksModule::WhyNeverQueued(*task, platform::LocalSeconds::now())
                          : QString();
  TaskNeverRunsLabel->setText(
      why.isEmpty() ? QString() : QStringLiteral("This task never runs: ") + why + u'.');
}

void TasksPage::applySchedule(const TaskEditor::TaskEditorState& state) {
  setSwitch(TaskEnabledBox, state.enabledBox);
  setCaption(TaskStartTimeButton, state.startButton);
  setCaption(TaskStopTimeButton, state.stopButton);

  setMenu(TaskHourMenu, state.hourMenu);
  setTimes(TaskHourList, state.hourList);
  TaskHourAddButton->setEnabled(state.hourAdd);
  TaskHourRemoveButton->setEnabled(state.hourRemove);
  setMenu(TaskMinuteMenu, state.minuteMenu);
  setTimes(TaskMinuteList, state.minuteList);
  TaskMinuteAddButton->setEnabled(state.minuteAdd);
  TaskMinuteRemoveButton->setEnabled(state.minuteRemove);

  // Box i and flag i stand for the same day, here and in TaskDayoftheWeekBoxes().
  for (size_t i = 0; i < TaskDOTWBox.size(); ++i) setSwitch(TaskDOTWBox[i], state.days[i]);
  for (ui::BevelButton* button : {TaskWeekdaysButton, TaskWeekendsButton, TaskNoDaysButton})
    button->setEnabled(state.dayButtons);
  TaskRunButton->setEnabled(state.runNow);
}

void TasksPage::applyScripts(const TaskEditor::TaskEditorState& state) {
  TaskShellRunButton->setEnabled(state.shellRun);
  setMenu(TaskASMenu, state.scriptMenu);
  setOptionalEnabled(TaskASEdit, state.scriptEdit);
  TaskASNew->setEnabled(state.scriptNew);
  {
    const QSignalBlocker blocker(TaskShellEdit);
    TaskShellEdit->setText(state.shell.text);
  }
  TaskShellEdit->setEnabled(state.shell.enabled);
  setMenu(TaskASMenu1, state.scriptMenu1);
  setOptionalEnabled(TaskASEdit1, state.scriptEdit1);
  TaskASNew1->setEnabled(state.scriptNew1);
}

void TasksPage::applyTransfer(const TaskEditor::TaskEditorState& state) {
  FileTransferGroupBox->setEnabled(state.transferGroup);
  for (ui::TextField* field : {TasksURLPathField, TasksUsernameField, TasksPasswordField}) {
    const QSignalBlocker blocker(field);
    field->setText(field == TasksURLPathField    ? state.url
                   : field == TasksUsernameField ? state.username
                                                 : state.password);
  }
  {
    // Both buttons are blocked because checking one can uncheck the other, and each would signal
    // its change. The wanted button is set to true since an exclusive radio button cannot be
    // switched off by itself.
    const QSignalBlocker down(TasksDownloadButton);
    const QSignalBlocker up(TasksUploadButton);
    (state.upload ? TasksUploadButton : TasksDownloadButton)->setChecked(true);
  }
  TasksFileTransferFilePathLabel->setText(state.localPath);
  setOptionalEnabled(TasksFileTransferRemoveButton, state.removeAndReveal);
  setOptionalEnabled(TasksFileTransferRevealButton, state.removeAndReveal);
  setOptionalEnabled(TasksFileTransferRunButton, state.testRun);
}

void TasksPage::TaskDayoftheWeekBoxes() {
  TaskClass* task = editedTask();
  if (!task) return;
  TaskEditor::Days days{};
  // All the boxes are read on each change and DOTW is rewritten whole, so the caller need not say
  // which day changed.
  for (size_t i = 0; i < TaskDOTWBox.size(); ++i) days[i] = TaskDOTWBox[i]->isChecked();
  task->DOTW = TaskEditor::DayFlags(days);
  showWhetherItRuns();
}
