/*
 * Checks the program file format in both directions: SaveSettings writes a record under a name
 * made from its number and title, and ReadASegment reads it back. A file is a header, settings
 * whose meaning depends on their line, the line "Begin Script" and then the script. Given -1 the
 * reader takes the slot from the number in the file name, and given an index it reads over the
 * record in that slot. Results land in the global Module1::FormatSet and complaints in the
 * fixture's errorLines, so tests clear these between reads where old content would mislead.
 */
#include <sys/stat.h>

#include <QDir>
#include <QUrl>
#include <functional>

#include "platform/Calendar.h"
#include "store/ProgramFile.h"
#include "store/ProgramTestStation.h"

using platform::LocalSeconds;

namespace {

// The literal is split because B is a hex digit: written in one piece, the escape \xA2 would
// swallow the first letter of "Break".
const QString kBreak = QString::fromUtf8(
    "\xE2\x80\xA2"
    "Break (silence)");
// Thirteen fields, each ended by a TAB, with the playlist "Rock" in field 6 and the fallback "Pop"
// in field 7.
const QString kLine = "Track\t\t3:00\t4:00\t\tRock\tPop\t\t\t\t\t\t\t";

double at(int y, int m, int d, int h = 0, int min = 0) {
  return LocalSeconds::from(QDate(y, m, d), QTime(h, min));
}

// A complete file of the current layout, one entry per line (index = line number - 1).
QStringList currentLayout() {
  // Some entries are bare values known only by their position, others carry a key. Inserting or
  // removing one before "Begin Script" therefore changes what the later ones mean.
  return {"Quillstone Schedule Segment",
          "SMTWTFS",
          "60",
          "Standard",
          "ProgramTo=1",
          "12",
          "30",
          "Jane",
          "Always",
          "Never",
          "ProgramCopyPath=nopath",
          "ColorLabel=10,20,30",
          "15",
          "Warm Up\tFalse",
          "Display=True",
          "PlayRotatediniTunes=False",
          "Notes=",
          "PrePostAppleScripts=\t",
          "AlbumSeparation=0",
          "SilenceSensorProfile=",
          "Enabled=True",
          "Begin Script",
          kLine};
}

}  // namespace

class ProgramFile : public ProgramTestStation {
 protected:
  // Writes the lines as a file and reads it in set mode; the last record of the set or null.
  std::shared_ptr<FormatSegment> readLines(const QStringList& lines, const QString& separator,
                                           const QString& fileName = "001 - Test") {
    // With the set emptied first, the last record can only come from this file, and a rejected
    // file gives null.
    Module1::FormatSet.clear();
    writeProgramFile(fileName, lines.join(separator).toUtf8());
    Module1::ReadASegment(-1, scheduleFile(fileName));
    return Module1::FormatSet.empty() ? nullptr : Module1::FormatSet.back();
  }
};

