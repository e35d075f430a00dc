#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/ScriptRunner.h"
#include "support/QtPrinters.h"

using platform::ScriptRunner;

namespace {

class ScriptFolder : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& text, bool executable = false) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
  }
  QString folder() const { return dir_.path(); }

  QTemporaryDir dir_;
};

}  // namespace

TEST_F(ScriptFolder, findTriesTheNameThenEachSuffixInOrder) {
  EXPECT_EQ(ScriptRunner::find(folder(), "Job"), QString());
  const QStringList order{".sh", ".txt", ".applescript", ".scptd", ".scpt", ""};
  for (const QString& suffix : order) {
    write("Job" + suffix, "exit 0\n");
    EXPECT_EQ(ScriptRunner::find(folder(), "Job"), folder() + "/Job" + suffix);
  }
}

TEST_F(ScriptFolder, findSkipsFoldersAndRefusesNamesThatLeaveTheFolder) {
  ASSERT_TRUE(QDir(folder()).mkdir("Job"));
  write("Job.txt", "exit 0\n");
  EXPECT_EQ(ScriptRunner::find(folder(), "Job"), folder() + "/Job.txt");
  ASSERT_TRUE(QDir(folder()).mkdir("sub"));
  write("sub/inner.sh", "exit 0\n");
  for (const char* name : {"", ".", "..", "sub/inner", "../x"})
    EXPECT_EQ(ScriptRunner::find(folder(), name), QString()) << name;
}

TEST_F(ScriptFolder, runPassesArgumentsAsAVectorAndReturnsTheOutput) {
  // A plain text file runs with /bin/sh; the argument with shell syntax stays one text.
  const QString plain = write("echo.txt", "printf '%s|%s' \"$1\" \"$#\"\n");
  const QString tricky = "a b; touch " + folder() + "/pwned $(id)";
  auto result = ScriptRunner::run(plain, {tricky}, 10);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, tricky + "|1");
  EXPECT_FALSE(QFile::exists(folder() + "/pwned"));

  const QString executable = write("answer", "#!/bin/sh\necho \"answer $1\"\nexit 3\n", true);
  result = ScriptRunner::run(executable, {"42"}, 10);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.output, "answer 42\n");
  EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(ScriptFolder, runReportsScriptsThatCannotStartOrFail) {
  const QString badInterpreter = write("bad", "#!/nonexistent/interpreter\n", true);
  auto result = ScriptRunner::run(badInterpreter, {}, 10);
  EXPECT_FALSE(result.started);
  EXPECT_FALSE(result.finished);
  EXPECT_FALSE(result.error.isEmpty());

  result = ScriptRunner::run(folder() + "/missing.sh", {}, 10);
  EXPECT_TRUE(result.finished);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(ScriptFolder, runServesTheEventLoopAndStopsAtItsTimeOut) {
  const QString sleeper = write("sleeper.sh", "echo begun\nsleep 30\n");
  bool timerFired = false;
  QTimer::singleShot(100, [&timerFired] { timerFired = true; });
  QElapsedTimer clock;
  clock.start();
  const auto result = ScriptRunner::run(sleeper, {}, 1);
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_TRUE(timerFired);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  EXPECT_FALSE(result.finished);
  EXPECT_EQ(result.output, "begun\n");
}

TEST_F(ScriptFolder, startReturnsBeforeTheScriptEnds) {
  const QString marker = folder() + "/done";
  const QString slow = write("slow.sh", ("sleep 1\ntouch '" + marker + "'\n").toUtf8());
  QElapsedTimer clock;
  clock.start();
  const auto result = ScriptRunner::start(slow, {});
  EXPECT_TRUE(result.started);
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_FALSE(QFile::exists(marker));
  while (!QFile::exists(marker) && clock.elapsed() < 10000) QCoreApplication::processEvents();
  EXPECT_TRUE(QFile::exists(marker));

  EXPECT_FALSE(ScriptRunner::start(write("bad", "#!/nonexistent/interpreter\n", true), {}).started);
}

TEST_F(ScriptFolder, startKillsAScriptAtItsOwnTimeOut) {
  const QString marker = folder() + "/late";
  const QString slow = write("slow.sh", ("sleep 3\ntouch '" + marker + "'\n").toUtf8());
  ASSERT_TRUE(ScriptRunner::start(slow, {}, 1).started);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 4000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_FALSE(QFile::exists(marker));
}
