/*
 * Checks the time announcements and the "Up Next" audio of a program against real files in a test
 * data folder. The time tests set a start and an offset, call GetTimeStub() and compare the file
 * it names. The Up Next tests either call CreateUpNextAudio() and read back the file it placed, or
 * call GetUpNext() and take apart the item lines it added. After changing announcement files, the
 * time cases start a new build before they ask again.
 */
#include <unistd.h>

#include <QDate>
#include <QTime>
#include <QUrl>

#include "engine/output/ItemLine.h"
#include "engine/voice/VoiceStation.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "support/FileSizeLimit.h"

class Announcements : public VoiceStation {
 protected:
  // The file a time announcement refers to, relative to the data folder.
  QString announced() {
    const QString url = program->GetTimeStub();
    const QString path = QUrl(url).toLocalFile();
    // A file outside the data folder is reduced to its bare name, so the fallback compares as
    // "TimeStub.aif" wherever it is installed.
    return path.startsWith(musicFolder()) ? QDir(musicFolder()).relativeFilePath(path)
                                          : QFileInfo(path).fileName();
  }
  // A new build of a program that starts at the time, `placed` seconds into it.
  void startAt(int hour, int minute, double placed) {
    nextBuild();
    // The announced time is TOTP plus totaltime: 23:50 with 1200 seconds placed gives 00:10 of the
    // next day.
    program->TOTP = platform::LocalSeconds::from(QDate(2026, 3, 2), QTime(hour, minute));
    program->totaltime = placed;
  }
  QString upNext() const { return musicFolder() + "/Up Next/Up Next.aif"; }
};

