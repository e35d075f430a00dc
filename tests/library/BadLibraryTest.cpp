/*
 * Feeds damaged, foreign or unreadable library files to the loads and checks the mark left in
 * `retrying`, the log lines and the database that remains. A test puts its file in place, builds a
 * program whose script picks playlists by name, and runs attempt, which loads and then checks the
 * database. Where several cases share one test, the scheduler log is cleared before each, so that
 * a line of an earlier case cannot satisfy or spoil a later check. The cut files are made from the
 * sample library at chosen keys, so they depend on the order in which the sample writes its
 * tracks, playlists and keys.
 */
#include <sys/stat.h>

#include <QDir>

#include "LibraryFixture.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace {

class BadLibrary : public LibraryStation {
 protected:
  // Besides giving the text, this creates the audio files that the sample's tracks point to, all
  // but the one meant to be absent.
  QByteArray sample() { return sampleLibrary(home() + "/Music/Audio").text(); }
};

// Expected with a "<time>" prefix in the scheduler log and without it in the error log.
const QString kNotFound =
    "Failed to find iTunes XML file. In iTunes-->Preferences-->Advanced, make sure \"Share "
    "iTunes Library XML with other applications\" is checked.";

}  // namespace

// Every bad file ends the attempt with its log line and mark, and no row is written.
TEST_F(BadLibrary, eachBadFileGivesItsMarkAndLeavesNoDatabase) {
  const QByteArray whole = sample();
  struct Case {
    const char* what;
    QByteArray content;  // empty with `missing`: no file at all
    bool missing;
    QString xmlMark, xmlLine;
    QString frameworkMark;
  };
  // The framework load is expected to log this in every case, whatever the XML file holds.
  const QString exception =
      "<time>Exception: Failed to get Music Library API. Failed at: Got "
      "done setting rotated to proper playlist";
  // The cut before "<key>105</key>" keeps tracks 101 to 104 whole. The playlists are written after
  // all the tracks, so none of them is left in the text.
  const Case cases[] = {
      {"missing", {}, true, "NoXML", "<time>" + kNotFound, "NoXML"},
      {"empty", "", false, "NoXML", "<time>" + kNotFound, "NoXML"},
      {"cut in the tracks", whole.left(whole.indexOf("<key>105</key>")), false, "NoRecordSets",
       "No usable playlists found in script", "NoXML"},
      {"not a property list", "just some text\n", false, "NoRecordSets",
       "No usable playlists found in script", "NoXML"},
      {"other XML", "<?xml version=\"1.0\"?><html><body/></html>", false, "NoRecordSets",
       "No usable playlists found in script", "NoXML"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(defaultLibraryPath());
    if (!c.missing) writeLibrary(c.content);
    schedulerLog.clear();
    // Each load gets a new program, so the mark checked below cannot come from an earlier attempt.
    auto program = programWith({"Last"});
    EXPECT_FALSE(attempt(*program, false));
    EXPECT_EQ(program->retrying, c.xmlMark);
    EXPECT_TRUE(logged(c.xmlLine)) << schedulerLog.join('\n').toStdString();
    // A failed load removes its own database; a load that found no usable playlist
    // leaves an empty one, which the builder deletes after the failed check.
    EXPECT_EQ(databaseExists(), loaded);
    // rows() also gives an empty list when there is no database file, so this holds for both
    // outcomes of the load.
    EXPECT_TRUE(rows().empty());

    auto framework = programWith({"Last"});
    EXPECT_FALSE(attempt(*framework, true));
    EXPECT_EQ(framework->retrying, c.frameworkMark);
    EXPECT_TRUE(logged(exception));
    EXPECT_FALSE(databaseExists());
  }
  // The error log is not cleared inside the loop, so this looks at the lines of all the cases
  // together.
  EXPECT_TRUE(errorLogged(kNotFound));
}

TEST_F(BadLibrary, aFileCutInThePlaylistsKeepsTheCompletePlaylists) {
  const QByteArray whole = sample();
  // Cut inside the last playlist's items: "Last" has no end and gives no item.
  writeLibrary(whole.left(whole.lastIndexOf("<key>Track ID</key><integer>108")));
  Module1::iTunesXMLLocation = defaultLibraryPath();
  auto program = programWith({"Hidden", "Last"});
  EXPECT_TRUE(attempt(*program, false));
  ASSERT_EQ(program->PlaylistContents.size(), 2u);
  // The contents follow the order of the script. "Hidden" is complete in the cut file, and its
  // false Visible flag does not keep it from being picked.
  EXPECT_EQ(program->PlaylistContents[0].ids, QStringList{"101"});
  // The cut text still has the complete item 101 inside "Last", but a playlist without its end
  // counts for nothing, not even for that item.
  EXPECT_TRUE(program->PlaylistContents[1].ids.isEmpty());
}

TEST_F(BadLibrary, theSilenceBreakNeedsNoLibraryPlaylist) {
  writeLibrary("not a library");
  auto program = programWith({"•Break (silence)"});
  EXPECT_TRUE(attempt(*program, false));
  EXPECT_TRUE(logged("Only playlist used in script is •Break (silence)"));
  // The row must carry a file path, because attempt succeeds only if the integrity check finds
  // one.
  EXPECT_EQ(rows().size(), 1u);
}

// A file cut short says where it ends; a whole file and a file that is no property list
// say nothing of the kind.
TEST_F(BadLibrary, aFileCutShortSaysWhereItEnds) {
  const QByteArray whole = sample();
  // The tracks are written before the playlists, so the first match lies in the track's own entry
  // and not in a playlist item. Track ID is the first key of that entry, and its position is the
  // byte the message names.
  const qsizetype track105 = whole.indexOf("<key>Track ID</key><integer>105");
  const qsizetype track104 = whole.indexOf("<key>Track ID</key><integer>104");
  const qsizetype last = whole.lastIndexOf("<key>Name</key><string>Last");
  struct Case {
    const char* what;
    QByteArray content;
    QString place;  // empty: the file is not cut short
  };
  // The first cut comes before Kind, when the Track ID of 105 can already be read, so the message
  // can name that track. The second falls between entries and names the last complete one, 104.
  // Zero bytes after the end of a whole file do not make it a cut one.
  const Case cases[] = {
      {"inside a track", whole.left(whole.indexOf("<key>Kind", track105)),
       QString("inside the track entry of Track ID 105 (from byte %1). The tracks after it and "
               "all playlists are missing.")
           .arg(track105)},
      {"between two tracks", whole.left(whole.indexOf("<key>105</key>")),
       QString("just after the track entry of Track ID 104 (from byte %1). The tracks after it "
               "and all playlists are missing.")
           .arg(track104)},
      {"inside the last playlist", whole.left(whole.lastIndexOf("<key>Track ID</key><integer>")),
       QString("inside the entry of playlist \"Last\" (from byte %1). The playlists after it "
               "are missing.")
           .arg(last)},
      {"whole", whole, {}},
      {"whole with padding", whole + QByteArray(64, '\0'), {}},
      {"not a property list", "just some text\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeLibrary(c.content);
    schedulerLog.clear();
    errorLog.clear();
    auto program = programWith({"Last"});
    attempt(*program, false);
    const QString text = QString(
                             "The library file iTunes Music Library.xml is cut short: it "
                             "ends after %1 bytes, ")
                             .arg(c.content.size()) +
                         c.place;
    // Only the words "cut short" are ruled out, since text that is no property list still logs
    // other lines.
    if (c.place.isEmpty()) {
      EXPECT_FALSE(schedulerLog.join('\n').contains("cut short"))
          << schedulerLog.join('\n').toStdString();
      continue;
    }
    EXPECT_TRUE(logged("<time>" + text)) << schedulerLog.join('\n').toStdString();
    EXPECT_TRUE(errorLogged(text));
  }
}

// A folder or a FIFO where the library file is looked for is named, and never waited on.
TEST_F(BadLibrary, aFolderOrAFifoInTheFilesPlaceIsNamed) {
  const QString chosen = home() + "/chosen.xml";
  struct Case {
    const char* what;
    QString path;
    bool fifo;
    QString chosenPath;
  };
  const Case cases[] = {
      {"folder in the iTunes folder", defaultLibraryPath(), false, {}},
      {"FIFO in the iTunes folder", defaultLibraryPath(), true, {}},
      {"chosen FIFO", chosen, true, chosen},
      {"chosen folder", chosen, false, chosen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // QFile::remove takes away a file or a FIFO but not a folder, and removeRecursively does the
    // folder. Both places get both calls, because mkfifo fails if the case before left something
    // at its path.
    QFile::remove(defaultLibraryPath());
    QDir(defaultLibraryPath()).removeRecursively();
    QFile::remove(chosen);
    QDir(chosen).removeRecursively();
    QDir().mkpath(QFileInfo(defaultLibraryPath()).absolutePath());
    // Opening a FIFO for reading normally blocks until a writer comes, and none comes here, so a
    // load that simply opened it would hang the test.
    if (c.fifo)
      ASSERT_EQ(::mkfifo(QFile::encodeName(c.path).constData(), 0600), 0);
    else
      ASSERT_TRUE(QDir().mkpath(c.path));
    Module1::iTunesXMLLocation = c.chosenPath;
    schedulerLog.clear();
    auto program = programWith({"Last"});
    EXPECT_FALSE(attempt(*program, false));
    EXPECT_EQ(program->retrying, "NoXML");
    const QString text =
        "The iTunes XML file " + c.path +
        (c.fifo ? QString(" is not a regular file") : QString(" is a folder, not a regular file")) +
        ": the library cannot be read from it.";
    EXPECT_TRUE(logged("<time>" + text)) << schedulerLog.join('\n').toStdString();
    EXPECT_TRUE(errorLogged(text));
    // The specific line replaces the general one about a file that was not found.
    EXPECT_FALSE(logged("<time>" + kNotFound));
  }
  // A chosen path that is in the way gives way to the iTunes folder's file.
  QFile::remove(defaultLibraryPath());
  writeLibrary(sample());
  // iTunesXMLLocation still names the folder made by the last case, so this load has to pass over
  // it.
  auto program = programWith({"Last"});
  EXPECT_TRUE(attempt(*program, false));
}
