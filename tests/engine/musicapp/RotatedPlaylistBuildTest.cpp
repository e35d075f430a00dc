#include "engine/builder/BuildStation.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

// A build whose script names "•Rotated Playlist": the library load resolves it by the
// program's playlist rotation, which moves once a build.
namespace {

class RotatedPlaylistBuild : public BuildStation {
 protected:
  void SetUp() override {
    BuildStation::SetUp();
    writeLibrary();
  }
  static QString rotatedPick() {
    return scriptLine({"pick", "", "", "", "", "\u2022Rotated Playlist"});
  }
};

}  // namespace

TEST_F(RotatedPlaylistBuild, thePlaylistOfTheRotationIsPickedFromAndTheRotationMoves) {
  FormatSegment& plain = addProgram("Plain", {rotatedPick()});
  plain.PlayiTunesPlaylist = "Hits";
  ASSERT_TRUE(build(0));
  EXPECT_TRUE(log().contains("Line 1      pick Hits")) << log().toStdString();
  EXPECT_TRUE(log().contains(")  Added "));
  EXPECT_FALSE(log().contains("not available yet"));

  // The library has none of the rotation's playlists, so the loads fail; each build
  // still moves the rotation once, retries or not.
  clearLog();
  FormatSegment& rotating = addProgram("Rotating", {rotatedPick()});
  rotating.PlayiTunesPlaylist = "Evening Jazz 2/3";
  Module1::ExistingPlaylists = {"Evening Jazz 2", "Evening Jazz 3"};
  ASSERT_TRUE(build(1));
  EXPECT_EQ(rotating.PlayiTunesPlaylist, "Evening Jazz 3/3");
  ASSERT_TRUE(build(1));
  EXPECT_EQ(rotating.PlayiTunesPlaylist, "Evening Jazz 1/3");
}
