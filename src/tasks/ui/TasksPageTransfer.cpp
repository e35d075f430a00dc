// The file transfer panel: direction, URL, login and local file, and the followed
// transfer's busy state, progress and end.
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "log/Logging.h"
#include "store/SystemServices.h"
#include "tasks/FTThread.h"
#include "tasks/TaskClass.h"
#include "tasks/TaskEditorState.h"
#include "tasks/TaskUrl.h"
#include "tasks/TransferResults.h"
#include "tasks/ui/TasksPage.h"
#include "ui/controls/VeriDevovFIDialog.h"

namespace {

// The transfer's controls that a followed transfer holds, beside the list, New and Delete.
std::vector<QWidget*> transferControls(const TasksPage& p) {
  // TasksFileTransferRunButton is left out on purpose: during a transfer it is the Cancel button
  // and has to stay usable.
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
  // textEdited reports typing and pasting but not setText(), so filling the fields in
  // applyTransfer() does not write back into the task.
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
  connect(TasksFileTransferRunButton, &QAbstractButton::clicked, this,
          &TasksPage::TasksFileTransferRunButton_Action);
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
  showWhetherItRuns();
  runButtonFollowsFields();
}

// Goes by the texts shown, not by the task, so a URL field with text in it counts even if cleaning
// leaves little of it. TasksFileTransferRunButton_Action() checks the task's own values again
// before it starts.
void TasksPage::runButtonFollowsFields() {
  TasksFileTransferRunButton->setEnabled(!TasksURLPathField->text().isEmpty() &&
                                         !TasksFileTransferFilePathLabel->text().isEmpty());
}

void TasksPage::TasksDownloadButton_Action() {
  // Upload is the one flag behind both buttons: Download checked gives false here, Upload checked
  // gives true in the twin handler.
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
  // Stored as an absolute path, so it does not depend on the working folder at the time of the
  // transfer.
  task->LocalFile = QFileInfo(chosen).absoluteFilePath();
  // A newly chosen file replaces the kept one as well, just as typing a login drops the kept
  // login.
  task->keptLocalFile.clear();
  TasksFileTransferFilePathLabel->setText(task->LocalFile);
  // Only the URL is in question, as the path has just been set.
  if (!TasksURLPathField->text().isEmpty()) TasksFileTransferRunButton->setEnabled(true);
}

void TasksPage::TasksFileTransferRemoveButton_Action() {
  if (TaskClass* task = TasksModule::SelectedTask.get()) {
    task->LocalFile.clear();
    task->keptLocalFile.clear();
  }
  TasksFileTransferFilePathLabel->clear();
  // Without a local file there is nothing to reveal or to transfer. Both handlers also check for
  // an empty LocalFile themselves.
  TasksFileTransferRevealButton->setEnabled(false);
  TasksFileTransferRunButton->setEnabled(false);
}

void TasksPage::TasksFileTransferRevealButton_Action() {
  const TaskClass* task = TasksModule::SelectedTask.get();
  if (task && !task->LocalFile.isEmpty()) Module1::RevealinFinder(task->LocalFile);
}

void TasksPage::TasksFileTransferRunButton_Action() {
  if (TasksListBox->listIndex() < 0) return;
  // The caption is the button's state: ShowTransferBusy() sets "Cancel" and ShowTransferEnded()
  // sets "Test Run". A changed wording has to change here too, or a click during a transfer would
  // no longer cancel it.
  if (TasksFileTransferRunButton->text() == QLatin1String("Cancel")) {
    // The transfer aborts at its next progress report; its result releases the panel.
    if (FTModule::TransferThreadExists()) FTModule::TransferThread().Cancel(followedTransfer_);
    return;
  }
  const TaskClass* task = TasksModule::SelectedTask.get();
  if (!task || task->URLPath.isEmpty() || task->LocalFile.isEmpty()) return;
  // A task's transfer under way: nothing, no message.
  if (FTModule::TransferThreadExists() && FTModule::TransferThread().busy()) return;
  const quint64 id = FTModule::StartTaskTransfer(*task, true);
  // An id of 0 means that no transfer was started; the page then stays as it is instead of waiting
  // for a result.
  if (!id) return;
  // Remembers that this transfer was started by the button. ShowTransferEnded() compares the id,
  // so that only a Test Run brings up a host-key question.
  testRun_ = id;
  ShowTransferBusy(task->Upload, id);
  FTModule::Test = true;
}

void TasksPage::ShowTransferBusy(bool upload, quint64 transferId) {
  // This is the id Cancel passes on, so a click cancels the transfer shown here.
  followedTransfer_ = transferId;
  TasksFileTransferStatusLabel->setText(upload ? QStringLiteral("Uploading")
                                               : QStringLiteral("Downloading"));
  // With the list, New and Delete off, the user cannot move to another task while the panel shows
  // this one's transfer.
  TasksListBox->setEnabled(false);
  TasksFileTransferRunButton->setText(QStringLiteral("Cancel"));
  for (QWidget* control : transferControls(*this)) control->setEnabled(false);
  NewTaskButton->setEnabled(false);
  DeleteTaskButton->setEnabled(false);
}

void TasksPage::ShowProgress(int percent) { TasksFileTransferProgressBar->setValue(percent); }

// Undoes ShowTransferBusy() in two steps: first everything is enabled, then the buttons that
// depend on the selected task are set from its state. The other order would enable Delete, Remove
// or Reveal where the task does not allow it.
void TasksPage::ShowTransferEnded(const FTModule::TransferResult& result) {
  TasksFileTransferStatusLabel->setText(result.status);
  TasksFileTransferProgressBar->setValue(0);
  TasksFileTransferRunButton->setText(QStringLiteral("Test Run"));
  for (QWidget* control : transferControls(*this)) control->setEnabled(true);
  TasksListBox->setEnabled(true);
  NewTaskButton->setEnabled(true);
  // Delete and the local file's buttons as the selection and its task give them.
  followedTransfer_ = 0;
  // No script texts are passed, because only the Delete button's state and the local file's are
  // read from the result.
  const TaskEditor::TaskEditorState state =
      TaskEditor::LoadEditorState(TasksModule::SelectedTask.get(), {});
  DeleteTaskButton->setEnabled(state.deleteButton);
  // The optionals below are read without a check, so a state with single set must carry values for
  // removeAndReveal and testRun. Without a single task the buttons keep what they were given
  // above.
  if (state.single) {
    TasksFileTransferRemoveButton->setEnabled(*state.removeAndReveal);
    TasksFileTransferRevealButton->setEnabled(*state.removeAndReveal);
    TasksFileTransferRunButton->setEnabled(*state.testRun);
  }
  // A Test Run refused for an unknown SFTP server key asks, once this tick is over.
  if (result.transferId != 0 && result.transferId == testRun_) {
    // Cleared before asking, so the same result delivered again would not ask twice. 0 stands for
    // "no Test Run", which is why an id of 0 is ruled out above.
    testRun_ = 0;
    if (!result.unknownHostKey.isEmpty()) {
      // Copied, since result is only a reference and the question runs after this call has
      // returned.
      const FTModule::HostKey key = result.unknownHostKey;
      const int taskId = result.taskId;
      // A timer of 0 fires from the event loop, so the dialog's own loop does not start inside
      // this call. With the page as context, the question is dropped if the page is deleted first.
      QTimer::singleShot(0, this, [this, key, taskId] { askToTrust(key, taskId); });
    } else if (!result.changedHostKey.isEmpty()) {
      const FTModule::HostKey key = result.changedHostKey;
      QTimer::singleShot(0, this, [this, key] { warnOfChangedKey(key); });
    }
  }
}

namespace {

// The host-key questions are window-modal and show the server's texts as plain text.
void prepareHostKeyBox(QMessageBox& box, const QString& name) {
  box.setObjectName(name);
  box.setWindowModality(Qt::WindowModal);
  box.setTextFormat(Qt::PlainText);
}

}  // namespace

// Only tells the user: unlike askToTrust(), it offers no way to accept the key and does not start
// the transfer again.
void TasksPage::warnOfChangedKey(const FTModule::HostKey& key) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("The server's key has changed"),
                  QStringLiteral("The server's key has changed"), QMessageBox::Ok, page_->window());
  prepareHostKeyBox(box, QStringLiteral("ChangedHostKeyWarning"));
  // Each arg() call fills the lowest-numbered marker left, so the order of the calls counts: host
  // is %1, port %2, and the last call fills %3 and %4 together.
  box.setInformativeText(
      QStringLiteral("The SFTP server %1 (port %2) sent a key other than the one your known "
                     "hosts hold for it: this may be an attack, so nothing was sent or "
                     "received.\nIts new key's fingerprint is %3.\nReplace its line in %4 only "
                     "when the server's owner confirms this fingerprint.")
          .arg(key.host)
          .arg(key.port)
          .arg(key.fingerprint(), FTModule::DefaultKnownHostsFile()));
  box.exec();
}

