// A stand-in for the login manager's inhibitor locks, for the power tests: it owns
// org.freedesktop.login1 on the bus at ADDRESS and answers
// org.freedesktop.login1.Manager.Inhibit(what, who, why, mode) with the write end of a
// pipe, writing one line per call and one when that lock's last copy is closed:
//   logind_stand_in --address ADDRESS --log FILE [--refuse] [--silent N]
//   "inhibit N what|who|why|mode" and "closed N"
// With --refuse every call is answered with AccessDenied; with --silent N the first N
// calls are never answered (the caller's time-out ends them). It prints "ready" once the
// name is its own.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QList>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>

namespace {

QFile logFile;

void logLine(const QString& text) {
  logFile.write(text.toUtf8() + '\n');
  logFile.flush();
}

}  // namespace

class Manager : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
 public:
  Manager(bool refuse, int silent) : refuse_(refuse), silent_(silent) {}

 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode) {
    const int number = ++calls_;
    logLine(QStringLiteral("inhibit %1 %2|%3|%4|%5").arg(number).arg(what, who, why, mode));
    if (number <= silent_) {
      setDelayedReply(true);
      unanswered_.append(message());
      return {};
    }
    if (refuse_) {
      sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                     QStringLiteral("Permission denied"));
      return {};
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      sendErrorReply(QDBusError::Failed, QStringLiteral("no pipe"));
      return {};
    }
    // The read end sees the end of the file once every copy of the write end is closed.
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [notifier, number, fd = ends[0]] {
      char byte;
      if (::read(fd, &byte, 1) > 0) return;
      logLine(QStringLiteral("closed %1").arg(number));
      notifier->setEnabled(false);
      notifier->deleteLater();
      ::close(fd);
    });
    QDBusUnixFileDescriptor answer(ends[1]);  // a copy of its own
    ::close(ends[1]);
    return answer;
  }

 private:
  bool refuse_;
  int silent_;
  int calls_ = 0;
  QList<QDBusMessage> unanswered_;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  const QString address = arguments.value(arguments.indexOf("--address") + 1);
  logFile.setFileName(arguments.value(arguments.indexOf("--log") + 1));
  if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append)) return 1;

  QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
  const int silent =
      arguments.contains("--silent") ? arguments.value(arguments.indexOf("--silent") + 1).toInt() : 0;
  Manager manager(arguments.contains("--refuse"), silent);
  if (!bus.isConnected() ||
      !bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                          QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
    std::fprintf(stderr, "could not take org.freedesktop.login1 on %s\n", qPrintable(address));
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}

#include "logind_stand_in.moc"
