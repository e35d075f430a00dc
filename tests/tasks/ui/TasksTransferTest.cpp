#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QtTest/QTest>

#include "log/Logging.h"
#include "support/HttpsServer.h"
#include "support/ScopedEnv.h"
#include "support/SshServer.h"
#include "tasks/ErrorCodes.h"
#include "tasks/FTThread.h"
#include "tasks/TransferResults.h"
#include "tasks/ui/TasksWindowFixture.h"

// The transfer panel's Test Run, Cancel and Run Now against a real web server on
// 127.0.0.1: the busy panel, its end, and what the error log gets.
namespace {

class TasksTransfer : public TasksWindowTest {
 protected:
  void SetUp() override {
    TasksWindowTest::SetUp();
    // As start-up does before the tasks are read.
    FTModule::SetupErrorCodes();
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    ASSERT_TRUE(server.put("news.mp3", news));
    FTModule::SetRequestAdjuster([this](FTModule::TransferRequest& request) {
      request.caFile = server.caFile();
      request.lowSpeedSecs = 30;
    });
    downloads = home() + "/Downloads";
    ASSERT_TRUE(QDir().mkpath(downloads));
    task = addTask("Fetch News");
    task->URLPath = server.plainAddress("/news.mp3");
    task->LocalFile = downloads;
    openTasks();
    selectTask(0);
  }
  void TearDown() override {
    // No transfer of this test runs into the next one.
    if (FTModule::TransferThreadExists()) {
      FTModule::TransferThread().Cancel(FTModule::TransferThread().currentId());
      serveUntil([] { return !FTModule::TransferThread().busy(); }, 30000);
    }
    FTModule::SetRequestAdjuster(nullptr);
    TasksWindowTest::TearDown();
  }

  static QString status() { return page().TasksFileTransferStatusLabel->text(); }
  static bool endsWith(const QString& text) {
    return serveUntil([&] { return status() == text; }, 60000);
  }
  QString errors() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }
  static void expectBusy(bool busy) {
    TasksPage& p = page();
    EXPECT_EQ(p.TasksFileTransferRunButton->text(), busy ? "Cancel" : "Test Run");
    for (QWidget* w : std::initializer_list<QWidget*>{
             p.TasksListBox, p.NewTaskButton, p.DeleteTaskButton, p.TasksURLPathField,
             p.TasksDownloadButton, p.TasksFileTransferChooseButton})
      EXPECT_EQ(w->isEnabled(), !busy) << w->objectName().toStdString();
  }

  HttpsServer server;
  const QByteArray news = "ID3 the hourly news";
  QString downloads;
  std::shared_ptr<TaskClass> task;
};

TEST_F(TasksTransfer, aTestRunDownloadsIntoTheFolderAndShowsSuccess) {
  TasksPage& p = page();
  QTest::mouseClick(p.TasksFileTransferRunButton, Qt::LeftButton);
  EXPECT_EQ(status(), "Downloading");
  expectBusy(true);
  EXPECT_TRUE(picture("transfer-busy"));
  ASSERT_TRUE(endsWith("Success!")) << status().toStdString();
  expectBusy(false);
  EXPECT_EQ(p.TasksFileTransferProgressBar->value(), 0);
  // The ended transfer's progress is gone: the next one starts from an empty bar.
  EXPECT_FALSE(FTModule::CurrentProgress().has_value());
  EXPECT_EQ(readFile(downloads + "/news.mp3"), news);
  EXPECT_FALSE(errors().contains("File Transfer"));
  EXPECT_TRUE(picture("transfer-ended"));
}

TEST_F(TasksTransfer, aFailureIsShownAndLoggedOnceUnderTheTasksName) {
  TasksPage& p = page();
  const QString file = downloads + "/news.mp3";
  ASSERT_TRUE(writeFile(file, "yesterday's news"));
  task->URLPath = server.plainAddress("/status/404/news.mp3");
  task->LocalFile = file;
  task->Username = "newsroom";
  task->Password = "Wr0ng-Secret";
  QTest::mouseClick(p.TasksFileTransferRunButton, Qt::LeftButton);
  ASSERT_TRUE(endsWith("HTTP error (22)")) << status().toStdString();
  // Logged in the tick that showed it, once, under the task's name; never the login.
  const QString log = errors();
  EXPECT_EQ(log.count("Task \"Fetch News\" File Transfer Error: HTTP error (22)"), 1)
      << log.toStdString();
  EXPECT_FALSE(log.contains("Wr0ng-Secret"));
  EXPECT_FALSE(log.contains("newsroom"));
  expectBusy(false);
  // Yesterday's file is still there as it was.
  EXPECT_EQ(readFile(file), "yesterday's news");
  EXPECT_EQ(QDir(downloads).entryList(QDir::Files), QStringList({"news.mp3"}));
}

TEST_F(TasksTransfer, cancelStopsTheTestRunAndReleasesThePanel) {
  TasksPage& p = page();
  // A hundred bytes, one every 200 ms.
  task->URLPath = server.plainAddress("/trickle/200/100");
  QTest::mouseClick(p.TasksFileTransferRunButton, Qt::LeftButton);
  ASSERT_EQ(status(), "Downloading");
  // Under way: a second Test Run elsewhere would be skipped, and Cancel stops this one.
  ASSERT_TRUE(serveUntil([] { return FTModule::CurrentProgress().has_value(); }, 30000));
  QTest::mouseClick(p.TasksFileTransferRunButton, Qt::LeftButton);
  ASSERT_TRUE(endsWith("Aborted by callback (42)")) << status().toStdString();
  expectBusy(false);
  EXPECT_TRUE(QDir(downloads).entryList(QDir::Files).isEmpty());
}

