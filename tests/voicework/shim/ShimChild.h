#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

// Runs the current test again in a child process with the file-call shim preloaded
// (tests/voicework/shim/FileCallShim.cpp): on a file system that refuses hard links, or
// killed at a chosen file call of the operation under test.
namespace shimchild {

using Variables = std::vector<std::pair<QString, QString>>;

// True in the child.
inline bool inChild() { return qEnvironmentVariableIsSet("QS_SHIM_CHILD"); }

// Starts the shim's count of file calls: the child calls it just before the operation.
inline void arm() {
  const auto start = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, "qs_shim_arm"));
  ASSERT_NE(start, nullptr) << "the file-call shim is not loaded";
  start();
}

struct End {
  bool killed = false;  // ended by a signal
  bool passed = false;  // the child's test passed
  QString output;
};

// One child with `variables` set; its own station goes into `scratch`.
inline End run(const Variables& variables, const QString& scratch) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : variables) environment.insert(name, value);
  environment.insert("QS_SHIM_CHILD", "1");
  environment.insert("LD_PRELOAD", QS_FILE_CALL_SHIM);
  // The sanitizer's runtime is not the first library once the shim is preloaded.
  environment.insert("ASAN_OPTIONS",
                     environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
  QDir().mkpath(scratch);
  environment.insert("TMPDIR", scratch);
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  child.start(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--gtest_filter=%1.%2")
           .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
  End end;
  if (!child.waitForFinished(120000)) {
    child.kill();
    child.waitForFinished();
  }
  end.killed = child.exitStatus() == QProcess::CrashExit;
  end.output = QString::fromUtf8(child.readAll());
  end.passed = !end.killed && child.exitCode() == 0 &&
               end.output.contains(QStringLiteral("[  PASSED  ] 1 test."));
  return end;
}

// The kill proof: runs the child killed at its 1st, 2nd, … file call after arm() in turn
// until a run ends by itself, and calls `afterKill` after each kill to check what the
// kill left. The number of kills; a run that ends by itself must pass.
inline int killAtEachCall(Variables variables, const QString& scratch,
                          const std::function<void(int)>& afterKill) {
  constexpr int kMostCalls = 2000;
  variables.emplace_back("QS_SHIM_KILL_AT", QString());
  for (int call = 1; call <= kMostCalls; ++call) {
    variables.back().second = QString::number(call);
    const End end = run(variables, scratch);
    if (!end.killed) {
      EXPECT_TRUE(end.passed) << end.output.toStdString();
      return call - 1;
    }
    SCOPED_TRACE(QStringLiteral("killed at file call %1").arg(call).toStdString());
    afterKill(call);
    if (::testing::Test::HasFatalFailure()) return call;
  }
  ADD_FAILURE() << "the operation made more than " << kMostCalls << " file calls";
  return kMostCalls;
}

}  // namespace shimchild
