/*
 * Checks the making of the station's data folders and of the style sheet in its Web folder. The
 * cases call app::InitializeQuillstoneFolders on an empty station, on one already made, on an
 * extra instance and on one where files block the way. Two of them compare snapshots of the tree
 * taken before and after a call, so that a needless rewrite shows as well as a lost file.
 * Module1::KVFolder picks the data folder, so it has to be set before the call.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/DataFolders.h"
#include "log/Logging.h"
#include "store/Module1.h"
#include "support/TestStation.h"

namespace {

// The week table's style sheet as a browser gets it: 47 lines, each ended by CR, and
// the one line end written after them.
const QByteArray kStyleSheet =
    "   table.kvsc-table{\r\twidth: 100%;\r\tborder-spacing: 0px;\r\tfont-size: 10pt;\r   }\r\r"
    "   tr.kvsc-header{\r\tfont-weight: normal;\tcolor: #000000;\r"
    "\tbackground-color: #CCCCCC;\r   }\r\r"
    "   tr.kvsc-row{\r\tbackground-color: #FFFFFF;\r\tfont-weight: normal;\tcolor: #333333;\r"
    "   }\r\r"
    "   td.kvsc-header{\r\tpadding-left: 5px;\r\tpadding-right: 5px;\r\tpadding-top: 5px;\r"
    "\tpadding-bottom: 5px;\t\r   }\r\r"
    "   td.kvsc-time{\r\tpadding-left: 5px;\r\tpadding-right: 5px;\r\tpadding-top: 5px;\r"
    "\tpadding-bottom: 5px;\r\tbackground-color: #CCCCCC;\r\twidth: 5em;\r   }\r\r\r"
    "   td.kvsc-program{\r\tpadding-left: 5px;\r\tpadding-right: 3px;\r\tpadding-top: 3px;\r"
    "\tpadding-bottom: 3px;\t\r   }\r\r"
    "   td.kvsc-cell{\r\tpadding-left: 5px;\r\tpadding-right: 3px;\r\tpadding-top: 3px;\r"
    "\tpadding-bottom: 3px;\t\r\t\r   }\r"
    "\r";

// Paths relative to the data folder.
const QStringList kFolders = {"Up Next", "Up Next/Programs", "Web",          "Outros", "Intros",
                              "Combos",  "Combo Connectors", "Time Announce"};

// Every entry under `root`, with its size and modification time, to show nothing changed.
QStringList snapshot(const QString& root) {
  QStringList entries;
  // Hidden entries are included, so a leftover dot file would show too. The root itself is not
  // listed, so a change of its own modification time goes unseen.
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    // Folders get -1, since their size depends on the file system. The file "Outros/Song.aif"
    // holding "voice" gives "Outros/Song.aif 5 " and its time in milliseconds.
    entries << QDir(root).relativeFilePath(info.filePath()) + " " +
                   QString::number(info.isDir() ? -1 : info.size()) + " " +
                   QString::number(info.lastModified().toMSecsSinceEpoch());
  }
  // The iterator promises no order, and the lists are compared entry by entry.
  entries.sort();
  return entries;
}

}  // namespace

class DataFolders : public TestStation {
 protected:
  QString styleSheetPath() const { return musicFolder() + "/Web/kvsc.css"; }
  QString errors() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }
};

TEST_F(DataFolders, aFirstRunMakesTheTreeAndTheStyleSheetAndASecondChangesNothing) {
  // Guards the literal above against a slip in editing before it serves as the expected content.
  ASSERT_EQ(kStyleSheet.size(), 732);
  EXPECT_TRUE(app::InitializeQuillstoneFolders());
  for (const QString& folder : kFolders)
    EXPECT_TRUE(QFileInfo(musicFolder() + "/" + folder).isDir()) << folder;
  EXPECT_EQ(readFile(styleSheetPath()), kStyleSheet);
  EXPECT_EQ(QDir(musicFolder() + "/Web").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList({"kvsc.css"}));

  // The times are part of the entries, so a second run that wrote the same bytes again would be
  // noticed.
  const QStringList before = snapshot(musicFolder());
  EXPECT_TRUE(app::InitializeQuillstoneFolders());
  EXPECT_EQ(snapshot(musicFolder()), before);
  EXPECT_TRUE(errors().isEmpty()) << errors();
}

TEST_F(DataFolders, anEditedStyleSheetIsKeptAndOnlyMissingFoldersAreMade) {
  ASSERT_TRUE(app::InitializeQuillstoneFolders());
  ASSERT_TRUE(writeFile(styleSheetPath(), "td.kvsc-cell{ color: red; }\n"));
  ASSERT_TRUE(writeFile(musicFolder() + "/Outros/Song.aif", "voice"));
  // Removed before the snapshot, so "Intros" is missing from the list taken next and is the one
  // entry the call should add.
  ASSERT_TRUE(QDir(musicFolder() + "/Intros").removeRecursively());
  const QStringList before = snapshot(musicFolder());
  EXPECT_TRUE(app::InitializeQuillstoneFolders());
  EXPECT_EQ(readFile(styleSheetPath()), QByteArray("td.kvsc-cell{ color: red; }\n"));
  QStringList after = snapshot(musicFolder());
  // The space after the name matches the folder's own entry, such as "Intros -1 ...", and not a
  // path inside it. A file made in the folder would stay in the list and fail the last comparison.
  ASSERT_EQ(after.filter(QRegularExpression("^Intros ")).size(), 1) << after;
  after.removeIf([](const QString& entry) { return entry.startsWith("Intros "); });
  EXPECT_EQ(after, before);
}

TEST_F(DataFolders, anExtraInstanceMakesTheSameTreeUnderItsOwnFolder) {
  Module1::KVFolder = "Quillstone--North";
  EXPECT_TRUE(app::InitializeQuillstoneFolders());
  for (const QString& folder : kFolders)
    EXPECT_TRUE(QFileInfo(home() + "/Music/Quillstone--North/" + folder).isDir()) << folder;
  // The extra instance gets a style sheet of its own, with the same content.
  EXPECT_EQ(readFile(home() + "/Music/Quillstone--North/Web/kvsc.css"), kStyleSheet);
  // The folder without the suffix must not appear as a side effect.
  EXPECT_FALSE(QFileInfo::exists(home() + "/Music/Quillstone"));
}

TEST_F(DataFolders, whatCannotBeMadeIsLoggedAndTheRestIsStillMade) {
  // Files where folders are expected stop root as well.
  ASSERT_TRUE(writeFile(musicFolder() + "/Web", "a file"));
  // Blocks "Up Next/Programs" as well, since its parent is now a file.
  ASSERT_TRUE(writeFile(musicFolder() + "/Up Next", "another file"));
  EXPECT_FALSE(app::InitializeQuillstoneFolders());
  EXPECT_EQ(readFile(musicFolder() + "/Web"), QByteArray("a file"));
  // One failure must not end the work: these folders come after the blocked ones in the list above
  // and are still expected.
  for (const QString& folder : {"Outros", "Intros", "Combos", "Combo Connectors", "Time Announce"})
    EXPECT_TRUE(QFileInfo(musicFolder() + "/" + folder).isDir()) << folder;
  EXPECT_TRUE(errors().contains("Could not create the folder " + musicFolder() + "/Web"));
  EXPECT_TRUE(errors().contains("Could not create the folder " + musicFolder() + "/Up Next"));

  // No data folder at all.
  Module1::KVFolder = "Blocked";
  // Here the data folder itself is a file, so none of the folders under it can be made.
  ASSERT_TRUE(writeFile(home() + "/Music/Blocked", "a file"));
  EXPECT_FALSE(app::InitializeQuillstoneFolders());
  // The log still holds the lines of the first part, so the check looks for the new path.
  EXPECT_TRUE(errors().contains("Could not create the folder " + home() + "/Music/Blocked"));
}