TEST_F(ProgramFile, roundTripKeepsEveryField) {
  // SaveSettings does not create the folder and fails without it.
  QDir().mkpath(schedule());
  FormatSegment p;
  p.name = "Rock/Pop Hour";
  p.daysoftheweek = "SMTWTFS/_M_W_F_13";
  p.starttime = "12/36";
  p.Lengthmins = 90;
  p.preferenceset = "Evening";
  p.ProgramTo = 2;
  p.artistsepmin = 45;
  p.DJVoiceFolder = "Jane";
  p.StartDate = at(2026, 12, 1, 8, 30) + 45;  // the seconds are not stored
  // 23:59 is the last minute that can be stored for a day, written below as 23 * 60 + 59 = 1439.
  p.StopDate = at(2027, 3, 14, 23, 59);
  p.ProgramFileCopy = home() + "/Copies/Rock Pop \u00e9.txt";
  p.colorLabel = {1, 2, 255};
  p.TitleSepMin = 120;
  p.PlayiTunesPlaylist = "Warm Up";
  p.GlobalRotated = true;
  p.Display = false;
  p.PlayRotatediniTunes = true;
  // Holds the three kinds of line break and an equals sign, each of which could upset a file made
  // of key=value lines.
  p.Notes = "key=value\rsecond\nthird\r\nfourth";
  p.PreScheduleScriptName = "Before";
  p.PostScheduleScriptName = "After";
  p.AlbumSepMin = 30;
  p.SilSenProf = "Night";
  p.enabled = false;
  p.Script = "Track\t\t3:00\t4:00\ta then h off\tRock\t\t\t\t\t\t\t\t\rVoice\t\t\t\t" +
             QString("a, h, then u off\t") + kBreak + "\t\t\t\t\t\t\t";
  ASSERT_TRUE(p.SaveSettings(5));

  const QString path = scheduleFile("005 - Rock:Pop Hour");
  const QStringList lines = QString::fromUtf8(readFile(path)).split('\n');
  // Stops the test before the indexes up to 22 below could run past the end of the list.
  ASSERT_GE(lines.size(), 23);
  EXPECT_EQ(lines[0], "Quillstone Schedule Segment");
  EXPECT_EQ(lines[4], "ProgramTo=2");
  // A date is stored as its day, a TAB and the minutes since midnight: 8:30 gives 8 * 60 + 30 =
  // 510.
  EXPECT_EQ(lines[8], platform::abbreviatedDateText(QDate(2026, 12, 1)) + "\t510");
  EXPECT_EQ(lines[9], platform::abbreviatedDateText(QDate(2027, 3, 14)) + "\t1439");
  EXPECT_EQ(lines[10], "ProgramCopyPath=" +
                           QUrl::fromLocalFile(p.ProgramFileCopy).toString(QUrl::FullyEncoded));
  // The path is stored as an encoded URL: the blank becomes %20 and the accented letter its two
  // UTF-8 bytes.
  EXPECT_TRUE(lines[10].contains("%20") && lines[10].contains("%C3%A9"));
  EXPECT_EQ(lines[11], "ColorLabel=1,2,255");
  EXPECT_EQ(lines[13], "Warm Up\tTrue");
  // Notes must fit on one line, so each break is written as <cr>. CR LF counts as one break and
  // gives a single <cr>.
  EXPECT_EQ(lines[16], "Notes=key=value<cr>second<cr>third<cr>fourth");
  EXPECT_EQ(lines[17], "PrePostAppleScripts=Before\tAfter");
  EXPECT_EQ(lines[20], "Enabled=False");
  EXPECT_EQ(lines[21], "Begin Script");
  // The file spells out two phrases that the record holds in short form. The reader turns them
  // back, as the comparison of the script at the end shows.
  EXPECT_TRUE(lines[22].contains("Artist Separation off") &&
              lines[22].contains("Artist off, Unique off"));

  Module1::ReadASegment(-1, path);
  // Number 5 in the file name means slot 4, so the empty set grows to five entries.
  ASSERT_EQ(Module1::FormatSet.size(), 5u);
  const FormatSegment& r = *Module1::FormatSet[4];
  EXPECT_EQ(r.myIndex, 4);
  EXPECT_EQ(r.name, p.name);
  EXPECT_EQ(r.daysoftheweek, p.daysoftheweek);
  EXPECT_EQ(r.starttime, p.starttime);
  EXPECT_EQ(r.Lengthmins, 90);
  EXPECT_EQ(r.preferenceset, p.preferenceset);
  EXPECT_EQ(r.ProgramTo, 2);
  EXPECT_EQ(r.artistsepmin, 45);
  EXPECT_EQ(r.DJVoiceFolder, "Jane");
  EXPECT_EQ(r.StartDate, at(2026, 12, 1, 8, 30));
  EXPECT_EQ(r.StopDate, p.StopDate);
  EXPECT_EQ(r.ProgramFileCopy, p.ProgramFileCopy);
  EXPECT_EQ(r.colorLabel, p.colorLabel);
  EXPECT_EQ(r.TitleSepMin, 120);
  EXPECT_EQ(r.PlayiTunesPlaylist, "Warm Up");
  EXPECT_TRUE(r.GlobalRotated);
  EXPECT_FALSE(r.Display);
  EXPECT_TRUE(r.PlayRotatediniTunes);
  EXPECT_EQ(r.Notes, "key=value\rsecond\rthird\rfourth");  // every line break as CR
  EXPECT_EQ(r.PreScheduleScriptName, "Before");
  EXPECT_EQ(r.PostScheduleScriptName, "After");
  EXPECT_EQ(r.AlbumSepMin, 30);
  EXPECT_EQ(r.SilSenProf, "Night");
  EXPECT_FALSE(r.enabled);
  EXPECT_EQ(r.Script, "Track\t\t3:00\t4:00\ta then h off\tRock\t\t\t\t\t\t\t\t\rVoice\t\t\t\t" +
                          QString("a, h, then u off\t") + kBreak + "\t\t\t\t\t\t\t");
}

