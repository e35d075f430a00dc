/*
 * Writes a built program out and checks which files appear, what they hold and what is logged.
 * WriteProgram sends the list to the hand-off file in the music folder, to a copy, or to both,
 * depending on ProgramTo; a set programFile replaces these destinations and is cleared afterwards,
 * even when the write fails. Program files start with a "Duration:" header, while the hand-off
 * holds the bare list. The hand-off is first written under a work name and then renamed, so a
 * failed write leaves the old list in place.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/EngineStation.h"
#include "engine/builder/BuildWait.h"
#include "engine/output/WriteProgram.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

namespace {

// Both lines already end in CR; the writer adds one more CR after the list.
const QString kItems =
    "1\tfile:///a.mp3\tfalse\t-1\t\t\t\tA\t\tOne\t\t\t\tDrive 6:00 AM\r"
    "1\tfile:///b.mp3\tfalse\t-1\t\t\t\tB\t\tTwo\t\t\t\tDrive 6:00 AM\r";

}  // namespace

class WriteProgram : public EngineStation {
 protected:
  void SetUp() override {
    EngineStation::SetUp();
    Logging::Install();
    // The pause is added up here instead of being waited out, so the retry can be tested without
    // delay.
    engine::builder::SetBuildWait([this] { return 0.0; }, [this](int ms) { paused += ms; });
    program.name = "Drive";
    program.currentStarttime = 12;
    program.totaltime = 3601.4;
    program.outprogram = kItems;
  }
  void TearDown() override {
    // The callbacks capture this fixture, so they must be gone before it is destroyed.
    engine::builder::SetBuildWait({}, {});
    LogHook::Install({}, {});
    EngineStation::TearDown();
  }
  QString handOff() const { return musicFolder() + "/Schedule Playlist"; }
  QString log() const { return Logging::OnScreen().text(); }

  FormatSegment program;
  int paused = 0;
};

TEST_F(WriteProgram, theHeaderRoundsTheTotalAndWritesNoDigitsForZero) {
  struct Case {
    double total;
    int slot;
    QString header;
  };
  // The total is rounded before the test for zero: 0.4 becomes 0 and leaves its place empty, as
  // slot 0 does for the start. Slot 47 gives 47 * 1800 = 84600.
  const std::vector<Case> cases = {{3601.4, 12, "Duration:3601:21600"},
                                   {3601.4, 0, "Duration:3601:"},
                                   {0, 12, "Duration::21600"},
                                   {3599.6, 12, "Duration:3600:21600"},
                                   {0.4, 47, "Duration::84600"}};
  for (const Case& c : cases) {
    EXPECT_EQ(engine::ProgramFileHeader(c.total, c.slot), c.header);
    program.totaltime = c.total;
    program.currentStarttime = c.slot;
    // Set again for each case, because WriteProgram clears it.
    program.programFile = home() + "/drive.kvprg";
    program.WriteProgram();
    EXPECT_EQ(readFile(home() + "/drive.kvprg"), (c.header + "\r" + kItems + "\r").toUtf8());
    EXPECT_TRUE(program.programFile.isEmpty());
  }
  EXPECT_FALSE(QFile::exists(handOff()));
  EXPECT_TRUE(log().contains("Writing program file: " + home() + "/drive.kvprg"));
}

TEST_F(WriteProgram, theSendToChoiceAndTheOutputFileChooseTheDestinations) {
  struct Case {
    int programTo;
    bool copy;
    bool outputFile;
    bool items;
    bool handOff, copyWritten, outputWritten;
  };
  // ProgramTo 0 means the hand-off, 1 the copy and 2 both. An output file wins over all of these,
  // a copy without a name is not written, and an empty list stops the hand-off but not the copy.
  const std::vector<Case> cases = {
      {0, true, false, true, true, false, false},  {1, true, false, true, false, true, false},
      {2, true, false, true, true, true, false},   {1, false, false, true, false, false, false},
      {2, true, true, true, false, false, true},   {0, false, false, false, false, false, false},
      {2, true, false, false, false, true, false},
  };
  const QString copy = home() + "/copies/drive copy.kvprg";
  const QString output = home() + "/drive.kvprg";
  QDir().mkpath(home() + "/copies");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.programTo << c.copy << c.outputFile << c.items);
    // Files of the case before would otherwise count as written by this one.
    QFile::remove(handOff());
    QFile::remove(copy);
    QFile::remove(output);
    program.ProgramTo = c.programTo;
    program.ProgramFileCopy = c.copy ? copy : QString();
    program.programFile = c.outputFile ? output : QString();
    program.outprogram = c.items ? kItems : QString();
    program.WriteProgram();
    EXPECT_EQ(QFile::exists(handOff()), c.handOff);
    EXPECT_EQ(QFile::exists(copy), c.copyWritten);
    EXPECT_EQ(QFile::exists(output), c.outputWritten);
    EXPECT_TRUE(program.programFile.isEmpty());
    QStringList expected;
    if (c.handOff) expected << handOff();
    if (c.copyWritten) expected << copy;
    if (c.outputWritten) expected << output;
    // The list covers the latest WriteProgram call, with the hand-off ahead of the copy.
    EXPECT_EQ(engine::LastWrittenFiles(), expected);
  }
  // An empty list still gives the copy its header, then two line ends.
  EXPECT_EQ(readFile(copy), QByteArray("Duration:3601:21600\r\r"));
}

TEST_F(WriteProgram, theHandOffReplacesALeftoverAndTheOldFileInOneStep) {
  // The work name is the final name plus a bullet, in the same folder, so a rename can put the
  // finished file in place.
  ASSERT_TRUE(writeFile(musicFolder() + "/Schedule Playlist\u2022", "half of an old"));
  ASSERT_TRUE(writeFile(handOff(), "old list\r"));
  program.WriteProgram();
  EXPECT_EQ(readFile(handOff()), (kItems + "\r").toUtf8());
  EXPECT_FALSE(QFile::exists(musicFolder() + "/Schedule Playlist\u2022"));
  EXPECT_TRUE(log().contains("Sending to DJ"));
  // No pause means that the first rename succeeded, although an old hand-off was there.
  EXPECT_EQ(paused, 0);

  // A link left under the work name is replaced, not written through.
  ASSERT_TRUE(writeFile(home() + "/elsewhere", "untouched"));
  ASSERT_TRUE(QFile::link(home() + "/elsewhere", musicFolder() + "/Schedule Playlist\u2022"));
  program.WriteProgram();
  EXPECT_EQ(readFile(home() + "/elsewhere"), QByteArray("untouched"));
  EXPECT_EQ(readFile(handOff()), (kItems + "\r").toUtf8());
  EXPECT_FALSE(QFileInfo(handOff()).isSymLink());
}

TEST_F(WriteProgram, anUnwritableHandOffIsLoggedAndKeepsTheOldFile) {
  // The final name is a folder: the rename fails twice, half a second apart.
  QDir().mkpath(handOff() + "/inside");
  program.WriteProgram();
  EXPECT_TRUE(QFileInfo(handOff() + "/inside").isDir());
  // One pause of 500 ms: the rename is tried again once and then given up.
  EXPECT_EQ(paused, 500);
  EXPECT_TRUE(errorLog().contains("deleting file Schedule Playlist, trying again in .5 seconds."));
  EXPECT_TRUE(log().contains("Unable To write " + handOff() + " to send To DJ"));
  EXPECT_TRUE(errorLog().contains("Unable To write " + handOff() + " To send To DJ"));
  EXPECT_FALSE(log().contains("Sending to DJ"));
  EXPECT_TRUE(engine::LastWrittenFiles().isEmpty());

  // The work file cannot be made: the old list stays as it was.
  QDir(handOff()).removeRecursively();
  // Clears the work name so that a folder can take its place below.
  QFile::remove(musicFolder() + "/Schedule Playlist\u2022");
  ASSERT_TRUE(writeFile(handOff(), "old list\r"));
  // A folder that isn't empty under the work name keeps the work file from being created.
  QDir().mkpath(musicFolder() + "/Schedule Playlist\u2022/x");
  program.WriteProgram();
  EXPECT_EQ(readFile(handOff()), QByteArray("old list\r"));
  EXPECT_TRUE(log().contains("Unable To write " + musicFolder() + "/Schedule Playlist\u2022"));

  // A program file in a missing folder.
  program.programFile = home() + "/missing/drive.kvprg";
  // With programFile set the hand-off is not tried, so the blocked work name plays no part here.
  program.WriteProgram();
  EXPECT_TRUE(log().contains("Unable to write program file " + home() + "/missing/drive.kvprg"));
  EXPECT_TRUE(
      errorLog().contains("Unable to write program file " + home() + "/missing/drive.kvprg"));
  EXPECT_TRUE(program.programFile.isEmpty());

  // The copy's line in the scheduler log has its own capital "To".
  const QString copy = home() + "/missing/drive copy.kvprg";
  // Choosing the copy alone also keeps the blocked hand-off out of this step.
  program.ProgramTo = 1;
  program.ProgramFileCopy = copy;
  program.WriteProgram();
  EXPECT_TRUE(log().contains("Unable To write program file " + copy));
  // The error log spells it with a small "to", and the failure must be entered there once, not
  // twice.
  EXPECT_EQ(errorLog().count("Unable to write program file " + copy), 1);
  EXPECT_TRUE(engine::LastWrittenFiles().isEmpty());
}
