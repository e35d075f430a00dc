/*
 * Checks the lists of preference sets and DJ voices against real files and folders in a test
 * station. The fixture gives the two paths, each test fills them as it needs, and the lists must
 * then show what is on disk.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/DJFolderLists.h"
#include "support/TestStation.h"

class DJFolders : public TestStation {
 protected:
  QString prefs() const { return preferencesFolder() + "/Preferences"; }
  QString voices() const { return musicFolder() + "/DJ Voices"; }
};

// Only the whole name -Temp- is left out, so -Temp-old stays. Files and folders are both offered
// as sets.
TEST_F(DJFolders, preferenceSetsLeaveOutDotNamesAndTempInAnyCase) {
  for (const char* name : {".DS_Store", "-Temp-", "-TEMP-", "-Temp-old", "Weekend", "a set"})
    ASSERT_TRUE(writeFile(prefs() + "/" + name, "x"));
  ASSERT_TRUE(QDir().mkpath(prefs() + "/Folder set"));
  ASSERT_TRUE(QDir().mkpath(prefs() + "/.hidden folder"));
  EXPECT_EQ(DJFolderLists::PreferenceSets(),
            (QStringList{"-Temp-old", "a set", "Folder set", "Weekend"}));
}

TEST_F(DJFolders, missingFoldersAreCreatedEmpty) {
  ASSERT_FALSE(QFileInfo::exists(preferencesFolder()));
  EXPECT_EQ(DJFolderLists::PreferenceSets(), QStringList{});
  EXPECT_TRUE(QFileInfo(prefs()).isDir());

  ASSERT_TRUE(QDir().mkpath(musicFolder()));
  EXPECT_EQ(DJFolderLists::Voices(), QStringList{});
  EXPECT_TRUE(QFileInfo(voices()).isDir());
}

TEST_F(DJFolders, aFileInPlaceOfAFolderOffersNothing) {
  ASSERT_TRUE(writeFile(prefs(), "not a folder"));
  ASSERT_TRUE(writeFile(voices(), "not a folder"));
  // The two lists report this differently: preference sets give no value at all, voices an empty
  // list.
  EXPECT_EQ(DJFolderLists::PreferenceSets(), std::nullopt);
  EXPECT_EQ(DJFolderLists::Voices(), QStringList{});
  EXPECT_EQ(readFile(voices()), "not a folder");
}

TEST_F(DJFolders, voicesAreSubfoldersOnlyHiddenOnesToo) {
  for (const char* name : {"Anna", ".Hidden", "Bob"})
    ASSERT_TRUE(QDir().mkpath(voices() + "/" + name));
  ASSERT_TRUE(writeFile(voices() + "/notes.txt", "x"));
  // A link to a file is no voice, just as the file itself is none.
  ASSERT_TRUE(QFile::link(voices() + "/notes.txt", voices() + "/Link"));
  EXPECT_EQ(DJFolderLists::Voices(), (QStringList{".Hidden", "Anna", "Bob"}));
}

TEST_F(DJFolders, namesSortIgnoringCaseWithNumbersByValueAndSkipLineBreaks) {
  // A name with a tab is left out like those with a line feed or carriage return. voice 10 comes
  // after Voice 2 because the digits are compared as a number.
  for (const char* name : {"voice 10", "Voice 2", "voice 1", "alpha", "Beta", "a&b <b>",
                           "tab\tname", "line\nbreak", "cr\rname"})
    ASSERT_TRUE(QDir().mkpath(voices() + "/" + name));
  EXPECT_EQ(DJFolderLists::Voices(),
            (QStringList{"a&b <b>", "alpha", "Beta", "voice 1", "Voice 2", "voice 10"}));
}
