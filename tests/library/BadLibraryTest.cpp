#include "LibraryFixture.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace {

class BadLibrary : public LibraryStation {
 protected:
  QByteArray sample() { return sampleLibrary(home() + "/Music/Audio").text(); }
};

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
  const QString exception =
      "<time>Exception: Failed to get Music Library API. Failed at: Got "
      "done setting rotated to proper playlist";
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
    auto program = programWith({"Last"});
    EXPECT_FALSE(attempt(*program, false));
    EXPECT_EQ(program->retrying, c.xmlMark);
    EXPECT_TRUE(logged(c.xmlLine)) << schedulerLog.join('\n').toStdString();
    // A failed load removes its own database; a load that found no usable playlist
    // leaves an empty one, which the builder deletes after the failed check.
    EXPECT_EQ(databaseExists(), loaded);
    EXPECT_TRUE(rows().empty());

    auto framework = programWith({"Last"});
    EXPECT_FALSE(attempt(*framework, true));
    EXPECT_EQ(framework->retrying, c.frameworkMark);
    EXPECT_TRUE(logged(exception));
    EXPECT_FALSE(databaseExists());
  }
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
  EXPECT_EQ(program->PlaylistContents[0].ids, QStringList{"101"});
  EXPECT_TRUE(program->PlaylistContents[1].ids.isEmpty());
}

TEST_F(BadLibrary, theSilenceBreakNeedsNoLibraryPlaylist) {
  writeLibrary("not a library");
  auto program = programWith({"•Break (silence)"});
  EXPECT_TRUE(attempt(*program, false));
  EXPECT_TRUE(logged("Only playlist used in script is •Break (silence)"));
  EXPECT_EQ(rows().size(), 1u);
}
