/*
 * Drives the two script menus and the shell Test Run of the Tasks page through real widgets, then
 * checks both the task in memory and what reached the disk. The fixture puts one task in the
 * shared list before the window opens, so page and test work on the same object. Instead of a real
 * editor, a recording command writes its arguments to a file that the tests read back. Modal
 * answers are set up before the click that opens the dialog.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QtTest/QTest>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "support/RecordingEditor.h"
#include "tasks/ui/TasksWindowFixture.h"
#include "ui/controls/MenuFill.h"

// The Tasks page's script menus: a choice stores the name, Edit opens the script in the
// editor command, New… makes one from the template and chooses it at once.
namespace {

class TasksScripts : public TasksWindowTest {
 protected:
  void SetUp() override {
    TasksWindowTest::SetUp();
    // The script name is set before the row is selected, so the menu already shows it when a test
    // starts.
    task = addTask("Fetch News");
    task->ASName = "Backup.sh";
    openTasks();
    selectTask(0);
  }
  // Sets the row first and then emits the signal by hand, so a handler that reads the menu finds
  // the new row.
  static void choose(ui::PopupMenu* menu, int row) {
    menu->setListIndex(row);
    emit menu->activated(row);
  }
  QString recorder(const QString& out) const { return recording_editor::command(home(), out); }
  static QStringList recorded(const QString& out) { return recording_editor::arguments(out); }

  std::shared_ptr<TaskClass> task;
};

TEST_F(TasksScripts, aChoiceStoresTheNameAndEditFollowsTheRow) {
  TasksPage& p = page();
  EXPECT_EQ(p.TaskASMenu->currentText(), "Backup.sh");
  const struct {
    ui::PopupMenu* menu;
    int row;
    QString before, after;
    ui::BevelButton* edit;
    bool editOn;
  } cases[] = {
      {p.TaskASMenu1, 2, "Backup.sh", "News.sh", p.TaskASEdit1, true},
      {p.TaskASMenu, 0, "", "News.sh", p.TaskASEdit, false},
      {p.TaskASMenu, 1, "Backup.sh", "News.sh", p.TaskASEdit, true},
  };
  // The cases build on each other: row 2 of the second menu stores News.sh in ASName1, and that
  // value must survive row 0 clearing ASName and row 1 setting it to Backup.sh again.
  for (const auto& c : cases) {
    choose(c.menu, c.row);
    EXPECT_EQ(task->ASName, c.before) << c.row;
    EXPECT_EQ(task->ASName1, c.after) << c.row;
    EXPECT_EQ(c.edit->isEnabled(), c.editOn) << c.row;
  }
}

TEST_F(TasksScripts, editPassesTheScriptsPathAsOneArgument) {
  TasksPage& p = page();
  // Both kinds of quote and a space: a path pasted unquoted into a shell line would split or fail
  // to parse.
  const QString name = "it's \"x\" y.sh";
  ASSERT_TRUE(writeFile(scripts() + "/" + name, "#!/bin/sh\n"));
  // The file was written after openTasks() filled the menus, so the folder is scanned again before
  // they are refilled.
  Module1::RescanScripts();
  Module1::PopulateMenus();
  choose(p.TaskASMenu1, Module1::ScriptMenuRow(ui::menuTexts(p.TaskASMenu1), name));
  ASSERT_EQ(p.TaskASMenu1->currentText(), name);
  const QString out = home() + "/arguments.txt";
  Module1::ScriptEditorCommand = recorder(out);
  QTest::mouseClick(p.TaskASEdit1, Qt::LeftButton);
  EXPECT_EQ(recorded(out), QStringList({"--new-window", scripts() + "/" + name}));
}

TEST_F(TasksScripts, newIsListedChosenAndStoredAtOnce) {
  TasksPage& p = page();
  const QString out = home() + "/arguments.txt";
  Module1::ScriptEditorCommand = recorder(out);
  const QString path = scripts() + "/Marker.sh";
  answerModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Create new AppleScript file");
    dialog->selectFile(path);
    // accept() is protected in QFileDialog but public in QDialog; being virtual, the call still
    // runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
  });
  QTest::mouseClick(p.TaskASNew1, Qt::LeftButton);
  QFile templ(platform::Folders::resource("NewScript.sh"));
  ASSERT_TRUE(templ.open(QIODevice::ReadOnly));
  EXPECT_EQ(readFile(path), templ.readAll());
  EXPECT_EQ(recorded(out), QStringList({"--new-window", path}));
  // Listed in both menus already, chosen in this one, and stored in the task.
  EXPECT_EQ(p.TaskASMenu1->currentText(), "Marker.sh");
  EXPECT_TRUE(ui::menuTexts(p.TaskASMenu).contains("Marker.sh"));
  EXPECT_EQ(task->ASName1, "Marker.sh");
  EXPECT_TRUE(p.TaskASEdit1->isEnabled());
  EXPECT_EQ(task->ASName, "Backup.sh");

  // Cancel changes nothing.
  answerModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  QTest::mouseClick(p.TaskASNew, Qt::LeftButton);
  EXPECT_EQ(task->ASName, "Backup.sh");
}

}  // namespace

namespace {

TEST_F(TasksScripts, shellTestRunRunsTheStoredCommandOnceAtATime) {
  TasksPage& p = page();
  const QString marker = home() + "/marker.txt";
  // The stored command runs, not the field's text.
  task->ShellText = "echo run >> '" + marker + "'; sleep 1";
  p.TaskShellEdit->setText("echo field >> '" + marker + "'");
  QTest::mouseClick(p.TaskShellRunButton, Qt::LeftButton);
  // Once the marker exists the command has started, and its sleep leaves about a second for the
  // second press.
  ASSERT_TRUE(serveUntil([&] { return QFile::exists(marker); }, 30000));
  // A second press while it runs starts nothing; it is logged.
  QTest::mouseClick(p.TaskShellRunButton, Qt::LeftButton);
  EXPECT_TRUE(Logging::OnScreen().text().contains(
      "Shell command Test Run of task \"Fetch News\" not started: the last one is still running"));
  // The window goes on meanwhile; after the end a press runs it again.
  serveUntil([] { return false; }, 1500);
  QTest::mouseClick(p.TaskShellRunButton, Qt::LeftButton);
  // Exactly two lines: the refused press added none, and the field's text would have written
  // "field".
  EXPECT_TRUE(serveUntil([&] { return readFile(marker) == "run\nrun\n"; }, 30000))
      << readFile(marker).toStdString();

  // An empty command does nothing.
  task->ShellText.clear();
  QFile::remove(marker);
  QTest::mouseClick(p.TaskShellRunButton, Qt::LeftButton);
  // Gives a command started by mistake time to create the marker again.
  serveUntil([] { return false; }, 300);
  EXPECT_FALSE(QFile::exists(marker));
}

}  // namespace
