/*
 * Loads saved program files into a build that is already under way and compares the list, the
 * running length, the failure flag and both logs with a table of cases. GetProgram looks the name
 * up in the Programs folder, takes length and start slot from the "Duration:" header, then appends
 * the item lines, with their times moved to the slot being built. A load that fails leaves list
 * and length as they were and sets previouslinefailed. The files are made on disk first, and some
 * cases rely on files made earlier.
 */
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <vector>

#include "engine/EngineStation.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"

namespace {

// An item line from its first fields; the rest up to 14 are empty.
QString item(QStringList fields) {
  while (fields.size() < 14) fields << QString();
  // Fourteen fields give 13 tabs and no line end; the callers add CR, LF or both, since line ends
  // are part of what is tested.
  return fields.join('\t');
}

QString url(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

}  // namespace

class LoadProgram : public EngineStation {
 protected:
  void SetUp() override {
    EngineStation::SetUp();
    Logging::Install();
    // The arrays are static and outlive a single test, so they are built just once.
    if (Module1::HourArray.isEmpty()) Module1::BuildTimeArrays();
    QDir().mkpath(programs());
  }
  void TearDown() override {
    // Empty callbacks replace the log hooks before the base class takes the station down.
    LogHook::Install({}, {});
    EngineStation::TearDown();
  }
  QString programs() const { return musicFolder() + "/Programs"; }
  QString log() const { return Logging::OnScreen().text(); }

  // Loads `name` into a fresh build of slot `slot` that has run 100 s so far.
  void load(const QString& name, int slot) {
    program = FormatSegment();
    program.name = "Evening";
    program.currentStarttime = slot;
    // Midnight plus the slot: 14 * 1800 = 25200 s, or 7:00. With the 100 s already run and a load
    // of 3600 s, the log line is stamped 08:01:40, so the stamp is taken after the length has been
    // added.
    program.TOTP = platform::LocalSeconds::from(QDate(2026, 3, 5)) + slot * 1800.0;
    program.totaltime = 100;
    // A list and a length that are not empty show that a load adds to them and doesn't replace
    // them.
    program.outprogram = "before\r";
    program.previouslinefailed = false;
    program.GetProgram(name);
  }