TEST_F(ProgramFile, lineBreaksInSingleLineValuesCannotShiftLaterLines) {
  // Most values here hold a line break. Written as they are, they would push each later setting
  // onto the wrong line, so the writer leaves the breaks out: "Eve", CR, LF, "ning" becomes
  // "Evening".
  QDir().mkpath(schedule());
  FormatSegment p;
  p.daysoftheweek = "SMTWTFS\n";
  p.preferenceset = "Eve\r\nning";
  p.starttime = "1\r2";
  p.DJVoiceFolder = "Ja\nne";
  p.PlayiTunesPlaylist = "Warm\rUp";
  p.PreScheduleScriptName = "Be\nfore";
  p.SilSenProf = "Ni\rght";
  // In a script CR is the line separator and has to stay, so only the LF characters go. CR LF
  // between the two lines is thus read back as one CR.
  p.Script = "Track\t\t\t\t\tRo\nck\t\t\t\t\t\t\t\t\r\nNext\t\t\t\t\tJazz\t";
  // Both flags are stored after the values with breaks and are true by default, so a shift of
  // lines would show as true.
  p.Display = false;
  p.enabled = false;
  ASSERT_TRUE(p.SaveSettings(1));

  // The program has no title, so its file name ends after the dash and blank.
  Module1::ReadASegment(-1, scheduleFile("001 - "));
  ASSERT_EQ(Module1::FormatSet.size(), 1u);
  const FormatSegment& r = *Module1::FormatSet[0];
  EXPECT_EQ(r.daysoftheweek, "SMTWTFS");
  EXPECT_EQ(r.preferenceset, "Evening");
  EXPECT_EQ(r.starttime, "12");
  EXPECT_EQ(r.DJVoiceFolder, "Jane");
  EXPECT_EQ(r.PlayiTunesPlaylist, "WarmUp");
  EXPECT_EQ(r.PreScheduleScriptName, "Before");
  EXPECT_EQ(r.SilSenProf, "Night");
  EXPECT_EQ(r.Script, "Track\t\t\t\t\tRock\t\t\t\t\t\t\t\t\rNext\t\t\t\t\tJazz\t");
  EXPECT_FALSE(r.Display);
  EXPECT_FALSE(r.enabled);
}

