/*
 * Checks how outros, connectors and intros are found, joined with sox into files in the Combos
 * folder, and placed as item lines. Most tests go through GetIntroOutro(), whose texts hold the
 * outgoing item's five tags and then the incoming item's; others call GetOutroIntroCombo() with
 * paths directly. The results are judged from the files on disk, the lines in outprogram and the
 * logs. Further tests cover what a failed join leaves behind and how old combos and leftover work
 * files are cleared. Folder contents are remembered within a build, so nextBuild() comes between
 * changing voice files and looking them up again.
 */
#include <sys/stat.h>
#include <utime.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <optional>
#include <vector>

#include "engine/output/ItemLine.h"
#include "engine/voice/VoiceStation.h"
#include "platform/FileLabels.h"
#include "store/LogHook.h"
#include "support/FileSizeLimit.h"

namespace {

// The first five texts describe the outgoing item, which an outro is looked up by, and the last
// five the incoming item, which an intro is looked up by. Just the artists vary, so files named
// "O" and "I" match one side each.
QStringList texts(const QString& outgoingArtist, const QString& incomingArtist) {
  return {outgoingArtist, "T", "Alb", "Gen", "1999", incomingArtist, "T", "Alb", "Gen", "1999"};
}

// Hidden work files left in a folder.
QStringList hiddenFiles(const QString& folder) {
  // Names with a leading dot are left out of a listing unless QDir::Hidden is given; the filter
  // then drops the ordinary files again.
  return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
}

}  // namespace

class Combos : public VoiceStation {
 protected:
  QString combos() const { return musicFolder() + "/Combos"; }
  QString itemLocation(int line) const {
    return ItemLine::field(program->outprogram.split('\r', Qt::SkipEmptyParts).value(line), 2);
  }
};

TEST_F(Combos, whatIsFoundDecidesTheFileToPlay) {
  // With both an outro and an intro the combo is called "O + I.aif" whether or not a connector
  // lies between them. The connector gives its name just when it replaces one of the two, as in "O
  // + C.aif".
  struct Case {
    bool outro, intro, connector;
    const char* played;  // file name placed, "" nothing
  } cases[] = {
      {false, false, false, ""},        {false, true, false, "I.aif"},
      {true, false, false, "O.aif"},    {false, false, true, "C.aif"},
      {true, false, true, "O + C.aif"}, {false, true, true, "C + I.aif"},
      {true, true, false, "O + I.aif"}, {true, true, true, "O + I.aif"},
  };
  const QString outro = tone("Outros/O.aif", 1.0);
  const QString intro = tone("Intros/I.aif", 1.5);
  const QString connector = tone("Combo Connectors/C.aif", 0.5);
  const QString hold = musicFolder() + "/held/";
  QDir().mkpath(hold);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.played);
    // Files not wanted in this case wait outside the voice tree.
    for (auto [wanted, path] :
         {std::pair{c.outro, outro}, {c.intro, intro}, {c.connector, connector}}) {
      // The parent folder is added to the name, so Intros/I.aif waits as held/I.aifIntros and two
      // files with the same name in different folders could not collide.
      const QString away = hold + QFileInfo(path).fileName() + QFileInfo(path).dir().dirName();
      // Both moves check where the file is now, because consecutive cases may want it in the same
      // place.
      if (wanted && !QFileInfo::exists(path)) QFile::rename(away, path);
      if (!wanted && QFileInfo::exists(path)) QFile::rename(path, away);
    }
    // The voice folders were listed in the build before, so the moved files count from a new build
    // on.
    nextBuild();
    Logging::ResetState();
    const double length = program->GetIntroOutro(texts("O", "I"), 3);
    if (QString(c.played).isEmpty()) {
      EXPECT_EQ(length, 0);
      EXPECT_TRUE(program->outprogram.isEmpty());
      continue;
    }
    EXPECT_EQ(length, 1.0);  // durations are not measured by default
    const QString line = program->outprogram.split('\r', Qt::SkipEmptyParts).value(0);
    // The location is a URL, so "O + C.aif" appears as "O%20+%20C.aif". The leading slash makes
    // sure the whole file name is compared.
    EXPECT_TRUE(ItemLine::field(line, 2).endsWith("/" + QString(c.played).replace(" ", "%20")))
        << line.toStdString();
    // A single outro placed through kind 3 has "true" here as well, while one placed through kind
    // 2 has "false".
    EXPECT_EQ(ItemLine::field(line, 3), "true");
    EXPECT_EQ(ItemLine::field(line, 6), "Evening Set");
    EXPECT_TRUE(log().contains("Added combo ")) << log().toStdString();
    // Cleared so that the next case's line is the first again, which is the one that carries the
    // set name.
    program->outprogram.clear();
  }
  // The full combo plays outro, connector and intro in the combo format.
  const QString full = combos() + "/O + I.aif";
  EXPECT_EQ(soxi("-c", full), "2");
  EXPECT_EQ(soxi("-r", full), "44100");
  EXPECT_EQ(soxi("-b", full), "24");
  // The last case wrote this file: 1.0 + 0.5 + 1.5 seconds are 132300 frames. The case before it
  // used the same name without the connector, with 2.5 seconds or 110250 frames, so the length
  // shows that the combo was made anew.
  EXPECT_EQ(soxi("-s", full), QString::number(3 * 44100));
  EXPECT_TRUE(hiddenFiles(combos()).isEmpty());
  // Setting a label on the outro tests whether the file system stores labels at all; where it does
  // not, the combo's label is not checked.
  if (platform::FileLabels::setLabel(outro, 0)) EXPECT_EQ(platform::FileLabels::label(full), 7);
}

