/*
 * Writes preference files, lets a program read them through GetOverlapFromPref and checks the
 * overlap, fade-down time and ducking volume it ends with. The program's own set name picks the
 * file; when it is empty, the first line of "Preference Set" does. Default stands for the main
 * preferences file, and other names are looked up in the Preferences folder. A reading changes
 * just the values it finds, so presetValues runs first and a surviving 9, 8 or 7 shows that a
 * value was left alone.
 */
#include <QDir>
#include <QFileInfo>

#include "engine/EngineStation.h"
#include "store/FormatSegment.h"

namespace {

const QByteArray kLineEnds[] = {"\r", "\n", "\r\n"};

// The last text gets a line end too, so no file built here finishes in the middle of a line.
QByteArray lines(const QList<QByteArray>& texts, const QByteArray& end = "\r") {
  QByteArray bytes;
  for (const QByteArray& t : texts) bytes += t + end;
  return bytes;
}

class PreferenceSetTest : public EngineStation {
 protected:
  // Returns void because ASSERT_TRUE leaves the function it stands in with a plain return.
  void writePrefs(const QString& relative, const QByteArray& content) {
    ASSERT_TRUE(writeFile(preferencesFolder() + "/" + relative, content));
  }
  // The program's values before the reading, to see which ones it changed.
  void presetValues() {
    program.overlap = 9;
    program.FadeDownTime = 8;
    program.DuckingVolume = 7;
  }
  QStringList overlapLines() const { return schedulerLines().filter("Found Overlap"); }

  // One object serves all passes of a test's loop, so values from one reading stay until
  // presetValues overwrites them.
  FormatSegment program;
};

}  // namespace

TEST_F(PreferenceSetTest, currentSetNamedInThePreferenceSetFileIsReadWithAnyLineEnd) {
  for (const QByteArray& end : kLineEnds) {
    writePrefs("Preference Set", lines({"Evening", "ignored"}, end));
    // The second Overlap stands after Ducking Volume, where reading has already stopped, so 2.5
    // must survive and not 4. The volume -12.7 loses its fraction towards zero and gives -12.
    writePrefs("Preferences/Evening", lines({"Name=x", "Overlap=2.5", "Fade Down Time=1.25",
                                             "Ducking Volume=-12.7", "Overlap=4"},
                                            end));
    // An overlap of 7 would show that the main file was read instead of the named set.
    writePrefs("Quillstone DJ Preferences", lines({"Overlap=7"}, end));
    presetValues();
    program.GetOverlapFromPref();
    EXPECT_DOUBLE_EQ(program.overlap, 2.5) << end.toHex().toStdString();
    EXPECT_DOUBLE_EQ(program.FadeDownTime, 1.25);
    EXPECT_EQ(program.DuckingVolume, -12);
  }
  // One line for each of the three line ends; the log keeps growing across the readings of a test.
  ASSERT_EQ(overlapLines().size(), 3);
  EXPECT_TRUE(overlapLines()[0].endsWith("Found Overlap of 2.5 in the Preference Set Evening"))
      << overlapLines()[0];
}

// An empty first line means Default, the name matches in any letter case, and the program's own
// set wins over the file: "DEFAULT" beside a file naming Evening still gives 2, not 5.
TEST_F(PreferenceSetTest, mainPreferencesAreTheSetDefault) {
  struct Case {
    const char* programSet;
    QByteArray currentSetFile;  // "Preference Set"; empty: none
  } cases[] = {{"", "\r"}, {"", "Default\n"}, {"default", ""}, {"DEFAULT", "Evening\r"}};
  for (const Case& c : cases) {
    // The file of the previous case would otherwise still name a set when this case wants none.
    QFile::remove(preferencesFolder() + "/Preference Set");
    if (!c.currentSetFile.isEmpty()) writePrefs("Preference Set", c.currentSetFile);
    writePrefs("Quillstone DJ Preferences", "Overlap=2\rDucking Volume=3\r");
    writePrefs("Preferences/Evening", "Overlap=5\r");
    program.preferenceset = c.programSet;
    presetValues();
    program.GetOverlapFromPref();
    EXPECT_DOUBLE_EQ(program.overlap, 2) << c.programSet << c.currentSetFile;
    EXPECT_EQ(program.DuckingVolume, 3);
    // The main file has no fade-down line, so the preset 8 stays.
    EXPECT_DOUBLE_EQ(program.FadeDownTime, 8);
  }
  for (const QString& line : overlapLines())
    EXPECT_TRUE(line.endsWith("Found Overlap of 2 in the Preference Set Default")) << line;
}