// Older and hand-made file shapes that the reader accepts, each read with CR, LF and
// CR LF line ends.
TEST_F(ProgramFile, readsLegacyShapes) {
  using Edit = std::function<void(QStringList&)>;
  using Check = std::function<void(const FormatSegment&)>;
  // A case edits the current layout and then checks the fields its edit bears on.
  struct Case {
    const char* what;
    Edit edit;
    Check check;
  };
  const auto cutAt = [](int lineNumber) {  // "Begin Script" as line lineNumber
    return
        [lineNumber](QStringList& l) { l = l.mid(0, lineNumber - 1) << "Begin Script" << kLine; };
  };
  const Case cases[] = {
      {"the current layout", [](QStringList&) {},
       [](const FormatSegment& p) {
         EXPECT_EQ(p.ProgramTo, 1);
         EXPECT_EQ(p.DJVoiceFolder, "Jane");
         EXPECT_EQ(p.colorLabel, (RGBColor{10, 20, 30}));
         EXPECT_EQ(p.Script, kLine);
       }},
      {"Begin Script on line 8", cutAt(8),
       [](const FormatSegment& p) {
         EXPECT_EQ(p.artistsepmin, 30);
         EXPECT_EQ(p.DJVoiceFolder, "");
         EXPECT_EQ(p.colorLabel, (RGBColor{153, 204, 226}));
         EXPECT_EQ(p.TitleSepMin, 0);
         EXPECT_EQ(p.PlayiTunesPlaylist, "");
         EXPECT_EQ(p.Script, kLine);
       }},
      {"Begin Script on line 9", cutAt(9),
       [](const FormatSegment& p) {
         EXPECT_EQ(p.DJVoiceFolder, "Jane");
         EXPECT_FALSE(p.StopDate.has_value());
         EXPECT_EQ(p.colorLabel, (RGBColor{153, 204, 226}));
         EXPECT_EQ(p.Script, kLine);
       }},
      {"Begin Script on line 16 with a playlist",
       [&](QStringList& l) {
         // The edit has to come before the cut, and index 14 is the last line that a cut at 16
         // keeps.
         l[14] = "Display=False";
         cutAt(16)(l);
       },
       [](const FormatSegment& p) {
         EXPECT_FALSE(p.Display);
         EXPECT_TRUE(p.PlayRotatediniTunes);
         EXPECT_EQ(p.Script, kLine);
       }},
      {"Begin Script on line 16 without a playlist",
       [&](QStringList& l) {
         l[13] = "\tFalse";
         cutAt(16)(l);
       },
       [](const FormatSegment& p) { EXPECT_FALSE(p.PlayRotatediniTunes); }},
      {"last-week L read as 5", [](QStringList& l) { l[1] = "S_____L/_M____l"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.daysoftheweek, "S_____5/_M____5"); }},
      {"length 0", [](QStringList& l) { l[2] = "0"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.Lengthmins, 60); }},
      {"length empty", [](QStringList& l) { l[2] = ""; },
       [](const FormatSegment& p) { EXPECT_EQ(p.Lengthmins, 60); }},
      {"length 90.7", [](QStringList& l) { l[2] = "90.7"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.Lengthmins, 90); }},
      {"ProgramTo 3", [](QStringList& l) { l[4] = "ProgramTo=3"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.ProgramTo, 0); }},
      {"ProgramTo -1", [](QStringList& l) { l[4] = "programto=-1"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.ProgramTo, 0); }},
      {"ProgramTo 2", [](QStringList& l) { l[4] = "ProgramTo=2"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.ProgramTo, 2); }},
      {"another key on line 5", [](QStringList& l) { l[4] = "Destination=2"; },
       [](const FormatSegment& p) {
         EXPECT_EQ(p.ProgramTo, 0);
         // The unknown key still takes up its line, so the start time after it is read from the
         // right place.
         EXPECT_EQ(p.starttime, "12");
       }},
      {"default voice folder", [](QStringList& l) { l[7] = "default"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.DJVoiceFolder, ""); }},
      {"<cr> in notes", [](QStringList& l) { l[16] = "Notes=a<cr>b<CR>c=d"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.Notes, "a\rb\rc=d"); }},
      {"file forms of the two phrases",
       [](QStringList& l) {
         // The phrases are recognised in any case and on each script line, and they become the
         // short forms used in the record.
         l[22] =
             "Track\t\t\t\tartist separation off\tRock\t\rNext\t\t\t\tArtist off, Unique "
             "off\tJazz\t";
       },
       [](const FormatSegment& p) {
         EXPECT_EQ(p.Script,
                   "Track\t\t\t\ta then h off\tRock\t\rNext\t\t\t\ta, h, then u off\tJazz\t");
       }},
      {"a break line loses its lengths",
       [](QStringList& l) {
         // With the break as its playlist, a line loses fields 3 and 4, the two lengths, and keeps
         // the rest, including the fallback.
         l[22] = "Track\t1\t3:00\t4:00\tx\t" + kBreak + "\tPop\t2\t\t\t\t\t\t";
       },
       [](const FormatSegment& p) {
         EXPECT_EQ(p.Script, "Track\t1\t\t\tx\t" + kBreak + "\tPop\t2\t\t\t\t\t\t");
       }},
      {"backspace removed", [](QStringList& l) { l[22] = "Tr\back\t\t\t\t\tRock\t\b"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.Script, "Track\t\t\t\t\tRock\t"); }},
      {"empty script lines dropped",
       [](QStringList& l) {
         l << ""
           << ""
           << "Next\t\t\t\t\tJazz\t"
           << "";
       },
       [](const FormatSegment& p) { EXPECT_EQ(p.Script, kLine + "\rNext\t\t\t\t\tJazz\t"); }},
      {"colour with two fields", [](QStringList& l) { l[11] = "ColorLabel=10,20"; },
       [](const FormatSegment& p) {
         // The missing third part reads as 0 and not as the blue of the default colour.
         EXPECT_EQ(p.colorLabel, (RGBColor{10, 20, 0}));
       }},
      {"synced in lower case", [](QStringList& l) { l[13] = "Warm Up\ttrue"; },
       [](const FormatSegment& p) { EXPECT_TRUE(p.GlobalRotated); }},
      {"synced any other word", [](QStringList& l) { l[13] = "Warm Up\tyes"; },
       [](const FormatSegment& p) { EXPECT_FALSE(p.GlobalRotated); }},
      {"ISO 8601 start date", [](QStringList& l) { l[8] = "2026-12-01\t90"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.StartDate, at(2026, 12, 1, 1, 30)); }},
      {"en_US stop date", [](QStringList& l) { l[9] = "Mar 14, 2027\t1439"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.StopDate, at(2027, 3, 14, 23, 59)); }},
      {"a date that does not parse", [](QStringList& l) { l[8] = "someday\t5"; },
       [](const FormatSegment& p) { EXPECT_FALSE(p.StartDate.has_value()); }},
      {"flags",
       [](QStringList& l) {
         l[14] = "DISPLAY=FALSE";
         l[20] = "Enabled=false";
       },
       [](const FormatSegment& p) {
         EXPECT_FALSE(p.Display);
         EXPECT_FALSE(p.enabled);
       }},
      {"header in lower case", [](QStringList& l) { l[0] = "quillstone schedule segment"; },
       [](const FormatSegment& p) { EXPECT_EQ(p.Script, kLine); }},
      {"extra lines before Begin Script",
       [](QStringList& l) {
         // Both lines go in at the same index, so "Begin" ends up first. The reader looks for the
         // whole marker line, so neither one starts the script.
         l.insert(21, "Future=1");
         l.insert(21, "Begin");
       },
       [](const FormatSegment& p) { EXPECT_EQ(p.Script, kLine); }},
  };
  // The reader has to recognise the line end by itself, since nothing in the file says which one
  // is used.
  for (const QString separator : {"\r", "\n", "\r\n"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (separator == "\r" ? " (CR)" : " (LF or CR LF)"));
      QStringList lines = currentLayout();
      c.edit(lines);
      const auto p = readLines(lines, separator);
      ASSERT_TRUE(p);
      // The file's lines hold no title, so the name comes from the file name.
      EXPECT_EQ(p->name, "Test");
      c.check(*p);
    }
  }
  // Lines from all the cases would pile up here, so none of these shapes counts as an error.
  EXPECT_TRUE(errorLines.isEmpty()) << errorLines;
}

