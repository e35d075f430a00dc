#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <optional>

#include "tasks/TasksView.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

class QCheckBox;
class QDate;
class QGroupBox;
class QLabel;
class QPainter;
class QProgressBar;
class QRadioButton;
class TaskClass;
struct MenuFill;

namespace FTModule {
struct HostKey;
struct TransferResult;
}  // namespace FTModule

namespace TaskEditor {
struct TaskEditorState;
}

namespace platform {
class ScriptRun;
}

// The Tasks page (panel value 7): timed tasks and their file transfer. It is the task
// core's view of the page.
// The controls are members under their names, created in their order with their
// settings, then connected.
class TasksPage : public QObject, public TasksModule::TasksView {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit TasksPage(QWidget* page);
  QWidget* page() const { return page_; }

  // The rows of TasksModule::Tasks, in order; no row is selected after and the editor
  // shows no task.
  void ShowTasks() override;
  // A file transfer followed by this page has started: "Uploading" or "Downloading", then
  // the task list, the transfer's controls and the New and Delete buttons disabled and the
  // run button's caption "Cancel", which stops the transfer `transferId`.
  void ShowTransferBusy(bool upload, quint64 transferId) override;
  // The followed transfer's progress (0 to 100) on the bar.
  void ShowProgress(int percent);
  // The followed transfer has ended: its status, the bar back to 0, the run button's
  // caption, and the controls released (Delete by the selection, the local file's buttons
  // and Test Run as the selected task's load gives them).
  void ShowTransferEnded(const FTModule::TransferResult& result);
  // The menu refill's script rows in both AppleScript menus, each keeping its script; the
  // selected task keeps the names it stores.
  void FillScriptMenus(const MenuFill& fill);

  // True while code sets the editor's controls (the load, the weekday buttons): the
  // controls' store handlers then write nothing.
  bool TasksListBoxChanging = false;

  // The list's handlers.
  void TasksListBox_Change();
  // The name edited in place in `row` becomes that row's task's name.
  void TasksListBox_CellTextChange(int row, int column);
  // Rows 0, 2, 4 … striped; the text grey for a disabled task, else the list's colour.
  void TasksListBox_CellBackgroundPaint(QPainter& g, int row, int column) const;
  void TasksListBox_CellTextPaint(QPainter& g, int row, int column) const;
  // The selected row dropped before the row `target` of the rows left without it: the
  // tasks and the rows move together, then the task files are rewritten. False when
  // nothing moved.
  bool TasksListBox_DragReorderRows(int target);
  void NewTaskButton_Action();
  void DeleteTaskButton_Action();
  void TaskRunButton_Action();

  // The load: the selected task into every editor control, or the editor cleared and
  // disabled when not exactly one row is selected.
  void TasksListBoxSelChange();
  // The seven weekday boxes into the selected task.
  void TaskDayoftheWeekBoxes();

  // The schedule.
  void TaskEnabledBox_Action();
  void TaskStartTimeButton_Action();
  void TaskStopTimeButton_Action();
  // The date chooser's answers for the task it was opened for; one for another task, or
  // with no single task selected, is ignored.
  void DateChosen(bool isStart, const QDate& day);
  void DateRemoved(bool isStart);
  void TaskDOTWBox_Action(int index);
  void TaskNoDaysButton_Action();
  void TaskWeekdaysButton_Action();
  void TaskWeekendsButton_Action();
  void TaskHourList_Change();
  void TaskMinuteList_Change();
  void TaskHourAddButton_Action();
  void TaskMinuteAddButton_Action();
  void TaskHourRemoveButton_Action();
  void TaskMinuteRemoveButton_Action();
  void TimesList_CellBackgroundPaint(QPainter& g, int row) const;

  // The scripts and the shell command.
  void TaskASMenu_Change();
  void TaskASMenu1_Change();
  void TaskASEdit_Action();
  void TaskASEdit1_Action();
  void TaskASNew_Action();
  void TaskASNew1_Action();
  void TaskShellEdit_TextChange();
  void TaskShellRunButton_Action();

  // The file transfer.
  void TasksUsernameField_TextChange();
  void TasksPasswordField_TextChange();
  void TasksURLPathField_TextChange();
  void TasksDownloadButton_Action();
  void TasksUploadButton_Action();
  void TasksFileTransferChooseButton_Action();
  void TasksFileTransferRemoveButton_Action();
  void TasksFileTransferRevealButton_Action();
  void TasksFileTransferRunButton_Action();

  // The task list.
  ui::Listbox* TasksListBox = nullptr;
  ui::BevelButton* NewTaskButton = nullptr;
  ui::BevelButton* DeleteTaskButton = nullptr;

