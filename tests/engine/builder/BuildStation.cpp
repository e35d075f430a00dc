/*
 * Sets up a station in which a test can run a whole program build without real waiting, and fakes
 * the files and processes the build meets. A test writes its inputs, adds programs to
 * Module1::FormatSet and calls build(), then reads the log, the markers or the files left behind.
 * Settings and hooks live in Module1 and other global state, so they are set before each test, and
 * TearDown takes back the hooks that point into the fixture. The log time and the build's ticks
 * are separate: a pause moves `ticks` but leaves `clock` where it is.
 */
#include "engine/builder/BuildStation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include "engine/builder/BuildWait.h"
#include "engine/builder/Builder.h"
#include "engine/djfiles/DJFiles.h"
#include "engine/output/OutputHooks.h"
#include "engine/timing/TrackTiming.h"
#include "library/LibraryLoad.h"
#include "library/SchedulingDatabase.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "settings/PreferenceValues.h"
#include "settings/WindowSettings.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"

void BuildStation::SetUp() {
  EngineStation::SetUp();
  Logging::Install();
  engine::DefaultBuildDisplay().calls.clear();
  Module1::BuildTimeArrays();
  Module1::KVDJName = "Quillstone DJ";
  Module1::RemoteDJ = true;  // tests of the DJ check turn it off
  Module1::iTunesXMLLocation = libraryPath();
  Module1::GetTrackProperties = false;
  engine::registerLibraryHooks();
  engine::registerBuildHooks();
  engine::SetDJFilePause([](int) {});
  clock = QDateTime(QDate(2026, 3, 5), QTime(6, 40));
  // `clock` is read at each call, so a test that changes it moves the time of later log lines.
  Logging::SetClock([this] { return clock; });
  // Sixty ticks make a second: a pause of 500 ms adds 30 ticks and returns at once. onPause runs
  // after the count, so it sees the new `ticks` and can change the station in the middle of a
  // wait.
  engine::builder::SetBuildWait([this] { return ticks; },
                                [this](int milliseconds) {
                                  ticks += milliseconds * 60.0 / 1000;
                                  ++pauses;
                                  if (onPause) onPause();
                                });
}

// The wait functions hold `this` and must be replaced before the fixture is destroyed. The base
// class goes last, after the database is closed.
void BuildStation::TearDown() {
  engine::builder::SetBuildWait({}, {});
  engine::SetDJFilePause({});
  engine::SetWakeForActivityHook({});
  engine::SetBuildDisplay(nullptr);
  Module1::CloseDatabase();
  Library::ResetState();
  LogHook::Install({}, {});
  EngineStation::TearDown();
}

// Short lines are padded to 13 fields and the last one also gets its TAB, so {"pick"} becomes
// "pick" and 13 TABs.
QString BuildStation::scriptLine(const QStringList& fields) {
  QStringList all = fields;
  while (all.size() < 13) all.append(QString());
  return all.join('\t') + '\t';
}

// FormatSet owns the program. The reference returned survives later additions, since only the
// pointers move, but not the program's removal once nothing else holds it.
FormatSegment& BuildStation::addProgram(const QString& name, const QStringList& lines, int slot,
                                        int lengthMins) {
  auto program = std::make_shared<FormatSegment>();
  program->name = name;
  program->Script = lines.join('\r');
  program->currentStarttime = slot;
  program->starttime = QString::number(slot);
  program->Lengthmins = lengthMins;
  Module1::FormatSet.push_back(program);
  return *program;
}

// `index` must exist in FormatSet, as it is not checked. The result tells only whether scheduling
// began; a refused build has no end recorded.
bool BuildStation::build(int index, bool manual, const QString& outputFile) {
  Module1::programnumber = index;
  Module1::FormatSet[std::size_t(index)]->ManualBuild = manual;
  const bool started = Module1::BeginScheduling(outputFile);
  if (started) engine::RecordBuildEnd();
  return started;
}

// Slots are half hours: slot 14 adds 14 * 1800 = 25200 s, which is 07:00, twenty minutes after the
// fixed clock.
double BuildStation::topTime(int slot) const {
  return platform::LocalSeconds::from(clock.date()) + slot * 1800.0;
}

void BuildStation::writeQueuePoint(double queueEnd) {
  // The end time is the ninth field. The cast drops fractions and keeps all digits, where a double
  // would be written with six significant digits, perhaps with an exponent.
  const QString line = QStringList{"1", "0", "file:///music/playing.mp3",      "false", "", "",
                                   "",  "",  QString::number(qint64(queueEnd))}
                           .join('\t');
  ASSERT_TRUE(writeFile(preferencesFolder() + "/Queue Point", (line + "\r").toUtf8()));
}

void BuildStation::writeProgramPlaylist(const QString& programAndStart) {
  QStringList fields(14, QString());
  fields[0] = "1";
  fields[1] = "file:///music/queued.mp3";
  fields[13] = programAndStart;
  ASSERT_TRUE(writeFile(musicFolder() + "/Program Playlist", (fields.join('\t') + "\r").toUtf8()));
}

QString BuildStation::libraryPath() const { return home() + "/iTunes Music Library.xml"; }

