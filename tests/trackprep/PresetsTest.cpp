/*
 * Exercises the "presets" store and the menus built from it. A test fills the global preset list
 * and the page's menu index, saves them to one text file or reads a hand-written one, then
 * compares the globals, the bytes or the menu rows. The saved index counts rows of the sorted
 * menu, not positions in the file, so reading has to rebuild that order before the index means
 * anything. The store works by name and must be registered before SaveStores or ReadStores is
 * called. The last tests leave the file aside and check how a chosen row and name become slider
 * values.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <climits>

#include "log/Logging.h"
#include "store/StateReset.h"
#include "store/Stores.h"
#include "support/Fifo.h"
#include "support/TestStation.h"
#include "trackprep/PageSettings.h"
#include "trackprep/Presets.h"

using Module1::TPPreset;
using trackprep::MenuRow;

namespace {

class PresetsTest : public TestStation {
 protected:
  // Registration comes after the base fixture is ready. Tests that call ResetAllState halfway
  // register the store again before they use it.
  void SetUp() override {
    TestStation::SetUp();
    Logging::Install();
    trackprep::RegisterPresetsStore();
  }
  QString filePath() const { return preferencesFolder() + "/Track Prep Presets"; }
};

// The arguments follow the order of the fields in a saved record, so a call can be read against a
// line of the file: name, pad, fade, length, box, start trim, threshold, overlap.
TPPreset preset(const QString& name, qint64 pad, qint64 fade, qint64 length, bool box,
                qint64 startTrim, qint64 threshold, qint64 maxOverlap) {
  TPPreset p;
  p.pname = name;
  p.AddSecondsSlider = pad;
  p.FadeTimeSlider = fade;
  p.MaxLengthField = length;
  p.maxTrimBox = box;
  p.StartTrimSlider = startTrim;
  p.ThresholdSlider = threshold;
  p.MaxOverlapCheckbox = maxOverlap;
  return p;
}

// Separators get a marker text of their own, because a user preset may itself be named "-" and
// would look the same in a plain list.
QStringList texts(const std::vector<MenuRow>& rows) {
  QStringList list;
  for (const MenuRow& row : rows) list << (row.separator ? "<separator>" : row.text);
  return list;
}

}  // namespace

TEST_F(PresetsTest, savesTheFileByteForByteAndReadsItBack) {
  // The second name holds an equals sign and blanks, which must survive although the first line of
  // the file uses "=" as its divider.
  Module1::TrackPrepPresets = {preset("Talk", -3, 20, 0, false, 36, 18, 50),
                               preset("Long = Rock", 10, 5, 240, true, 49, 24, 99)};
  // Row 7 has to exist or reading would turn it into -1. Rows 0 to 4 are built-ins, 5 is the
  // separator, and the sorted names put "Long = Rock" at 6 and "Talk" at 7.
  ProcessOverlaps::Page().TrackPrepPresetMenu = 7;
  ASSERT_TRUE(store::SaveStores({"presets"}));
  // The line ends are mixed on purpose: a line feed after the menu line, a carriage return after
  // each record, and a lone line feed to close the file.
  const QByteArray expected =
      "Menu=7\n"
      "Talk\t-3\t20\t0\tFalse\t36\t18\t50\r"
      "Long = Rock\t10\t5\t240\tTrue\t49\t24\t99\r"
      "\n";
  EXPECT_EQ(readFile(filePath()), expected);

  const std::vector<TPPreset> saved = Module1::TrackPrepPresets;
  store::ResetAllState();
  trackprep::RegisterPresetsStore();
  ASSERT_TRUE(store::ReadStores({"presets"}));
  EXPECT_EQ(Module1::TrackPrepPresets, saved);
  EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPresetMenu, 7);
  // Saving what was just read must give the same bytes, so a read and save cycle does not alter
  // the file.
  ASSERT_TRUE(store::SaveStores({"presets"}));
  EXPECT_EQ(readFile(filePath()), expected);
}

TEST_F(PresetsTest, withoutUserPresetsTheFileIsItsFirstLineAndALoneLineFeed) {
  ProcessOverlaps::Page().TrackPrepPresetMenu = -1;
  ASSERT_TRUE(store::SaveStores({"presets"}));
  EXPECT_EQ(readFile(filePath()), "Menu=-1\n\n");
  ASSERT_TRUE(store::ReadStores({"presets"}));
  EXPECT_TRUE(Module1::TrackPrepPresets.empty());
  EXPECT_EQ(texts(trackprep::TrackPrepPresetMenuRows(Module1::TrackPrepPresets)),
            QStringList({"Ultra Overlap", "Heavy Overlap", "Light Overlap", "No Gap", "Even Gap"}));
}

TEST_F(PresetsTest, menusListBuiltInsThenASeparatorAndNamesSortedWithoutTheLocale) {
  const std::vector<TPPreset> presets = {
      preset("beta", 0, 0, 0, false, 0, 0, 0),  preset("Alpha", 0, 0, 0, false, 0, 0, 0),
      preset("alpha", 0, 0, 0, false, 0, 0, 0), preset("-", 0, 0, 0, false, 0, 0, 0),
      preset("A&B", 0, 0, 0, false, 0, 0, 0),   preset("Heavy Overlap", 0, 0, 0, false, 0, 0, 0),
      preset("Émile", 0, 0, 0, false, 0, 0, 0)};
  // The expected order ignores case, since "beta" comes before "Heavy Overlap", and goes by
  // character code, since "É" lands after the ASCII letters instead of beside "E". The user's
  // "Heavy Overlap" is listed although a built-in has the same name.
  const QStringList builtIns = {"Ultra Overlap", "Heavy Overlap", "Light Overlap", "No Gap",
                                "Even Gap"};
  const QStringList users = {"-", "A&B", "Alpha", "alpha", "beta", "Heavy Overlap", "Émile"};
  EXPECT_EQ(texts(trackprep::TrackPrepPresetMenuRows(presets)),
            builtIns + QStringList{"<separator>"} + users);
  // The podcast menu puts one row ahead of the built-ins, so its row numbers are one higher than
  // those of the page's menu.
  EXPECT_EQ(texts(trackprep::PodcastTrackPrepMenuRows(presets)),
            QStringList{"Don't process"} + builtIns + QStringList{"<separator>"} + users);
  // A user preset named "-" is a name, not a second separator.
  EXPECT_FALSE(trackprep::TrackPrepPresetMenuRows(presets)[6].separator);
}

TEST_F(PresetsTest, theSavedIndexPointsIntoTheSortedMenuAndOnlyAtPresetRows) {
  // The file lists the presets out of name order; row 8 is the third name, "c".
  writeFile(filePath(),
            "Menu=8\nb\t0\t0\t0\tFalse\t0\t0\t0\rc\t1\t0\t0\tFalse\t0\t0\t0\r"
            "a\t0\t0\t0\tFalse\t0\t0\t0\r\n");
  ASSERT_TRUE(store::ReadStores({"presets"}));
  EXPECT_EQ(trackprep::TrackPrepPresetMenuRows(Module1::TrackPrepPresets)[8].text, "c");
  EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPresetMenu, 8);

  // With three presets the valid rows are 0 to 4 and 6 to 8. A number that hits the separator (5)
  // or lies off the menu (9, -7, 99999999999) gives -1, while a missing or unreadable number gives
  // 0, the first built-in. Fractions are cut, so 2.9 gives 2.
  const struct {
    const char* firstLine;
    int row;
  } cases[] = {
      {"Menu=4", 4},   {"Menu=5", -1},  {"Menu=6", 6}, {"Menu=9", -1},
      {"Menu=-1", -1}, {"Menu=-7", -1}, {"Menu", 0},   {"Menu=2.9", 2},
      {"Menu=x", 0},   {"Menu=7=3", 7}, {"", 0},       {"Menu=99999999999", -1},
  };
  for (const auto& c : cases) {
    writeFile(filePath(), QByteArray(c.firstLine) +
                              "\na\t0\t0\t0\tFalse\t0\t0\t0\r"
                              "b\t0\t0\t0\tFalse\t0\t0\t0\r"
                              "c\t0\t0\t0\tFalse\t0\t0\t0\r\n");
    ASSERT_TRUE(store::ReadStores({"presets"})) << c.firstLine;
    EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPresetMenu, c.row) << c.firstLine;
    // A bad first line costs only the index; the records after it are still read.
    EXPECT_EQ(Module1::TrackPrepPresets.size(), 3u) << c.firstLine;
  }

  // Without user presets there is no separator and no user row.
  EXPECT_EQ(trackprep::PresetRowOfSavedIndex(6, 0), -1);
  EXPECT_EQ(trackprep::PresetRowOfSavedIndex(0, 0), 0);
}

TEST_F(PresetsTest, readsShortLinesBadNumbersAndAnyLineEnd) {
  // Numbers are read from their leading digits and cut toward zero: "2.7" gives 2, "-0.5" gives 0,
  // "5x" gives 5, "1e3" gives 1 and "x5" gives 0. The box is true only for the word "true" in any
  // case, so "1" and "true " with its trailing blank are false. Absent fields are 0 or false,
  // blank lines make no preset, and the last record needs no line end.
  writeFile(filePath(),
            "Menu=0\r\n"
            "Full\t-3\t20\t0\ttRUE\t36\t18\t50\n"
            "\r\n"
            "Short\t2.7\t-0.5\r"
            "All name without tabs\r\n"
            "Flags\t0\t0\t0\t1\t0\t0\t0\r"
            "Junk\tx5\t5x\t\ttrue \t+7\t-9.9\t1e3");
  ASSERT_TRUE(store::ReadStores({"presets"}));
  const std::vector<TPPreset> expected = {
      preset("Full", -3, 20, 0, true, 36, 18, 50), preset("Short", 2, 0, 0, false, 0, 0, 0),
      preset("All name without tabs", 0, 0, 0, false, 0, 0, 0),
      preset("Flags", 0, 0, 0, false, 0, 0, 0), preset("Junk", 0, 5, 0, false, 7, -9, 1)};
  EXPECT_EQ(Module1::TrackPrepPresets, expected);

  // A file that begins with a record loses that record as its "Menu=" line.
  writeFile(filePath(), "Lost\t0\t0\t0\tFalse\t0\t0\t0\rKept\t0\t0\t0\tFalse\t0\t0\t0\r\n");
  ASSERT_TRUE(store::ReadStores({"presets"}));
  ASSERT_EQ(Module1::TrackPrepPresets.size(), 1u);
  EXPECT_EQ(Module1::TrackPrepPresets[0].pname, "Kept");
  // The lost record has no "=", so the index reads as 0, just as for the bare "Menu" line above.
  EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPresetMenu, 0);
}

TEST_F(PresetsTest, aFileThatCannotBeReadIsKeptAndNeverSavedOver) {
  // A folder in the file's place, then a FIFO: there, but no file to read.
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "folder");
    store::ResetAllState();
    trackprep::RegisterPresetsStore();
    // The first pass leaves a folder and other runs may leave a file, so both kinds of removal are
    // tried; the one that does not fit does nothing.
    QDir(filePath()).removeRecursively();
    QFile::remove(filePath());
    ASSERT_TRUE(QDir().mkpath(preferencesFolder()));
    ASSERT_TRUE(fifo ? makeFifo(filePath()) : QDir().mkpath(filePath()));
    // Starts as true so that only a failing ReadStores can satisfy the check below.
    bool read = true;
    // Opening a FIFO can block until its other end is opened, so the read goes through the helper,
    // whose own result is asserted apart from the read's.
    ASSERT_TRUE(runBesideFifo(filePath(), [&] { read = store::ReadStores({"presets"}); }));
    EXPECT_FALSE(read);
    EXPECT_TRUE(Module1::TrackPrepPresets.empty());
    EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPresetMenu, -1);

    Module1::TrackPrepPresets = {preset("New", 0, 0, 0, false, 0, 0, 0)};
    EXPECT_FALSE(store::SaveStores({"presets"}));
    const QFileInfo info(filePath());
    // A FIFO exists without being a regular file, so both conditions together show that no
    // ordinary file has replaced it.
    EXPECT_TRUE(fifo ? !info.isFile() && info.exists() : info.isDir());
  }
  const QString errors = QString::fromUtf8(readFile(logsFolder() + "/Errors.log"));
  EXPECT_TRUE(errors.contains("Could not read the store \"presets\"")) << errors;
}

TEST_F(PresetsTest, aMissingFileGivesNoPresetsAndAFailedSaveKeepsTheOldFile) {
  // Unlike an unreadable file, a missing one counts as a successful read with no presets and no
  // chosen row.
  ASSERT_TRUE(store::ReadStores({"presets"}));
  EXPECT_TRUE(Module1::TrackPrepPresets.empty());
  EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPresetMenu, -1);
  EXPECT_TRUE(QFileInfo(preferencesFolder()).isDir());

  writeFile(filePath(), "Menu=-1\n\n");
  Module1::TrackPrepPresets = {preset("New", 0, 0, 0, false, 0, 0, 0)};
  // A plain file where the folder belongs: no file can be made in it.
  ASSERT_TRUE(QFile::remove(filePath()));
  ASSERT_TRUE(QDir(preferencesFolder()).removeRecursively());
  ASSERT_TRUE(writeFile(preferencesFolder(), "not a folder"));
  // Called directly instead of through SaveStores, because only this result carries the error
  // text.
  const store::StoreResult saved = trackprep::SaveTrackPrepPresets();
  EXPECT_FALSE(saved.ok);
  EXPECT_FALSE(saved.error.isEmpty());
  EXPECT_EQ(readFile(preferencesFolder()), "not a folder");
  // The failed save leaves the preset in memory, so the user's entry is not lost with it.
  EXPECT_EQ(Module1::TrackPrepPresets.size(), 1u);
}

TEST_F(PresetsTest, presetsAreFoundByNameInAnyCaseAndBuiltInsByTheirTable) {
  const std::vector<TPPreset> presets = {preset("Rock", 1, 0, 0, false, 0, 0, 0),
                                         preset("ROCK", 2, 0, 0, false, 0, 0, 0)};
  ASSERT_NE(trackprep::FindPreset(presets, "rock"), nullptr);
  // Two names differ only in case; the first in list order wins, which the pad of 1 instead of 2
  // shows.
  EXPECT_EQ(trackprep::FindPreset(presets, "rock")->AddSecondsSlider, 1);
  EXPECT_EQ(trackprep::FindPreset(presets, "Jazz"), nullptr);

  EXPECT_EQ(trackprep::BuiltInPresetSliders("even gap"),
            (ProcessOverlaps::SliderValues{36, 30, 40, 48, 20}));
  // "Heavy Overlap" equals the default slider values. The next line shows that a name outside the
  // table gives an empty result, not defaults.
  EXPECT_EQ(trackprep::BuiltInPresetSliders("Heavy Overlap"), ProcessOverlaps::SliderValues{});
  EXPECT_FALSE(trackprep::BuiltInPresetSliders("Don't process"));
}

// One reading of a preset row serves the core and the page: what each kind of row sets.
TEST_F(PresetsTest, aPresetRowGivesTheBuiltInsOrTheUserPresetsSettings) {
  // The last preset holds values beyond the int range, 2 to the power of 40 and its negative,
  // which must end at INT_MAX and INT_MIN instead of wrapping.
  const std::vector<TPPreset> presets = {
      preset("Rock", 5, 31, 240, true, 40, 22, 60), preset("even gap", 7, 11, 90, true, 41, 23, 61),
      preset("Huge", 1, 2, 3, false, 4, qint64(1) << 40, -(qint64(1) << 40))};
  // Five different numbers, so a slider that was left alone can be told from one that was set. The
  // order is threshold, pad, overlap, start trim, fade.
  const ProcessOverlaps::SliderValues before{10, 11, 12, 13, 14};
  ProcessOverlaps::PageSettings page;
  page.MaxTrimBox = true;
  page.MaxLengthField = "300";
  // The row tells which group the choice belongs to and the name finds the entry in it: "Even Gap"
  // at row 1 gives the built-in, at row 6 the user's "even gap". With row -1 only the fade
  // changes, from 14 to 20, and the length limit is cleared.
  const struct {
    int row;
    QString name;
    ProcessOverlaps::SliderValues sliders;
    bool box;
    QString length;
    bool user;
  } cases[] = {
      {1, "Even Gap", {36, 30, 40, 48, 20}, false, "", false},
      {-1, "", {10, 11, 12, 13, 20}, false, "", false},  // no row: the built-ins' rule
      {6, "Rock", {22, 5, 60, 40, 31}, true, "240", true},
      {6, "Even Gap", {23, 7, 61, 41, 11}, true, "90", true},  // the user's own values
      {7, "Huge", {INT_MAX, 1, INT_MIN, 4, 2}, false, "3", true},
      {5, "-", {10, 11, 12, 13, 14}, true, "300", false},  // the separator: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const trackprep::PresetSettings chosen =
        trackprep::PresetRowSettings(presets, c.row, c.name, before, page);
    EXPECT_EQ(chosen.sliders, c.sliders);
    EXPECT_EQ(chosen.MaxTrimBox, c.box);
    EXPECT_EQ(chosen.MaxLengthField, c.length);
    EXPECT_EQ(chosen.userPreset, c.user);
  }
}