  FormatSegment program;
};

TEST_F(LoadProgram, savedLinesAreMovedResolvedAndAppendedAsTheCasesSay) {
  const QString wav = programs() + "/x.wav";
  ASSERT_TRUE(testaudio::makeTone(wav, 800, 8000));
  // A file one folder up that a "kvdjp:" name must never reach.
  ASSERT_TRUE(testaudio::makeTone(musicFolder() + "/x.wav", 800, 8000));
  // This folder has the ending of a program file, so it passes the name check and fails at
  // opening.
  ASSERT_TRUE(QDir().mkpath(programs() + "/Folder.kvprg"));
  ASSERT_TRUE(writeFile(programs() + "/Song.mp3", "not a program"));
  // A bundle is a folder whose list is program.kvprg; its "kvdjp:" names resolve inside that
  // folder. The jingle is not there, while x.wav is copied in below.
  ASSERT_TRUE(
      writeFile(programs() + "/Box.kvppb/program.kvprg",
                ("Duration:60:21600\r" + item({"1", "kvdjp:003-Jingle.aif", "false", "-1"}) + "\r" +
                 item({"1", "kvdjp:x.wav", "false", "21700"}) + "\r\r")
                    .toUtf8()));
  ASSERT_TRUE(QFile::copy(wav, programs() + "/Box.kvppb/x.wav"));

  // The file was saved for 21600 (slot 12) and is loaded at 25200 (slot 14), so everything moves
  // by 3600 s: the interrupt time 22500 becomes 26100 and the timer 6:30 becomes 7:30. Field 14
  // keeps the start time it was saved with.
  const QString moved = item({"1", "file:///a.wav", "false", "26100", "", "Set", "", "A", "", "T",
                              "", "T,7,30,0", "", "Drive 6:00 AM"});
  // An interrupt time of -1 and an "L" timer are not moved.
  const QString unmoved = item({"1", "file:///b.wav", "false", "-1", "", "", "", "", "", "", "",
                                "L,0,0,0", "", "Drive 6:00 AM"});
  const QString a = item({"1", "file:///a.wav", "false", "-1"});
  const QString b = item({"1", "file:///b.wav", "false", "-1"});
  // Long ids with commas and a decimal point, and podcast ids, count as item lines although they
  // are not plain whole numbers.
  const QString spot = item({"3,786,048,000.4521337", "file:///spot.wav", "false", "-1"});
  const QString podcast = item({"podcast:12:guid-7", "file:///episode.mp3", "false", "-1"});
  struct Case {
    const char* what;
    QString file;     // written to Programs/<file>, unless empty
    QByteArray text;  // its content
    QString name;     // the load line's entry name
    int slot;
    QString appended;  // what follows "before\r"
    // Added to the 100 s set by load; a failed load adds 0.
    double added;      // the growth of the running length
    bool failed;
    QString logged;  // a line of the scheduler log, or empty
    // Empty here means that the error log must not grow at all, whereas an empty `logged` checks
    // nothing.
    QString error;   // a line of the error log, or empty
  };
  // With no digits after the second colon the saved start is midnight: interrupt 900 stays, but
  // timer 0:15 moves by 7:00 to 7:15 and its "t" becomes "T". At slot 1, 23:50 + 0:30 wraps to
  // 0:20. The five lines left out of Mixed.kvprg have too few fields, one tab too many, "Song" as
  // id, "soon" as interrupt time, and a field of 70000 characters. Drive.kvprg must come first: it
  // exists when "../Programs/Drive.kvprg" is tried, so that name is refused for its form and not
  // because the file is absent.
  const std::vector<Case> cases = {
      {"slot 12 moved to slot 14", "Drive.kvprg",
       ("Duration:3600:21600\r" +
        item({"1", "file:///a.wav", "false", "22500", "", "Set", "", "A", "", "T", "", "T,6,30,0",
              "", "Drive 6:00 AM"}) +
        "\r" + unmoved + "\r\r")
           .toUtf8(),
       "Drive.kvprg", 14, moved + "\r" + unmoved + "\r\r", 3600, false,
       "(08:01:40)  Added Program Drive.kvprg", ""},
      {"midnight: interrupts stay, timers move", "Night.kvprg",
       ("Duration:600:\r" +
        item({"1", "file:///a.wav", "false", "900", "", "", "", "", "", "", "", "t,0,15,0"}))
           .toUtf8(),
       "Night.kvprg", 14,
       item({"1", "file:///a.wav", "false", "900", "", "", "", "", "", "", "", "T,7,15,0"}) + "\r",
       600, false, "Added Program Night.kvprg", ""},
      {"a timer wraps past midnight", "Late.kvprg",
       ("Duration:600:\r" +
        item({"1", "file:///a.wav", "false", "-1", "", "", "", "", "", "", "", "T,23,50,0"}) + "\r")
           .toUtf8(),
       "Late.kvprg", 1,
       item({"1", "file:///a.wav", "false", "-1", "", "", "", "", "", "", "", "T,0,20,0"}) + "\r",
       600, false, "", ""},
      {"CR, LF and CRLF end lines; nothing after the last end", "Ends.txt",
       ("Duration:3600:21600\r" + a + "\n" + b + "\r\n\r").toUtf8(), "ends.TXT", 14,
       a + "\r" + b + "\r\r", 3600, false, "", ""},
      {"a header only gives one empty line", "Header.kvprg", "Duration:3600:21600", "Header.kvprg",
       14, "\r", 3600, false, "", ""},
      {"only item lines are taken; the others are counted", "Mixed.kvprg",
       ("Duration:60:21600\r1\tfile:///a.wav\tx\t22500\r" + item({"1", "file:///a.wav"}) + "\t\r" +
        item({"Song", "file:///a.wav", "false", "-1"}) + "\r" +
        item({"1", "file:///a.wav", "false", "soon"}) + "\r" + spot + "\r" + podcast + "\r" +
        item({"1", "file:///a.wav", "false", "-1", "", "", "", "", "", QString(70000, 'x')}) +
        "\r" + a + "\r")
           .toUtf8(),
       "Mixed.kvprg", 14, spot + "\r" + podcast + "\r" + a + "\r", 60, false,
       "Program file " + programs() + "/Mixed.kvprg: left out 5 lines that are not item lines",
       "Program file " + programs() + "/Mixed.kvprg: left out 5 lines that are not item lines"},
      {"the length is what the header says", "Long.kvprg",
       ("Duration:5000:21600\r" + a + "\r").toUtf8(), "Long.kvprg", 14, a + "\r", 5000, false, "",
       ""},
      {"a length below zero is the wrong type", "Minus.kvprg",
       ("Duration:-99999:21600\r" + a + "\r").toUtf8(), "Minus.kvprg", 14, "", 0, true,
       "Program file \"Minus.kvprg\" is wrong type", "Program file \"Minus.kvprg\" is wrong type"},
      {"non-UTF-8 bytes are taken as they read", "Latin.kvprg",
       ("Duration:60:21600\r" + item({"1", "file:///caf@.wav", "false", "-1"}) + "\r")
           .toUtf8()
           .replace('@', '\xe9'),
       "Latin.kvprg", 14, item({"1", "file:///caf\uFFFD.wav", "false", "-1"}) + "\r", 60, false, "",
       ""},
      {"kvdjp: names resolve in the folder of the file", "Copies.kvprg",
       ("Duration:60:21600\r" + item({"1", "kvdjp:x.wav", "false", "-1"}) + "\r" +
        item({"1", "kvdjp:../x.wav", "false", "-1"}) + "\r")
           .toUtf8(),
       "Copies.kvprg", 14, item({"1", url(wav), "false", "-1"}) + "\r\r", 60, false,
       "Unable to find bundle copy ../x.wav of program file: Copies.kvprg, its item is left out",
       "Unable to find bundle copy ../x.wav of program file: Copies.kvprg"},
      {"a bundle's missing copy leaves an empty line", "", "", "box.kvppb", 14,
       "\r" + item({"1", url(programs() + "/Box.kvppb/x.wav"), "false", "25300"}) + "\r\r", 60,
       false, "Unable to find bundle copy 003-Jingle.aif", "003-Jingle.aif"},
      {"an item line for a header adds nothing", "Items.kvprg",
       (item({"1", "file:///a.wav"}) + "\r").toUtf8(), "Items.kvprg", 14, "", 0, true,
       "Program file\"Items.kvprg\" time is 0 so load command added nothing", ""},
      {"Duration:abc", "Abc.kvprg", "Duration:abc\rA\r", "Abc.kvprg", 14, "", 0, true,
       "Program file\"Abc.kvprg\" time is 0 so load command added nothing", ""},
      {"an empty file", "Empty.kvprg", "", "Empty.kvprg", 14, "", 0, true,
       "time is 0 so load command added nothing", ""},
      {"missing", "", "", "Gone.kvprg", 14, "", 0, true, "Unable To find program file: Gone.kvprg",
       "Unable to find program file: Gone.kvprg"},
      {"more than one component", "", "", "../Programs/Drive.kvprg", 14, "", 0, true,
       "Unable To find program file: ../Programs/Drive.kvprg",
       "Unable to find program file: ../Programs/Drive.kvprg"},
      {"wrong type", "", "", "song.MP3", 14, "", 0, true, "Program file \"song.MP3\" is wrong type",
       "Program file \"song.MP3\" is wrong type"},
      {"a folder named .kvprg", "", "", "Folder.kvprg", 14, "", 0, true,
       "Unable To open program file: " + programs() + "/Folder.kvprg",
       "Unable to open program file: " + programs() + "/Folder.kvprg"},
  };
  // Names such as "ends.TXT", "box.kvppb" and "song.MP3" differ in case from the files on disk and
  // must still find them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.file.isEmpty()) ASSERT_TRUE(writeFile(programs() + "/" + c.file, c.text));
    Logging::ResetState();
    // The error log keeps growing over the cases, so just the part written by this load is
    // compared.
    const qsizetype errorsBefore = errorLog().size();
    load(c.name, c.slot);
    const QString errors = errorLog().mid(errorsBefore);
    EXPECT_EQ(program.outprogram, "before\r" + c.appended);
    EXPECT_EQ(program.totaltime, 100 + c.added);
    EXPECT_EQ(program.previouslinefailed, c.failed);
    if (!c.logged.isEmpty()) EXPECT_TRUE(log().contains(c.logged)) << log().toStdString();
    if (c.error.isEmpty())
      EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    else
      EXPECT_TRUE(errors.contains(c.error)) << errors.toStdString();
  }
}

TEST_F(LoadProgram, aBinaryFileAddsNoItemToTheBuild) {
  QByteArray bytes = "Duration:600:21600\r";
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  QRandomGenerator random(20);
  for (int i = 0; i < 200000; ++i) bytes.append(char(random.bounded(256)));
  ASSERT_TRUE(writeFile(programs() + "/Noise.kvprg", bytes));
  load("Noise.kvprg", 14);
  EXPECT_FALSE(program.previouslinefailed);
  // Whatever the bytes hold, only empty lines can pass.
  EXPECT_TRUE(program.outprogram.mid(7).remove('\r').isEmpty());
  EXPECT_TRUE(log().contains("lines that are not item lines")) << log().toStdString();
}