void TasksPage::askToTrust(const FTModule::HostKey& key, int taskId) {
  const TaskClass* task = TasksModule::SelectedTask.get();
  // The question comes a tick after the result, so the task may be deselected or deleted by now.
  // Ids are compared, since the result carries an id and not a pointer.
  if (!task || task->id != taskId) return;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Trust this host?"),
                  QStringLiteral("Trust this host?"), QMessageBox::NoButton, page_->window());
  prepareHostKeyBox(box, QStringLiteral("TrustHostQuestion"));
  box.setInformativeText(
      QStringLiteral("The SFTP server %1 (port %2) is not among your known hosts.\n"
                     "Its key's fingerprint is %3.\n"
                     "Trust it only when this is the fingerprint the server's owner gave you.")
          .arg(key.host)
          .arg(key.port)
          .arg(key.fingerprint()));
  QPushButton* trust = box.addButton(QStringLiteral("Trust"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box.exec();
  // Compared with the Trust button itself, so Cancel, Escape or closing the box all count as a
  // refusal and nothing is stored.
  if (box.clickedButton() != trust) return;
  QString error;
  // The Test Run starts over only once the key is stored; a failure is logged and ends here. The
  // restart goes through the button's handler, which works because ShowTransferEnded() has already
  // put "Test Run" back; with "Cancel" still on the button it would be taken for a cancel.
  if (!FTModule::TrustHostKey(key, QString(), &error)) {
    Logging::LogError(QStringLiteral("The key of ") + key.host +
                      QStringLiteral(" could not be added to the known hosts: ") + error);
    return;
  }
  // The selection cannot have changed under the window-modal question.
  if (TasksModule::SelectedTask && TasksModule::SelectedTask->id == taskId)
    TasksFileTransferRunButton_Action();
}
