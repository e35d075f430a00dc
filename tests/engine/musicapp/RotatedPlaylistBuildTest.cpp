#include "engine/builder/BuildStation.h"
#include "library/MenuLists.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

// A build whose script names "•Rotated Playlist": the library load resolves it by the
// program's playlist rotation, which moves once a build.
namespace {

class RotatedPlaylistBuild : public BuildStation {
 protected:
  void SetUp() override { BuildStation::SetUp(); }
  static QString rotatedPick() {
    return scriptLine({"pick", "", "", "", "", "\u2022Rotated Playlist"});
  }
};

}  // namespace

TEST_F(RotatedPlaylistBuild, thePlaylistOfTheRotationIsPickedFromAndTheRotationMoves) {
  writeLibrary(3, {"Evening Jazz 2", "Evening Jazz 3", "Evening Jazz 4"});
  FormatSegment& plain = addProgram("Plain", {rotatedPick()});
  plain.PlayiTunesPlaylist = "Hits";
  ASSERT_TRUE(build(0));
  EXPECT_TRUE(log().contains("Line 1      pick Hits")) << log().toStdString();
  EXPECT_TRUE(log().contains(")  Added "));
  EXPECT_FALSE(log().contains("not available yet"));

  // The playlist list the load publishes names the library's playlists: the same names
  // whether or not it has landed when the rotation looks.
  FormatSegment& rotating = addProgram("Rotating", {rotatedPick()});
  rotating.PlayiTunesPlaylist = "Evening Jazz 2/4";
  Module1::ExistingPlaylists = {"Hits", "Evening Jazz 2", "Evening Jazz 3", "Evening Jazz 4"};
  const struct {
    const char* picked;
    const char* after;
  } builds[] = {{"Evening Jazz 2", "Evening Jazz 3/4"},
                {"Evening Jazz 3", "Evening Jazz 4/4"},
                {"Evening Jazz 4", "Evening Jazz 1/4"},
                // The library has no "Evening Jazz 1": the rotation passes over it.
                {"Evening Jazz 2", "Evening Jazz 3/4"}};
  for (const auto& expected : builds) {
    SCOPED_TRACE(expected.picked);
    clearLog();
    ASSERT_TRUE(build(1));
    EXPECT_TRUE(log().contains(QString("Line 1      pick ") + expected.picked))
        << log().toStdString();
    EXPECT_EQ(rotating.PlayiTunesPlaylist, expected.after);
  }

  // With the playlists emptied every attempt fails and is retried; the rotation still
  // moves once.
  writeLibrary(0, {"Evening Jazz 2", "Evening Jazz 3", "Evening Jazz 4"});
  clearLog();
  ASSERT_TRUE(build(1));
  EXPECT_EQ(log().count("Retry "), 10) << log().toStdString();
  EXPECT_EQ(rotating.PlayiTunesPlaylist, "Evening Jazz 4/4");
}