TEST_F(TasksTransfer, runNowRunsTheWholeTaskAndFollowsItsTransfer) {
  TasksPage& p = page();
  const QString marker = home() + "/marker.txt";
  task->ShellText = "echo ran >> '" + marker + "'";
  // Run Now asks neither Enabled nor the schedule.
  task->Enabled = false;
  QTest::mouseClick(p.TaskRunButton, Qt::LeftButton);
  // The run's steps start from the event loop; the tick shows the transfer's end.
  ASSERT_TRUE(serveUntil([] { return status() == "Downloading"; }, 30000))
      << status().toStdString();
  expectBusy(true);
  ASSERT_TRUE(endsWith("Success!")) << status().toStdString();
  EXPECT_TRUE(serveUntil([&] { return readFile(marker) == "ran\n"; }, 30000));
  EXPECT_EQ(readFile(downloads + "/news.mp3"), news);
  expectBusy(false);
}

TEST_F(TasksTransfer, cancelStopsTheRunNowTransferAndThePageSaysSo) {
  TasksPage& p = page();
  // Two hundred bytes, one every 200 ms: forty seconds unless Cancel stops it.
  task->URLPath = server.plainAddress("/trickle/200/200");
  QTest::mouseClick(p.TaskRunButton, Qt::LeftButton);
  ASSERT_TRUE(serveUntil([] { return status() == "Downloading"; }, 30000))
      << status().toStdString();
  ASSERT_TRUE(serveUntil([] { return FTModule::CurrentProgress().value_or(0) > 0; }, 30000));
  QTest::mouseClick(p.TasksFileTransferRunButton, Qt::LeftButton);
  ASSERT_TRUE(endsWith("Aborted by callback (42)")) << status().toStdString();
  expectBusy(false);
  EXPECT_TRUE(QDir(downloads).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(errors().contains("Task \"Fetch News\" File Transfer Error: Aborted by callback"))
      << errors().toStdString();
}

}  // namespace

namespace {

// An SFTP Test Run against a server whose key the user's known hosts lack.
TEST_F(TasksTransfer, anUnknownSftpHostIsTrustedOnlyWhenTheUserSaysSo) {
  TasksPage& p = page();
  SshServer ssh;
  QString error;
  ASSERT_TRUE(ssh.start(&error)) << error.toStdString();
  const ScopedEnv homeForKeys("HOME", QFile::encodeName(ssh.clientHome()));
  ASSERT_TRUE(ssh.put("news/Hourly.mp3", "sftp news"));
  task->URLPath = ssh.address("/news/Hourly.mp3");
  task->Username = SshServer::user();

  // Cancel: nothing trusted, nothing written.
  QString asked;
  auto answer = [&asked](const QString& button) {
    answerModal<QMessageBox>([&asked, button](QMessageBox* box) {
      EXPECT_EQ(box->windowModality(), Qt::WindowModal);
      asked = box->text() + "\n" + box->informativeText();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == button) b->click();
    });
  };
  answer("Cancel");
  QTest::mouseClick(p.TasksFileTransferRunButton, Qt::LeftButton);
  ASSERT_TRUE(endsWith("Unverified certificate (60)")) << status().toStdString();
  ASSERT_TRUE(serveUntil([&] { return !asked.isEmpty(); }, 30000));
  EXPECT_TRUE(asked.startsWith("Trust this host?\n")) << asked.toStdString();
  EXPECT_TRUE(asked.contains("127.0.0.1")) << asked.toStdString();
  EXPECT_TRUE(asked.contains(QString::number(ssh.port()))) << asked.toStdString();
  EXPECT_TRUE(asked.contains("SHA256:")) << asked.toStdString();
  serveUntil([] { return false; }, 300);
  EXPECT_EQ(readFile(ssh.knownHosts()), "");
  EXPECT_TRUE(QDir(downloads).entryList(QDir::Files).isEmpty());

  // Trust: the key is added and the test runs again, now with success.
  asked.clear();
  answer("Trust");
  QTest::mouseClick(p.TasksFileTransferRunButton, Qt::LeftButton);
  ASSERT_TRUE(endsWith("Success!")) << status().toStdString();
  EXPECT_FALSE(asked.isEmpty());
  EXPECT_TRUE(readFile(ssh.knownHosts())
                  .startsWith(QString("[127.0.0.1]:%1 ssh-ed25519 ").arg(ssh.port()).toUtf8()));
  EXPECT_EQ(readFile(downloads + "/Hourly.mp3"), "sftp news");
  expectBusy(false);

  // A key other than the trusted one: a warning that it changed, never an offer to trust.
  QByteArray line = readFile(ssh.knownHosts()).trimmed();
  line[line.size() - 3] = line[line.size() - 3] == 'A' ? 'B' : 'A';
  ASSERT_TRUE(writeFile(ssh.knownHosts(), line + "\n"));
  asked.clear();
  answer("OK");
  QTest::mouseClick(p.TasksFileTransferRunButton, Qt::LeftButton);
  ASSERT_TRUE(endsWith("Unverified certificate (60)")) << status().toStdString();
  ASSERT_TRUE(serveUntil([&] { return !asked.isEmpty(); }, 30000));
  EXPECT_TRUE(asked.startsWith("The server's key has changed\n")) << asked.toStdString();
  EXPECT_TRUE(asked.contains("attack")) << asked.toStdString();
  EXPECT_EQ(readFile(ssh.knownHosts()), line + "\n");
}

}  // namespace