TEST_F(ProgramFile, aFileWithoutTheHeaderChangesNothing) {
  QStringList lines = currentLayout();
  // The header lacks its last word, and a part of the header is not enough.
  lines[0] = "Quillstone Schedule";
  EXPECT_FALSE(readLines(lines, "\r"));
  EXPECT_TRUE(Module1::FormatSet.empty());
}

TEST_F(ProgramFile, fileNamesCarryNumberAndName) {
  // The number is filled up to three digits and grows beyond them when needed. A slash cannot
  // stand in a file name and is written as a colon.
  EXPECT_EQ(Module1::ProgramFileName(5, "Rock/Pop Hour"), "005 - Rock:Pop Hour");
  EXPECT_EQ(Module1::ProgramFileName(12, "News"), "012 - News");
  EXPECT_EQ(Module1::ProgramFileName(1000, "Big"), "1000 - Big");
  EXPECT_EQ(Module1::ProgramFileName(1, "a\nb"), "001 - a%0Ab");
  // A colon in the title needs its own code, because a plain one is read back as a slash. For the
  // same reason "%" is written as %25, or it could be taken for the start of a code.
  EXPECT_EQ(Module1::ProgramFileName(1, "News: Morning"), "001 - News%3A Morning");
  EXPECT_EQ(Module1::ProgramFileName(1, "50% Off~"), "001 - 50%25 Off%7E");
  EXPECT_EQ(Module1::ProgramFileName(1, "../x"), "001 - ..:x");

  struct Parsed {
    const char* fileName;
    std::optional<int> number;
    QString name;
  };
  // A number too large for an int is held at one above the maximum instead of overflowing. In "50%
  // Off" no two hex digits follow the sign, so the text stays as it is.
  const Parsed table[] = {
      {"005 - Rock:Pop", 5, "Rock/Pop"},
      {"1000 - Big", 1000, "Big"},
      {"000 - Zero", 0, "Zero"},
      {"12345678901 - Huge", Module1::kMaxProgramNumber + 1, "Huge"},
      {"News", std::nullopt, ""},
      {"005-Rock", std::nullopt, ""},
      // Older versions' names with "%" read as they did.
      {"001 - 50% Off", 1, "50% Off"},
      {"001 - News%3A Morning", 1, "News: Morning"},
  };
  for (const Parsed& row : table) {
    SCOPED_TRACE(row.fileName);
    const auto title = Module1::ParseProgramFileName(row.fileName);
    ASSERT_EQ(title.has_value(), row.number.has_value());
    // A name that does not parse has no number or title to compare.
    if (!title) continue;
    EXPECT_EQ(title->number, *row.number);
    EXPECT_EQ(title->name, row.name);
  }
}

