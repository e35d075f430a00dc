/*
 * Reads the files that Quillstone DJ leaves on disk and collects what a build must know from them
 * into the FormatSegment: what is queued and when the queue ends, what was played at this hour
 * over the past week, and which artists, titles, composers and albums are recent. The queue reader
 * waits for files still being written and turns a failure into a logged false. The other two do
 * not wait: they skip files that are absent and throw when one that exists cannot be read.
 */
#include "engine/djfiles/DJFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <stdexcept>

#include "engine/djfiles/TextReading.h"
#include "engine/output/ItemLine.h"
#include "engine/selection/Separation.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/TextValues.h"
#include "store/Utilities.h"

namespace engine {

namespace {

// One function for the whole process, made on first use and empty until SetDJFilePause fills it.
std::function<void(int)>& pauseFunction() {
  static std::function<void(int)> pause;
  return pause;
}

// The real pause turns ticks into whole milliseconds: 10 ticks give 166 ms, 30 give 500 ms.
void pauseTicks(int ticks) {
  if (pauseFunction())
    pauseFunction()(ticks);
  else
    platform::PauseWithEvents(ticks * 1000 / 60);
}

// Tests for the path up to 20 times, pausing 10 ticks after each miss.
bool waitFor(const QString& path) {
  for (int test = 1; test <= 20; ++test) {
    if (QFileInfo::exists(path)) return true;
    pauseTicks(10);
  }
  return false;
}

QString folder(platform::SpecialFolder which) {
  return platform::Folders::data(which, Module1::KVFolder);
}

// To be applied after a line has been split into fields; a tab put back earlier would look like a
// field separator.
QString withTabs(QString text) {
  return text.replace(QLatin1String("<tab>"), QLatin1String("\t"), Qt::CaseInsensitive);
}

}  // namespace

void SetDJFilePause(std::function<void(int ticks)> pause) { pauseFunction() = std::move(pause); }

QString ShellPath(const QString& text) {
  QString path;
  path.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size()) ++i;
    path.append(text[i]);
  }
  return path;
}

}  // namespace engine

// True only when the playlist holds an entry of this program and start time; a missing file, a
// failure or a foreign queue all give false. QueueEndTime and AlreadyQueued are filled along the
// way and may hold values even then. AlreadyQueued is added to, not cleared here.
bool FormatSegment::GetAlreadyQueued() {
  using namespace engine;
  try {
    const QString preferences = folder(platform::SpecialFolder::Preferences);
    waitFor(preferences);

    // Every file of Quillstone DJ is opened only when it is a regular file, so a FIFO or a
    // device in its place cannot block the build.
    // Queue Point: its end time reads 0 while Quillstone DJ is still writing it.
    for (int reading = 1; reading <= 20; ++reading) {
      // Opened anew in each round, so the text is read afresh. Twenty rounds of 30 ticks wait
      // about 10 s; if the end time is still 0 then, it stays 0 and the build's preparation puts
      // the program start in its place.
      QFile file(preferences + QStringLiteral("/Queue Point"));
      if (!store::openRegularFile(file)) return false;
      LineReader reader(file, QStringLiteral("Queue Point"));
      QString line;
      reader.next(line);
      QueueEndTime = store::leadingNumber(ItemLine::field(line, 9));
      if (QueueEndTime != 0) {
        AlreadyQueued.append(ItemLine::field(line, 3));
        break;
      }
      file.close();
      pauseTicks(30);
    }

    const QString playlistPath =
        folder(platform::SpecialFolder::Music) + QStringLiteral("/Program Playlist");
    waitFor(playlistPath);
    QFile playlistFile(playlistPath);
    if (!store::openRegularFile(playlistFile)) return false;
    // The form in which field 14 names a program: its name, a space and the slot's time text.
    // value() gives an empty text for a slot out of range.
    const QString ours = name + u' ' + Module1::HourArray.value(currentStarttime);
    LineReader reader(playlistFile, QStringLiteral("Program Playlist"));
    QString line;
    for (int count = 1; reader.next(line); ++count) {
      const QString location = ItemLine::field(line, 2);
      if (!location.isEmpty()) AlreadyQueued.append(location);
      const QString programAndStart = ItemLine::field(line, 14);
      if (!programAndStart.isEmpty() && programAndStart.compare(ours, Qt::CaseInsensitive) == 0)
        return true;
      // The list ends at the first empty line, or after 501 lines at the latest.
      if (line.isEmpty() || count > 500) break;
    }
    playlistFile.close();

    if (AlreadyQueued.isEmpty()) {
      Logging::LogIt(QStringLiteral("No DJ tracks found playing or in queue"));
      return false;
    }
    Logging::LogIt(QStringLiteral("The following track paths are in queue or being played now:"));
    for (const QString& entry : AlreadyQueued) {
      platform::DoEvents();
      const auto path = Logging::PathFromURL(entry);
      // Ends only this log listing; AlreadyQueued itself stays whole.
      if (!path) break;
      Logging::LogIt(*path);
    }
    return false;
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Reading the queued files"), error);
    return false;
  }
}

