/*
 * Follows a track selection from its source to its readers. Dropped files are held, or a chooser
 * is asked when nothing is held, and the paths are joined into one text in which a tab ends each
 * entry. The last test starts from such a text and splits it again. Since the tab is the only
 * divider, paths that contain one cannot be passed on.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "log/Logging.h"
#include "platform/MusicApp.h"
#include "support/TestStation.h"
#include "trackprep/PageSettings.h"
#include "trackprep/Selection.h"

namespace {

class SelectionTest : public TestStation {
 protected:
  // The content is a single letter, so the folder scan can only go by the file name.
  QString touch(const QString& relative) {
    const QString path = home() + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(writeFile(path, "x"));
    return path;
  }
  static QString linuxSelection() {
    return platform::MusicApp::instance().selection(platform::MusicAppKind::iTunes);
  }
};

// A dropped folder gives its audio files at any depth in path order; dropped files stay
// as dropped, in the order of the drop.
TEST_F(SelectionTest, droppedFoldersGiveTheirAudioFilesInPathOrder) {
  const QString single = touch("single.mp3");
  const QString z = touch("drop/z.WAV");
  const QString deep = touch("drop/a/b/deep.m4a");
  const QString b = touch("drop/b.aiff");
  touch("drop/cover.jpg");
  touch("drop/a/notes.txt");
  // Set to another row first, so that the change to 0 can be seen.
  ProcessOverlaps::Page().TrackPrepPlaylistMenu = 3;
  trackprep::HoldDroppedFiles({single, home() + "/drop"});
  EXPECT_EQ(trackprep::HeldFiles(), QStringList({single, deep, b, z}));
  EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPlaylistMenu, 0) << "a drop selects the selection row";
  EXPECT_EQ(linuxSelection(), single + "\t" + deep + "\t" + b + "\t" + z + "\t");
}

// With nothing held only an interactive request opens the chooser; paths that would break
// the result text are left out and logged.
TEST_F(SelectionTest, theChooserOnlyForTheUserAndUnusablePathsLeftOut) {
  int asked = 0;
  // A tab would split one path into two entries, and "Missing Value" collides with the marker for
  // a track without a file.
  QStringList chosen = {"/music/one.mp3", "/music/tab\there.mp3", "/music/line\nend.mp3",
                        "/music/Missing Value.mp3", "/music/cr\r.mp3", "/music/two.mp3"};
  // The chooser captures by reference, so clearing the list later acts as Cancel and the counter
  // stays visible.
  trackprep::SetSelectionChooser([&] {
    ++asked;
    return chosen;
  });
  EXPECT_EQ(linuxSelection(), "");
  EXPECT_EQ(asked, 0);
  {
    const trackprep::InteractiveSelection user(true);
    EXPECT_EQ(linuxSelection(), "/music/one.mp3\t/music/two.mp3\t");
    EXPECT_EQ(asked, 1);
    chosen.clear();  // Cancel
    EXPECT_EQ(linuxSelection(), "");
    trackprep::HoldDroppedFiles({"/held.mp3"});
    EXPECT_EQ(linuxSelection(), "/held.mp3\t");
    // Still 2: held files answer the request without opening the chooser.
    EXPECT_EQ(asked, 2);
  }
  const QString errors = QString::fromUtf8(readFile(Logging::ErrorLogPath()));
  EXPECT_TRUE(errors.contains("Missing Value.mp3"));
  EXPECT_TRUE(errors.contains("/music/cr"));
}

TEST(SelectionReadings, theRunGetsEveryEntryAndTheReadBackTheFirst) {
  struct Case {
    QString text;
    QStringList all;
    QString first;
  };
  // A leading "missing value" is dropped from the run's list, while a later one keeps its place as
  // an empty entry. Only the read-back strips the "alias " prefix.
  const Case cases[] = {
      {"/a.mp3\t/b.mp3\t", {"/a.mp3", "/b.mp3"}, "/a.mp3"},
      {"missing value\t/a.mp3\t", {"/a.mp3"}, ""},
      {"/a.mp3\tMISSING VALUE\t/b.mp3\t", {"/a.mp3", "", "/b.mp3"}, "/a.mp3"},
      {"alias /a.mp3\t", {"alias /a.mp3"}, "/a.mp3"},
      {"Alias /a.mp3\t", {"Alias /a.mp3"}, "/a.mp3"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(ProcessOverlaps::AllSelectedTracks(c.text), c.all);
    EXPECT_EQ(ProcessOverlaps::FirstSelectedTrack(c.text), c.first);
  }
}

}  // namespace
