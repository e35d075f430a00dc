/*
 * Tests the reading of the text files that a playing program leaves behind: what is queued, which
 * artists ran recently and what was played on the days before. GetAlreadyQueued goes through Queue
 * Point and then Program Playlist, GetArtistList fills the four protect lists, and GetSameDayWeek
 * gathers a week of play logs. Each test writes its files first, calls one reader and looks at the
 * program's lists and the log. Missing files, endless lines and FIFOs are covered too.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <functional>
#include <stdexcept>

#include "engine/EngineStation.h"
#include "engine/SelectionStation.h"
#include "engine/djfiles/DJFiles.h"
#include "platform/Calendar.h"
#include "store/Module1.h"

namespace {

// A file may end its lines in any of these three ways, and the readers must give the same result
// for each.
const char* const kLineEnds[] = {"\r", "\n", "\r\n"};

// Writes the files in the layout that the readers expect and records the pauses they ask for.
class DJFiles : public SelectionStation {
 protected:
  void SetUp() override {
    SelectionStation::SetUp();
    // Stands in for the real wait between readings, so the tests run at once and can check how
    // many ticks were asked for.
    engine::SetDJFilePause([this](int ticks) { paused += ticks; });
  }
  void writeQueuePoint(const QByteArray& firstLine) {
    // The second line has 77 as its ninth field, where the end time belongs. A reader that went
    // past the first line would pick it up and show a wrong QueueEndTime.
    writeFile(preferencesFolder() + "/Queue Point", firstLine + "\rsecond\t\t\t\t\t\t\t\t77\r");
  }
  static QByteArray itemLine(const QByteArray& location, const QByteArray& programAndStart = {}) {
    // The location is field 2, and the program name with its start time is field 14, the same
    // places as in the items a build writes.
    return "1\t" + location + "\tFalse\t-1\t\t\t\tA\tB\tC\t\t\t\t" + programAndStart;
  }
  void writeProgramPlaylist(const QList<QByteArray>& lines, const QByteArray& end) {
    // The last line gets its line end too, so an empty list still writes one empty line.
    writeFile(musicFolder() + "/Program Playlist", lines.join(end) + end);
  }
  int paused = 0;
};

// Without Queue Point the playlist is not looked at, although it holds a track.
TEST_F(DJFiles, missingQueuePointEndsTheReadingQuietly) {
  writeProgramPlaylist({itemLine("file:///q/1.mp3")}, "\r");
  EXPECT_FALSE(program->GetAlreadyQueued());
  EXPECT_EQ(program->QueueEndTime, 0);
  EXPECT_TRUE(program->AlreadyQueued.isEmpty());
  EXPECT_TRUE(log().isEmpty());
}

TEST_F(DJFiles, queuePointReadsAgainWhileItsEndTimeIsZero) {
  writeQueuePoint("1\t2\tfile:///q/now.mp3\t4\t5\t6\t7\t8\tsoon");
  writeProgramPlaylist({itemLine("file:///q/1.mp3")}, "\n");
  EXPECT_FALSE(program->GetAlreadyQueued());
  EXPECT_EQ(program->QueueEndTime, 0);
  // "soon" reads as 0, so the file is read 20 times with 30 ticks each, 600 in all. The playlist
  // is still read afterwards, but the location in Queue Point is not stored.
  EXPECT_EQ(paused, 20 * 30);
  EXPECT_EQ(program->AlreadyQueued, QStringList({"file:///q/1.mp3"}));
  EXPECT_TRUE(
      logged("The following track paths are in queue or being played now:\r"
             "            /q/1.mp3\r"));
}

TEST_F(DJFiles, queuePointWithAnEndTimeStoresItsLocationEvenWhenEmpty) {
  writeQueuePoint("1\t2\t\t4\t5\t6\t7\t8\t3786825600.5xyz");
  writeProgramPlaylist({}, "\r");
  EXPECT_FALSE(program->GetAlreadyQueued());
  // The number is read as far as it goes and the "xyz" after it is dropped. An end time other than
  // 0 on the first reading means no pause.
  EXPECT_EQ(program->QueueEndTime, 3786825600.5);
  EXPECT_EQ(program->AlreadyQueued, QStringList({""}));
  EXPECT_EQ(paused, 0);
}

TEST_F(DJFiles, programPlaylistWithEachLineEnd) {
  // The program's own name and start time, by which the reader knows that it has come to this
  // program's items.
  const QByteArray ours = ("morning " + Module1::HourArray[12]).toUtf8();
  for (const char* end : kLineEnds) {
    // Emptied in each round, so that each line end is judged by its own reading alone.
    program->AlreadyQueued.clear();
    writeQueuePoint("1\t2\tfile:///q/now.mp3\t4\t5\t6\t7\t8\t100");
    writeProgramPlaylist({itemLine("file:///q/1.mp3"), itemLine(""), itemLine("file:///q/2.mp3"),
                          itemLine("file:///q/3.mp3", ours), itemLine("file:///q/4.mp3")},
                         end);
    // True means that the program was found in the playlist. Its first item is still added, the
    // reading stops there and 4.mp3 is left out. The item without a location is passed over.
    EXPECT_TRUE(program->GetAlreadyQueued()) << end;
    EXPECT_EQ(program->AlreadyQueued, QStringList({"file:///q/now.mp3", "file:///q/1.mp3",
                                                   "file:///q/2.mp3", "file:///q/3.mp3"}));
  }
  EXPECT_TRUE(log().isEmpty());
}

TEST_F(DJFiles, programPlaylistStopsAtAnEmptyLineOrAfter501Lines) {
  writeQueuePoint("1\t2\tfile:///q/now.mp3\t4\t5\t6\t7\t8\t100");
  writeProgramPlaylist(
      {itemLine("file:///q/1.mp3"), itemLine("file:///q/2.mp3"), "", itemLine("file:///q/4.mp3")},
      "\r\n");
  EXPECT_FALSE(program->GetAlreadyQueued());
  // The track from Queue Point and two from the playlist; the empty line ends the reading before
  // 4.mp3.
  EXPECT_EQ(program->AlreadyQueued.size(), 3);

  QList<QByteArray> many;
  for (int i = 1; i <= 600; ++i) many.append(itemLine("file:///q/" + QByteArray::number(i)));
  writeProgramPlaylist(many, "\r");
  program->AlreadyQueued.clear();
  EXPECT_FALSE(program->GetAlreadyQueued());
  EXPECT_EQ(program->AlreadyQueued.size(), 1 + 501);
  EXPECT_EQ(program->AlreadyQueued.last(), "file:///q/501");
}

TEST_F(DJFiles, emptyQueueLogsOneLine) {
  writeQueuePoint("1\t2\t\t4\t5\t6\t7\t8\t0");
  writeProgramPlaylist({""}, "\r");
  program->AlreadyQueued.clear();
  // Replaces the file written above. A Queue Point that is there but empty does not end the
  // reading as a missing one does, so the playlist is still read and the empty result is logged.
  writeFile(preferencesFolder() + "/Queue Point", "");
  EXPECT_FALSE(program->GetAlreadyQueued());
  EXPECT_EQ(log(), "            No DJ tracks found playing or in queue\r");
}

TEST_F(DJFiles, recentArtistsListWithEachLineEnd) {
  for (const char* end : kLineEnds) {
    program->ArtistProtect.clear();
    program->TitleProtect.clear();
    program->ComposerProtect.clear();
    program->AlbumProtect.clear();
    const QByteArray e(end);
    writeFile(musicFolder() + "/Recent Artists List",
              "Solo <TAB> Act" + e + e + "Ann\tDon't Stop, Baby\tKim\tLive" + e +
                  "B<Tab>C\tT\t\tAl<tab>bum" + e + "Only\tTitle");
    program->GetArtistList();
    // A line with a single field adds to the artists only, so this list can be longer than the
    // other three, which stay in step by adding empty entries. "<Tab>" and "<tab>" become real
    // tabs, while "<TAB>" in the single-field line stays as it is. Titles lose their apostrophes
    // and commas, and empty lines are skipped.
    EXPECT_EQ(program->ArtistProtect, QStringList({"Solo <TAB> Act", "Ann", "B\tC", "Only"}));
    EXPECT_EQ(program->TitleProtect, QStringList({"Dont Stop Baby", "T", "Title"}));
    EXPECT_EQ(program->ComposerProtect, QStringList({"Kim", "", ""}));
    EXPECT_EQ(program->AlbumProtect, QStringList({"Live", "Al\tbum", ""}));
  }
}

TEST_F(DJFiles, missingRecentArtistsListAddsNothing) {
  program->GetArtistList();
  EXPECT_TRUE(program->ArtistProtect.isEmpty());
  EXPECT_TRUE(log().isEmpty());
}

// A FIFO in place of one of Quillstone DJ's files (its folder made) while `call` runs;
// true when the call never waited on it.
bool returnsBesideFifo(const QString& path, const std::function<void()>& call) {
  // A FIFO can only be created in a folder that exists.
  QDir().mkpath(QFileInfo(path).absolutePath());
  return EngineStation::returnsBesideFifo(path, call);
}

// Opening a FIFO to read waits until something writes to it, which would hang the build. The
// readers differ in what they do instead: the queue files and play logs are passed over, while the
// artists list throws.
TEST_F(DJFiles, aFifoInPlaceOfAFileIsNeverOpened) {
  writeProgramPlaylist({itemLine("file:///q/1.mp3")}, "\r");
  EXPECT_TRUE(returnsBesideFifo(preferencesFolder() + "/Queue Point",
                                [&] { EXPECT_FALSE(program->GetAlreadyQueued()); }));
  EXPECT_TRUE(program->AlreadyQueued.isEmpty());
  // Clears both paths, so the second part starts with an ordinary Queue Point and a FIFO only for
  // the playlist.
  QFile::remove(preferencesFolder() + "/Queue Point");
  QFile::remove(musicFolder() + "/Program Playlist");

  writeQueuePoint("1\t2\tfile:///q/now.mp3\t4\t5\t6\t7\t8\t100");
  EXPECT_TRUE(returnsBesideFifo(musicFolder() + "/Program Playlist",
                                [&] { EXPECT_FALSE(program->GetAlreadyQueued()); }));
  EXPECT_EQ(program->AlreadyQueued, QStringList({"file:///q/now.mp3"}));

  EXPECT_TRUE(returnsBesideFifo(musicFolder() + "/Recent Artists List", [&] {
    EXPECT_THROW(program->GetArtistList(), std::runtime_error);
  }));
  EXPECT_TRUE(program->ArtistProtect.isEmpty());

  const QDate today(2026, 3, 10);
  EXPECT_TRUE(returnsBesideFifo(
      logsFolder() + "/Play Logs/" + platform::sqlDateText(today.addDays(-1)) + ".log",
      [&] { program->GetSameDayWeek(platform::LocalSeconds::from(today, QTime(10, 0))); }));
  EXPECT_TRUE(program->PastWeekTracksArray.isEmpty());
}

TEST_F(DJFiles, aLineLongerThan64KiBIsCutAndTheRestSkipped) {
  // The cut falls before a character whose UTF-8 bytes would not be whole.
  QByteArray accented = "a";
  for (int i = 0; i < 100000; ++i) accented += "\xc3\xa9";
  writeFile(musicFolder() + "/Recent Artists List", accented + "\nAnn\tSong\tKim\tLive\n");
  program->GetArtistList();
  ASSERT_EQ(program->ArtistProtect.size(), 2);
  // One byte for the "a" and two for each accented letter: 1 + 2 x 32767 = 65535 bytes fit, and
  // one more letter would need 65537.
  EXPECT_EQ(program->ArtistProtect[0], "a" + QString(32767, QChar(0xe9)));
  EXPECT_EQ(program->ArtistProtect[1], "Ann");
  EXPECT_EQ(program->TitleProtect, QStringList({"Song"}));
  EXPECT_TRUE(
      logged("Line 1 of Recent Artists List is longer than 65536 bytes; the rest of the line "
             "is skipped"));

  // Queue Point is read for its first line only: each of its 20 readings stops at the cut.
  writeFile(preferencesFolder() + "/Queue Point",
            "1\t2\tfile:///q/now.mp3\t" + QByteArray(8 * 1024 * 1024, 'x') + "\t\t\t\t\t100\r");
  writeProgramPlaylist(
      {itemLine("file:///q/1.mp3"), itemLine(QByteArray(70000, 'y')), itemLine("file:///q/3.mp3")},
      "\r\n");
  EXPECT_FALSE(program->GetAlreadyQueued());
  EXPECT_EQ(program->QueueEndTime, 0);
  // The end time lies behind the cut and reads as 0, so the file is read all 20 times, with one
  // log line for each.
  EXPECT_EQ(countLogged("Line 1 of Queue Point is longer than 65536 bytes"), 20);
  // A cut location is still queued, and the line after it is read from its proper start.
  EXPECT_EQ(program->AlreadyQueued.size(), 3);
  EXPECT_EQ(program->AlreadyQueued.last(), "file:///q/3.mp3");
  EXPECT_TRUE(logged("Line 2 of Program Playlist is longer than 65536 bytes"));
}

// Adds the play logs, one file per day, to the fixture. today is fixed, so the file names and day
// numbers in the tests do not depend on the clock.
class PlayLogs : public DJFiles {
 protected:
  QString playLogs() const { return logsFolder() + "/Play Logs/"; }
  // The hour that the reader compares is in the first field and the path is the sixth.
  static QByteArray entry(const QDate& day, int hour, const QByteArray& path) {
    return (platform::sqlDateText(day) + " " + QString::number(hour).rightJustified(2, '0') +
            ":10:00")
               .toUtf8() +
           "\tb\tc\td\te\t" + path;
  }
  // The reader stores paths as encoded file addresses, so "/m/a b.mp3" has to be compared with its
  // space encoded.
  static QString url(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  }
  const QDate today{2026, 3, 10};
};

TEST_F(PlayLogs, collectsTheProgramsHoursOfTheSevenDaysBefore) {
  const QDate day1 = today.addDays(-1), day2 = today.addDays(-2), day7 = today.addDays(-7);
  int n = 0;
  // Three days inside the week and two just outside it: today itself and the eighth day back. The
  // line ends take turns from file to file.
  for (const QDate& day : {day1, day2, day7, today, today.addDays(-8)}) {
    const char* end = kLineEnds[n++ % 3];
    writeFile(playLogs() + platform::sqlDateText(day) + ".log",
              entry(day, 9, "/m/" + QByteArray::number(day.day()) + "-9.mp3") + end +
                  entry(day, 10, "/m/a\\ b.mp3") + end + entry(day, 11, "/m/11.mp3") + end +
                  entry(day, 10, "file:///m/url.mp3") + end + entry(day, 10, ""));
  }
  // A 30-minute program at 09:30 counts 09 and 10.
  program->Lengthmins = 30;
  program->GetSameDayWeek(platform::LocalSeconds::from(today, QTime(9, 30)));
  // Newest day first, two entries a day. The backslash before the space is removed, and entries
  // that have an address instead of a path, or nothing, are left out.
  EXPECT_EQ(program->PastWeekTracksArray,
            QStringList({url("/m/9-9.mp3"), url("/m/a b.mp3"), url("/m/8-9.mp3"), url("/m/a b.mp3"),
                         url("/m/3-9.mp3"), url("/m/a b.mp3")}));
  // A 60-minute program at 10:00 counts 10 only; a 90-minute one 10 and 11.
  program->Lengthmins = 60;
  program->GetSameDayWeek(platform::LocalSeconds::from(today, QTime(10, 0)));
  // One entry for each of the three days, not 6 + 3, so each call starts the list afresh.
  EXPECT_EQ(program->PastWeekTracksArray.size(), 3);
  program->Lengthmins = 90;
  program->GetSameDayWeek(platform::LocalSeconds::from(today, QTime(10, 0)));
  EXPECT_EQ(program->PastWeekTracksArray.size(), 6);
  EXPECT_EQ(program->PastWeekTracksArray.first(), url("/m/a b.mp3"));
}

TEST_F(PlayLogs, lateProgramsLookUpHourZeroInTheSameDaysLogAndYearFolders) {
  const QDate day1 = today.addDays(-1), day2 = today.addDays(-2);
  writeFile(playLogs() + "2026/" + platform::sqlDateText(day1) + ".log",
            entry(day1, 0, "/m/early.mp3") + "\n" + entry(day1, 23, "/m/late.mp3") + "\n");
  writeFile(playLogs() + platform::sqlDateText(day2) + ".log", entry(day2, 23, "/m/flat.mp3"));
  writeFile(playLogs() + "2026/" + platform::sqlDateText(day2) + ".log",
            entry(day2, 23, "/m/year.mp3"));
  program->Lengthmins = 30;
  program->GetSameDayWeek(platform::LocalSeconds::from(today, QTime(23, 30)));
  // 23:30 plus 30 minutes reaches hour 0, which is looked up in the log of the same day, not the
  // next, and entries keep their order in the file. Day 1 is found in the year folder; for day 2
  // the log outside it is used and year.mp3 is not.
  EXPECT_EQ(program->PastWeekTracksArray,
            QStringList({url("/m/early.mp3"), url("/m/late.mp3"), url("/m/flat.mp3")}));
}

TEST_F(PlayLogs, readsAtMost4001LinesOfADay) {
  const QDate day1 = today.addDays(-1);
  QByteArray text;
  // 4100 matching lines, 99 more than are read, so the size below shows the limit and not the end
  // of the file.
  for (int i = 1; i <= 4100; ++i) text += entry(day1, 10, "/m/" + QByteArray::number(i)) + "\r";
  writeFile(playLogs() + platform::sqlDateText(day1) + ".log", text);
  program->GetSameDayWeek(platform::LocalSeconds::from(today, QTime(10, 0)));
  EXPECT_EQ(program->PastWeekTracksArray.size(), 4001);
}

}  // namespace