void BuildStation::writeLibrary(int count, const QStringList& morePlaylists) {
  const QString audio = home() + "/Audio";
  QDir().mkpath(audio);
  QString tracks, items;
  for (int id = 1; id <= count; ++id) {
    const QString path = audio + QString("/track%1.wav").arg(id);
    ASSERT_TRUE(testaudio::makeTone(path, 8000, 8000));
    const QString location = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    // The location is filled in last because its URL may hold codes such as %20, which a later
    // arg() would take for a place marker. The padded number keeps persistent IDs at 16
    // characters: track 3 ends in 0003.
    tracks += QString(
                  "\t\t<key>%1</key>\n\t\t<dict>\n"
                  "\t\t\t<key>Track ID</key><integer>%1</integer>\n"
                  "\t\t\t<key>Name</key><string>Song %1</string>\n"
                  "\t\t\t<key>Artist</key><string>Artist %1</string>\n"
                  "\t\t\t<key>Kind</key><string>WAV audio file</string>\n"
                  "\t\t\t<key>Total Time</key><integer>180000</integer>\n"
                  "\t\t\t<key>Persistent ID</key><string>ABCDEF000000%2</string>\n"
                  "\t\t\t<key>Track Type</key><string>File</string>\n"
                  "\t\t\t<key>Location</key><string>%3</string>\n\t\t</dict>\n")
                  .arg(id)
                  .arg(id, 4, 10, QChar('0'))
                  .arg(location);
    items += QString(
                 "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>%1</integer>\n"
                 "\t\t\t\t</dict>\n")
                 .arg(id);
  }
  QString playlists;
  int playlistId = 9001;
  // The Music app lists the library and its music first; the scripts want "Hits" on.
  for (const QString& name : QStringList{"Library", "Music", "Hits"} + morePlaylists) {
    // Every playlist holds the same tracks. IDs count up from 9001, so "Hits" is 9003 and the
    // first extra playlist 9004.
    playlists += QString(
                     "\t\t<dict>\n"
                     "\t\t\t<key>Name</key><string>%1</string>\n"
                     "\t\t\t<key>Playlist ID</key><integer>%2</integer>\n"
                     "\t\t\t<key>Playlist Persistent ID</key><string>C0FFEE000000%2</string>\n"
                     "\t\t\t<key>All Items</key><true/>\n\t\t\t<key>Playlist Items</key>\n"
                     "\t\t\t<array>\n")
                     .arg(name)
                     .arg(playlistId++) +
                 items + "\t\t\t</array>\n\t\t</dict>\n";
  }
  const QString text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "\t<key>Major Version</key><integer>1</integer>\n\t<key>Tracks</key>\n\t<dict>\n" +
      tracks + "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n" + playlists +
      "\t</array>\n</dict>\n</plist>\n";
  ASSERT_TRUE(writeFile(libraryPath(), text.toUtf8()));
}

// The script appends, so markers() shows repeated runs in the order they happened.
void BuildStation::writeMarkerScript(const QString& name) {
  ASSERT_TRUE(
      writeFile(musicFolder() + "/Scripts/" + name + ".sh",
                ("#!/bin/sh\necho " + name + " >> \"$QUILLSTONE_HOME/markers\"\n").toUtf8()));
}

QStringList BuildStation::markers() const {
  return QString::fromUtf8(readFile(home() + "/markers")).split('\n', Qt::SkipEmptyParts);
}

// Undoes the RemoteDJ setting of SetUp, so call it before build(). The name has ten characters;
// comm holds at most 15.
void BuildStation::writeStandInDJ(const QString& body) {
  // A name of its own, short enough for /proc's comm, so no other test's DJ counts.
  standInName = QString("qsdj%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
  const QString path = home() + "/bin/" + standInName;
  ASSERT_TRUE(writeFile(path, ("#!/bin/sh\n" + body + "\n").toUtf8()));
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
  Module1::DJCommand = path;
  Module1::RemoteDJ = false;
}

// 0.6 ticks per real millisecond is 600 a second instead of 60, so a wait of 300 ticks ends after
// half a second. The timer is shared because the function outlives this call. `ticks` stands still
// from here on; `pauses` and onPause work as before.
void BuildStation::useFastRealWait() {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  engine::builder::SetBuildWait([timer] { return timer->elapsed() * 0.6; },
                                [this](int milliseconds) {
                                  platform::PauseWithEvents(milliseconds);
                                  ++pauses;
                                  if (onPause) onPause();
                                });
}

// The clock is set again after the reset, so later lines still carry the time in `clock`.
void BuildStation::clearLog() {
  Logging::ResetState();
  Logging::SetClock([this] { return clock; });
}

QString BuildStation::log() const { return Logging::OnScreen().text(); }

// An empty log gives an empty string, as last() must not be called on an empty list.
QString BuildStation::lastLine() const {
  const QStringList lines = schedulerLines();
  return lines.isEmpty() ? QString() : lines.last();
}

bool BuildStation::databaseExists() const {
  return QFileInfo::exists(supportFolder() + "/Scheduler Database");
}

QString BuildStation::handOffPath() const { return musicFolder() + "/Schedule Playlist"; }
