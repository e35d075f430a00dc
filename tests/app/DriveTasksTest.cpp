#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include "app/DriveRun.h"
#include "log/Logging.h"
#include "platform/Secrets.h"
#include "store/Module1.h"
#include "support/Fifo.h"
#include "support/FtpServer.h"
#include "support/HttpsServer.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/SshServer.h"
#include "support/TestStation.h"
#include "tasks/TaskClass.h"

// `qs-drive --tasks`, `--due-tasks` and `--run-task`: the Tasks page's list, the minute
// check and Run Now without a window, on task files written as the application writes them.
namespace {

class DriveTasks : public TestStation {
 protected:
  static std::shared_ptr<TaskClass> add(const QString& name) {
    auto task = std::make_shared<TaskClass>();
    task->Name = name;
    task->DOTW = "1111111";
    task->Hour = task->Minute = "0";
    TasksModule::Tasks.push_back(task);
    return task;
  }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }
};

}  // namespace

TEST_F(DriveTasks, runTaskRunsItAsRunNowAndExitsByItsSteps) {
  HttpsServer web;
  FtpServer ftp;
  QString error;
  ASSERT_TRUE(web.start(&error)) << error;
  ASSERT_TRUE(ftp.start(&error)) << error;
  ASSERT_TRUE(web.put("news/Hourly.mp3", "the news"));
  const QString folder = home() + "/In";
  ASSERT_TRUE(QDir().mkpath(folder));
  auto fetch = add("Fetch News");
  fetch->URLPath = web.address("/news");
  fetch->URLPath += "/Hourly.mp3";
  fetch->LocalFile = folder;
  fetch->ShellText = "exit 0";
  auto push = add("Push Log");
  push->URLPath = ftp.address("/logs");
  push->Upload = true;
  push->LocalFile = home() + "/log.txt";
  push->Username = FtpServer::user();
  push->Password = "Wr0ng-Pass";
  ASSERT_TRUE(writeFile(push->LocalFile, "played"));
  add("Idle");
  ASSERT_TRUE(Module1::SaveTasks());

  DriveRun run = drive({"--run-task", "Fetch News", "--ca-file", web.caFile()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out.contains("Transfer: Success!")) << run.out;
  EXPECT_TRUE(run.out.contains("Shell exit status: 0")) << run.out;
  EXPECT_EQ(readFile(folder + "/Hourly.mp3"), "the news");

  run = drive({"--run-task", "push log"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_TRUE(run.out.contains("Transfer: Login denied (67)")) << run.out;
  EXPECT_TRUE(errorLog().contains("Task \"Push Log\" File Transfer Error: Login denied (67)"));
  EXPECT_FALSE(errorLog().contains("Wr0ng-Pass"));
  EXPECT_FALSE(run.err.contains("Wr0ng-Pass"));

  EXPECT_EQ(drive({"--run-task", "Missing"}).exitCode, 2);
  // A task with nothing to do ends at once, well.
  run = drive({"--run-task", "Idle"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out.isEmpty()) << run.out;
  // The list shows the steps, never the login.
  run = drive({"--tasks"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.startsWith("001\tFetch News\tenabled\t-\t-\t0\t0\t1111111\tDownload " +
                                 web.address("/news/Hourly.mp3") + " " + folder + ", shell\n"))
      << run.out;
  EXPECT_TRUE(run.out.contains("002\tPush Log\t")) << run.out;
  EXPECT_FALSE(run.out.contains(FtpServer::user()));
}

TEST_F(DriveTasks, anUnknownSftpHostIsRefusedWithItsFingerprint) {
  SshServer ssh;
  QString error;
  ASSERT_TRUE(ssh.start(&error)) << error;
  ASSERT_TRUE(ssh.put("news.mp3", "news"));
  auto fetch = add("Secure Fetch");
  fetch->URLPath = ssh.address("/news.mp3");
  fetch->Username = SshServer::user();
  fetch->LocalFile = home() + "/news.mp3";
  ASSERT_TRUE(Module1::SaveTasks());
  // The child takes its key and known hosts from this home.
  const ScopedEnv homeForKeys("HOME", QFile::encodeName(ssh.clientHome()));
  const DriveRun run = drive({"--run-task", "Secure Fetch"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.out.contains("Transfer: Unverified certificate (60)")) << run.out;
  EXPECT_TRUE(run.err.contains("SHA256:")) << run.err;
  EXPECT_TRUE(run.err.contains("Test Run")) << run.err;
  EXPECT_FALSE(QFileInfo::exists(home() + "/news.mp3"));
  EXPECT_TRUE(readFile(ssh.knownHosts()).isEmpty());
}

TEST_F(DriveTasks, dueTasksPrintsWhatThatMinutesScanQueues) {
  add("Top of the Hour")->Minute = "1";
  auto nine = add("Nine Five");
  nine->Minute = "6";
  nine->Hour = "10";
  add("Weekdays")->DOTW = "0111110";
  add("Off")->Enabled = false;
  for (const auto& task : TasksModule::Tasks) task->ShellText = "true";
  ASSERT_TRUE(Module1::SaveTasks());
  // 2 March 2026 is a Monday, 1 March a Sunday.
  const std::pair<const char*, const char*> cases[] = {
      {"2026-03-02 09:00", "Top of the Hour\nWeekdays\n"},
      {"2026-03-02 09:05", "Nine Five\nWeekdays\n"},
      {"2026-03-01 09:05", "Nine Five\n"},
      {"2026-03-01 10:07", ""},
  };
  for (const auto& [minute, names] : cases) {
    const DriveRun run = drive({"--due-tasks", minute});
    EXPECT_EQ(run.exitCode, 0) << minute;
    EXPECT_EQ(run.out, names) << minute;
  }
  EXPECT_EQ(drive({"--due-tasks", "2026-03-02"}).exitCode, 2);
}

// A FIFO where the credentials key belongs is refused at once: the list still comes.
TEST_F(DriveTasks, aFifoInPlaceOfTheKeyFileDoesNotHoldTheList) {
  auto upload = add("Upload");
  upload->URLPath = "ftp://127.0.0.1/logs";
  upload->Username = "news";
  upload->Password = "secret";
  ASSERT_TRUE(Module1::SaveTasks());
  const QString key = platform::Secrets::keyFile(Module1::KVFolder);
  ASSERT_TRUE(QFile::remove(key));
  ASSERT_TRUE(makeFifo(key));
  const DriveRun run = drive({"--tasks"});
  EXPECT_EQ(run.exitCode, 0) << "qs-drive --tasks did not end by itself\n" << run.err;
  EXPECT_TRUE(run.out.startsWith("001\tUpload\tenabled\t")) << run.out;
  EXPECT_TRUE(errorLog().contains("Credentials Key")) << errorLog();
}

// The store list's save of the tasks, as the window and the minute check ask it, in a real
// process traced by strace: every file sync is made by another thread than the process's
// main one (the window's), and the process's end waits for the save, so the new set is on
// disk, byte for byte, when it is gone.
TEST_F(DriveTasks, theTasksSaveSyncsOffTheMainThreadAndTheProcessEndWaitsForIt) {
  for (int i = 1; i <= 40; ++i) add(QStringLiteral("Task %1").arg(i))->ShellText = "true";
  ASSERT_TRUE(Module1::SaveTasks());
  const QString folder = preferencesFolder() + "/Tasks";
  const auto bytesOf = [&folder] {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
      files[name] = readFile(folder + "/" + name);
    return files;
  };
  const QMap<QString, QByteArray> before = bytesOf();
  ASSERT_EQ(before.size(), 40);

  const QString trace = home() + "/strace.txt";
  QProcess traced;
  traced.start("strace", {"-f", "-qq", "-o", trace, "-e", "trace=execve,fsync,fdatasync",
                          QStringLiteral(QS_DRIVE), "--store-save", "tasks"});
  ASSERT_TRUE(traced.waitForFinished(120000));
  ASSERT_EQ(traced.exitCode(), 0) << traced.readAllStandardError().toStdString();

  // The first line is qs-drive's execve: its thread is the main one.
  const QStringList lines = QString::fromUtf8(readFile(trace)).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  const QString mainThread = lines.front().section(' ', 0, 0);
  int syncs = 0;
  QStringList onMain;
  for (const QString& line : lines) {
    if (!line.contains(" fsync(") && !line.contains(" fdatasync(")) continue;
    ++syncs;
    if (line.section(' ', 0, 0) == mainThread) onMain << line;
  }
  EXPECT_GE(syncs, 41);
  EXPECT_EQ(onMain, QStringList());

  // qs-drive's change: a copy of the last task first, the first renamed; every file of
  // that set is on disk as the tasks write it.
  auto copy = std::make_shared<TaskClass>(*TasksModule::Tasks.back());
  copy->Name += " Copy";
  TasksModule::Tasks.front()->Name += " Renamed";
  TasksModule::Tasks.insert(TasksModule::Tasks.begin(), copy);
  QMap<QString, QByteArray> expected;
  for (size_t row = 0; row < TasksModule::Tasks.size(); ++row) {
    const auto file = TasksModule::Tasks[row]->SaveSettings(int(row) + 1);
    ASSERT_TRUE(file);
    expected[file->name] = file->bytes;
  }
  EXPECT_EQ(bytesOf(), expected);
}