TEST_F(Combos, introsOutrosAndTheirItemLines) {
  tone("Intros/A.aif", 0.2);
  tone("Outros/A.aif", 0.2);
  const QStringList none(5, QString());
  const QStringList a{"A", "T", "Alb", "Gen", "1999"};
  EXPECT_EQ(program->GetIntroOutro(none + none, 2), 0);  // no outro: nothing
  EXPECT_EQ(program->GetIntroOutro(a + none, 2), 1.0);
  EXPECT_EQ(program->GetIntroOutro(none + a, 1), 1.0);
  // Kind 4 places nothing, although both an intro and an outro exist for the artist.
  EXPECT_EQ(program->GetIntroOutro(a + a, 4), 0);
  // The same intro call that returned 1.0 above returns 0 once currentStarttime is 48.
  program->currentStarttime = 48;
  EXPECT_EQ(program->GetIntroOutro(none + a, 1), 0);
  const QStringList lines = program->outprogram.split('\r', Qt::SkipEmptyParts);
  // Two of the five calls returned a length, and just those two left a line.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(ItemLine::field(lines[0], 3), "false");
  EXPECT_EQ(ItemLine::field(lines[0], 4), "-1");
  EXPECT_EQ(ItemLine::field(lines[0], 6), "Evening Set");
  EXPECT_EQ(ItemLine::field(lines[1], 3), "true");
  EXPECT_EQ(ItemLine::field(lines[1], 6), "");
  EXPECT_EQ(ItemLine::field(lines[1], 14), "Evening " + Module1::HourArray[36]);
  EXPECT_TRUE(log().contains("Added outro " + musicFolder() + "/Outros/A.aif"));
  EXPECT_TRUE(log().contains("Added intro " + musicFolder() + "/Intros/A.aif"));
}

TEST_F(Combos, onlyInputsOnDiskAreJoined) {
  // A join needs at least two inputs that exist, and they may be any two of the three. A lone
  // first or second input is returned as it is, while a lone middle gives nothing.
  struct Case {
    bool middleGiven, first, second, middle;
    const char* outcome;  // "join", "first", "second" or "none"
  } cases[] = {
      {false, true, false, false, "first"}, {false, false, true, false, "second"},
      {false, false, false, false, "none"}, {false, true, true, false, "join"},
      {true, true, true, true, "join"},     {true, true, true, false, "join"},
      {true, true, false, true, "join"},    {true, true, false, false, "first"},
      {true, false, true, true, "join"},    {true, false, true, false, "second"},
      {true, false, false, true, "none"},   {true, false, false, false, "none"},
  };
  const QString first = tone("in/Tom Outro.aif", 0.3);
  const QString second = tone("in/Tom Intro.aif", 0.4);
  const QString middle = tone("in/Link.aif", 0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.middleGiven << c.first << c.second << c.middle);
    // Removed before each case, so that the folder's existence afterwards proves that a join was
    // started.
    QDir(combos()).removeRecursively();
    auto input = [&](const QString& path, bool there) {
      // A missing input keeps its file name and changes just its folder, so the expected combo
      // name stays the same for each join.
      return there ? path : musicFolder() + "/gone/" + QFileInfo(path).fileName();
    };
    const QString made =
        program->GetOutroIntroCombo(input(first, c.first), input(second, c.second),
                                    c.middleGiven ? input(middle, c.middle) : QString());
    const QString outcome(c.outcome);
    if (outcome == "none") EXPECT_TRUE(made.isEmpty());
    if (outcome == "first") EXPECT_EQ(made, first);
    if (outcome == "second") EXPECT_EQ(made, second);
    // No join is started for one input: the Combos folder is not even made.
    if (outcome != "join") EXPECT_FALSE(QFileInfo::exists(combos()));
    if (outcome == "join") {
      ASSERT_EQ(made, combos() + "/Tom Outro + Tom Intro.aif");
      // The flags count as 0 or 1: first and middle alone give 0.3 + 0.5 = 0.8 seconds, or 35280
      // frames. Rounding is needed because the product may come out slightly below the whole
      // number.
      const double seconds = 0.3 * c.first + 0.4 * c.second + 0.5 * (c.middleGiven && c.middle);
      EXPECT_EQ(soxi("-s", made), QString::number(qRound(seconds * 44100)));
    }
  }
}

