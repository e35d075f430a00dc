// The scripts run before and after a task and its shell command.
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

#include "library/MenuLists.h"
#include "library/PopulateMenus.h"
#include "log/Logging.h"
#include "platform/ScriptRunner.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/SystemServices.h"
#include "tasks/TaskClass.h"
#include "tasks/ui/TasksPage.h"
#include "ui/controls/MenuFill.h"
#include "ui/dialogs/ScriptFiles.h"

namespace {

// One of the twin script lines: its menu, its Edit button and the task's name it sets.
struct ScriptLine {
  ui::PopupMenu* menu;
  ui::BevelButton* edit;
  QString TaskClass::*name;
};

ScriptLine lineOf(const TasksPage& page, bool after) {
  if (after) return {page.TaskASMenu1, page.TaskASEdit1, &TaskClass::ASName1};
  return {page.TaskASMenu, page.TaskASEdit, &TaskClass::ASName};
}

}  // namespace

void TasksPage::connectScriptHandlers() {
  connect(TaskASMenu, &QComboBox::activated, this, &TasksPage::TaskASMenu_Change);
  connect(TaskASMenu1, &QComboBox::activated, this, &TasksPage::TaskASMenu1_Change);
  connect(TaskASEdit, &QAbstractButton::clicked, this, &TasksPage::TaskASEdit_Action);
  connect(TaskASEdit1, &QAbstractButton::clicked, this, &TasksPage::TaskASEdit1_Action);
  connect(TaskASNew, &QAbstractButton::clicked, this, &TasksPage::TaskASNew_Action);
  connect(TaskASNew1, &QAbstractButton::clicked, this, &TasksPage::TaskASNew1_Action);
  connect(TaskShellEdit, &QLineEdit::textEdited, this, &TasksPage::TaskShellEdit_TextChange);
  connect(TaskShellRunButton, &QAbstractButton::clicked, this,
          &TasksPage::TaskShellRunButton_Action);
}

void TasksPage::FillScriptMenus(const MenuFill& fill) {
  ui::fillMenu(TaskASMenu, fill);
  ui::fillMenu(TaskASMenu1, fill);
}

void TasksPage::scriptMenuChange(bool after) {
  const ScriptLine line = lineOf(*this, after);
  TaskClass* task = editedTask();
  if (!task) return;
  // Row 0 is the empty row: no script.
  task->*line.name = line.menu->listIndex() >= 0 ? line.menu->currentText() : QString();
  line.edit->setEnabled(line.menu->listIndex() >= 1);
  showWhetherItRuns();
}

void TasksPage::TaskASMenu_Change() { scriptMenuChange(false); }

void TasksPage::TaskASMenu1_Change() { scriptMenuChange(true); }

void TasksPage::TaskASEdit_Action() { ui::editNamedScript(TaskASMenu->currentText()); }

void TasksPage::TaskASEdit1_Action() { ui::editNamedScript(TaskASMenu1->currentText()); }

void TasksPage::newScript(bool after) {
  const QString chosen = ui::newScriptFromTemplate(page_->window());
  if (chosen.isEmpty()) return;
  // The menus from the lists just rescanned, so the new script is listed.
  Module1::PopulateMenusNow = false;
  Module1::PopulateMenus();
  const ScriptLine line = lineOf(*this, after);
  const int row = Module1::ScriptMenuRow(ui::menuTexts(line.menu), QFileInfo(chosen).fileName());
  {
    const QSignalBlocker blocker(line.menu);
    line.menu->setListIndex(row);
  }
  // Chosen as the user's choice: the task takes its name.
  scriptMenuChange(after);
}

void TasksPage::TaskASNew_Action() { newScript(false); }

void TasksPage::TaskASNew1_Action() { newScript(true); }

void TasksPage::TaskShellEdit_TextChange() {
  TaskClass* task = editedTask();
  if (!task) return;
  // One command line: line breaks typed or pasted are dropped, not turned into blanks.
  QString text = TaskShellEdit->text();
  text.remove(u'\n');
  text.remove(u'\r');
  task->ShellText = text;
  showWhetherItRuns();
}

void TasksPage::TaskShellRunButton_Action() {
  const TaskClass* task = TasksModule::SelectedTask.get();
  if (TasksListBox->selectedCount() != 1 || !task || task->ShellText.isEmpty()) return;
  if (shellTestRun_ && shellTestRun_->running()) {
    Logging::LogIt(QStringLiteral("Shell command Test Run of task \"") + task->Name +
                   QStringLiteral("\" not started: the last one is still running"));
    return;
  }
  // The stored command as a task runs it: one /bin/sh -c argument, in the home folder,
  // with the shell time-out; the window goes on meanwhile.
  const QString name = task->Name;
  shellTestRun_ = platform::ScriptRun::program(
      QStringLiteral("/bin/sh"), {QStringLiteral("-c"), task->ShellText}, QDir::homePath(),
      Module1::TaskShellTimeoutSecs, this);
  connect(shellTestRun_, &platform::ScriptRun::finished, this,
          [name](const platform::ScriptResult& result) {
            if (result.timedOut)
              Logging::LogIt(QStringLiteral("Shell command Test Run of task \"") + name +
                             QStringLiteral("\" ended by its time-out"));
          });
  shellTestRun_->begin();
}
