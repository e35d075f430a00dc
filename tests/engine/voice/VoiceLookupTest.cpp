/*
 * Checks which voice file a lookup picks for an item's tags and how the voice folders are walked,
 * listed and remembered. The tests put empty files into the folders, ask GetIntroOutroFile() or
 * GetIntroOutro(), and compare the paths; candidates() steps the random source through its range
 * to collect every file a lookup could give. Listings are kept for one build, so files added later
 * count after nextBuild(). Separate tests check the functions that turn tags into keys and keys
 * into file names.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QSet>

#include "engine/voice/VoiceStation.h"
#include "platform/FileLabels.h"

namespace {

// The defaults for album, genre and year match no file in these tests, so a case that leaves them
// out cannot be found through them.
QStringList five(const QString& artist, const QString& title, const QString& album = "Alb",
                 const QString& genre = "Gen", const QString& year = "1999") {
  return {artist, title, album, genre, year};
}

}  // namespace

class VoiceLookup : public VoiceStation {
 protected:
  // Every file one lookup can pick, relative to the data folder: the draw is walked
  // through each position it offers.
  QSet<QString> candidates(const QStringList& texts, int kind) {
    QSet<QString> found;
    // Cleared first, because a lookup that draws nothing would otherwise leave the bound of an
    // earlier one to be walked.
    random->lastBound = 0;
    random->position = 0;
    const QString first = program->GetIntroOutroFile(texts, kind);
    if (first.isEmpty()) return found;
    found.insert(relative(first));
    // The first lookup used position 0, so a bound of 2 leaves one more lookup at position 1, and
    // a bound of 0 or 1 leaves none.
    const int bound = random->lastBound;
    for (int p = 1; p < bound; ++p) {
      random->position = p;
      found.insert(relative(program->GetIntroOutroFile(texts, kind)));
    }
    return found;
  }
  QString relative(const QString& path) const { return QDir(musicFolder()).relativeFilePath(path); }
};

TEST_F(VoiceLookup, theLineOrTheProgramChoosesTheVoiceFolder) {
  // The line's voice decides if it is given, with "Default" in any case meaning the main folder;
  // otherwise the program's voice applies. If ".." were followed, it would lead from DJ Voices
  // back to the main folder and find Intros/A.aif, so the empty result shows that it is refused.
  struct Case {
    const char* programVoice;
    const char* lineVoice;
    const char* found;  // the intro "A.aif" that is found, "" none
  } cases[] = {
      {"Anna", "", "DJ Voices/Anna/Intros/A.aif"},
      {"Anna", "Default", "Intros/A.aif"},
      {"Anna", "default", "Intros/A.aif"},
      {"", "", "Intros/A.aif"},
      {"", "Anna", "DJ Voices/Anna/Intros/A.aif"},
      {"Anna", "Ben", ""},  // created empty
      {"Anna", "..", ""},   // no folder name: finds nothing
      {"..", "", ""},
  };
  emptyFile("Intros/A.aif");
  emptyFile("DJ Voices/Anna/Intros/A.aif");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.programVoice) + "/" + c.lineVoice);
    program->DJVoiceFolder = c.programVoice;
    program->DJVoiceFolderByLine = c.lineVoice;
    const QSet<QString> found = candidates(five("A", "T"), 1);
    EXPECT_EQ(found, QString(c.found).isEmpty() ? QSet<QString>() : QSet<QString>{c.found});
  }
  // Looking for a voice that does not exist creates its folder and the Intros folder in it, ready
  // to be filled.
  EXPECT_TRUE(QFileInfo(musicFolder() + "/DJ Voices/Ben/Intros").isDir());
  EXPECT_TRUE(QDir(musicFolder() + "/DJ Voices/Ben/Intros").isEmpty());
  // An empty voice name must mean the main folder; joined into the path as it is, it would have
  // made Intros directly in DJ Voices.
  EXPECT_FALSE(QFileInfo::exists(musicFolder() + "/DJ Voices/Intros"));
}

TEST_F(VoiceLookup, theFirstKeyWithFilesGivesEveryCandidate) {
  // The keys are tried in order, and the first that matches any file supplies all the candidates,
  // however deep they lie. A variant is numbered with one digit other than 0, so -7 counts but -10
  // and -0 do not. The title detail is its first bracket that closes: "Blue (Live) (Remix)" gives
  // "(Live)". Names compare without regard to case or to how an accent is encoded, and a folder
  // called A.aif is no voice file.
  struct Case {
    const char* name;
    QStringList files;  // under Intros
    QStringList texts;
    QSet<QString> found;
  } cases[] = {
      {"artist-title beats artist",
       {"A-T.aif", "A-T-3.aiff", "A.aif"},
       five("A", "T"),
       {"Intros/A-T.aif", "Intros/A-T-3.aiff"}},
      {"key order beats folder depth",
       {"Deep/Deeper/A-T-2.aif", "A.aif"},
       five("A", "T"),
       {"Intros/Deep/Deeper/A-T-2.aif"}},
      {"every file of the key in the tree",
       {"A.aif", "Sub/A-9.aiff"},
       five("A", "T"),
       {"Intros/A.aif", "Intros/Sub/A-9.aiff"}},
      {"one digit only",
       {"A-T-7.aif", "A-T-10.aif", "A-T-0.aif"},
       five("A", "T"),
       {"Intros/A-T-7.aif"}},
      {"title detail", {"(Live).aif"}, five("X", "Blue (Live) (Remix)"), {"Intros/(Live).aif"}},
      {"album shares the bracket",
       {"(Live).aif"},
       five("X", "Blue", "Live"),
       {"Intros/(Live).aif"}},
      {"no detail without a closing bracket",
       {"(Live.aif", "(Live).aif"},
       five("X", "Blue (Live"),
       {}},
      {"empty album", {"().aif"}, five("X", "Y", ""), {"Intros/().aif"}},
      {"genre", {"[Pop].aif"}, five("X", "Y", "Z", "Pop"), {"Intros/[Pop].aif"}},
      {"year", {"[1984].aif"}, five("X", "Y", "Z", "Rock", "1984"), {"Intros/[1984].aif"}},
      {"empty artist", {"-Song.aif"}, five("", "Song"), {"Intros/-Song.aif"}},
      {"case ignored",
       {"the larks-song 01.AIF"},
       five("The Larks", "Song 01"),
       {"Intros/the larks-song 01.AIF"}},
      {"case twins both count",
       {"A-T.aif", "a-t.aif"},
       five("A", "T"),
       {"Intros/A-T.aif", "Intros/a-t.aif"}},
      {"decomposed name",
       {QString("Bjo\u0308rk.aif")},
       five(QString("Bj\u00f6rk"), "T"),
       {QString("Intros/Bjo\u0308rk.aif")}},
      {"metadata files and folders named like voices", {"._A.aif", "A.aif/x"}, five("A", "T"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(musicFolder() + "/Intros").removeRecursively();
    for (const QString& f : c.files) emptyFile("Intros/" + f);
    // The files of the case before are still in the old build's listing, so each case needs a
    // build of its own.
    nextBuild();
    EXPECT_EQ(candidates(c.texts, 1), c.found);
  }
}

TEST_F(VoiceLookup, aFifoIsPassedOver) {
  emptyFile("Intros/A.aif");
  // The key artist-title would beat the plain artist, so A.aif can win just because the FIFO is
  // not accepted. Opening a FIFO to read it can block until a writer comes, which is why the test
  // also checks that the lookup returns.
  const QString fifo = musicFolder() + "/Intros/A-T.aif";
  ASSERT_TRUE(returnsBesideFifo(
      fifo, [&] { EXPECT_EQ(candidates(five("A", "T"), 1), QSet<QString>{"Intros/A.aif"}); }));
}

TEST_F(VoiceLookup, tagsAreCleanedAsVoiceFilesAreNamed) {
  // In the artist "/" becomes "_", in the genre ": " becomes "- ", and a colon without a space
  // after it, as in "A:B", stays.
  emptyFile("Intros/AC_DC.aif");
  emptyFile("Intros/[Pop- Rock].aif");
  emptyFile("Outros/A:B-T.aif");
  const QStringList none(5, QString());
  // The empty texts stand first here because an intro is looked up by the last five; for the outro
  // below the order is reversed.
  EXPECT_GT(program->GetIntroOutro(none + five("AC/DC", "T"), 1), 0);
  EXPECT_GT(program->GetIntroOutro(none + five("Q", "T", "Z", "Pop: Rock"), 1), 0);
  EXPECT_GT(program->GetIntroOutro(five("A:B", "T") + none, 2), 0);
  // A genre that keeps its "/" is never a file name.
  EXPECT_EQ(program->GetIntroOutro(none + five("Q", "T", "Z", "a/b"), 1), 0);
  const QStringList lines = program->outprogram.split('\r', Qt::SkipEmptyParts);
  // Three of the four calls found a file, and the one that returned 0 added no line.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].contains("AC_DC.aif"));
  EXPECT_TRUE(lines[1].contains("/[Pop-%20Rock].aif"));
  EXPECT_TRUE(lines[2].contains("A:B-T.aif"));
}

TEST_F(VoiceLookup, connectorsRotateInNameOrder) {
  // The order goes by file name alone and ignores case. By path, Sub/a.aif would come last, and by
  // character code B.AIFF would come before a.aif. The text file does not count.
  for (const char* f : {"c.aif", "Sub/a.aif", "B.AIFF", "notes.txt"})
    emptyFile(QString("Combo Connectors/") + f);
  const QStringList none(5, "ignored");
  QStringList picks;
  QList<int> stored;
  for (int i = 0; i < 4; ++i) {
    picks.append(QFileInfo(program->GetIntroOutroFile(none, 3)).fileName());
    stored.append(Module1::ComboConnectorRotation);
  }
  EXPECT_EQ(picks, QStringList({"a.aif", "B.AIFF", "c.aif", "a.aif"}));
  // The stored number is the position of the next pick: after the third of three files it goes
  // back to 0.
  EXPECT_EQ(stored, QList<int>({1, 2, 0, 1}));
  // A stored position past the end, as after connectors were removed, starts again at the first
  // file. Taking 5 modulo 3 would have given position 2 and c.aif instead.
  Module1::ComboConnectorRotation = 5;
  EXPECT_EQ(QFileInfo(program->GetIntroOutroFile(none, 3)).fileName(), "a.aif");
  EXPECT_EQ(Module1::ComboConnectorRotation, 1);

  // One connector is always used and the rotation stays; none leaves it alone too.
  program->DJVoiceFolderByLine = "Solo";
  emptyFile("DJ Voices/Solo/Combo Connectors/only.aif");
  // The stored position 1 lies beyond a list of one file, but it is neither used nor changed here.
  EXPECT_TRUE(program->GetIntroOutroFile(none, 3).endsWith("only.aif"));
  EXPECT_EQ(Module1::ComboConnectorRotation, 1);
  program->DJVoiceFolderByLine = "Empty";
  EXPECT_TRUE(program->GetIntroOutroFile(none, 3).isEmpty());
  EXPECT_EQ(Module1::ComboConnectorRotation, 1);
  EXPECT_TRUE(QFileInfo(musicFolder() + "/DJ Voices/Empty/Combo Connectors").isDir());
}

TEST_F(VoiceLookup, theWalkIsDepthFirstInNameOrderAndEndsOnLinkLoops) {
  const QString intros = musicFolder() + "/Intros";
  for (const char* f : {"Spring/Week 1", "Spring/Week 2", ".hidden", "Summer"})
    QDir().mkpath(intros + '/' + f);
  // This link leads from Week 1 back to Spring, so a walk that followed it each time would not
  // end.
  ASSERT_EQ(::symlink("..", QFile::encodeName(intros + "/Spring/Week 1/up").constData()), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(intros + "/Summer").constData(),
                      QFile::encodeName(intros + "/Spring/Summer link").constData()),
            0);
  program->fd.clear();
  program->SearchforDirs(intros);
  QStringList walked;
  for (const QString& f : program->fd) walked.append(QDir(intros).relativeFilePath(f));
  // A real folder is entered once, under the first path that reaches it. "Spring/Summer link"
  // comes before "Summer" and leads to the same folder, so "Summer" itself is missing, and the
  // link "up" is missing because Spring was already walked.
  EXPECT_EQ(walked, QStringList({".", ".hidden", "Spring", "Spring/Summer link", "Spring/Week 1",
                                 "Spring/Week 2"}));
}

TEST_F(VoiceLookup, eachFolderIsListedOnceABuild) {
  emptyFile("Intros/Sub/A.aif");
  emptyFile("Intros/Other/x.aif");
  // The first lookup fills the listings, and the count after it is the base for the checks below.
  program->GetIntroOutroFile(five("Q", "T"), 1);  // the data folder's and the tree's
  const int first = engine::voice::ListingCount();
  // Other tags in the same build are served from the listings already read, so the count must not
  // rise.
  for (int i = 0; i < 5; ++i) program->GetIntroOutroFile(five("A", "T"), 1);
  EXPECT_EQ(engine::voice::ListingCount(), first);
  // A file added during a build counts from the next build.
  emptyFile("Intros/A-T.aif");
  // The new file would win by its key, so getting Sub/A.aif shows that the build still uses its
  // old listing.
  EXPECT_TRUE(program->GetIntroOutroFile(five("A", "T"), 1).endsWith("Sub/A.aif"));
  nextBuild();
  EXPECT_TRUE(program->GetIntroOutroFile(five("A", "T"), 1).endsWith("Intros/A-T.aif"));
  EXPECT_EQ(engine::voice::ListingCount(), first + 3);  // Intros, Other, Sub again
  // A listed file that is gone is passed over: the next key serves.
  QFile::remove(musicFolder() + "/Intros/A-T.aif");
  // No new build was started, so the listing still names A-T.aif; the file's existence must
  // therefore be checked when it is picked.
  EXPECT_TRUE(program->GetIntroOutroFile(five("A", "T"), 1).endsWith("Sub/A.aif"));
}

TEST_F(VoiceLookup, anUnreadableFolderIsLoggedOnceABuildAndPassedOver) {
  // The folder is made unreadable through its permission bits, which do not hold root back.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  emptyFile("Intros/Locked/A.aif");
  emptyFile("Intros/A.aif");
  ::chmod(QFile::encodeName(musicFolder() + "/Intros/Locked").constData(), 0);
  EXPECT_EQ(candidates(five("A", "T"), 1), QSet<QString>{"Intros/A.aif"});
  // A second round of lookups in the same build meets the locked folder again but must not add
  // another log line.
  candidates(five("A", "T"), 1);
  ::chmod(QFile::encodeName(musicFolder() + "/Intros/Locked").constData(), 0700);
  EXPECT_EQ(errorLog().count("Cannot read the voice folder"), 1);
}

TEST_F(VoiceLookup, picksAreLabelledByKind) {
  const QString intro = emptyFile("Intros/A.aif");
  const QString outro = emptyFile("Outros/A.aif");
  const QString connector = emptyFile("Combo Connectors/c.aif");
  // This finds out whether labels can be stored and also gives the connector the label 4, which
  // the last check expects to find unchanged.
  if (!platform::FileLabels::setLabel(connector, 4)) GTEST_SKIP() << "no user xattrs here";
  program->GetIntroOutroFile(five("A", "T"), 1);
  program->GetIntroOutroFile(five("A", "T"), 2);
  program->GetIntroOutroFile(five("A", "T"), 3);
  EXPECT_EQ(platform::FileLabels::label(intro), 2);
  EXPECT_EQ(platform::FileLabels::label(outro), 6);
  EXPECT_EQ(platform::FileLabels::label(connector), 4);  // connectors keep theirs
}

// The keys that the voicework page names its files by are those the lookup asks for.
TEST(VoiceKeys, keepEveryNameOneComponentOfItsFolder) {
  using engine::voice::VoiceKey;
  // The column decides the brackets: none for 2 and 3, round for 4, square for 5 and 6. A slash
  // becomes a colon, so "a/../b" turns into the single name "a:..:b" and cannot lead to another
  // folder. Control characters are dropped.
  const struct {
    int column;
    QString text, key;
  } cases[] = {
      {2, "AC_DC-Back In Black", "AC_DC-Back In Black"},
      {3, "Tom & Ann", "Tom & Ann"},
      {4, "Sessions", "(Sessions)"},
      {4, "", "()"},
      {5, "Rock/Pop", "[Rock:Pop]"},
      {5, "Pop: Rock", "[Pop- Rock]"},
      {6, "1999", "[1999]"},
      {6, "", "[]"},
      {3, "a/../b", "a:..:b"},
      {3, QString("x\ty") + QChar(0x7f) + QChar(0x85) + "z\n", "xyz"},
      {3, "..", ".."},
  };
  for (const auto& c : cases) EXPECT_EQ(VoiceKey(c.column, c.text), c.key) << c.text.toStdString();
  // A long key is cut at a whole character so that its longest name fits 255 bytes.
  const QString longText = QString(300, QChar(0x00e9));  // two bytes each
  const QString cut = VoiceKey(3, longText);
  // The longest ending, "-9.aiff", takes 7 bytes, which leaves 248 for the key. That is 124 of
  // these two-byte letters, and 248 + 7 = 255.
  EXPECT_LE(engine::voice::VoiceFileName(cut, 9, ".aiff").toUtf8().size(), 255);
  EXPECT_GE(engine::voice::VoiceFileName(cut, 9, ".aiff").toUtf8().size(), 254);
  const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(80);
  const QString cutEmoji = VoiceKey(3, emoji);
  // Each emoji is two QChars and four bytes, so a cut in the middle would leave a high surrogate
  // at the end. 62 whole ones fill the 248 bytes.
  EXPECT_FALSE(cutEmoji.back().isHighSurrogate());
  EXPECT_LE(engine::voice::VoiceFileName(cutEmoji, 9, ".aiff").toUtf8().size(), 255);
  EXPECT_FALSE(VoiceKey(3, longText).contains('/'));
  // Plain ASCII around the cut: 248 characters fit, 249 lose the last.
  EXPECT_EQ(VoiceKey(3, QString(248, 'a')), QString(248, 'a'));
  EXPECT_EQ(VoiceKey(3, QString(249, 'a')), QString(248, 'a'));
  // The brackets count towards the 248 bytes, so 246 letters between them just fit.
  EXPECT_EQ(VoiceKey(4, QString(246, 'a')), "(" + QString(246, 'a') + ")");

  // The names' keys: NFC and case folded, ASCII lowered.
  const struct {
    // An "o" followed by a combining diaeresis becomes the single letter "ö", and the Kelvin sign
    // becomes a plain "k". The Greek word ends in the ordinary sigma, not the final form, so the
    // key does not depend on a letter's place in the word.
    QString name, key;
  } names[] = {
      {"ABBA-9.AIF", "abba-9.aif"},
      {"abba.aif", "abba.aif"},
      {"[Rock:Pop] @~", "[rock:pop] @~"},
      {QString("Bjo") + QChar(0x0308) + "rk.AIF", "björk.aif"},
      {"ΣΊΣΥΦΟΣ", "σίσυφοσ"},
      {QChar(0x212A) + QString("elvin"), "kelvin"},
  };
  for (const auto& n : names)
    EXPECT_EQ(engine::voice::NameKey(n.name), n.key) << n.name.toStdString();

  // Number 0 means the unnumbered file, and ".aif" is used unless another ending is given.
  EXPECT_EQ(engine::voice::VoiceFileName("Blue", 0), "Blue.aif");
  EXPECT_EQ(engine::voice::VoiceFileName("Blue", 3), "Blue-3.aif");
  EXPECT_EQ(engine::voice::VoiceFileName("Blue", 9, ".aiff"), "Blue-9.aiff");
}

TEST_F(VoiceLookup, aGenreWithASlashFindsTheNameThePageMakes) {
  // A file name cannot contain "/", so the lookup has to turn the genre "Rock/Pop" into the same
  // "[Rock:Pop]" that the file is named by.
  emptyFile("Intros/[Rock:Pop].aif");
  EXPECT_EQ(candidates(five("Q", "T", "Z", "Rock/Pop"), 1), QSet<QString>{"Intros/[Rock:Pop].aif"});
}

TEST_F(VoiceLookup, aListingReadOutsideABuildLeavesTheBuildsListings) {
  emptyFile("Intros/A.aif");
  EXPECT_TRUE(program->GetIntroOutroFile(five("A", "T"), 1).endsWith("Intros/A.aif"));
  emptyFile("Intros/A-T.aif");
  const engine::voice::FolderListing now = engine::voice::ReadListing(musicFolder() + "/Intros");
  // The direct reading sees the new file at once. "A-T.aif" comes first because "-" sorts before
  // ".".
  EXPECT_EQ(now.files, (QStringList{"A-T.aif", "A.aif"}));
  // The build still goes by what it listed; its next build sees the new file.
  EXPECT_TRUE(program->GetIntroOutroFile(five("A", "T"), 1).endsWith("Intros/A.aif"));
  nextBuild();
  EXPECT_TRUE(program->GetIntroOutroFile(five("A", "T"), 1).endsWith("Intros/A-T.aif"));
  // A folder that is missing is reported as not readable, which tells it apart from one that is
  // empty.
  EXPECT_FALSE(engine::voice::ReadListing(musicFolder() + "/Missing").readable);
}