TEST_F(ProgramFile, setModeTakesTheSlotFromTheFileName) {
  const QByteArray file = currentLayout().join("\r").toUtf8();
  writeProgramFile("000 - Zero", file);
  writeProgramFile("News", file);
  // Slots are numbered one below the file, so number 0 has none, and "News" carries no number at
  // all. Both files are good inside and are still not added.
  Module1::ReadASegment(-1, scheduleFile("000 - Zero"));
  Module1::ReadASegment(-1, scheduleFile("News"));
  EXPECT_TRUE(Module1::FormatSet.empty());

  // Three records fill slots 0 to 2. File 012 then goes to slot 11, which leaves slots 3 to 10 as
  // null pointers, so code that walks the set has to expect null entries.
  for (int i = 0; i < 3; ++i) Module1::FormatSet.push_back(program(QString::number(i)));
  writeProgramFile("012 - Late:Night", file);
  Module1::ReadASegment(-1, scheduleFile("012 - Late:Night"));
  ASSERT_EQ(Module1::FormatSet.size(), 12u);
  for (int slot = 3; slot <= 10; ++slot) EXPECT_FALSE(Module1::FormatSet[slot]) << slot;
  EXPECT_EQ(Module1::FormatSet[11]->name, "Late/Night");
  EXPECT_EQ(Module1::FormatSet[11]->myIndex, 11);
}