TEST_F(Announcements, theClockTimeChoosesTheFileByTheTwelveNames) {
  // Names with the hour come before those with xx, even when the xx name has -vo. Within each
  // group -vo precedes plain, then the 24-hour form precedes the 12-hour form (13 is 01), then
  // .aif precedes .aiff.
  const QStringList order{"1305-vo.aif", "1305-vo.aiff", "0105-vo.aif", "0105-vo.aiff",
                          "1305.aif",    "1305.aiff",    "0105.aif",    "0105.aiff",
                          "xx05-vo.aif", "xx05-vo.aiff", "xx05.aif",    "xx05.aiff"};
  // All twelve exist at the start, so each name has to win against every later one and not merely
  // by being alone.
  for (const QString& name : order) emptyFile("Time Announce/" + name);
  startAt(13, 0, 305.9);  // 13:05:05.9 — the seconds are dropped
  // Each file wins while it is there; taking it away hands over to the next name.
  for (const QString& name : order) {
    SCOPED_TRACE(name.toStdString());
    startAt(13, 0, 305.9);
    EXPECT_EQ(announced(), "Time Announce/" + name);
    QFile::remove(musicFolder() + "/Time Announce/" + name);
  }
  startAt(13, 0, 305.9);
  EXPECT_EQ(announced(), "TimeStub.aif");
  EXPECT_TRUE(program->GetTimeStub().startsWith("file://"));

  // The noon hour is 00 in the 12-hour form, so 12:30 finds 0030.aif. 9:59 plus 59.9 seconds stays
  // 0959 because the seconds are cut off, not rounded up.
  struct Case {
    int hour, minute;
    double placed;
    const char* file;
    const char* found;
  } cases[] = {
      {12, 30, 0, "0030.aif", "Time Announce/0030.aif"},
      {0, 30, 0, "0030-vo.AIF", "Time Announce/0030-vo.AIF"},  // case ignored
      {23, 50, 1200, "0010.aif", "Time Announce/0010.aif"},    // past midnight
      {9, 59, 59.9, "0959.aif", "Time Announce/0959.aif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Emptied for each case, because 0030.aif from the first case would also fit the time 0:30 of
    // the second.
    QDir(musicFolder() + "/Time Announce").removeRecursively();
    emptyFile(QString("Time Announce/") + c.file);
    startAt(c.hour, c.minute, c.placed);
    EXPECT_EQ(announced(), c.found);
  }
}

TEST_F(Announcements, theVoiceFolderRuleAppliesAndTimeAnnounceIsNeverMade) {
  emptyFile("Time Announce/xx00.aif");
  emptyFile("DJ Voices/Anna/Time Announce/xx00.aif");
  startAt(18, 0, 0);
  program->DJVoiceFolder = "Anna";
  // "Default" on the line overrides the program's voice and leads back to the main folder, while
  // an empty line voice lets "Anna" apply.
  program->DJVoiceFolderByLine = "Default";
  EXPECT_EQ(announced(), "Time Announce/xx00.aif");
  program->DJVoiceFolderByLine = "";
  EXPECT_EQ(announced(), "DJ Voices/Anna/Time Announce/xx00.aif");
  program->DJVoiceFolderByLine = "Ben";
  EXPECT_EQ(announced(), "TimeStub.aif");
  EXPECT_TRUE(QFileInfo(musicFolder() + "/DJ Voices/Ben").isDir());
  EXPECT_FALSE(QFileInfo::exists(musicFolder() + "/DJ Voices/Ben/Time Announce"));

  // A voice folder that cannot be made: the stub, and the reason in both logs.
  QDir(musicFolder() + "/DJ Voices").removeRecursively();
  // A plain file where the parent folder belongs makes creating a folder below it fail for root
  // too, which permission bits would not.
  writeFile(musicFolder() + "/DJ Voices", "a file in the way");
  // The voice chosen above still holds after nextBuild(), so the new build tries to make its
  // folder again.
  nextBuild();
  EXPECT_EQ(announced(), "TimeStub.aif");
  EXPECT_TRUE(errorLog().contains("The voice folder for the time announcement could not be made"));
  EXPECT_TRUE(log().contains("The voice folder for the time announcement could not be made"));
}

TEST_F(Announcements, eachBuildPutsTheProgramsUpNextInPlace) {
  // A slash in the name becomes a hyphen, and .aif wins over .aiff. For ".." the file "...aif"
  // does exist, yet the silent audio is placed: such a name is refused, not merely missing.
  struct Case {
    const char* name;
    QStringList files;  // in Up Next/Programs
    const char* copied;
    const char* logged;
  } cases[] = {
      {"News/Weather",
       {"News-Weather.aif"},
       "News-Weather.aif",
       "Found and updated \"Up Next.aif\" audio file for the segment News-Weather"},
      {"Both", {"Both.aif", "Both.aiff"}, "Both.aif", "Found and updated"},
      {"Only", {"Only.aiff"}, "Only.aiff", "Found and updated"},
      {"Nothing", {}, "", "Placed silent \"Up Next.aif\" audio file for the segment Nothing"},
      {"..", {"...aif"}, "", "Placed silent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(musicFolder() + "/Up Next").removeRecursively();
    // Each file holds its own name as content, so reading "Up Next.aif" later tells which one was
    // copied.
    for (const QString& f : c.files)
      writeFile(musicFolder() + "/Up Next/Programs/" + f, f.toUtf8());
    nextBuild();
    Logging::ResetState();
    program->name = c.name;
    program->CreateUpNextAudio();
    // An empty `copied` stands for the silent audio, whose bytes are those of the TimeStub.aif
    // resource.
    const QByteArray expected = QString(c.copied).isEmpty()
                                    ? readFile(platform::Folders::resource("TimeStub.aif"))
                                    : QByteArray(c.copied);
    EXPECT_EQ(readFile(upNext()), expected);
    EXPECT_TRUE(log().contains(c.logged)) << log().toStdString();
    // Counting hidden files as well shows that no work file stays beside "Up Next.aif"; the
    // Programs folder is not counted because just files are listed.
    EXPECT_TRUE(QDir(musicFolder() + "/Up Next").entryList(QDir::Hidden | QDir::Files).size() == 1);
  }
}

TEST_F(Announcements, aFailedUpNextCopyKeepsTheOldFile) {
  writeFile(upNext(), "old");
  writeFile(musicFolder() + "/Up Next/Programs/Evening.aif", QByteArray(100000, 'n'));
  {
    // The source has 100000 bytes and the limit is 50000, so the copy breaks off partway. The
    // braces end the limit before the results are read.
    FileSizeLimit full(50000);
    program->CreateUpNextAudio();
  }
  EXPECT_EQ(readFile(upNext()), "old");
  EXPECT_TRUE(errorLog().contains("\"Up Next.aif\" could not be updated for the segment Evening"));
  EXPECT_FALSE(log().contains("Found and updated"));
  EXPECT_EQ(QDir(musicFolder() + "/Up Next").entryList(QDir::Hidden | QDir::Files),
            QStringList{"Up Next.aif"});
  // Root may write in spite of the permission bits, so this part would prove nothing for root.
  if (::geteuid() != 0) {
    QFile::setPermissions(musicFolder() + "/Up Next", QFile::ReadOwner | QFile::ExeOwner);
    nextBuild();
    program->CreateUpNextAudio();
    // Write permission is given back at once, since without it the files in the folder could not
    // be removed.
    QFile::setPermissions(musicFolder() + "/Up Next",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readFile(upNext()), "old");
  }
}

TEST_F(Announcements, anUpNextLinePlacesTheFixedFile) {
  program->overlap = 0.5;
  program->applescript = "say";
  // Without a file the call still makes the folder, but it adds no line and logs nothing.
  EXPECT_EQ(program->GetUpNext(), 0);  // no file: nothing
  EXPECT_TRUE(program->outprogram.isEmpty());
  EXPECT_TRUE(QFileInfo(musicFolder() + "/Up Next").isDir());
  EXPECT_TRUE(log().isEmpty());
  tone("Up Next/Up Next.aif", 0.3);
  // The tone lasts 0.3 seconds, so 4.5 is not measured from the file. The second call shows that
  // the same file can be placed again.
  EXPECT_DOUBLE_EQ(program->GetUpNext(), 4.5);
  EXPECT_DOUBLE_EQ(program->GetUpNext(), 4.5);
  const QStringList lines = program->outprogram.split('\r', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  // Field 2 is a file URL, so it is turned back into a path, which also undoes the encoding of the
  // spaces in "Up Next".
  EXPECT_EQ(QUrl(ItemLine::field(lines[0], 2)).toLocalFile(), upNext());
  EXPECT_EQ(ItemLine::field(lines[0], 3), "false");
  EXPECT_EQ(ItemLine::field(lines[0], 4), "-1");
  EXPECT_EQ(ItemLine::field(lines[0], 6), "Evening Set");
  // The set name stands on the first line of the output; the line after it leaves the field empty.
  EXPECT_EQ(ItemLine::field(lines[1], 6), "");
  EXPECT_EQ(ItemLine::field(lines[0], 7), "say");
  EXPECT_EQ(ItemLine::field(lines[0], 14), "Evening " + Module1::HourArray[36]);
  EXPECT_TRUE(log().contains("Added Up Next " + upNext()));
}
