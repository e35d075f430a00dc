/*
 * Writes a program file, has the driver print its script and compares the output: numbered rows of
 * twelve cells, then a closing line on what a save would change. The rows show the script as it
 * would be after a save, not as it stands in the file.
 */
#include <QProcess>

#include "app/DriveRun.h"
#include "support/TestStation.h"

// `qs-drive --script`, a program's script as the Script tab lists it, on a station written
// here.
namespace {

class ScriptDrive : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    // Categories count from 0, so the stored "1-Old Name" is listed as "1-News"; 99 is past the
    // three names and keeps its text.
    ASSERT_TRUE(writeFile(preferencesFolder() + "/Quillstone Scheduler Preferences",
                          "SpotCategories=Default\tNews\tWeather\n"));
  }
  void writeProgram(int number, const QString& name, const QStringList& script) {
    ProgramFileFields fields;
    fields.script = script;
    ASSERT_TRUE(writeProgramFile(number, name, fields));
  }
};

// Both lines already have the saved form, 13 fields each ended by a tab, so neither may be
// reported as changed.
const QString kPick = "pick\t\t03:00\t05:00\tru\tRock\t\ta off\t\t\t\t\t\t";
const QString kKeptSpot = "spot\t\t\t\t1\t99-Special\t\t\t\t\t\t\t\t";

}  // namespace

TEST_F(ScriptDrive, listsTheRowsAndTheLinesASaveWouldRewrite) {
  // Rows 2 to 5 each need another repair: a stale category name, a short line to pad, stray cells
  // on "upnext" (X, Y) and on "play" (ten, eleven).
  writeProgram(1, "Morning Drive",
               {kPick, "spot\t\t\t\t2\t1-Old Name\t\t\t\t\t\t\t\t", "fill\tJazz",
                "upnext\t\t\t\t\tX\tY\t\t\t\t\t\t\t",
                "play\t\t\t\tmt\tRock\t\t\t\tten\televen\t2,01:00\tMain\t", kKeptSpot});
  // The lower-case name must still find "Morning Drive".
  const DriveRun run = drive({"--script", "morning drive"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out,
            "1\tpick\t\t03:00\t05:00\tru\tRock\t\ta off\t\t\t\t\n"
            "2\tspot\t\t\t\t2\t1-News\t\t\t\t\t\t\n"
            "3\tfill\tJazz\t\t\t\t\t\t\t\t\t\t\n"
            "4\tupnext\t\t\t\t\t\t\t\t\t\t\t\n"
            "5\tplay\t\t\t\tmt\tRock\t\t\t\t\t2,01:00\tMain\n"
            "6\tspot\t\t\t\t1\t99-Special\t\t\t\t\t\t\n"
            "changes on save: 2 3 4 5\n");
}

TEST_F(ScriptDrive, anEditorWrittenScriptIsUnchangedAndAnUnknownProgramIsAnError) {
  writeProgram(1, "Gold", {kPick, kKeptSpot});
  const DriveRun run = drive({"--script", "Gold"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.endsWith("\nunchanged on save\n")) << run.out.toStdString();
  // Two rows and the closing line.
  EXPECT_EQ(run.out.count(u'\n'), 3);

  const DriveRun missing = drive({"--script", "Silver"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_TRUE(missing.err.contains("No program \"Silver\".")) << missing.err.toStdString();
}
