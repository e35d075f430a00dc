/*
 * Checks how Module1::PopulateMenus refills the playlist, saved program, script and stream menus
 * of an open program window. The fixture writes programs and scripts to disk, rescans, opens the
 * window and fills the menus once. A test then changes the source lists, the scripts or the
 * profiles file, calls PopulateMenus again and reads the rows and the current choice.
 * Module1::populateMenusState is the shared marker: tests set it to 0 after changing the lists and
 * expect 1 for "pick", 2 for "load" and 4 for "spot". The helpers change menus with signals
 * blocked, so page handlers stay out of the setup.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <memory>
#include <vector>

#include "library/MenuLists.h"
#include "library/PopulateMenus.h"
#include "silence/ui/SilenceSensorPage.h"
#include "store/SystemServices.h"
#include "tasks/ui/TasksPage.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "ui/controls/MenuFill.h"
#include "ui/programs/EditorFixture.h"
#include "voicework/Voicework.h"
#include "voicework/ui/IntrosOutrosPage.h"
#include "window/ProgramList.h"

namespace {

QStringList shownRows(const QComboBox* menu) { return ui::menuTexts(menu); }

// The window on a station with two programs, a Scripts folder and library lists.
class MenuRefill : public EditorTest {
 protected:
  // Morning names b.sh as its pre script, which the script test later reads back from the menu and
  // from the program itself.
  void SetUp() override {
    EditorTest::SetUp();
    ProgramFileFields fields;
    fields.preScript = "b.sh";
    ASSERT_TRUE(writeProgramFile(1, "Morning", fields));
    ASSERT_TRUE(writeProgramFile(2, "Night", {}));
    for (const char* name : {"a.sh", "b.sh", "C & D.sh", "-.sh"})
      ASSERT_TRUE(writeFile(scripts() + "/" + name, "#!/bin/sh\n"));
    // The rescan has to follow the writes above, or the fill two lines down would not offer the
    // four scripts.
    Module1::RescanScripts();
    openPrograms();
    Module1::PopulateMenus();
    selectProgram(0);
  }

  QString scripts() const { return musicFolder() + "/Scripts"; }
  QString profiles() const { return preferencesFolder() + "/StreamProfiles"; }
  static ScriptTab& tab() { return *page().script; }

  // The lists the playlist thread publishes; the next refill reads them as new.
  static void publish(const QStringList& names, const QList<int>& counts) {
    // Both lists start with the same two bulleted rows and grow together, so one index names the
    // same playlist in each. Publishing "Jazz" with 12 adds "Jazz [12]" to ITPlaylists and plain
    // "Jazz" to ExistingPlaylists. counts needs at least as many entries as names.
    Module1::ITPlaylists = {"\u2022Break (silence)", "\u2022Rotated Playlist"};
    Module1::ExistingPlaylists = Module1::ITPlaylists;
    for (qsizetype k = 0; k < names.size(); ++k) {
      Module1::ITPlaylists.append(names[k] + QStringLiteral(" [%1]").arg(counts[k]));
      Module1::ExistingPlaylists.append(names[k]);
    }
    Module1::populateMenusState = 0;
  }
  static void command(const QString& text) {
    const QSignalBlocker blocker(tab().CommandMenu);
    tab().CommandMenu->setCurrentText(text);
    // A menu that is not editable ignores setCurrentText for a text it has no row for, so a
    // command that is not offered is caught here. The assertion leaves this helper, not the
    // calling test.
    ASSERT_EQ(tab().CommandMenu->currentText(), text);
  }
  static void choose(QComboBox* menu, const QString& text) {
    // findText compares the whole text and its case, so a playlist must be given with its count,
    // as in "- [1]". A missing row gives -1, and the assertion returns before that could clear the
    // menu.
    const int row = menu->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    const QSignalBlocker blocker(menu);
    menu->setCurrentIndex(row);
  }

  static std::vector<QComboBox*> scriptMenus() {
    ProgramList& w = window();
    return {tab().AppleScriptMenu,
            page().PreAppleScriptMenu,
            page().PostAppleScriptMenu,
            w.tasksPage()->TaskASMenu,
            w.tasksPage()->TaskASMenu1,
            w.silenceSensorPage()->SilenceOnErrorMenu,
            w.silenceSensorPage()->SilenceOnRestoreMenu};
  }
};

TEST_F(MenuRefill, playlistChoicesFollowTheNameAndNamesShowAsTheyAre) {
  command("pick");
  // An ampersand and a lone dash must come through as plain text, not as a shortcut mark or a
  // separator.
  publish({"Rock & Roll", "-", "Jazz"}, {3, 1, 12});
  Module1::PopulateMenus();
  EXPECT_EQ(Module1::populateMenusState, 1);
  const QStringList all = {
      "",         "\u2022Break (silence)", "\u2022Rotated Playlist", "Rock & Roll [3]", "- [1]",
      "Jazz [12]"};
  EXPECT_EQ(shownRows(tab().PlaylistMenu), all);
  EXPECT_EQ(shownRows(tab().FallbackplaylistMenu), all);
  IntrosOutrosPage& voicework = *window().introsOutrosPage();
  TrackPrepPage& prep = *window().trackPrepPage();
  // The voicework menu leaves out the two bulleted rows that the tab's menus show.
  EXPECT_EQ(shownRows(voicework.VoiceworkPlaylistMenu),
            QStringList({"", "Rock & Roll [3]", "- [1]", "Jazz [12]"}));
  // The first row is skipped, so its text is left open here.
  EXPECT_EQ(shownRows(prep.TrackPrepPlaylistMenu).mid(1),
            QStringList({"Rock & Roll [3]", "- [1]", "Jazz [12]"}));

  choose(tab().PlaylistMenu, "- [1]");
  choose(tab().FallbackplaylistMenu, "Rock & Roll [3]");
  choose(voicework.VoiceworkPlaylistMenu, "Rock & Roll [3]");
  choose(prep.TrackPrepPlaylistMenu, "- [1]");
  // New counts and a new order: every menu keeps its playlist.
  publish({"Blues", "Jazz", "-", "Rock & Roll"}, {1, 13, 2, 4});
  Module1::PopulateMenus();
  EXPECT_EQ(tab().PlaylistMenu->currentText(), "- [2]");
  EXPECT_EQ(tab().FallbackplaylistMenu->currentText(), "Rock & Roll [4]");
  EXPECT_EQ(voicework.VoiceworkPlaylistMenu->currentText(), "Rock & Roll [4]");
  EXPECT_EQ(prep.TrackPrepPlaylistMenu->currentText(), "- [2]");
  // The value behind the row is the name without its count.
  EXPECT_EQ(ui::menuChoice(prep.TrackPrepPlaylistMenu).value, "-");
  EXPECT_FALSE(Voicework::dontRefreshPlaylistMenu);
  EXPECT_FALSE(page().script->ScriptListBoxItemChanging);
}

TEST_F(MenuRefill, beforeTheListsArriveAKeptPlaylistStaysAsTheExtraRow) {
  command("pick");
  Module1::PopulateMenus();
  // With nothing published, "pick" gives just the blank row, and no row is current.
  EXPECT_EQ(shownRows(tab().PlaylistMenu), QStringList{""});
  EXPECT_EQ(tab().PlaylistMenu->currentIndex(), -1);
  EXPECT_EQ(window().trackPrepPage()->TrackPrepPlaylistMenu->count(), 1);

  // A line's playlist the menu does not offer yet.
  ui::chooseExtraRow(tab().PlaylistMenu, "Later");
  Module1::populateMenusState = 0;
  Module1::PopulateMenus();
  // The kept name sits right after the blank row, and a refill that still finds no lists must not
  // drop it.
  EXPECT_EQ(tab().PlaylistMenu->currentIndex(), 1);
  EXPECT_TRUE(ui::isExtraRow(tab().PlaylistMenu, 1));
  publish({"Rock"}, {1});
  Module1::PopulateMenus();
  EXPECT_EQ(tab().PlaylistMenu->currentText(), "Later");
  // The rows are now blank, the two bulleted ones and "Rock [1]", so the extra row follows them at
  // index 4.
  EXPECT_EQ(tab().PlaylistMenu->currentIndex(), 4);
  publish({"Rock", "Later"}, {1, 7});
  Module1::PopulateMenus();
  EXPECT_EQ(tab().PlaylistMenu->currentText(), "Later [7]");
  // Five rows, not six: the real "Later [7]" replaces the extra row instead of standing beside it.
  EXPECT_EQ(tab().PlaylistMenu->count(), 5);

  // Another kind of rows: the extra row goes.
  ui::chooseExtraRow(tab().PlaylistMenu, "Gone");
  // The marker is not reset here. The change of command alone has to bring on the refill.
  command("spot");
  Module1::PopulateMenus();
  EXPECT_EQ(Module1::populateMenusState, 4);
  EXPECT_EQ(tab().PlaylistMenu->count(), Module1::SpotCategories.size());
  EXPECT_EQ(tab().PlaylistMenu->currentIndex(), 0);
}

TEST_F(MenuRefill, aSavedProgramKeepsItsChoiceWhenItsLengthChanges) {
  command("load");
  Module1::ITPrograms = {"", "News", "Morning Drive"};
  // Times are seconds and run parallel to the names: 3600 shows as "(1:00:00)", 5400 as
  // "(1:30:00)", and 0 adds nothing to the name.
  Module1::ITProgramTimes = {0, 600, 3600};
  Module1::PopulateMenus();
  EXPECT_EQ(Module1::populateMenusState, 2);
  choose(tab().PlaylistMenu, "Morning Drive (1:00:00)");
  Module1::ITProgramTimes = {0, 0, 5400};
  Module1::populateMenusState = 0;
  Module1::PopulateMenus();
  // News loses its time and Morning Drive gets a longer one, so the choice has to be found by name
  // and not by the text shown.
  EXPECT_EQ(shownRows(tab().PlaylistMenu), QStringList({"", "News", "Morning Drive (1:30:00)"}));
  EXPECT_EQ(tab().PlaylistMenu->currentIndex(), 2);
  EXPECT_EQ(shownRows(tab().FallbackplaylistMenu), QStringList{""});
}

TEST_F(MenuRefill, aRefillOfTheScriptMenusStoresNothingAndSignalsNoChange) {
  const std::vector<QComboBox*> menus = scriptMenus();
  Module1::PopulateMenus();
  // The order ignores case: in plain character order "C & D.sh" would come before "a.sh".
  for (QComboBox* menu : menus)
    EXPECT_EQ(shownRows(menu), QStringList({"", "-.sh", "a.sh", "b.sh", "C & D.sh"}))
        << menu->objectName().toStdString();
  EXPECT_EQ(page().PreAppleScriptMenu->currentText(), "b.sh");
  for (QComboBox* menu : menus) choose(menu, "b.sh");
  // Two menus get other choices: one script that survives the rescan, and the blank row.
  choose(window().tasksPage()->TaskASMenu1, "-.sh");
  choose(page().PostAppleScriptMenu, "");

  // b.sh goes and c.sh comes: the rows change under every menu's choice.
  ASSERT_TRUE(QFile::remove(scripts() + "/b.sh"));
  // 0.sh sorts ahead of a.sh, so row 3, which was b.sh, becomes a.sh. A menu that kept its index
  // would silently switch to another script.
  ASSERT_TRUE(writeFile(scripts() + "/0.sh", "#!/bin/sh\n"));
  Module1::RescanScripts();
  // The spies start after the choices above, so they record the refill alone. They are held by
  // pointer because a QSignalSpy, being a QObject, cannot be copied or moved into a vector.
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (QComboBox* menu : menus) {
    spies.push_back(std::make_unique<QSignalSpy>(menu, &QComboBox::currentIndexChanged));
    spies.push_back(std::make_unique<QSignalSpy>(menu, &QComboBox::currentTextChanged));
    spies.push_back(std::make_unique<QSignalSpy>(menu, &QComboBox::activated));
  }
  Module1::PopulateMenus();
  for (const auto& spy : spies) EXPECT_TRUE(spy->isEmpty());
  for (QComboBox* menu : menus)
    EXPECT_EQ(shownRows(menu), QStringList({"", "-.sh", "0.sh", "a.sh", "C & D.sh"}));
  // A script that is gone leaves no current row (-1), which stays distinct from a chosen blank row
  // (0) below. The program keeps the name b.sh even though its menu can no longer show it.
  EXPECT_EQ(page().PreAppleScriptMenu->currentIndex(), -1);
  EXPECT_EQ(window().tasksPage()->TaskASMenu1->currentText(), "-.sh");
  EXPECT_EQ(page().PostAppleScriptMenu->currentIndex(), 0);
  EXPECT_EQ(program(0).PreScheduleScriptName, "b.sh");
  EXPECT_FALSE(page().PreAppleScriptEdit->isEnabled());
  EXPECT_FALSE(page().script->ScriptListBoxItemChanging);
}

TEST_F(MenuRefill, theStreamMenuFollowsTheProfilesFile) {
  QComboBox* stream = tab().StreamMenu;
  // The name is the part before the tab. Both "\r\n" and "\n" end a line, and the last line break
  // adds no empty row.
  ASSERT_TRUE(writeFile(profiles(), "Main\tudp://1\r\nBackup\tudp://2\n"));
  Module1::PopulateMenus();
  EXPECT_EQ(shownRows(stream), QStringList({"", "\u2022 Stop \u2022", "Main", "Backup"}));
  EXPECT_EQ(stream->currentIndex(), 0);
  choose(stream, "Backup");
  // A lone "\r" ends a line too, the empty line keeps a row, and a line without a tab is all name.
  ASSERT_TRUE(writeFile(profiles(), "BACKUP\rbackup\r\rOther"));
  Module1::PopulateMenus();
  EXPECT_EQ(shownRows(stream),
            QStringList({"", "\u2022 Stop \u2022", "BACKUP", "backup", "", "Other"}));
  // "Backup" was row 3 and has no exact match now. The match ignores case and takes the first hit,
  // BACKUP at row 2, not backup at row 3.
  EXPECT_EQ(stream->currentIndex(), 2);

  // Missing, or a FIFO in its place: the menu stays as it is, and nothing waits.
  const QStringList before = shownRows(stream);
  ASSERT_TRUE(QFile::remove(profiles()));
  Module1::PopulateMenus();
  EXPECT_EQ(shownRows(stream), before);
  // A plain blocking open of a FIFO for reading waits until a writer comes, so a refill that
  // opened it that way would hang here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(profiles()).constData(), 0600), 0);
  Module1::PopulateMenus();
  EXPECT_EQ(shownRows(stream), before);
  EXPECT_EQ(stream->currentIndex(), 2);
}

TEST_F(MenuRefill, withoutAWindowNothingIsFilled) {
  const int marker = Module1::populateMenusState;
  const QStringList rows = shownRows(tab().PlaylistMenu);
  Module1::SetMenusView(nullptr);
  // The new command would call for a refill if a window were set, so an unchanged marker and
  // unchanged rows show that nothing ran.
  command("spot");
  Module1::PopulateMenus();
  EXPECT_EQ(Module1::populateMenusState, marker);
  EXPECT_EQ(shownRows(tab().PlaylistMenu), rows);
  // The view is shared by the whole program, so it is put back before the test ends.
  Module1::SetMenusView(&window());
}

}  // namespace
