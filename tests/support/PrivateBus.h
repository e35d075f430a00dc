#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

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
      file.write(
          "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
          "<busconfig>\n  <type>session</type>\n  <listen>unix:tmpdir=/tmp</listen>\n"
          "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
          "    <allow user=\"*\"/>\n    <allow send_destination=\"*\"/>\n"
          "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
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