TEST_F(Combos, namesComeFromTheFirstAndSecondInputs) {
  // Several audio endings are taken off in turn, so "Take.aiff.aif" gives "Take", but ".wav"
  // stays. Quotes, "$", "|" and a leading "-" must reach the file name unchanged and not be read
  // as shell syntax or options.
  struct Case {
    const char* first;
    const char* second;
    const char* combo;
  } cases[] = {
      {"Take.aiff.aif", "Tom Intro.aif", "Take + Tom Intro.aif"},
      {"Talk.wav", "Tom Intro.aif", "Talk.wav + Tom Intro.aif"},
      {"-Song.aif", "A|B.aif", "-Song + A|B.aif"},
      {"it's \"x\" $HOME.aif", "|x.aif", "it's \"x\" $HOME + |x.aif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combo);
    const QString a = tone(QString("in/") + c.first, 0.2);
    const QString b = tone(QString("in/") + c.second, 0.2);
    const QString made = program->GetOutroIntroCombo(a, b, QString());
    EXPECT_EQ(made, combos() + '/' + c.combo) << errorLog().toStdString();
    // Each tone lasts 0.2 seconds, or 8820 frames, so the combo's length shows that both inputs
    // were really read.
    EXPECT_EQ(soxi("-s", made), QString::number(2 * 8820));
  }
  // A name too long for the file system is cut before its ".aif".
  const QString longName = QString(200, 'x') + ".aif";
  // The full name would take 200 + 3 + 200 + 4 = 407 bytes, so it is cut to 251 and ".aif" makes
  // 255. Upper case gives the second input a name of its own.
  const QString made = program->GetOutroIntroCombo(tone("in/" + longName, 0.1),
                                                   tone("in/" + longName.toUpper(), 0.1), {});
  EXPECT_EQ(QFileInfo(made).fileName().toUtf8().size(), 255);
  EXPECT_TRUE(made.endsWith(".aif"));
}

TEST_F(Combos, aFailedJoinPlacesNothingAndKeepsTheOldCombo) {
  const QString outro = tone("Outros/O.aif", 0.3);
  tone("Intros/I.aif", 0.3);
  ASSERT_GT(program->GetIntroOutro(texts("O", "I"), 3), 0);
  const QString combo = combos() + "/O + I.aif";
  const QByteArray old = readFile(combo);
  ASSERT_FALSE(old.isEmpty());
  // A reader that holds the old combo reads it whole while a new one replaces it.
  QFile reader(combo);
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
  // Part of the old file is read now and the rest after the new join. The two parts fit together
  // just if the new combo takes the old one's name as a separate file and is not written into the
  // open one.
  const QByteArray head = reader.read(100);
  tone("Outros/O.aif", 0.6);
  nextBuild();
  ASSERT_GT(program->GetIntroOutro(texts("O", "I"), 3), 0);
  EXPECT_EQ(head + reader.readAll(), old);
  // The longer outro gives 0.6 + 0.3 = 0.9 seconds, or 39690 frames, so this cannot be the old
  // combo of 0.6 seconds.
  EXPECT_EQ(soxi("-s", combo), QString::number(qRound(0.9 * 44100)));
  const QByteArray replaced = readFile(combo);

  struct Failure {
    const char* name;
    std::function<void()> arrange;
  } failures[] = {
      {"text file named .aif", [&] { writeFile(outro, "not audio"); }},
      {"full disk", [] {}},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    f.arrange();
    nextBuild();
    // The successful join above left a line here, which would hide whether the failed one added
    // any.
    program->outprogram.clear();
    Logging::ResetState();
    {
      std::optional<FileSizeLimit> full;
      // A combo of 39690 frames at six bytes each needs about 238000 bytes, far more than 20000.
      // The optional ends the limit with the block, before the logs and the folder are checked.
      if (QString(f.name) == "full disk") full.emplace(20000);
      EXPECT_EQ(program->GetIntroOutro(texts("O", "I"), 3), 0);
    }
    EXPECT_TRUE(program->outprogram.isEmpty());
    EXPECT_EQ(readFile(combo), replaced);
    EXPECT_TRUE(hiddenFiles(combos()).isEmpty()) << hiddenFiles(combos()).join(',').toStdString();
    EXPECT_TRUE(errorLog().contains("O + I.aif was reported not to exist after creating."));
    EXPECT_TRUE(errorLog().contains("sox could not make")) << errorLog().toStdString();
    if (QString(f.name) == "full disk") continue;
    // The outro is made playable again, so that the next pass fails for want of space and not
    // because of a bad input.
    tone("Outros/O.aif", 0.6);
  }
}

TEST_F(Combos, withoutSoxNoCombosAndOneErrorLineABuild) {
  tone("Outros/O.aif", 0.2);
  tone("Intros/I.aif", 0.2);
  const QByteArray path = qgetenv("PATH");
  // With an empty PATH the search for sox finds nothing. The variable belongs to the whole
  // process, so it is put back before anything else needs the tools.
  qputenv("PATH", "");
  EXPECT_EQ(program->GetIntroOutro(texts("O", "I"), 3), 0);
  // The second call in the same build fails like the first but must not log the missing program
  // again.
  EXPECT_EQ(program->GetIntroOutro(texts("O", "I"), 3), 0);
  qputenv("PATH", path);
  EXPECT_TRUE(program->outprogram.isEmpty());
  EXPECT_EQ(errorLog().count("sox was not found"), 1);
  EXPECT_TRUE(QFileInfo(combos()).isDir());
  EXPECT_TRUE(QDir(combos()).isEmpty());
}

TEST_F(Combos, pruningRemovesWhatIsOlderThanAWeek) {
  // Start at the beginning of a second, so that "now" is the same second for the test
  // and the pruning.
  QThread::msleep(1000 - QDateTime::currentMSecsSinceEpoch() % 1000 + 20);
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  auto aged = [](const QString& path, qint64 seconds) {
    utimbuf times{time_t(seconds), time_t(seconds)};
    ::utime(QFile::encodeName(path).constData(), &times);
  };
  // A week is 7 * 86400 = 604800 seconds. A file of just that age stays and one of 604801 goes.
  // Old folders go if they are empty, but one with a file in it stays.
  struct Case {
    const char* name;
    qint64 age;
    bool folder;
    bool stays;
  } cases[] = {
      {"exactly a week.aif", 604800, false, true},  {"a second more.aif", 604801, false, false},
      {".concTemp-left.aif", 700000, false, false}, {"fresh.aif", 10, false, true},
      {"old empty folder", 700000, true, false},    {"old full folder", 700000, true, true},
  };
  QDir().mkpath(combos());
  for (const Case& c : cases) {
    const QString path = combos() + '/' + c.name;
    if (c.folder) {
      QDir().mkpath(path);
      if (QString(c.name).contains("full")) writeFile(path + "/inside.aif", "x");
    } else {
      writeFile(path, "x");
    }
    // The age is set last, because writing a file into a folder changes that folder's own
    // modification time.
    aged(path, now - c.age);
  }
  Module1::PruneCombosFolder();
  for (const Case& c : cases)
    EXPECT_EQ(QFileInfo::exists(combos() + '/' + c.name), c.stays) << c.name;
  // A missing folder is made.
  QDir(musicFolder()).removeRecursively();
  // The whole data folder is gone by now, so its parent has to be made along with Combos.
  Module1::PruneCombosFolder();
  EXPECT_TRUE(QFileInfo(combos()).isDir());
}

TEST_F(Combos, workFilesThatKilledBuildsLeftGoOnceInTheNextBuild) {
  Logging::Install();
  const QString ended = QString::number(idOfAnEndedProcess());
  const QString own = QString::number(QCoreApplication::applicationPid());
  struct Case {
    QString name;
    bool old;  // last changed two hours ago
    bool stays;
  };
  // The number in a work file's name is the process that made it. If that process has ended or is
  // this one, the file goes at once; if another process still runs, or the name has no number, the
  // age decides. Finished combos and names without the ".aif" ending stay whatever their age.
  const std::vector<Case> cases = {
      {".concTemp-" + ended + "-aB3dE9.aif", false, false},
      {".combo-" + ended + "-Zx81Qa.aif", false, false},
      {".concTemp-" + own + "-aB3dE9.aif", false, false},
      {".concTemp-1-aB3dE9.aif", false, true},  // process 1 always runs
      {".concTemp-1-cC3dE9.aif", true, false},
      {".concTemp-Qw12Er.aif", true, false},  // the names of earlier versions
      {".concTemp-Qw12Et.aif", false, true},
      {"Old + New.aif", true, true},
      {".concTemp-" + ended + "-notes.txt", false, true},
  };
  QDir().mkpath(combos());
  for (const Case& c : cases) {
    ASSERT_TRUE(writeFile(combos() + '/' + c.name, "x"));
    if (c.old) ASSERT_TRUE(changedAgo(combos() + '/' + c.name, 7200));
  }
  const QString outro = tone("in/O.aif", 0.2);
  const QString intro = tone("in/I.aif", 0.2);
  // The cleanup runs as part of the first join of a build, so a join is made here just to start
  // it.
  ASSERT_FALSE(program->GetOutroIntroCombo(outro, intro, {}).isEmpty());
  for (const Case& c : cases)
    EXPECT_EQ(QFileInfo::exists(combos() + '/' + c.name), c.stays) << c.name.toStdString();
  // The count matches the five cases with `stays` false.
  EXPECT_TRUE(
      log().contains("Removed 5 combo work files of builds that did not finish from " + combos()))
      << log().toStdString();

  // Within one build the folder is looked through once; the next build looks again.
  const QString late = combos() + "/.concTemp-" + ended + "-late01.aif";
  ASSERT_TRUE(writeFile(late, "x"));
  ASSERT_FALSE(program->GetOutroIntroCombo(outro, intro, {}).isEmpty());
  // This name would be removed at the start of a build, so its survival shows that the second join
  // did not search the folder again.
  EXPECT_TRUE(QFileInfo::exists(late));
  nextBuild();
  ASSERT_FALSE(program->GetOutroIntroCombo(outro, intro, {}).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(late));
  LogHook::Install({}, {});
}

TEST_F(Combos, aSilentMiddleLeavesExactlyItsSpanSilent) {
  const QString first = tone("in/A.aif", 0.5);
  const QString second = tone("in/B.aif", 0.5);
  const QString middle = musicFolder() + "/in/quiet.aif";
  // The silence is 48000 Hz, mono and 16 bit, unlike the combo, so it has to be converted: its
  // 12000 frames become 11025 at 44100 Hz.
  ASSERT_TRUE(testaudio::run(
      "sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", middle, "trim", "0", "0.25"}));
  const QString combo = program->GetOutroIntroCombo(first, second, middle);
  ASSERT_FALSE(combo.isEmpty());
  const QByteArray bytes = readFile(combo);
  const qint64 start = testaudio::aiffSoundStart(combo);
  ASSERT_GT(start, 0);
  // 24-bit big-endian stereo, six bytes a frame: the loudest sample of a span of frames.
  auto loudest = [&](qint64 from, qint64 to) {
    int peak = 0;
    // A frame holds two samples of three bytes, so k counts samples: frame 22050 begins at sample
    // 44100, which is 132300 bytes after the start of the sound.
    for (qint64 k = from * 2; k < to * 2; ++k) {
      const auto* b = reinterpret_cast<const uchar*>(bytes.constData() + start + k * 3);
      int v = (b[0] << 16) | (b[1] << 8) | b[2];
      // Bit 23 is the sign: 0xFFFFFF is 16777215, and subtracting 0x1000000 gives -1.
      if (v & 0x800000) v -= 0x1000000;
      peak = std::max(peak, std::abs(v));
    }
    return peak;
  };
  // The sound must run to the end of the file: 55125 frames of six bytes are 330750 bytes. This
  // also keeps the reads below within the data, so it has to come before them.
  ASSERT_EQ(bytes.size(), start + (22050 + 11025 + 22050) * 6);
  // The connector's span holds only sox's dither (below -80 dBFS); the tones around it
  // reach it on either side.
  const int full = 1 << 23;
  // The bound is 8388608 / 10000, so samples up to 837 pass.
  EXPECT_LT(loudest(22050, 22050 + 11025), full / 10000);
  // The last 60 frames before the silence, about 1.4 ms, must still reach a quarter of full scale,
  // which rules out a gap or a long fade at the join. The next line checks the same on the other
  // side.
  EXPECT_GT(loudest(22050 - 60, 22050), full / 4);
  EXPECT_GT(loudest(22050 + 11025, 22050 + 11025 + 60), full / 4);
  EXPECT_EQ(soxi("-s", combo), QString::number(22050 + 11025 + 22050));
}
