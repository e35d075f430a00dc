#pragma once

#include <QtGlobal>

// What the task core asks of the Tasks page. The page implements this and the window
// registers it at start-up; without a page (the test driver, core tests) nothing is shown.
namespace TasksModule {

class TasksView {
 public:
  virtual ~TasksView() = default;
  // Fills the task list's rows from TasksModule::Tasks, in their order.
  virtual void ShowTasks() = 0;
  // A Run Now started the transfer `transferId` that the page follows: the transfer panel
  // reads "Uploading" or "Downloading", its Cancel stops that transfer, and its controls,
  // the list and New and Delete are off until the result arrives (FTModule::Test is set
  // by the caller).
  virtual void ShowTransferBusy(bool upload, quint64 transferId) = 0;
};

// The registered view; none by default.
void SetTasksView(TasksView* view);
TasksView* CurrentTasksView();

}  // namespace TasksModule
