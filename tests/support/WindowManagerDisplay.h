#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "support/ChildTest.h"

// A display of the test's own (Xvfb) with a window manager on it (openbox), for what only a
// window manager shows: zoom and restore answered by it, not by Qt. A test calls
// runsInAChildUnderAWindowManager() first; in the test process it runs the same test again
// in a child on that display (the xcb platform), checks that the child passed and returns
// true; in the child it returns false and the test goes on. scripts/install-deps installs
// both programs; without them the test fails, it is never skipped.
class WindowManagerDisplay {
 public:
  static constexpr int kScreenWidth = 1600;
  static constexpr int kScreenHeight = 1024;

  static bool runsInAChildUnderAWindowManager() {
    if (childtest::isChildOn("xcb")) return false;
    WindowManagerDisplay display;
    if (display.start()) childtest::runCurrentTestInChild(display.environment(), "xcb");
    return true;
  }

  ~WindowManagerDisplay() {
    // The window manager first, then its display.
    for (QProcess* process : {&windowManager_, &server_}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->terminate();
      if (!process->waitForFinished(kEndMs)) {
        process->kill();
        process->waitForFinished(kEndMs);
      }
    }
  }

 private:
  // Limits for a loaded machine; each child ends by itself well within them.
  static constexpr int kStartMs = 30000;
  static constexpr int kEndMs = 10000;

  bool start() {
    // -displayfd picks a free display and writes its number once the server takes clients.
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(kStartMs)) {
      ADD_FAILURE() << "Xvfb did not start (scripts/install-deps installs xvfb)";
      return false;
    }
    QByteArray number;
    while (!number.endsWith('\n') && server_.waitForReadyRead(kStartMs))
      number += server_.readAllStandardOutput();
    if (number.trimmed().isEmpty()) {
      ADD_FAILURE() << "Xvfb named no display";
      return false;
    }
    display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    // The window manager with its packaged settings, whatever the user's own say.
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    windowManager_.setProcessEnvironment(env);
    windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager_.setStandardOutputFile(QProcess::nullDevice());
    windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!windowManager_.waitForStarted(kStartMs)) {
      ADD_FAILURE() << "openbox did not start (scripts/install-deps installs openbox)";
      return false;
    }
    return true;
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    return env;
  }

  QProcess server_;
  QProcess windowManager_;
  QString display_;
  QTemporaryDir home_;
};
