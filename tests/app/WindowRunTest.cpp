#include <signal.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "ShellStation.h"

// The application as a station runs it: the executable with no arguments, offscreen, on a
// station written here; and an extra instance named by a link to the executable.
namespace {

class WindowRun : public ShellStation {
 protected:
  void SetUp() override {
    ShellStation::SetUp();
    ASSERT_TRUE(QFileInfo(QStringLiteral(QS_SCHEDULER)).isExecutable());
  }
  void TearDown() override {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
    ShellStation::TearDown();
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLSTONE_HOME", home());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
  }

  void startWindow() {
    process_.setProcessEnvironment(environment());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral(QS_SCHEDULER), {});
    ASSERT_TRUE(process_.waitForStarted());
  }

  // SIGTERM, as the session's end or `kill` sends it; the exit code.
  int terminate() {
    ::kill(pid_t(process_.processId()), SIGTERM);
    EXPECT_TRUE(process_.waitForFinished(30000)) << "the application did not quit";
    output_ += QString::fromUtf8(process_.readAll());
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

  bool waitFor(const std::function<bool()>& done, int seconds) {
    for (int i = 0; i < seconds * 20 && !done(); ++i) {
      QThread::msleep(50);
      if (process_.state() == QProcess::NotRunning) break;
    }
    return done();
  }

  QString preference(const QString& key) const {
    for (const QString& line : QString::fromUtf8(readFile(preferencesFile())).split('\n'))
      if (line.startsWith(key + "=")) return line.mid(key.size() + 1);
    return {};
  }

  // The missed-program check looks at the half hour 20 minutes ahead; the test waits
  // while that half hour is about to change, so both starts see the same one, and while
  // the clock's build minute (20 minutes before a half hour) is under way, so the clock
  // builds nothing of its own inside the test.
  static void waitForASteadyHalfHour() {
    for (;;) {
      const QDateTime ahead = QDateTime::currentDateTime().addSecs(20 * 60);
      const int secondsIntoHalfHour = (ahead.time().minute() % 30) * 60 + ahead.time().second();
      if (secondsIntoHalfHour >= 90 && 1800 - secondsIntoHalfHour > 150) return;
      QThread::sleep(5);
    }
  }

  QProcess process_;
  QString output_;
};

TEST_F(WindowRun, buildsTheMissedProgramOnceAndQuitsWithTheStoresSaved) {
  writeLibrary();
  // The program is written in the steady half hour, so the missed one is among its own.
  waitForASteadyHalfHour();
  writeAllDay();
  writePreferences({"CheckForUnscheduled=True"});

  startWindow();
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(handOff()); }, 90))
      << "no hand-off was written\n"
      << QString::fromUtf8(process_.readAll()).toStdString();
  ASSERT_TRUE(waitFor([&] { return !preference("LastScheduledMark").isEmpty(); }, 30))
      << "the build's end was not recorded";
  const QString log = logText();
  EXPECT_TRUE(log.contains("On startup, scheduling the current/upcoming program that was missed."))
      << log.toStdString();
  // The hand-off is the program's: three picks of the library's tones.
  const QStringList items = QString::fromUtf8(readFile(handOff())).split('\r', Qt::SkipEmptyParts);
  EXPECT_EQ(items.size(), 3);
  for (const QString& item : items)
    EXPECT_TRUE(item.contains("/Audio/Tone%20")) << item.toStdString();
  const QString mark = preference("LastScheduledMark");
  const QDateTime start = QDateTime::fromString(mark, "yyyy-MM-dd HH:mm:ss");
  ASSERT_TRUE(start.isValid()) << mark.toStdString();
  EXPECT_EQ(start.time().minute() % 30, 0);
  EXPECT_EQ(terminate(), 0) << output_.toStdString();
  EXPECT_TRUE(QString::fromUtf8(readFile(savedLog())).contains(" quit on "));
  EXPECT_TRUE(QFileInfo(musicFolder() + "/Schedule/001 - All Day").isFile());

  // A second start in the same half hour: that start was the last one built.
  const QByteArray handOffBefore = readFile(handOff());
  const QDateTime writtenBefore = QFileInfo(handOff()).lastModified();
  const int startsBefore = logText().count(" started on ");
  startWindow();
  ASSERT_TRUE(waitFor([&] { return logText().count(" started on ") > startsBefore; }, 30));
  QThread::sleep(3);
  EXPECT_EQ(logText().count("scheduling the current/upcoming program that was missed"), 1);
  EXPECT_EQ(QFileInfo(handOff()).lastModified(), writtenBefore);
  EXPECT_EQ(readFile(handOff()), handOffBefore);
  EXPECT_EQ(preference("LastScheduledMark"), mark);
  EXPECT_EQ(terminate(), 0) << output_.toStdString();
}

