#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// Runs the current test again in a child process of the same test executable, on another
// Qt platform (QS_TEST_PLATFORM, read by the widget tests' main), for what the offscreen
// platform cannot show. The limits fit a loaded machine (a sanitizer build among many
// others), and the child ends by itself first, so a stuck one reports itself instead of
// being killed unseen.
namespace childtest {

inline constexpr int kChildTestSeconds = 240;
inline constexpr int kParentWaitSeconds = kChildTestSeconds + 60;

// Ends this process with a message once `seconds` have passed, whatever it is waiting
// for (a drag's loop that never got its release, say).
inline void endThisProcessAfter(int seconds) {
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::fprintf(stderr, "the child test did not end in %d s\n", seconds);
    std::fflush(stderr);
    std::_Exit(124);
  }).detach();
}

// True in the child started for `platform`; it then ends itself after kChildTestSeconds.
inline bool isChildOn(const char* platform) {
  if (qgetenv("QS_TEST_PLATFORM") != platform) return false;
  endThisProcessAfter(kChildTestSeconds);
  return true;
}

// Runs the current test in a child with `env` and `platform`, and checks that it passed.
inline void runCurrentTestInChild(QProcessEnvironment env, const char* platform) {
  env.insert(QStringLiteral("QS_TEST_PLATFORM"), QString::fromLatin1(platform));
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  child.start(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--gtest_filter=%1.%2")
           .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))});
  const bool ended = child.waitForFinished(kParentWaitSeconds * 1000);
  if (!ended) {
    child.kill();
    child.waitForFinished(10000);
  }
  const std::string output = QString::fromUtf8(child.readAll()).toStdString();
  EXPECT_TRUE(ended) << "the child did not end in " << kParentWaitSeconds << " s\n" << output;
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(child.exitCode(), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

}  // namespace childtest
