#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "app/DriveRun.h"
#include "engine/timing/TrackProperties.h"
#include "support/TestStation.h"

// qs-drive's voicework sub-commands on the demo station, as a new user meets the
// Intros & Outros page.
namespace {

class VoiceworkDrive : public TestStation {
 protected:
  QString demoSong() const {
    return home() + "/Music/Demo Audio/001 The Larks - Morning Heart.mp3";
  }
  static QStringList lines(const DriveRun& run) { return run.out.split('\n', Qt::SkipEmptyParts); }
};

}  // namespace

TEST_F(VoiceworkDrive, theDemoPlaylistItsVoiceFilesARampAndAMix) {
  ASSERT_EQ(makeDemoStation(), "");
  const DriveRun listed = drive({"--voicework", "Current Hits"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  const QStringList rows = lines(listed);
  ASSERT_EQ(rows.size(), 42) << listed.out.toStdString();
  EXPECT_EQ(rows[40], "count\t40/40 (100.0%)");
  EXPECT_EQ(rows[41].section('\t', 2, 3), "Artist - 4 (10.0%)\tAlbum - 4 (10.0%)");
  EXPECT_EQ(rows[41].section('\t', 4, 4), "Genre (100.0%)");
  // Rows are sorted by Artist-Title; a The Larks row has its artist and album files.
  const QString larks = rows.filter("\tThe Larks\t").value(0);
  ASSERT_FALSE(larks.isEmpty());
  const QStringList cells = larks.split('\t');
  ASSERT_EQ(cells.size(), 14);
  EXPECT_EQ(cells[10], "1:1000000000");
  EXPECT_EQ(cells[11], "1:0100000000");
  EXPECT_FALSE(cells[12].isEmpty());

  // Outros of the voice "Anna": only its Pop genre file; its Intros folder is made.
  const DriveRun anna = drive({"--voicework", "Current Hits", "--voice", "Anna", "--outros"});
  ASSERT_EQ(anna.exitCode, 0) << anna.err.toStdString();
  EXPECT_EQ(lines(anna).value(40), "count\t26/40 (65.0%)");
  const DriveRun annaIntros = drive({"--voicework", "Current Hits", "--voice", "Anna"});
  EXPECT_EQ(lines(annaIntros).value(40), "count\t0/40 (0.0%)");
  EXPECT_TRUE(QFileInfo(musicFolder() + "/DJ Voices/Anna/Intros").isDir());

  // Add twice: two new names, the existing file untouched.
  const QString intros = musicFolder() + "/Intros";
  const DriveRun first = drive({"--add-voice-file", "3", "The Larks"});
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  EXPECT_EQ(lines(first), QStringList{intros + "/The Larks-1.aif"});
  EXPECT_EQ(lines(drive({"--add-voice-file", "3", "The Larks"})),
            QStringList{intros + "/The Larks-2.aif"});
  EXPECT_EQ(drive({"--add-voice-file", "9", "x"}).exitCode, 2);

  // Set: the block begins with the new ramp in tenths.
  const DriveRun set = drive({"--set-ramp", demoSong(), "12.34"});
  ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
  EXPECT_EQ(lines(set), QStringList{"12.3"});
  EXPECT_TRUE(SaveRestoreResources::FindTrailer(demoSong()).text.startsWith("123|"));

  const DriveRun mix = drive({"--mix-preview", demoSong(), intros + "/The Larks.aif", "--intros"});
  ASSERT_EQ(mix.exitCode, 0) << mix.err.toStdString();
  ASSERT_FALSE(lines(mix).isEmpty());
  EXPECT_EQ(lines(mix).first(), "Intros, R > V");
  EXPECT_TRUE(lines(mix).last().endsWith(" mix off")) << mix.out.toStdString();
  EXPECT_EQ(drive({"--mix-preview", demoSong(), intros + "/The Larks.aif"}).exitCode, 2);
}