TEST_F(ProgramFile, aShortScriptLineIsKeptAndLogged) {
  // The short line has four TABs and so five fields, one too few to reach the playlist. It is the
  // 24th line of the file, after the 23 of the layout.
  QStringList lines = currentLayout();
  lines << "Short\t\t\t\t"
        << "Next\t\t\t\t\tJazz\t";
  const auto p = readLines(lines, "\r", "003 - Shorts");
  ASSERT_TRUE(p);
  // Dropping the short line would lose part of the user's script on the next save, so it is kept
  // between its neighbours.
  EXPECT_EQ(p->Script, kLine + "\rShort\t\t\t\t\rNext\t\t\t\t\tJazz\t");
  ASSERT_EQ(errorLines.size(), 1);
  EXPECT_TRUE(errorLines[0].contains(scheduleFile("003 - Shorts")));
  EXPECT_TRUE(errorLines[0].contains("line 24"));

  // Saved again, the script keeps all three lines.
  ASSERT_TRUE(p->SaveSettings(3));
  // Emptied so that slot 2 can only hold what was just written.
  Module1::FormatSet.clear();
  Module1::ReadASegment(-1, scheduleFile("003 - Shorts"));
  // Two separators mean three lines.
  EXPECT_EQ(Module1::FormatSet[2]->Script.count('\r'), 2);
}

// No program has a length below 0: such a file reads as the default hour, logged; a
// length of 0 is the old files' way of saying the default, and is not.
TEST_F(ProgramFile, aLengthBelowZeroReadsAsAnHourAndIsLogged) {
  const std::pair<QString, bool> cases[] = {{"-5", true}, {"-99999", true}, {"0", false}};
  for (const auto& [length, logs] : cases) {
    SCOPED_TRACE(length.toStdString());
    // The list keeps growing through the loop, so the count below needs an empty one.
    errorLines.clear();
    QStringList lines = currentLayout();
    lines[2] = length;
    const auto p = readLines(lines, "\r", "004 - Negative");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Lengthmins, 60);
    ASSERT_EQ(errorLines.size(), logs ? 1 : 0);
    if (logs) {
      EXPECT_TRUE(errorLines[0].contains(scheduleFile("004 - Negative")));
      EXPECT_TRUE(errorLines[0].contains(QString("the length %1 is below 1 minute").arg(length)));
    }
  }
}

TEST_F(ProgramFile, inPlaceModeReadsOverTheRecordWithoutResettingIt) {
  // Each value set here shows after the read whether the file replaced it, cleared it or left it
  // alone.
  auto old = program("Old");
  old->StartDate = at(2026, 1, 1);
  old->StopDate = at(2026, 2, 1);
  old->colorLabel = {1, 2, 3};
  old->GlobalRotated = true;
  old->Notes = "keep";
  old->Script = "old script";
  old->TitleSepMin = 9;
  Module1::FormatSet = {old};
  // Cut short after line 9, which holds "Always".
  writeProgramFile("004 - Restored",
                   "Quillstone Schedule Segment\rSMTWTFS\r45\rPref\r"
                   "ProgramTo=1\r4\r10\rBob\rAlways\r");
  // The index decides the slot, so the number 004 is ignored, but the title is still taken from
  // the file name.
  Module1::ReadASegment(0, scheduleFile("004 - Restored"));

  const FormatSegment& r = *Module1::FormatSet[0];
  EXPECT_EQ(Module1::FormatSet.size(), 1u);
  EXPECT_EQ(r.myIndex, 0);
  EXPECT_EQ(r.name, "Restored");
  EXPECT_EQ(r.Lengthmins, 45);
  EXPECT_EQ(r.ProgramTo, 1);
  EXPECT_EQ(r.DJVoiceFolder, "Bob");
  EXPECT_EQ(r.StartDate, at(2026, 1, 1));  // "Always" leaves it
  EXPECT_EQ(r.StopDate, at(2026, 2, 1));   // missing line reads as empty
  EXPECT_EQ(r.colorLabel, (RGBColor{1, 2, 3}));
  EXPECT_TRUE(r.GlobalRotated);
  EXPECT_EQ(r.Notes, "keep");
  // Missing lines do not all act alike: this separation becomes 0 and the script empty, while
  // colour, rotation flag and notes keep their old values.
  EXPECT_EQ(r.TitleSepMin, 0);
  EXPECT_EQ(r.Script, "");

  // A slot outside the set, or one without a record: nothing is read.
  Module1::FormatSet.push_back(nullptr);
  // Slot 1 exists without a record and slot 5 lies past the end. Reading in place neither makes a
  // record nor grows the set, and each attempt logs one line.
  Module1::ReadASegment(1, scheduleFile("004 - Restored"));
  Module1::ReadASegment(5, scheduleFile("004 - Restored"));
  EXPECT_EQ(Module1::FormatSet.size(), 2u);
  EXPECT_FALSE(Module1::FormatSet[1]);
  EXPECT_EQ(errorLines.size(), 2);
}

