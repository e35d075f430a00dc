#pragma once

#include <QObject>
#include <array>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;
struct MenuFill;

namespace FTModule {
struct TransferResult;
}

// The Tasks page (panel value 7): timed tasks and their file transfer.
// The controls are members under their names, created in their order with their
// settings, then connected.
class TasksPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit TasksPage(QWidget* page);
  QWidget* page() const { return page_; }

  // The file transfer started from this page: its progress (0 to 100) on the bar.
  void ShowTransferProgress(int percent);
  // The file transfer started from this page has ended: its status, the bar back to 0,
  // the run button's caption, and the transfer's controls and the task list enabled again.
  void ShowTransferEnded(const FTModule::TransferResult& result);
  // The menu refill's script rows in both AppleScript menus, each keeping its script; the
  // selected task keeps the names it stores.
  void FillScriptMenus(const MenuFill& fill);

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

  QWidget* page_;
};
