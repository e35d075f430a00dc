#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest/QTest>

#include "log/Logging.h"
#include "store/Stores.h"
#include "support/FtpServer.h"
#include "support/HttpsServer.h"
#include "tasks/ErrorCodes.h"
#include "tasks/FTThread.h"
#include "tasks/ui/TasksWindowFixture.h"
#include "ui/controls/VeriDevovFIDialog.h"

// A new user on the Tasks page, with the mouse and keyboard only: a download task from a
// web server tried with Test Run, an upload task whose password is wrong, File > Save, and
// the next start that lists both.
namespace {

class TasksWalkthrough : public TasksWindowTest {
 protected:
  void SetUp() override {
    TasksWindowTest::SetUp();
    FTModule::SetupErrorCodes();
    // The tasks store as start-up registers it, so File > Save writes it.
    store::RegisterStore(
        QStringLiteral("tasks"),
        [] {
          return store::StoreResult{Module1::ReadTasks(), {}};
        },
        [] {
          return store::StoreResult{Module1::SaveTasks(), {}};
        });
    QString error;
    ASSERT_TRUE(web.start(&error)) << error.toStdString();
    ASSERT_TRUE(web.put("news/Hourly News.mp3", "ID3 news"));
    ASSERT_TRUE(ftp.start(&error)) << error.toStdString();
  }
  void TearDown() override {
    if (FTModule::TransferThreadExists())
      serveUntil([] { return !FTModule::TransferThread().busy(); }, 30000);
    TasksWindowTest::TearDown();
  }

  static QString status() { return page().TasksFileTransferStatusLabel->text(); }
  // "+", then the name typed into the open row.
  static void newTask(const QString& name) {
    QTest::mouseClick(page().NewTaskButton, Qt::LeftButton);
    auto* editor = page().TasksListBox->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(serveUntil([&] { return TasksModule::Tasks[0]->Name == name; }, 5000));
  }
  static void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
  }
  static void chooseLocal(const QString& path) {
    answerModal<VeriDevovFIDialog>([path](VeriDevovFIDialog* dialog) {
      dialog->selectFile(path);
      dialog->accept();
    });
    QTest::mouseClick(page().TasksFileTransferChooseButton, Qt::LeftButton);
  }

  HttpsServer web;
  FtpServer ftp;
};

TEST_F(TasksWalkthrough, aNewUserSetsUpTriesAndSavesTwoTasks) {
  TasksPage& p = openTasks();
  EXPECT_EQ(p.TasksListBox->listCount(), 0);

  // A download from the web server into a folder.
  newTask("Hourly News");
  const QString downloads = home() + "/News";
  ASSERT_TRUE(QDir().mkpath(downloads));
  type(p.TasksURLPathField, web.plainAddress("/news/Hourly News.mp3"));
  chooseLocal(downloads);
  EXPECT_EQ(p.TasksFileTransferFilePathLabel->text(), downloads);
  QTest::mouseClick(p.TasksFileTransferRunButton, Qt::LeftButton);
  EXPECT_EQ(status(), "Downloading");
  ASSERT_TRUE(serveUntil([] { return status() == "Success!"; }, 60000)) << status().toStdString();
  EXPECT_EQ(readFile(downloads + "/Hourly News.mp3"), "ID3 news");

  // An upload to the FTP server with a wrong password.
  newTask("Upload Logs");
  const QString log = home() + "/now playing.txt";
  ASSERT_TRUE(writeFile(log, "now playing"));
  QTest::mouseClick(p.TasksUploadButton, Qt::LeftButton);
  type(p.TasksURLPathField, ftp.address("/"));
  type(p.TasksUsernameField, FtpServer::user());
  type(p.TasksPasswordField, "Not-The-Pw-42");
  chooseLocal(log);
  QTest::mouseClick(p.TasksFileTransferRunButton, Qt::LeftButton);
  EXPECT_EQ(status(), "Uploading");
  ASSERT_TRUE(serveUntil([] { return status() == "Login denied (67)"; }, 60000))
      << status().toStdString();
  const QString errors = QString::fromUtf8(readFile(Logging::ErrorLogPath()));
  EXPECT_TRUE(errors.contains("Task \"Upload Logs\" File Transfer Error: Login denied (67)"))
      << errors.toStdString();
  EXPECT_FALSE(errors.contains("Not-The-Pw-42"));
  EXPECT_FALSE(QFileInfo::exists(ftp.root() + "/now playing.txt"));
  EXPECT_TRUE(picture("walkthrough"));

  // File > Save writes both; the next start lists them in their order.
  ASSERT_TRUE(saveFromMenu());
  EXPECT_EQ(QDir(tasksFolder()).entryList(QDir::Files, QDir::Name),
            QStringList({"001 - Upload Logs", "002 - Hourly News"}));
  ProgramList::destroyInstance();
  TasksModule::Tasks.clear();
  TasksModule::SelectedTask.reset();
  ASSERT_TRUE(Module1::ReadTasks());
  openTasks();
  EXPECT_EQ(rowNames(), QStringList({"Upload Logs", "Hourly News"}));
  selectTask(0);
  EXPECT_TRUE(page().TasksUploadButton->isChecked());
  EXPECT_EQ(page().TasksURLPathField->text(), ftp.address());
  EXPECT_EQ(page().TasksUsernameField->text(), FtpServer::user());
  EXPECT_EQ(page().TasksPasswordField->text(), "Not-The-Pw-42");
  EXPECT_EQ(page().TasksFileTransferFilePathLabel->text(), log);
}

}  // namespace
