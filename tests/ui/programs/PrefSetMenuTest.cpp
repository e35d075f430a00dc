/*
 * Checks how ResetPrefSetMenu() rebuilds three menus from two folders: the preference sets fill
 * one menu, and the DJ voices fill both the program page's menu and the one on the intros and
 * outros page. Each test puts entries on disk, opens the window, calls the reset and compares the
 * rows and the chosen row. A reset has to find the shown text again where it can, and must not
 * write to the selected program even when that program's names are gone from disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/QtPrinters.h"
#include "ui/programs/LoadFixture.h"
#include "voicework/ui/IntrosOutrosPage.h"

namespace {

class PrefSetMenu : public LoadFixture {
 protected:
  // Only the program's file is written here. The set and the voice it names do not exist until a
  // test adds them, and the test for missing folders relies on that.
  void SetUp() override {
    LoadFixture::SetUp();
    FormatSegment p;
    p.name = QStringLiteral("Program");
    p.preferenceset = QStringLiteral("Set 2");
    p.DJVoiceFolder = QStringLiteral("Anna");
    ASSERT_TRUE(saveProgram(1, p));
  }

  QString setsFolder() const { return preferencesFolder() + QStringLiteral("/Preferences"); }
  QString voicesFolder() const { return musicFolder() + QStringLiteral("/DJ Voices"); }
  // A set is made here as a plain file, while a voice is a folder; mkpath() also creates the
  // parent folder on the way.
  bool addSet(const QString& name) const { return writeFile(setsFolder() + '/' + name, "x"); }
  bool addVoice(const QString& name) const { return QDir().mkpath(voicesFolder() + '/' + name); }

  static QStringList rows(const QComboBox* menu) {
    QStringList texts;
    for (int k = 0; k < menu->count(); ++k) texts << menu->itemText(k);
    return texts;
  }
  static ui::PopupMenu* voiceworkMenu() {
    return window().introsOutrosPage()->VoiceworkDJVoiceMenu;
  }
  // The menu shows this text: its row, or a row added for a name no longer offered.
  static void showBefore(QComboBox* menu, const QString& text) {
    // This match ignores case but needs the whole text, so "set 2" finds the row "Set 2". Of
    // several equal rows it gives the first.
    int row = menu->findText(text, Qt::MatchFixedString);
    if (row < 0) {
      menu->addItem(text);
      row = menu->count() - 1;
    }
    menu->setCurrentIndex(row);
  }
};

TEST_F(PrefSetMenu, listsTheNamesAProgramCanStoreInNaturalOrder) {
  ASSERT_TRUE(addSet(".DS_Store"));
  // The name is left out as a folder and as a file, and in either case. Only the full name counts:
  // "-Temp-x" is listed.
  ASSERT_TRUE(QDir().mkpath(setsFolder() + "/-Temp-"));
  ASSERT_TRUE(addSet("-TEMP-"));
  // The names with a tab or a line break are the ones that must be missing afterwards; markup and
  // an ampersand must come through as literal text.
  for (const char* name : {"-Temp-x", "Set 10", "a&b", "-", "<b>bold", "Tab\tName", "Two\nLines"})
    ASSERT_TRUE(addSet(QString::fromUtf8(name)));
  ASSERT_TRUE(QDir().mkpath(setsFolder() + "/Set 2"));  // folders are sets too
  for (const char* name : {"Anna", ".hidden", "Bob 10", "Bob 9", "Line\rFeed"})
    ASSERT_TRUE(addVoice(QString::fromUtf8(name)));
  ASSERT_TRUE(writeFile(voicesFolder() + "/notes.txt", "not a voice"));
  openPrograms();

  page().ResetPrefSetMenu();
  // The two fixed rows come first. After them numbers are compared by value, so "Set 2" stands
  // before "Set 10".
  EXPECT_EQ(rows(page().PreferenceSetMenu),
            QStringList({"", "Default", "-", "-Temp-x", "<b>bold", "a&b", "Set 2", "Set 10"}));
  // The voice menus have no empty row. A folder starting with a dot is offered, but the plain file
  // notes.txt and the name with a carriage return are not.
  const QStringList voices = {"Default", ".hidden", "Anna", "Bob 9", "Bob 10"};
  EXPECT_EQ(rows(page().DJVoiceMenu), voices);
  EXPECT_EQ(rows(voiceworkMenu()), voices);
  EXPECT_FALSE(window().DayClick);
}

TEST_F(PrefSetMenu, missingFoldersAreCreatedAndGiveOnlyTheFixedRows) {
  openPrograms();
  // Not even the parent folder exists yet, so the reset has to create the whole path.
  ASSERT_FALSE(QFileInfo::exists(preferencesFolder()));
  page().ResetPrefSetMenu();
  EXPECT_TRUE(QFileInfo(setsFolder()).isDir());
  EXPECT_TRUE(QFileInfo(voicesFolder()).isDir());
  EXPECT_EQ(rows(page().PreferenceSetMenu), QStringList({"", "Default"}));
  EXPECT_EQ(rows(page().DJVoiceMenu), QStringList({"Default"}));
  EXPECT_EQ(rows(voiceworkMenu()), QStringList({"Default"}));
}

TEST_F(PrefSetMenu, eachMenuShowsItsTextAgainWhereItIsStillOffered) {
  for (const char* name : {"Set 2", "default"}) ASSERT_TRUE(addSet(name));
  ASSERT_TRUE(addVoice("Anna"));
  openPrograms();

  struct Case {
    const char* what;
    const char* set;
    const char* voice;
    bool enabled;
    int setRow;        // of "", "Default", "default", "Set 2"
    int voiceRow;      // of "Default", "Anna"
    int voiceworkRow;  // the same rows
  };
  // "Default" equals rows 1 and 2 when case is ignored, and the later one is chosen, hence 2. A
  // name that is gone gives row 0 in an enabled menu and no row, -1, in a disabled one, except in
  // the voicework menu, which goes to row 0 either way.
  const Case cases[] = {
      {"still offered, on", "set 2", "Anna", true, 3, 1, 1},
      {"still offered, off", "Set 2", "anna", false, 3, 1, 1},
      {"Default: the last equal row", "Default", "Default", true, 2, 0, 0},
      {"gone, on", "Gone", "Gone", true, 0, 0, 0},
      {"gone, off", "Gone", "Gone", false, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings the rows back to the plain list first, so that a "Gone" row added by an earlier case
    // is not found again.
    page().ResetPrefSetMenu();
    // What each menu showed before the folders changed.
    showBefore(page().PreferenceSetMenu, QString::fromUtf8(c.set));
    showBefore(page().DJVoiceMenu, QString::fromUtf8(c.voice));
    showBefore(voiceworkMenu(), QString::fromUtf8(c.voice));
    // Set before the second reset because the outcome for a missing name depends on it.
    for (QComboBox* menu :
         {static_cast<QComboBox*>(page().PreferenceSetMenu),
          static_cast<QComboBox*>(page().DJVoiceMenu), static_cast<QComboBox*>(voiceworkMenu())})
      menu->setEnabled(c.enabled);

    page().ResetPrefSetMenu();
    EXPECT_EQ(rows(page().PreferenceSetMenu), QStringList({"", "Default", "default", "Set 2"}));
    EXPECT_EQ(page().PreferenceSetMenu->listIndex(), c.setRow);
    EXPECT_EQ(page().DJVoiceMenu->listIndex(), c.voiceRow);
    EXPECT_EQ(voiceworkMenu()->listIndex(), c.voiceworkRow);
  }
}

TEST_F(PrefSetMenu, aPreferencesPathThatIsNoFolderLeavesItsMenuAsItWas) {
  ASSERT_TRUE(addVoice("Anna"));
  // A file occupies the folder's path, so the folder can neither be created nor listed.
  ASSERT_TRUE(writeFile(setsFolder(), "a file where the folder should be"));
  openPrograms();
  page().PreferenceSetMenu->addItems({"Kept", "Rows"});
  page().PreferenceSetMenu->setCurrentIndex(1);
  page().ResetPrefSetMenu();
  EXPECT_EQ(rows(page().PreferenceSetMenu), QStringList({"Kept", "Rows"}));
  EXPECT_EQ(page().PreferenceSetMenu->listIndex(), 1);
  // The failure stops only the menu of that folder; the voices are still read.
  EXPECT_EQ(rows(page().DJVoiceMenu), QStringList({"Default", "Anna"}));
  EXPECT_FALSE(window().DayClick);
}

TEST_F(PrefSetMenu, aRebuildLeavesTheSelectedProgramAsItWas) {
  ASSERT_TRUE(addSet("Set 2"));
  ASSERT_TRUE(addVoice("Anna"));
  openPrograms();
  page().ResetPrefSetMenu();
  // Loaded after a reset so that both names have rows to be shown in.
  load({0});
  ASSERT_EQ(page().PreferenceSetMenu->currentText(), "Set 2");
  ASSERT_EQ(page().DJVoiceMenu->currentText(), "Anna");

  ASSERT_TRUE(QFile::remove(setsFolder() + "/Set 2"));
  ASSERT_TRUE(QDir(voicesFolder() + "/Anna").removeRecursively());
  page().ResetPrefSetMenu();
  EXPECT_EQ(page().PreferenceSetMenu->listIndex(), 0);
  EXPECT_EQ(page().DJVoiceMenu->currentText(), "Default");
  // The menus have moved to the empty row and to "Default", yet the record keeps its names. If the
  // rebuild counted as a choice by the user, a folder missing for a moment would wipe them.
  EXPECT_EQ(program(0).preferenceset, "Set 2");
  EXPECT_EQ(program(0).DJVoiceFolder, "Anna");
  EXPECT_FALSE(window().DayClick);
}

}  // namespace
