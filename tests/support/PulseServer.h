#pragma once

#include <signal.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

// A PulseAudio daemon of the test's own in a private folder, loading only the modules
// given (none: a server with no sink and no source), off the session bus so servers of
// tests running side by side never meet. Sound clients reach it at address().
class PulseServer {
 public:
  // `modules`: each one "module-name arguments", loaded in that order.
  explicit PulseServer(const QStringList& modules = {}) {
    QStringList arguments{"-n",
                          "--daemonize=no",
                          "--exit-idle-time=-1",
                          "--use-pid-file=no",
                          "-L",
                          "module-native-protocol-unix auth-anonymous=1 socket=" + socket()};
    for (const QString& module : modules) arguments << "-L" << module;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir_.path());
    env.insert("XDG_RUNTIME_DIR", dir_.path());
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    server_.setProcessEnvironment(env);
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.setStandardOutputFile(dir_.filePath("server.log"));
    server_.start("pulseaudio", arguments);
    if (!server_.waitForStarted(30000)) return;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && server_.state() != QProcess::NotRunning) {
      if (QFileInfo::exists(socket())) {
        started_ = true;
        return;
      }
      QThread::msleep(50);
    }
  }
  ~PulseServer() {
    if (server_.state() == QProcess::NotRunning) return;
    ::kill(pid_t(server_.processId()), SIGTERM);
    if (!server_.waitForFinished(20000)) server_.kill();
    server_.waitForFinished(5000);
  }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool started() const { return started_; }
  // What PULSE_SERVER takes.
  QByteArray address() const { return "unix:" + QFile::encodeName(socket()); }
  // The daemon's log, for a failure's message.
  QString log() const { return dir_.filePath("server.log"); }

 private:
  QString socket() const { return dir_.filePath("native"); }

  QTemporaryDir dir_;
  QProcess server_;
  bool started_ = false;
};
