/*
 * Builds the demo station's program with a fixed seed through the qs-drive process and compares
 * the playlist it hands off with a written-out list, item by item. build() runs the program and
 * returns its output, and handedOff() then parses the hand-off file left in the music folder, so
 * the file must be read before the next build replaces it. The station's folder is the state the
 * two builds share: a second run with the same seed must differ at the spot, because the first one
 * saved its place in that folder.
 */
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "support/TestStation.h"

// The demo station's "Evening Voices" built end to end with the random choices fixed:
// the time, an intro, a combo, an outro, a spot from a folder, a saved program, the demo
// podcast's downloaded episode and the up-next file among its tracks.
namespace {

using EveningVoices = TestStation;

struct Item {
  QString kind, location, voiceOver, title;
};

// The hand-off file's items, with locations relative to the station's root.
QList<Item> handedOff(const QString& path, const QString& root) {
  QList<Item> items;
  const QString prefix = QString::fromUtf8(QUrl::fromLocalFile(root).toEncoded()) + "/";
  for (const QString& line :
       QString::fromUtf8(TestStation::readFile(path)).split('\r', Qt::SkipEmptyParts)) {
    const QStringList f = line.split('\t');
    // Lines with fewer than 14 fields are not items; this also guards the reads up to f[9] below.
    if (f.size() < 14) continue;
    QString location = f[1];
    // A location outside the root stays whole and encoded, so it shows up as a mismatch in the
    // comparison.
    if (location.startsWith(prefix))
      location = QUrl::fromPercentEncoding(location.mid(prefix.size()).toUtf8());
    items.append({f[0], location, f[2], f[9]});
  }
  return items;
}

QString build(const QString& seed) {
  QProcess drive;
  // Both streams are merged because the test looks for the success line and the failure marks in
  // one text.
  drive.setProcessChannelMode(QProcess::MergedChannels);
  drive.start(QStringLiteral(QS_DRIVE),
              {"--build", "Evening Voices", "--slot", "36", "--seed", seed});
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which this function's
  // QString result does not allow.
  EXPECT_TRUE(drive.waitForFinished(120000));
  EXPECT_EQ(drive.exitCode(), 0);
  return QString::fromUtf8(drive.readAll());
}

}  // namespace

TEST_F(EveningVoices, buildsItsVoicesSpotAndSavedProgramAmongTheTracks) {
  const QString demoError = makeDemoStation();
  ASSERT_TRUE(demoError.isEmpty()) << demoError.toStdString();
  const QString output = build("11");
  ASSERT_TRUE(output.contains("Built \"Evening Voices\"")) << output.toStdString();
  EXPECT_FALSE(output.contains("*****")) << "no line failed";

  const QString serial = "3,911,443,200.1000002";
  const QString songs = "Music/Demo Audio/";
  const QString voices = "Music/Quillstone/";
  const QString podcast = "MzkxMTQ0MzIwMDQyNDI0Mg";
  // Each row is kind, location, voice-over flag and title. The comparison is case-sensitive, so
  // "False" on the songs and "false" on other items are both part of what is checked.
  const QList<Item> expected = {
      {"1", songs + "081 Demo Station - Station ID 1.mp3", "False", "Station ID 1"},
      {"1", voices + "Time Announce/xx00.aif", "false", ""},
      {"1", voices + "Intros/The Larks.aif", "true", ""},
      {"1", songs + "001 The Larks - Morning Heart.mp3", "False", "Morning Heart"},
      {"1", voices + "Combos/[Rock] + [Pop].aif", "true", ""},
      {"1", songs + "041 June Harrow - Golden Heart.mp3", "False", "Golden Heart"},
      {"1", voices + "Outros/[Pop].aif", "false", ""},
      {serial, songs + "Spots/Evening/Evening Spot 1.wav", "false", ""},
      {"1", songs + "004 Cobalt Street - Silver Dream.mp3", "False", "Silver Dream"},
      {"podcast:" + podcast + ":demo-cast-3",
       voices + "Podcasts/Demo Cast - " + podcast + "/Episodes/Evening Tones.mp3", "false",
       "Evening Tones"},
      {"1", voices + "Up Next/Up Next.aif", "false", ""},
      {"1", songs + "002 Mira Vale - Paper Rain.mp3", "False", "Paper Rain"},
      {"1", songs + "003 Northbound - Wild Song.mp3", "False", "Wild Song"},
      {"1", songs + "004 Cobalt Street - Silver Dream.mp3", "False", "Silver Dream"},
      {"1", songs + "006 The Tidewater - Summer Town.mp3", "False", "Summer Town"},
      {"1", songs + "007 Elsie Marrow - Ocean Line.mp3", "False", "Ocean Line"},
      {"1", songs + "008 Paper Lanterns - River Road.mp3", "False", "River Road"},
      {"1", songs + "009 Dex Calloway - Golden Sky.mp3", "False", "Golden Sky"},
      {"1", songs + "010 Sundial - Falling Fire.mp3", "False", "Falling Fire"},
      {"1", songs + "011 Harbor Lights - Highway Heart.mp3", "False", "Highway Heart"},
      {"1", songs + "012 Orla Finch - Harbor Rain.mp3", "False", "Harbor Rain"},
      {"1", songs + "013 The Larks - Echo Song.mp3", "False", "Echo Song"},
      {"1", songs + "014 Mira Vale - Midnight Dream.mp3", "False", "Midnight Dream"},
      // The last pick ends the hour within a minute with an edit of 1:23.
      {"1", songs + "086 The Tidewater - Paper Sky (Radio Edit).mp3", "False",
       "Paper Sky (Radio Edit)"},
  };
  const QList<Item> items = handedOff(musicFolder() + "/Schedule Playlist", home());
  // Stops here on a different count, since the loop indexes both lists by the same i.
  ASSERT_EQ(items.size(), expected.size()) << output.toStdString();
  for (qsizetype i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].kind, expected[i].kind) << i;
    EXPECT_EQ(items[i].location, expected[i].location) << i;
    EXPECT_EQ(items[i].voiceOver, expected[i].voiceOver) << i;
    EXPECT_EQ(items[i].title, expected[i].title) << i;
  }
  EXPECT_TRUE(QFileInfo(musicFolder() + "/Combos/[Rock] + [Pop].aif").size() > 0);
  EXPECT_GT(QFileInfo(musicFolder() + "/Up Next/Up Next.aif").size(), 0);

  // The folder's rotation was saved: the next build plays the other spot.
  build("11");
  const QList<Item> again = handedOff(musicFolder() + "/Schedule Playlist", home());
  // Index 7 is the spot's place in the expected list. The seed is the same as before, so only the
  // saved rotation can change the file there.
  ASSERT_GT(again.size(), 7);
  EXPECT_EQ(again[7].location, songs + "Spots/Evening/Evening Spot 2.wav");
}
