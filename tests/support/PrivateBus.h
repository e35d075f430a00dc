#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

// A D-Bus daemon of one test's own, so that tests running side by side never meet on a
// bus. With `anyUser` its socket and policy let every user connect (for the tests of
// calls from another user). Ended with the object.
class PrivateBus {
 public:
  explicit PrivateBus(bool anyUser = false) {
    QStringList arguments = {"--nofork", "--print-address=1"};
    if (anyUser) {
      const QString config = dir_.path() + "/bus.conf";
      QFile file(config);
      if (!file.open(QIODevice::WriteOnly)) return;
      // The session bus's own settings (its limits, not a system bus's low defaults),
      // open to every user.
      file.write(
          "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
          "<busconfig>\n  <type>session</type>\n  <keep_umask/>\n"
          "  <listen>unix:tmpdir=/tmp</listen>\n  <auth>EXTERNAL</auth>\n"
          "  <policy context=\"default\">\n"
          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
          "    <allow eavesdrop=\"true\"/>\n"
          "    <allow own=\"*\"/>\n    <allow user=\"*\"/>\n  </policy>\n");
      for (const char* limit :
           {"max_incoming_bytes\">1000000000", "max_incoming_unix_fds\">250000000",
            "max_outgoing_bytes\">1000000000", "max_outgoing_unix_fds\">250000000",
            "max_message_size\">1000000000", "service_start_timeout\">120000",
            "auth_timeout\">240000", "pending_fd_timeout\">150000",
            "max_completed_connections\">100000", "max_incomplete_connections\">10000",
            "max_connections_per_user\">100000", "max_pending_service_starts\">10000",
            "max_names_per_connection\">50000", "max_match_rules_per_connection\">50000",
            "max_replies_per_connection\">50000"})
        file.write(QByteArray("  <limit name=\"") + limit + "</limit>\n");
      file.write("</busconfig>\n");
      file.close();
      arguments << "--config-file=" + config;
    } else {
      arguments << "--session";
    }
    daemon_.start(QStringLiteral("dbus-daemon"), arguments);
    if (!daemon_.waitForStarted(5000)) return;
    while (address_.isEmpty() && daemon_.waitForReadyRead(5000))
      address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when the daemon did not start.
  QString address() const { return address_; }

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
};

// Sets an environment variable for one scope and puts the old value back after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const QString& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value.toUtf8());
  }
  ~ScopedEnvironment() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// Serves the event loop until `done` holds or the time is up; what `done` says last.
inline bool ServeEventsUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return done();
}
