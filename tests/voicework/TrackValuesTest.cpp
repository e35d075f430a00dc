/*
 * Checks how a track's values travel between the 256-byte block in its file and the static fields
 * of Voicework. ReadTrackProperties fills those fields and returns the ramp counted from the start
 * point; WriteProperties stores them in the file named by selectedTrack. The fields outlive a
 * call, so a read leaves its values for the next write, and each test resets them first. The last
 * test checks the state after a reset and after Initialize.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "engine/timing/TrackProperties.h"
#include "store/StateReset.h"
#include "support/QtPrinters.h"
#include "voicework/Plibsearch.h"
#include "voicework/Voicework.h"

namespace {

class TrackValues : public ::testing::Test {
 protected:
  void SetUp() override {
    store::ResetAllState();
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override { store::ResetAllState(); }

  // An audio-sized file of `body` bytes, then the block of these fields when given.
  QString file(const QString& name, const QByteArray& fields, const QByteArray& tail = {}) {
    const QString path = dir_.filePath(name);
    // Opening for writing empties a file of the same name, and the file is closed when this helper
    // returns, so callers can read the path at once.
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(1000, 'a'));
    if (!fields.isEmpty()) {
      QByteArray block = "KVTP=" + fields;
      // Zeros fill the block to 256 bytes, marker included, so the fields may take at most 251
      // bytes.
      block.append(QByteArray(256 - block.size(), '\0'));
      out.write(block);
    }
    out.write(tail);
    return path;
  }
  QByteArray blockText(const QString& path) { return SaveRestoreResources::FindTrailer(path).text; }

  QTemporaryDir dir_;
};

}  // namespace

TEST_F(TrackValues, readsTheNineValuesAndGivesTheRampAfterTheStart) {
  // Ramp, start and overlap are stored in tenths: 123 gives a ramp of 12.3, start 15 means 1.5,
  // and the result is 12.3 - 1.5 = 10.8. A ramp at or before the start gives "0". Only leading
  // digits count, so 12x is 12, 7.9q is 7 and z is 0; a start too large for an int becomes
  // 2147483647.
  const struct {
    const char* name;
    QByteArray fields;
    QString result;
    double ramp;
    int start, stop, fade;
    double overlap;
  } cases[] = {
      {"a", "123|15|25|30|12|4|note|B|p1|", "10.8", 12.3, 15, 25, 30, 1.2},
      {"at-start", "15|15|0|0|0|0||||", "0", 1.5, 15, 0, 0, 0},
      {"before-start", "10|15|0|0|0|0||||", "0", 1.0, 15, 0, 0, 0},
      {"garbage", "12x|7.9q|-3|z|5|||||", "0.5", 1.2, 7, -3, 0, 0.5},
      {"huge", "1|99999999999999|0|0|0|0||||", "0", 0.1, 2147483647, 0, 0, 0},
      {"none", "", "0", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Values of a file read before never survive.
    Voicework::ReadTrackProperties(file("before.aif", "900|1|2|3|4|5|x|y|z|"));
    const QString path = file(QString::fromUtf8(c.name) + ".mp3", c.fields);
    EXPECT_EQ(Voicework::ReadTrackProperties(path), c.result) << c.name;
    EXPECT_DOUBLE_EQ(Voicework::ramp, c.ramp) << c.name;
    EXPECT_EQ(Voicework::start, c.start) << c.name;
    EXPECT_EQ(Voicework::stop, c.stop) << c.name;
    EXPECT_EQ(Voicework::fade, c.fade) << c.name;
    EXPECT_DOUBLE_EQ(Voicework::overlap, c.overlap) << c.name;
  }
  // The last case has no block, so the "x" read from before.aif must be gone.
  EXPECT_EQ(Voicework::endnote, "");
  Voicework::ReadTrackProperties(file("a.mp3", "123|15|25|30|12|4|note|B|p1|"));
  EXPECT_EQ(Voicework::fadein, 4);
  EXPECT_EQ(Voicework::endnote, "note");
  EXPECT_EQ(Voicework::Badge, "B");
  EXPECT_EQ(Voicework::process, "p1");

  // No path, a missing file and one shorter than a block.
  EXPECT_EQ(Voicework::ReadTrackProperties(""), "");
  // Even a read without a path clears the start of 15 left by the read above.
  EXPECT_EQ(Voicework::start, 0);
  EXPECT_EQ(Voicework::ReadTrackProperties(dir_.filePath("missing.mp3")), "0");
  QFile shortFile(dir_.filePath("short.mp3"));
  ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
  shortFile.write("KVTP=1|");
  shortFile.close();
  EXPECT_EQ(Voicework::ReadTrackProperties(shortFile.fileName()), "0");
}

TEST_F(TrackValues, writesTheValuesBackIntoTheSelectedFile) {
  EXPECT_FALSE(Voicework::WriteProperties());  // no track selected

  // Read and written back with the ramp from the start point: field 1 is 123 again.
  const QString path = file("a.mp3", "123|15|25|30|12|4|note|B|p1|");
  // The read leaves 12.3 in ramp, but writing adds the start again, so the returned 10.8 has to
  // replace it: 10.8 + 1.5 = 12.3, stored as 123.
  Voicework::ramp = Voicework::ReadTrackProperties(path).toDouble();
  Voicework::selectedTrack = path;
  ASSERT_TRUE(Voicework::WriteProperties());
  EXPECT_TRUE(blockText(path).startsWith("123|15|25|30|12|4|note|B|p1|\0"));
  EXPECT_EQ(QFileInfo(path).size(), 1256);

  // A file with an ID3v1 tag and no block gets its block before the tag; twice, one block.
  const QByteArray tag = "TAG" + QByteArray(125, 't');
  const QString tagged = file("tagged.mp3", {}, tag);
  Voicework::selectedTrack = tagged;
  // With start 25 this is stored as 81.0 + 2.5 = 83.5, so 835; the overlap of 0.35 is 3.5 tenths
  // and rounds to 4. The other fields keep what a.mp3 gave them.
  Voicework::ramp = 81.0;
  Voicework::start = 25;
  Voicework::overlap = 0.35;
  ASSERT_TRUE(Voicework::WriteProperties());
  ASSERT_TRUE(Voicework::WriteProperties());
  QFile read(tagged);
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  const QByteArray bytes = read.readAll();
  EXPECT_EQ(bytes.size(), 1000 + 256 + 128);
  EXPECT_EQ(bytes.right(128), tag);
  EXPECT_TRUE(bytes.mid(1000).startsWith("KVTP=835|25|25|30|4|4|note|B|p1|"));

  Voicework::selectedTrack = dir_.filePath("gone.mp3");
  EXPECT_FALSE(Voicework::WriteProperties());
}

TEST(VoiceworkState, startsEmptyAndSetsUpTheEightLabels) {
  // This test has no fixture, so it has to reset the shared state itself, here and at its end.
  store::ResetAllState();
  EXPECT_EQ(Voicework::state, 4);
  EXPECT_EQ(Voicework::VoiceworkFolder, "");
  EXPECT_EQ(Voicework::selectedTrack, "");
  EXPECT_EQ(Voicework::tplayer, nullptr);
  EXPECT_EQ(Voicework::vplayer, nullptr);
  EXPECT_EQ(Voicework::PlibsearchA, nullptr);
  EXPECT_EQ(Voicework::LabelNames, QStringList(8));
  Voicework::Initialize();
  ASSERT_NE(Voicework::PlibsearchA, nullptr);
  EXPECT_FALSE(Voicework::PlibsearchA->isRunning());
  EXPECT_EQ(Voicework::LabelNames,
            (QStringList{"None", "Grey", "Green", "Purple", "Blue", "Yellow", "Red", "Orange"}));
  const QMap<int, QRgb> colours{{0, 0xFFFFFFFF}, {1, 0xFFBDBDBD}, {2, 0xFF00CC99}, {3, 0xFFCDA0DE},
                                {4, 0xFF94C7FE}, {5, 0xFFF6ED87}, {6, 0xFFFF8E85}, {7, 0xFFFAC370}};
  EXPECT_EQ(Voicework::FinderColorDictionary, colours);
  store::ResetAllState();
  EXPECT_EQ(Voicework::PlibsearchA, nullptr);
}