TEST_F(PreferenceSetTest, readingStopsAtDuckingVolumeOrAfter101Lines) {
  // Presets are 9 and 7. "Voice Overlap" must not pass for Overlap, a second equals sign ends the
  // value, and text without a number gives 0 rather than keeping the 9.
  struct Case {
    QList<QByteArray> lines;
    double overlap;
    int ducking;
  } cases[] = {
      {{"a=1", "b=2", "Ducking Volume=4", "c=3", "Overlap=5"}, 9, 4},
      {{"Voice Overlap=3", "x=1", "Overlap=2"}, 2, 7},
      {{"Overlap=1=2"}, 1, 7},
      {{"Overlap=abc"}, 0, 7},
  };
  for (const Case& c : cases) {
    writePrefs("Quillstone DJ Preferences", lines(c.lines));
    program.preferenceset = "Default";
    presetValues();
    program.GetOverlapFromPref();
    EXPECT_DOUBLE_EQ(program.overlap, c.overlap) << c.lines.join('|').toStdString();
    EXPECT_EQ(program.DuckingVolume, c.ducking);
  }

  // With the appended line the file has 150 lines, so its Overlap=3 lies far beyond the limit and
  // the preset 9 stays.
  QList<QByteArray> many(149, "filler=1");
  many.append("Overlap=3");
  many[100] = "Fade Down Time=6";  // line 101 is still read
  many[101] = "Ducking Volume=1";  // line 102 is not
  writePrefs("Quillstone DJ Preferences", lines(many, "\n"));
  presetValues();
  program.GetOverlapFromPref();
  EXPECT_DOUBLE_EQ(program.overlap, 9);
  EXPECT_DOUBLE_EQ(program.FadeDownTime, 6);
  EXPECT_EQ(program.DuckingVolume, 7);
}

TEST_F(PreferenceSetTest, missingFilesChangeNothing) {
  program.preferenceset = "";
  // Set once for all three readings below; the checks at the end cover them together.
  presetValues();
  program.GetOverlapFromPref();  // no "Preference Set" file
  EXPECT_TRUE(QFileInfo(preferencesFolder()).isDir());

  program.preferenceset = "Late Night";
  program.GetOverlapFromPref();
  EXPECT_TRUE(QFileInfo(preferencesFolder() + "/Preferences").isDir());

  // A set name cannot lead out of the sets' folder.
  writePrefs("Quillstone DJ Preferences", "Overlap=1\r");
  // Seen from the Preferences folder this name points at the main file just written, so an overlap
  // of 1 would mean it had been followed.
  program.preferenceset = "../Quillstone DJ Preferences";
  program.GetOverlapFromPref();

  EXPECT_DOUBLE_EQ(program.overlap, 9);
  EXPECT_DOUBLE_EQ(program.FadeDownTime, 8);
  EXPECT_EQ(program.DuckingVolume, 7);
  EXPECT_TRUE(overlapLines().isEmpty());
}

TEST_F(PreferenceSetTest, fifoInPlaceOfAPreferenceFileIsPassedOverWithoutWaiting) {
  struct Case {
    const char* programSet;
    const char* fifo;  // relative to the preferences folder
  } cases[] = {{"", "Preference Set"},
               {"Default", "Quillstone DJ Preferences"},
               {"Evening", "Preferences/Evening"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fifo);
    // No file is written in this test, so the folder for the third case's FIFO has to be made
    // here.
    QDir().mkpath(preferencesFolder() + "/Preferences");
    const QString fifo = preferencesFolder() + "/" + c.fifo;
    QFile::remove(fifo);
    program.preferenceset = c.programSet;
    presetValues();
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that just
    // opened the path would hang here.
    EXPECT_TRUE(returnsBesideFifo(fifo, [this] { program.GetOverlapFromPref(); }));
    EXPECT_DOUBLE_EQ(program.overlap, 9);
    EXPECT_DOUBLE_EQ(program.FadeDownTime, 8);
    EXPECT_EQ(program.DuckingVolume, 7);
    QFile::remove(fifo);
  }
  EXPECT_TRUE(overlapLines().isEmpty());
}
