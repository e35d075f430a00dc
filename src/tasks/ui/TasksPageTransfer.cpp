// The file transfer panel: direction, URL, login and local file, and the followed
// transfer's busy state, progress and end.
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include "store/SystemServices.h"
#include "tasks/TaskClass.h"
#include "tasks/TaskEditorState.h"
#include "tasks/TaskUrl.h"
#include "tasks/TransferResults.h"
#include "tasks/ui/TasksPage.h"
#include "ui/controls/VeriDevovFIDialog.h"

namespace {

// The transfer's controls that a followed transfer holds, beside the list, New and Delete.
std::vector<QWidget*> transferControls(const TasksPage& p) {
  return {p.TasksDownloadButton,
          p.TasksUploadButton,
          p.TasksURLPathField,
          p.TasksUsernameField,
          p.TasksPasswordField,
          p.TasksFileTransferChooseButton,
          p.TasksFileTransferRevealButton,
          p.TasksFileTransferRemoveButton};
}

}  // namespace

void TasksPage::connectTransferHandlers() {
  // Paths and statuses are shown as they are, never as rich text.
  TasksFileTransferFilePathLabel->setTextFormat(Qt::PlainText);
  TasksFileTransferStatusLabel->setTextFormat(Qt::PlainText);
  connect(TasksUsernameField, &QLineEdit::textEdited, this,
          &TasksPage::TasksUsernameField_TextChange);
  connect(TasksPasswordField, &QLineEdit::textEdited, this,
          &TasksPage::TasksPasswordField_TextChange);
  connect(TasksURLPathField, &QLineEdit::textEdited, this,
          &TasksPage::TasksURLPathField_TextChange);
  connect(TasksDownloadButton, &QRadioButton::clicked, this,
          &TasksPage::TasksDownloadButton_Action);
  connect(TasksUploadButton, &QRadioButton::clicked, this, &TasksPage::TasksUploadButton_Action);
  connect(TasksFileTransferChooseButton, &QAbstractButton::clicked, this,
          &TasksPage::TasksFileTransferChooseButton_Action);
  connect(TasksFileTransferRemoveButton, &QAbstractButton::clicked, this,
          &TasksPage::TasksFileTransferRemoveButton_Action);
  connect(TasksFileTransferRevealButton, &QAbstractButton::clicked, this,
          &TasksPage::TasksFileTransferRevealButton_Action);
}

void TasksPage::TasksUsernameField_TextChange() {
  TaskClass* task = editedTask();
  if (!task) return;
  task->Username = TasksUsernameField->text();
  // A login typed here replaces one that could not be opened.
  task->keptUsername.clear();
}

void TasksPage::TasksPasswordField_TextChange() {
  TaskClass* task = editedTask();
  if (!task) return;
  task->Password = TasksPasswordField->text();
  task->keptPassword.clear();
}

void TasksPage::TasksURLPathField_TextChange() {
  TaskClass* task = editedTask();
  if (!task) return;
  // The field keeps the text as typed.
  task->URLPath = TasksModule::CleanURLPath(TasksURLPathField->text());
  runButtonFollowsFields();
}

void TasksPage::runButtonFollowsFields() {
  TasksFileTransferRunButton->setEnabled(!TasksURLPathField->text().isEmpty() &&
                                         !TasksFileTransferFilePathLabel->text().isEmpty());
}

void TasksPage::TasksDownloadButton_Action() {
  if (TaskClass* task = editedTask()) task->Upload = !TasksDownloadButton->isChecked();
}

void TasksPage::TasksUploadButton_Action() {
  if (TaskClass* task = editedTask()) task->Upload = TasksUploadButton->isChecked();
}

void TasksPage::TasksFileTransferChooseButton_Action() {
  TaskClass* task = TasksModule::SelectedTask.get();
  if (!task) return;
  VeriDevovFIDialog dialog(page_->window(), QStringLiteral("Select file or folder"),
                           QStringLiteral("Select"));
  dialog.exec();
  const QString chosen = dialog.chosenItem();
  // The dialog was modal: the task chosen for must still be the one shown.
  if (chosen.isEmpty() || TasksModule::SelectedTask.get() != task) return;
  task->LocalFile = QFileInfo(chosen).absoluteFilePath();
  TasksFileTransferFilePathLabel->setText(task->LocalFile);
  if (!TasksURLPathField->text().isEmpty()) TasksFileTransferRunButton->setEnabled(true);
}

void TasksPage::TasksFileTransferRemoveButton_Action() {
  if (TaskClass* task = TasksModule::SelectedTask.get()) task->LocalFile.clear();
  TasksFileTransferFilePathLabel->clear();
  TasksFileTransferRevealButton->setEnabled(false);
  TasksFileTransferRunButton->setEnabled(false);
}

void TasksPage::TasksFileTransferRevealButton_Action() {
  const TaskClass* task = TasksModule::SelectedTask.get();
  if (task && !task->LocalFile.isEmpty()) Module1::RevealinFinder(task->LocalFile);
}

void TasksPage::ShowTransferBusy(bool upload) {
  TasksFileTransferStatusLabel->setText(upload ? QStringLiteral("Uploading")
                                               : QStringLiteral("Downloading"));
  TasksListBox->setEnabled(false);
  TasksFileTransferRunButton->setText(QStringLiteral("Cancel"));
  for (QWidget* control : transferControls(*this)) control->setEnabled(false);
  NewTaskButton->setEnabled(false);
  DeleteTaskButton->setEnabled(false);
}

void TasksPage::ShowProgress(int percent) { TasksFileTransferProgressBar->setValue(percent); }

void TasksPage::ShowTransferEnded(const FTModule::TransferResult& result) {
  TasksFileTransferStatusLabel->setText(result.status);
  TasksFileTransferProgressBar->setValue(0);
  TasksFileTransferRunButton->setText(QStringLiteral("Test Run"));
  for (QWidget* control : transferControls(*this)) control->setEnabled(true);
  TasksListBox->setEnabled(true);
  NewTaskButton->setEnabled(true);
  // Delete and the local file's buttons as the selection and its task give them.
  const TaskEditor::TaskEditorState state =
      TaskEditor::LoadEditorState(TasksModule::SelectedTask.get(), {});
  DeleteTaskButton->setEnabled(state.deleteButton);
  if (state.single) {
    TasksFileTransferRemoveButton->setEnabled(*state.removeAndReveal);
    TasksFileTransferRevealButton->setEnabled(*state.removeAndReveal);
    TasksFileTransferRunButton->setEnabled(*state.testRun);
  }
}