  // When the task runs.
  QCheckBox* TaskEnabledBox = nullptr;
  QLabel* TaskStartDateLabel = nullptr;
  ui::BevelButton* TaskStartTimeButton = nullptr;
  QLabel* TaskStopDateLabel = nullptr;
  ui::BevelButton* TaskStopTimeButton = nullptr;
  ui::BevelButton* TaskRunButton = nullptr;
  QLabel* TaskHourLabel = nullptr;
  // Says why the chosen task can never be queued; empty while it can.
  QLabel* TaskNeverRunsLabel = nullptr;
  ui::PopupMenu* TaskHourMenu = nullptr;
  ui::BevelButton* TaskHourAddButton = nullptr;
  ui::BevelButton* TaskHourRemoveButton = nullptr;
  ui::Listbox* TaskHourList = nullptr;
  QLabel* TaskMinuteLabel = nullptr;
  ui::PopupMenu* TaskMinuteMenu = nullptr;
  ui::BevelButton* TaskMinuteAddButton = nullptr;
  ui::BevelButton* TaskMinuteRemoveButton = nullptr;
  ui::Listbox* TaskMinuteList = nullptr;
  // Index = weekday, 0 Sunday to 6 Saturday.
  std::array<QCheckBox*, 7> TaskDOTWBox{};
  ui::BevelButton* TaskWeekdaysButton = nullptr;
  ui::BevelButton* TaskWeekendsButton = nullptr;
  ui::BevelButton* TaskNoDaysButton = nullptr;
  ui::Shape* Separator1 = nullptr;

  // The script run before the transfer.
  QLabel* Label5 = nullptr;
  ui::PopupMenu* TaskASMenu = nullptr;
  ui::BevelButton* TaskASEdit = nullptr;
  ui::BevelButton* TaskASNew = nullptr;

  // The file transfer.
  QGroupBox* FileTransferGroupBox = nullptr;
  QRadioButton* TasksDownloadButton = nullptr;
  QRadioButton* TasksUploadButton = nullptr;
  QLabel* Label7 = nullptr;
  ui::TextField* TasksURLPathField = nullptr;
  QLabel* Label33 = nullptr;
  QLabel* Label28 = nullptr;
  ui::TextField* TasksUsernameField = nullptr;
  QLabel* Label29 = nullptr;
  ui::TextField* TasksPasswordField = nullptr;
  QLabel* Label30 = nullptr;
  ui::BevelButton* TasksFileTransferChooseButton = nullptr;
  ui::BevelButton* TasksFileTransferRemoveButton = nullptr;
  ui::BevelButton* TasksFileTransferRevealButton = nullptr;
  QLabel* TasksFileTransferFilePathLabel = nullptr;
  QLabel* Label31 = nullptr;
  QProgressBar* TasksFileTransferProgressBar = nullptr;
  QLabel* Label32 = nullptr;
  QLabel* TasksFileTransferStatusLabel = nullptr;
  ui::BevelButton* TasksFileTransferRunButton = nullptr;

  // The shell command.
  QLabel* Label4 = nullptr;
  ui::TextField* TaskShellEdit = nullptr;
  ui::BevelButton* TaskShellRunButton = nullptr;

  // The script run after the shell command.
  QLabel* Label6 = nullptr;
  ui::PopupMenu* TaskASMenu1 = nullptr;
  ui::BevelButton* TaskASEdit1 = nullptr;
  ui::BevelButton* TaskASNew1 = nullptr;

 private:
  void createTaskList();
  void createSchedule();
  void createScriptBefore();
  void createFileTransfer();
  void createShellCommand();
  void createScriptAfter();
  void connectHandlers();
  void connectListHandlers();
  void connectScheduleHandlers();
  void connectScriptHandlers();
  void connectTransferHandlers();

  // The task the store handlers write into: the selected one while exactly one row is
  // selected and no fill runs; null otherwise.
  TaskClass* editedTask() const;
  void showWhetherItRuns();
  // The task of a row of the list; null for none.
  TaskClass* taskOfRow(int row) const;
  void applyEditorState(const TaskEditor::TaskEditorState& state);
  void applySchedule(const TaskEditor::TaskEditorState& state);
  void applyScripts(const TaskEditor::TaskEditorState& state);
  void applyTransfer(const TaskEditor::TaskEditorState& state);
  // The hour and minute menus get their rows once, before the first task is shown.
  void fillTimeMenus();
  void openDateChooser(bool isStart);
  void addTime(bool hours);
  void removeTime(bool hours);
  void timesListChange(bool hours);
  void setWeekdayBoxes(const std::array<bool, 7>& days);
  void scriptMenuChange(bool after);
  void newScript(bool after);
  // Test Run follows the URL field and the path label.
  void runButtonFollowsFields();
  // An SFTP Test Run refused for an unknown server key: asks whether to trust it, and on
  // Trust adds it to the known hosts and runs the test again.
  void askToTrust(const FTModule::HostKey& key, int taskId);
  // An SFTP Test Run refused because the server's key has changed: a warning, no offer.
  void warnOfChangedKey(const FTModule::HostKey& key);

  QWidget* page_;
  // The shell command's Test Run while it runs.
  QPointer<platform::ScriptRun> shellTestRun_;
  // The followed transfer (Cancel stops it) and the Test Run's own one; 0 for none.
  quint64 followedTransfer_ = 0;
  quint64 testRun_ = 0;
  // The task the open date chooser answers for.
  std::optional<int> chooserTask_;
};
