/*
 * Builds programs into .kvppb folders and checks the numbered copies and the "kvdjp:" locations
 * that name them in program.kvprg. Some tests run whole builds; others call the steps by hand:
 * PrepareBundle makes a hidden staging folder beside the target, BundleURL copies a file into it
 * and returns the new location, and FinishBundle ends the work. The target is replaced when a
 * build completes, so a cancelled build leaves the old bundle as it was.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <vector>

#include "engine/builder/BuildStation.h"
#include "engine/builder/Builder.h"
#include "engine/output/Bundles.h"
#include "engine/output/ItemLine.h"
#include "log/OnScreenLog.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"
#include "support/FileSizeLimit.h"

using engine::builder::BuildEnd;

namespace {

// An item line has fourteen fields; the location in field 2 is the one a bundle rewrites.
QString item(const QString& location) {
  QStringList fields(14, QString());
  fields[0] = "1";
  fields[1] = location;
  fields[2] = "false";
  fields[3] = "-1";
  return fields.join('\t');
}

QString url(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

}  // namespace

// Whole builds into bundles in the Programs folder, with audio made by sox.
class Bundles : public BuildStation {
 protected:
  void SetUp() override {
    BuildStation::SetUp();
    writeLibrary(2);
    QDir().mkpath(programs());
  }
  QString programs() const { return musicFolder() + "/Programs"; }
  QString track(int n) const { return home() + QString("/Audio/track%1.wav").arg(n); }
  static QString loadLine(const QString& name) {
    return scriptLine({"load", "", "", "", "", name});
  }

  // A program file of the items given, as a build writes it.
  void writeProgram(const QString& path, const QStringList& items, int length = 600) {
    ASSERT_TRUE(writeFile(
        path, (QString("Duration:%1:25200\r").arg(length) + items.join('\r') + "\r\r").toUtf8()));
  }
  // A tone made by sox, then given its name (the copies only need real audio bytes).
  void makeAudio(const QString& path, qint64 frames) {
    const QString wav = home() + "/made.wav";
    ASSERT_TRUE(testaudio::makeTone(wav, frames, 8000));
    ASSERT_TRUE(QFile::rename(wav, path));
  }
  static QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  }
  // Staging folders begin with a dot, so one left behind shows up here.
  QStringList hiddenInPrograms() const {
    return QDir(programs())
        .entryList({".*"}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  // Field 2 of each line of a program file after its header.
  static QStringList locations(const QString& programFile) {
    QStringList lines = QString::fromUtf8(readFile(programFile)).split('\r');
    // The first piece is the header. A file that ends in two CRs gives two empty entries at the
    // end of the list.
    lines.removeFirst();
    QStringList out;
    for (const QString& line : lines) out << ItemLine::field(line, 2);
    return out;
  }
};

TEST_F(Bundles, copiesAreNumberedFromOneOncePerItemAndAMovedBundleLoads) {
  const QString out = programs() + "/Out.kvppb";
  // An old copy numbered 250 must neither survive the build nor push the new numbers up.
  ASSERT_TRUE(writeFile(out + "/250-old.wav", "old"));
  ASSERT_TRUE(writeFile(out + "/program.kvprg", "Duration:1:\r\r"));
  const QString missing = url(home() + "/Audio/gone.wav");
  writeProgram(programs() + "/Saved.kvprg",
               {item(url(track(1))), item(url(track(1))), item(url(track(1))), item(missing),
                item(url(track(2)))});
  addProgram("Drive", {loadLine("Saved.kvprg"), scriptLine({"pick", "", "", "", "", "Hits"})});
  ASSERT_TRUE(build(0, true, out));
  EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::Completed);
  EXPECT_EQ(engine::LastBuildOutcome().filesWritten, QStringList({out + "/program.kvprg"}));

  const QStringList names = entries(out);
  // Five copies and the program file. The repeated track is copied three times, and the missing
  // one not at all.
  ASSERT_EQ(names.size(), 6) << names.join(", ").toStdString();
  EXPECT_EQ(names.mid(0, 4),
            QStringList({"001-track1.wav", "002-track1.wav", "003-track1.wav", "004-track2.wav"}));
  // The pick may take either of the library's two tracks, so both names are allowed.
  EXPECT_TRUE(QRegularExpression("^005-track[12]\\.wav$").match(names[4]).hasMatch()) << names[4];
  EXPECT_EQ(names[5], "program.kvprg");
  for (const QString& copy : names.mid(0, 3))
    EXPECT_EQ(readFile(out + "/" + copy), readFile(track(1)));
  EXPECT_EQ(readFile(out + "/004-track2.wav"), readFile(track(2)));
  // The missing file keeps its URL and takes no number; the loaded empty line stays empty,
  // and the file ends with its own empty line.
  EXPECT_EQ(locations(out + "/program.kvprg"),
            QStringList({"kvdjp:001-track1.wav", "kvdjp:002-track1.wav", "kvdjp:003-track1.wav",
                         missing, "kvdjp:004-track2.wav", "", "kvdjp:" + names[4], "", ""}));
  EXPECT_TRUE(hiddenInPrograms().isEmpty()) << hiddenInPrograms().join(", ").toStdString();

  // Moved away and back under another name, the bundle loads from where it now is.
  ASSERT_TRUE(QDir().rename(out, home() + "/Carried.kvppb"));
  ASSERT_TRUE(QDir().rename(home() + "/Carried.kvppb", programs() + "/Moved.kvppb"));
  // Written in another case than the folder's name, which the load has to accept.
  addProgram("Reload", {loadLine("moved.KVPPB")});
  const QString reloaded = programs() + "/Reload.kvprg";
  ASSERT_TRUE(build(1, true, reloaded));
  const QString moved = programs() + "/Moved.kvppb/";
  // Written to a plain program file, the copies' locations become full URLs in the moved folder.
  // The loaded list brings its closing empty line along, so one more empty entry stands at the end
  // than before.
  EXPECT_EQ(locations(reloaded),
            QStringList({url(moved + "001-track1.wav"), url(moved + "002-track1.wav"),
                         url(moved + "003-track1.wav"), missing, url(moved + "004-track2.wav"), "",
                         url(moved + names[4]), "", "", ""}));
}

// Loads a plain program and then an old bundle into a new one. Copies from the old bundle lose
// their old number, of three digits or four, and get the next free one: 004-Song.mp3 becomes
// 002-Song.mp3.
TEST_F(Bundles, loadedCopiesAreNumberedAnewAndNeverMeetACopyAlreadyMade) {
  const QString old = programs() + "/Old.kvppb";
  QDir().mkpath(old);
  makeAudio(old + "/004-Song.mp3", 100);
  makeAudio(old + "/1000-Song.mp3", 200);
  makeAudio(old + "/Song.mp3", 300);
  makeAudio(old + "/001-track1.wav", 400);  // the same name as the new bundle's first copy
  // A file outside a bundle keeps the digits in its name, so it becomes 006-007-Night.wav.
  makeAudio(home() + "/Audio/007-Night.wav", 500);
  // 251 letters and ".wav" make 255 bytes, a usual limit for a file name. The prefix "007-" needs
  // four more, so four letters are cut and the ending stays.
  const QString longName = QString(251, 'n') + ".wav";
  makeAudio(home() + "/Audio/" + longName, 600);
  writeProgram(old + "/program.kvprg",
               {item("kvdjp:004-Song.mp3"), item("kvdjp:1000-Song.mp3"), item("kvdjp:Song.mp3"),
                item("kvdjp:001-track1.wav"), item(url(home() + "/Audio/007-Night.wav")),
                item(url(home() + "/Audio/" + longName)), item("kvdjp:../Saved.kvprg")});
  writeProgram(programs() + "/First.kvprg", {item(url(track(1)))});
  addProgram("Drive", {loadLine("First.kvprg"), loadLine("Old.kvppb")});
  const QString out = programs() + "/New.kvppb";
  ASSERT_TRUE(build(0, true, out));

  const QString cutName = "007-" + QString(247, 'n') + ".wav";
  EXPECT_EQ(cutName.toUtf8().size(), 255);
  // The item that points out of its bundle with "../" gets an empty location and an error line. It
  // is the first of the four empty entries at the end.
  EXPECT_EQ(locations(out + "/program.kvprg"),
            QStringList({"kvdjp:001-track1.wav", "", "kvdjp:002-Song.mp3", "kvdjp:003-Song.mp3",
                         "kvdjp:004-Song.mp3", "kvdjp:005-track1.wav", "kvdjp:006-007-Night.wav",
                         "kvdjp:" + cutName, "", "", "", ""}));
  EXPECT_EQ(readFile(out + "/001-track1.wav"), readFile(track(1)));
  EXPECT_EQ(readFile(out + "/002-Song.mp3"), readFile(old + "/004-Song.mp3"));
  EXPECT_EQ(readFile(out + "/003-Song.mp3"), readFile(old + "/1000-Song.mp3"));
  EXPECT_EQ(readFile(out + "/004-Song.mp3"), readFile(old + "/Song.mp3"));
  EXPECT_EQ(readFile(out + "/005-track1.wav"), readFile(old + "/001-track1.wav"));
  EXPECT_EQ(readFile(out + "/" + cutName), readFile(home() + "/Audio/" + longName));
  // Seven copies and the program file.
  EXPECT_EQ(entries(out).size(), 8);
  EXPECT_TRUE(errorLog().contains("Unable to find bundle copy ../Saved.kvprg"));
}

TEST_F(Bundles, aCancelledBuildKeepsTheOldBundle) {
  const QString out = programs() + "/Out.kvppb";
  ASSERT_TRUE(writeFile(out + "/001-old.wav", "old"));
  ASSERT_TRUE(
      writeFile(out + "/program.kvprg", "Duration:1:\r" + item("kvdjp:001-old.wav").toUtf8()));
  writeProgram(programs() + "/Saved.kvprg", {item(url(track(1)))});
  addProgram("Drive", {loadLine("Saved.kvprg"), loadLine("Saved.kvprg")});
  // Raises the cancel flag from inside the build, as soon as the log reports an added program.
  const auto connection =
      QObject::connect(&Logging::OnScreen(), &OnScreenLog::lineAppended, [](const QString& line) {
        if (line.contains("Added Program")) Module1::CancelScheduling = true;
      });
  // A cancelled build still returns true here; the outcome tells how it ended.
  ASSERT_TRUE(build(0, true, out));
  // Without this the second build would be cancelled in the same way.
  QObject::disconnect(connection);
  EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::Cancelled);
  EXPECT_EQ(entries(out), QStringList({"001-old.wav", "program.kvprg"}));
  EXPECT_EQ(readFile(out + "/program.kvprg"), "Duration:1:\r" + item("kvdjp:001-old.wav").toUtf8());
  EXPECT_TRUE(hiddenInPrograms().isEmpty()) << hiddenInPrograms().join(", ").toStdString();

  // The same build left to finish replaces it.
  ASSERT_TRUE(build(0, true, out));
  EXPECT_EQ(entries(out), QStringList({"001-track1.wav", "002-track1.wav", "program.kvprg"}));
  EXPECT_TRUE(hiddenInPrograms().isEmpty());
}

// Calls the bundle steps without a build. Where a copy can't be made, BundleURL returns the
// location it was given.
TEST_F(Bundles, aCopyThatCannotBeMadeKeepsTheLocationAndLeavesNothing) {
  FormatSegment program;
  // Has to be set before PrepareBundle, which names the staging folder after it.
  program.programFile = programs() + "/T.kvppb";
  ASSERT_TRUE(engine::PrepareBundle(program));
  const QString staging = program.bundlefolder;
  EXPECT_TRUE(QFileInfo(staging).fileName().startsWith(".T.kvppb."));

  QDir().mkpath(home() + "/Folder.wav");
  // Opening a pipe that has no writer would block, so the call must return without trying to read
  // it.
  const QString fifo = home() + "/pipe.wav";
  QString fromFifo;
  EXPECT_TRUE(EngineStation::returnsBesideFifo(
      fifo, [&] { fromFifo = program.BundleURL(url(fifo), false); }));
  EXPECT_EQ(fromFifo, url(fifo));
  EXPECT_EQ(program.BundleURL(url(home() + "/Folder.wav"), false), url(home() + "/Folder.wav"));
  EXPECT_EQ(program.BundleURL("file:///with blank.wav", false), "file:///with blank.wav");
  {
    // A disk that fills up during the copy.
    FileSizeLimit full(1000);
    // The limit ends with this block, so the copies after it can be written again.
    EXPECT_EQ(program.BundleURL(url(track(1)), false), url(track(1)));
  }
  EXPECT_TRUE(errorLog().contains("Unable to copy " + track(1) + " into the bundle " + staging));
  // The part written before the limit was reached has been removed.
  EXPECT_TRUE(entries(staging).isEmpty()) << entries(staging).join(", ").toStdString();
  // A failed copy uses up no number.
  EXPECT_EQ(program.bundleincrement, 0);
  // The next copy still takes the first number.
  EXPECT_EQ(program.BundleURL(url(track(2)), false), "kvdjp:001-track2.wav");

  // Unwritten, the staging folder goes and nothing takes the chosen name.
  EXPECT_TRUE(engine::FinishBundle(program, false).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(staging));
  EXPECT_FALSE(QFileInfo::exists(programs() + "/T.kvppb"));
  EXPECT_FALSE(program.bundleFiles);
  // With bundling switched off, the location passes through unchanged and nothing is copied.
  EXPECT_EQ(program.BundleURL(url(track(2)), false), url(track(2)));
}

// PrepareBundle clears old staging folders by the process id in their name. One of an ended
// process or of this process goes at once; one of another running process goes when it is old.
// Without an id, age alone decides.
TEST_F(Bundles, foldersThatKilledBundleBuildsLeftGoWhenTheNextBundleIsSetUp) {
  const QString ended = QString::number(idOfAnEndedProcess());
  const QString own = QString::number(QCoreApplication::applicationPid());
  struct Case {
    QString name;
    bool folder;
    bool old;  // last changed two hours ago
    bool stays;
  };
  const std::vector<Case> cases = {
      {".Out.kvppb." + ended + "-k3x9", true, false, false},
      {".Other.KVPPB." + own + "-a1", true, false, false},
      {".Out.kvppb.1-b2", true, false, true},  // process 1 always runs
      {".Out.kvppb.1-c3", true, true, false},
      {".Out.kvppb.zz91q", true, true, false},  // the names of earlier versions
      {".Out.kvppb.zz92q", true, false, true},
      {".Out.kvppb." + ended + "-d4", false, false, true},  // a file is no bundle folder
      {".notes.old", true, true, true},
      {"Out.kvppb", true, true, true},
  };
  for (const Case& c : cases) {
    const QString path = programs() + "/" + c.name;
    if (c.folder) {
      // A file and an empty subfolder inside make sure that removal takes the whole tree.
      ASSERT_TRUE(writeFile(path + "/001-song.wav", "audio"));
      ASSERT_TRUE(QDir().mkpath(path + "/empty"));
    } else {
      ASSERT_TRUE(writeFile(path, "x"));
    }
    // Done last, because adding an entry to the folder would renew its time.
    if (c.old) ASSERT_TRUE(changedAgo(path, 7200));
  }

  FormatSegment program;
  program.programFile = programs() + "/T.kvppb";
  ASSERT_TRUE(engine::PrepareBundle(program));
  // The new folder carries this process's id, which lets a later build tell whose it was.
  EXPECT_TRUE(QFileInfo(program.bundlefolder).fileName().startsWith(".T.kvppb." + own + "-"))
      << program.bundlefolder.toStdString();
  for (const Case& c : cases)
    EXPECT_EQ(QFileInfo::exists(programs() + "/" + c.name), c.stays) << c.name.toStdString();
  EXPECT_TRUE(
      log().contains("Removed 4 unfinished bundle folders of builds that did not finish "
                     "from " +
                     programs()))
      << log().toStdString();
  // Removes the staging folder this test has made.
  engine::FinishBundle(program, false);
}
