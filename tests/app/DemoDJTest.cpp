#include <unistd.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <functional>

#include "platform/Calendar.h"
#include "support/TestStation.h"

// The demo station with its stand-in Quillstone DJ (scripts/demo-dj) running for real:
// the DJ queues what a build hands off, and the next build meets that queue.
namespace {

class DemoDJ : public TestStation {
 protected:
  void TearDown() override {
    if (dj_.state() != QProcess::NotRunning) {
      dj_.terminate();
      if (!dj_.waitForFinished(10000)) dj_.kill();
      dj_.waitForFinished(5000);
    }
    TestStation::TearDown();
  }

  static QString scripts() { return qEnvironmentVariable("QS_SCRIPTS_DIR"); }

  static bool waitFor(const std::function<bool()>& done, int seconds) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < seconds * 1000) QThread::msleep(100);
    return done();
  }

  QString build(int slot) {
    QProcess scheduler;
    scheduler.setProcessChannelMode(QProcess::MergedChannels);
    scheduler.start(QStringLiteral(QS_SCHEDULER),
                    {"--build", "Around the Clock", "--slot", QString::number(slot)});
    EXPECT_TRUE(scheduler.waitForFinished(180000));
    const QString output = QString::fromUtf8(scheduler.readAll());
    EXPECT_EQ(scheduler.exitCode(), 0) << output.toStdString();
    return output;
  }

  QStringList handOff() const {
    return QString::fromUtf8(readFile(musicFolder() + "/Schedule Playlist"))
        .split('\r', Qt::SkipEmptyParts);
  }

  QProcess dj_;
};

QString field(const QString& line, int n) { return line.section('\t', n - 1, n - 1); }

// The locations of the songs among the items; station IDs may repeat.
QSet<QString> songs(const QStringList& items) {
  QSet<QString> locations;
  for (const QString& item : items)
    if (field(item, 8) != "Demo Station") locations.insert(field(item, 2));
  return locations;
}

}  // namespace

TEST_F(DemoDJ, theNextBuildAvoidsWhatTheDJQueuedAndItsPlaysAreLogged) {
  const QString demoError = makeDemoStation();
  ASSERT_TRUE(demoError.isEmpty()) << demoError.toStdString();
  // The watchdog looks after the stand-in and launches it again should it stop.
  const QString preferences =
      QString::fromUtf8(readFile(preferencesFolder() + "/Quillstone Scheduler Preferences"));
  EXPECT_TRUE(preferences.contains("DJCommand=" + scripts() + "/demo-dj\n"));
  EXPECT_TRUE(preferences.contains("MonitorDJ=True\n"));

  dj_.setProcessChannelMode(QProcess::ForwardedChannels);
  dj_.start(scripts() + "/demo-dj", {"--follow", QString::number(::getpid())});
  const QString queuePoint = preferencesFolder() + "/Queue Point";
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(queuePoint); }, 60)) << "the DJ did not start";

  // Two half hours some hours ahead, so the DJ's queue end, half an hour from now,
  // lies well before either.
  const QTime now = QTime::currentTime();
  const int first = (now.hour() * 2 + now.minute() / 30 + 8) % 48;
  const int second = (first + 1) % 48;

  const QString firstOutput = build(first);
  // With the watchdog on, a build leaves the DJ to it and launches none of its own.
  EXPECT_FALSE(firstOutput.contains("Quillstone DJ found not running"))
      << firstOutput.toStdString();
  const QStringList firstItems = handOff();
  ASSERT_GE(songs(firstItems).size(), 5) << firstOutput.toStdString();

  // The DJ plays the first item and holds the others in its queue.
  const QString playlist = musicFolder() + "/Program Playlist";
  ASSERT_TRUE(waitFor(
      [&] {
        return field(QString::fromUtf8(readFile(queuePoint)), 3) == field(firstItems[0], 2) &&
               QString::fromUtf8(readFile(playlist)).split('\r', Qt::SkipEmptyParts).size() ==
                   firstItems.size() - 1;
      },
      60))
      << "Queue Point: " << readFile(queuePoint).toStdString();
  const QString point = QString::fromUtf8(readFile(queuePoint)).section('\r', 0, 0);
  const double queueEnd = field(point, 9).toDouble();
  const double nowSeconds = platform::LocalSeconds::now();
  EXPECT_GT(queueEnd, nowSeconds + 20 * 60) << point.toStdString();
  EXPECT_LT(queueEnd, nowSeconds + 45 * 60) << point.toStdString();

  // Its files are the ones the builds read: the play of the first item is in today's
  // play log with its path, and its artist is the most recent one.
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  const QString played = QString::fromUtf8(readFile(logsFolder() + "/Play Logs/" + today + ".log"));
  EXPECT_TRUE(played.startsWith(today + ' ')) << played.toStdString();
  EXPECT_EQ(field(played.section('\n', 0, 0), 6), QUrl(field(firstItems[0], 2)).toLocalFile());
  EXPECT_EQ(field(QString::fromUtf8(readFile(musicFolder() + "/Recent Artists List")), 1),
            field(firstItems[0], 8));

  const QString secondOutput = build(second);
  EXPECT_TRUE(secondOutput.contains("The following track paths are in queue or being played now:"))
      << secondOutput.toStdString();
  const QStringList secondItems = handOff();
  ASSERT_GE(songs(secondItems).size(), 5) << secondOutput.toStdString();
  EXPECT_TRUE(songs(secondItems).intersect(songs(firstItems)).isEmpty())
      << secondOutput.toStdString();
}