TEST_F(ProgramFile, writingWithoutTheScheduleFolderWritesNothing) {
  FormatSegment p;
  p.name = "News";
  EXPECT_FALSE(p.SaveSettings(1));
  EXPECT_FALSE(QFileInfo::exists(schedule()));
  // The folder for music is there, so the failure comes from the missing schedule folder alone.
  EXPECT_TRUE(QFileInfo(musicFolder()).isDir());
  EXPECT_EQ(errorLines.size(), 1);
}

TEST_F(ProgramFile, startTimesAndDayMasksBeyondTheSlotsAreLoggedAndDropped) {
  QStringList starts, masks;
  // The starts run 0 to 47 over and over, so the first 48 entries hold each half-hour slot once.
  for (int k = 0; k < 100000; ++k) {
    starts << QString::number(k % 48);
    masks << "SMTWTFS";
  }
  QStringList lines = currentLayout();
  lines[1] = masks.join('/');
  lines[5] = starts.join('/');
  const auto p = readLines(lines, "\r");
  ASSERT_TRUE(p);
  // The first 48 entries are kept in their order and the rest dropped. Starts and masks are cut at
  // the same number, so they still have equally many entries.
  EXPECT_EQ(p->starttime, starts.mid(0, 48).join('/'));
  EXPECT_EQ(p->daysoftheweek, masks.mid(0, 48).join('/'));
  // One log line for the start times and one for the masks, however many entries are dropped.
  ASSERT_EQ(errorLines.size(), 2) << errorLines;
  EXPECT_TRUE(errorLines[0].contains("100000 entries")) << errorLines[0];

  // 48 entries are read as they are, without a log line.
  errorLines.clear();
  lines[5] = starts.mid(0, 48).join('/');
  lines[1] = masks.mid(0, 48).join('/');
  EXPECT_EQ(readLines(lines, "\r")->starttime, lines[5]);
  EXPECT_TRUE(errorLines.isEmpty()) << errorLines;
}

TEST_F(ProgramFile, aPipeInPlaceOfAProgramFileIsPassedOverAtOnce) {
  ASSERT_TRUE(QDir().mkpath(schedule()));
  // Opening a pipe for reading normally waits until someone opens it for writing, so the reader
  // must see what kind of file it is before opening it, or this test would hang. Mode 0600 lets
  // the owner read it, so permissions are not the reason for passing it over.
  ASSERT_EQ(::mkfifo(QFile::encodeName(scheduleFile("002 - Pipe")).constData(), 0600), 0);
  EXPECT_EQ(Module1::ReadSegmentFile(-1, scheduleFile("002 - Pipe")),
            Module1::SegmentRead::PassedOver);
  EXPECT_TRUE(Module1::FormatSet.empty());
}
