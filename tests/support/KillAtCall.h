#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// A save killed at each of its file-system calls in turn: the current test runs again in a
// child under strace, which sends SIGKILL at the `call`th invocation of one system call by
// the child's main thread. The child does its save and nothing more; the parent then loads
// the store and checks it is the old version or the new one.
//   TEST_F(Suite, name) {
//     if (killat::InChild()) { killat::UseChildHome(); saveTheNewVersion(); return; }
//     killat::AtEachCall(home(), makeTheOldVersion, checkTheStore);
//   }
namespace killat {

inline bool InChild() { return qEnvironmentVariableIsSet("QS_KILL_AT_CALL"); }

// The data root the parent made, in place of the child's own.
inline QByteArray ChildHome() { return qgetenv("QS_KILL_AT_CALL_HOME"); }

enum class Outcome { Killed, Ended, Failed };

struct ChildRun {
  Outcome outcome = Outcome::Failed;
  QString output;
};

inline ChildRun Run(const QString& syscall, int call, const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QS_KILL_AT_CALL"), QString::number(call));
  env.insert(QStringLiteral("QS_KILL_AT_CALL_HOME"), home);
  // A killed child cannot remove its own temporary folders: they go with the parent's.
  const QString temporary = home + QStringLiteral("/.killed-children");
  QDir().mkpath(temporary);
  env.insert(QStringLiteral("TMPDIR"), temporary);
  // A sanitizer's report would be one more write; the kill is the point here.
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // Without -f only the main thread is traced, so the count is the save's own calls.
  child.start(
      QStringLiteral("strace"),
      {QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
       QStringLiteral("-e"), QStringLiteral("trace=") + syscall, QStringLiteral("-e"),
       QStringLiteral("inject=%1:signal=KILL:when=%2").arg(syscall).arg(call),
       QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_brief=1"),
       QStringLiteral("--gtest_filter=%1.%2")
           .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))});
  ChildRun run;
  if (!child.waitForFinished(120000)) {
    child.kill();
    child.waitForFinished();
    run.output = QStringLiteral("the child did not end in two minutes");
    return run;
  }
  run.output = QString::fromUtf8(child.readAll());
  const bool killed = child.exitStatus() == QProcess::CrashExit || child.exitCode() == 128 + 9;
  if (killed)
    run.outcome = Outcome::Killed;
  else if (child.exitCode() == 0)
    run.outcome = Outcome::Ended;
  return run;
}

// The file-system calls a save is killed at.
inline const QStringList kSaveCalls{QStringLiteral("rename"), QStringLiteral("unlink"),
                                    QStringLiteral("fsync"), QStringLiteral("write")};

// Kills the child at call 1, 2, … of each of kSaveCalls in turn, until a run ends by
// itself: `makeOld` runs before each run, `check` after it (with whether the save ended).
// The number of kills.
inline int AtEachCall(const QString& home, const std::function<void()>& makeOld,
                      const std::function<void(bool ended)>& check) {
  int kills = 0;
  for (const QString& syscall : kSaveCalls) {
    for (int call = 1;; ++call) {
      SCOPED_TRACE(QStringLiteral("%1 number %2").arg(syscall).arg(call).toStdString());
      makeOld();
      const ChildRun run = Run(syscall, call, home);
      EXPECT_NE(run.outcome, Outcome::Failed) << run.output.toStdString();
      if (run.outcome == Outcome::Failed) return kills;
      check(run.outcome == Outcome::Ended);
      if (run.outcome == Outcome::Ended) break;
      ++kills;
      EXPECT_LT(call, 200) << "the save never ended";
      if (call >= 200) return kills;
    }
  }
  return kills;
}

}  // namespace killat
