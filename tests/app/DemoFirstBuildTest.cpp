#include <signal.h>

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "RunLikeRun.h"
#include "ShellStation.h"

// The window's first build on a fresh demo station, started as ./run starts it: with the
// stand-in DJ's queue empty, the build begins now, up to 20 minutes before its half hour,
// and its last pick must still end the half hour.
namespace {

// A fixed-offset zone in which the local time is now `target` (to the second), so the
// start-up meets the minute the case asks for whatever the machine's clock says.
QByteArray zoneWhereItIsNow(QTime target) {
  const int utc = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay() / 1000;
  // POSIX offsets are what is added to the local time to give UTC.
  int offset = ((utc - target.msecsSinceStartOfDay() / 1000) % 86400 + 86400) % 86400;
  if (offset > 43200) offset -= 86400;
  const int magnitude = std::abs(offset);
  return QStringLiteral("QST%1%2:%3:%4")
      .arg(offset < 0 ? '-' : '+')
      .arg(magnitude / 3600, 2, 10, QChar('0'))
      .arg(magnitude / 60 % 60, 2, 10, QChar('0'))
      .arg(magnitude % 60, 2, 10, QChar('0'))
      .toLatin1();
}

// Every scheduler log of a station (the zone's date may not be the machine's).
QString schedulerLogs(const QString& root) {
  QString text;
  QDirIterator logs(root + "/Logs/Quillstone/Scheduler", {"*.log"}, QDir::Files,
                    QDirIterator::Subdirectories);
  while (logs.hasNext()) text += QString::fromUtf8(TestStation::readFile(logs.next()));
  return text;
}

bool waitFor(const std::function<bool()>& done, int seconds) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < seconds * 1000) QThread::msleep(100);
  return done();
}

class DemoFirstBuild : public ShellStation {};

}  // namespace

TEST_F(DemoFirstBuild, logsNoFailureWhateverMinuteTheWindowStartsAt) {
  ASSERT_EQ(makeDemoStation(), "");
  // Minutes after the build minute of the next half hour (:10 and :40), so each start-up
  // builds it at once, from 19 to 1 minutes before it begins.
  for (const QTime start :
       {QTime(9, 11), QTime(9, 17), QTime(9, 23), QTime(9, 29), QTime(21, 44), QTime(21, 52)}) {
    SCOPED_TRACE(start.toString("HH:mm").toStdString());
    QTemporaryDir copy;
    QProcess cp;
    cp.start("cp", {"-a", home() + "/.", copy.path()});
    ASSERT_TRUE(cp.waitForFinished(120000) && cp.exitCode() == 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLSTONE_HOME", copy.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TZ", QString::fromLatin1(zoneWhereItIsNow(start)));
    QProcess app;
    ASSERT_TRUE(StartLikeRun(app, env));
    const bool built =
        waitFor([&] { return schedulerLogs(copy.path()).contains(" finished at "); }, 120);
    ::kill(pid_t(app.processId()), SIGTERM);
    EXPECT_TRUE(app.waitForFinished(30000));
    const QString log = schedulerLogs(copy.path());
    ASSERT_TRUE(built) << log.toStdString() << app.readAll().constData();
    EXPECT_TRUE(log.contains("Programming Segment \"Around the Clock\"")) << log.toStdString();
    EXPECT_FALSE(log.contains("*****")) << log.toStdString();
    // The stand-in followed the application and has ended.
    EXPECT_TRUE(waitFor([&] { return standIns({copy.path()}).isEmpty(); }, 30));
  }
}