TEST_F(WindowRun, aQuitDuringABuildCancelsItAndQuitsWhenItHasEnded) {
  writeLibrary();
  const QString markers = home() + "/markers";
  ASSERT_TRUE(QDir().mkpath(markers));
  // The build's pre-build script holds it until the test lets it go.
  ASSERT_TRUE(
      writeFile(musicFolder() + "/Scripts/Hold.sh",
                ("#!/bin/sh\ntouch '" + markers + "/holding'\ni=0\nwhile [ ! -e '" + markers +
                 "/release' ] && [ $i -lt 300 ]; do\n  sleep 0.1; i=$((i+1))\ndone\n")
                    .toUtf8()));
  waitForASteadyHalfHour();
  ASSERT_TRUE(writeFile(musicFolder() + "/Schedule/001 - All Day",
                        allDayProgram({scriptLine("pick", "Tones")}, "Hold")));
  writePreferences({"CheckForUnscheduled=True"});
  startWindow();
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(markers + "/holding"); }, 60))
      << QString::fromUtf8(process_.readAll()).toStdString();
  ::kill(pid_t(process_.processId()), SIGTERM);
  // The quit waits for the build.
  EXPECT_FALSE(process_.waitForFinished(1000));
  ASSERT_TRUE(writeFile(markers + "/release", ""));
  ASSERT_TRUE(process_.waitForFinished(30000));
  EXPECT_EQ(process_.exitCode(), 0);
  EXPECT_TRUE(logText().contains(" canceled by user at ")) << logText().toStdString();
  EXPECT_FALSE(QFileInfo::exists(handOff()));
  const QString saved = QString::fromUtf8(readFile(savedLog()));
  EXPECT_GT(saved.indexOf(" quit on "), saved.indexOf(" canceled by user at "));
}

TEST_F(WindowRun, anUnsupportedSystemEndsTheApplicationBeforeTheStoresAreRead) {
  writeAllDay();
  writePreferences({"SystemVersion=10.16", "CheckForUnscheduled=True"});
  ASSERT_TRUE(writeFile(savedLog(), "            the last run\r"));
  startWindow();
  // The unsupported-system window waits for an answer; a quit signal ends it as its
  // buttons do, with nothing read or saved.
  const QString message = "is not updated for macOS 10.16.";
  ASSERT_TRUE(
      waitFor([&] { return QString::fromUtf8(readFile(errorLog())).contains(message); }, 30))
      << QString::fromUtf8(process_.readAll()).toStdString();
  EXPECT_FALSE(process_.waitForFinished(1000)) << "the window did not wait";
  EXPECT_EQ(terminate(), 1) << output_.toStdString();
  EXPECT_TRUE(output_.contains(message)) << output_.toStdString();
  EXPECT_FALSE(QFileInfo::exists(handOff()));
  EXPECT_EQ(readFile(savedLog()), "            the last run\r");
}

TEST_F(WindowRun, anExtraInstanceNamedByALinkListsItsOwnPrograms) {
  const QString bin = home() + "/bin";
  ASSERT_TRUE(QDir().mkpath(bin));
  const QString link = bin + "/quillstone-scheduler--North";
  ASSERT_TRUE(QFile::link(QStringLiteral(QS_SCHEDULER), link));
  ASSERT_TRUE(writeFile(home() + "/Music/Quillstone--North/Schedule/001 - North Show",
                        allDayProgram({scriptLine("pick", "Tones")})));
  writeAllDay();
  QProcess list;
  list.setProcessEnvironment(environment());
  list.setProcessChannelMode(QProcess::MergedChannels);
  list.start(link, {"--list"});
  ASSERT_TRUE(list.waitForFinished(30000));
  const QString output = QString::fromUtf8(list.readAll());
  EXPECT_EQ(list.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("North Show")) << output.toStdString();
  EXPECT_FALSE(output.contains("All Day")) << output.toStdString();
}

}  // namespace

// A run of consecutive start times with one day mask is one entry, so a program in almost
// every half hour lists on one short line; times in the locale of the process (en_US here).
TEST_F(WindowRun, listShowsEachRunOfStartTimesAsOneEntry) {
  QStringList starts, masks;
  for (int slot = 0; slot < 48; ++slot) {
    if (slot == 38 || slot == 39) continue;
    starts << QString::number(slot);
    masks << "SMTWTFS";
  }
  ProgramFileFields around;
  around.startSlots = starts.join('/');
  around.masks = masks.join('/');
  ProgramFileFields mixed;
  mixed.startSlots = "12/13/14/20/22/21";
  mixed.masks = "_MTWTF_/_MTWTF_/S_____S/SMTWTFS/SMTWTFS/SMTWTFS";
  mixed.lengthMins = 30;
  ASSERT_TRUE(writeProgramFile(1, "Around", around));
  ASSERT_TRUE(writeProgramFile(2, "Mixed", mixed));
  QProcessEnvironment env = environment();
  env.insert("LC_ALL", "en_US.UTF-8");
  env.insert("LANG", "en_US.UTF-8");
  QProcess list;
  list.setProcessEnvironment(env);
  list.start(QStringLiteral(QS_SCHEDULER), {"--list"});
  ASSERT_TRUE(list.waitForFinished(30000));
  EXPECT_EQ(list.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            QStringList({"001  Around  60 min  0-37 (12:00 AM to 6:30 PM) SMTWTFS, "
                         "40-47 (8:00 PM to 11:30 PM) SMTWTFS  enabled",
                         "002  Mixed  30 min  12-13 (6:00 AM to 6:30 AM) _MTWTF_, 14 (7:00 AM) "
                         "S_____S, 20 (10:00 AM) SMTWTFS, 22 (11:00 AM) SMTWTFS, 21 (10:30 AM) "
                         "SMTWTFS  enabled"}));
}