void FormatSegment::GetSameDayWeek(double moment) {
  using platform::LocalSeconds;
  PastWeekTracksArray.clear();
  const auto twoDigits = [](int hour) { return QString::number(hour).rightJustified(2, u'0'); };
  const QTime top = LocalSeconds::time(moment);
  const QString hour1 = twoDigits(top.hour());
  QString hour2;
  // A program of 60 minutes at 14:00 needs hour 14 only, one at 14:30 needs 14 and 15. A longer
  // program gets the following hour as well, but no more than these two.
  if (Lengthmins > 60 || top.minute() == 30)
    hour2 = twoDigits(LocalSeconds::time(moment + 3600).hour());

  const QString playLogs =
      engine::folder(platform::SpecialFolder::Logs) + QStringLiteral("/Play Logs/");
  for (int day = 1; day <= 7; ++day) {
    const QDate date = LocalSeconds::date(moment - day * LocalSeconds::kDay);
    const QString fileName = platform::sqlDateText(date) + QStringLiteral(".log");
    QString path = playLogs + fileName;
    if (!QFileInfo(path).isFile()) {
      // Logs may also lie in a folder named after their year. A day found in neither place is
      // skipped, while a log that exists but cannot be opened ends the search with an exception.
      path = playLogs + QString::number(date.year()).rightJustified(4, u'0') + u'/' + fileName;
      if (!QFileInfo(path).isFile()) continue;
    }
    QFile file(path);
    if (!store::openRegularFile(file))
      throw std::runtime_error("Unable to open play log " + path.toStdString());
    engine::LineReader reader(file, QStringLiteral("play log ") + fileName);
    QString line;
    for (int count = 1; count <= 4001 && reader.next(line); ++count) {
      // The hour is the two characters after a ten-character date and a space. A shorter line
      // gives fewer than two and is passed over.
      const QStringView hour = QStringView(line).mid(11, 2);
      if (hour.size() != 2 || (hour != hour1 && (hour2.isEmpty() || hour != hour2))) continue;
      const QString played = ItemLine::field(line, 6);
      if (!played.startsWith(u'/')) continue;
      const QString native = engine::ShellPath(played);
      PastWeekTracksArray.append(QUrl::fromLocalFile(native).toString(QUrl::FullyEncoded));
    }
    // next() gives false both at the end and on an error, so only failed() tells a complete log
    // from a broken one.
    if (reader.failed()) throw std::runtime_error("Unable to read play log " + path.toStdString());
  }
}

void FormatSegment::GetArtistList() {
  const QString musicFolder = engine::folder(platform::SpecialFolder::Music);
  const QString path = musicFolder + QStringLiteral("/Recent Artists List");
  if (!QFileInfo(musicFolder).isDir() || !QFileInfo::exists(path)) return;
  QFile file(path);
  QString error;
  if (!store::openRegularFile(file, &error))
    throw std::runtime_error("Unable to open the Recent Artists List: " + error.toStdString());
  engine::LineReader reader(file, QStringLiteral("Recent Artists List"));
  QString line;
  while (reader.next(line)) {
    if (line.isEmpty()) continue;
    // A line without a tab is a bare artist name. It adds to ArtistProtect alone, so the four
    // lists do not match up by index.
    if (!line.contains(u'\t')) {
      ArtistProtect.append(line);
      continue;
    }
    ArtistProtect.append(engine::withTabs(ItemLine::field(line, 1)));
    // Titles are kept as TitleKey texts, so they must be compared with keys, not with titles as
    // written.
    TitleProtect.append(engine::withTabs(engine::TitleKey(ItemLine::field(line, 2))));
    ComposerProtect.append(engine::withTabs(ItemLine::field(line, 3)));
    AlbumProtect.append(engine::withTabs(ItemLine::field(line, 4)));
  }
  if (reader.failed()) throw std::runtime_error("Unable to read the Recent Artists List");
}
