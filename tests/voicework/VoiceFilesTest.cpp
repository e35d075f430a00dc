#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/voice/VoiceInserts.h"
#include "log/Logging.h"
#include "platform/Dialogs.h"
#include "platform/FileLabels.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "support/PositionSource.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/TestStation.h"
#include "voicework/VoiceFiles.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"
#include "voicework/shim/ShimChild.h"

namespace {

// Answers the application chooser with a set path (empty: cancel).
class Chooser : public platform::Dialogs {
 public:
  void alert(const QString&, const QString&, int) override {}
  bool automationQuestion(const QString&, const QString&, int) override { return false; }
  QString chooseApplication(const QString& title, const QString&, const QString&) override {
    asked << title;
    return answer;
  }
  QString answer;
  QStringList asked;
};

class VoiceFiles : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    platform::Folders::forgetKept();
    Voicework::SetDisplay(&display);
    platform::registerDialogs(&chooser);
  }
  void TearDown() override {
    platform::registerDialogs(nullptr);
    Voicework::SetDisplay(nullptr);
    TestStation::TearDown();
  }
  QString folder(const QString& relative) const { return musicFolder() + "/" + relative; }
  void touch(const QString& relative) { ASSERT_TRUE(writeFile(folder(relative), "")); }
  // Rows with these texts of the key columns (artist-title, artist, album, genre, year).
  static void setRows(const QList<QStringList>& keyTexts) {
    std::vector<Voicework::ListRow> rows;
    for (const QStringList& texts : keyTexts) {
      Voicework::ListRow row;
      for (int k = 0; k < 5; ++k) row.setCell(2 + k, texts.value(k));
      rows.push_back(row);
    }
    Voicework::Rows().replace(std::move(rows));
  }
  static QStringList tags(int column) {
    QStringList all;
    const Voicework::ListRows& shown = Voicework::Rows();
    for (int r = 0; r < shown.count(); ++r) {
      all << shown.coverageTag(r, column);
      EXPECT_EQ(shown.bold(r, column), !shown.coverageTag(r, column).isEmpty());
    }
    return all;
  }

  // The file's permission bits.
  static mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
  }
  // The hidden entries of a folder: work files.
  static QStringList hiddenFiles(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden | QDir::System)
        .filter(QRegularExpression("^\\."));
  }

  // The counts are shown with the locale's grouping: the tests read en_US's.
  ScopedEnv locale{"QUILLSTONE_LOCALE", "en_US"};
  Voicework::PlainVoiceworkDisplay display;
  Chooser chooser;
};

// Sets the umask for a scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : before_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(before_); }

 private:
  mode_t before_;
};

}  // namespace

TEST_F(VoiceFiles, theScanTagsEveryKeyByItsExactNames) {
  for (const char* name :
       {"ABBA.AIF", "Abba.aiff", "Abba-10.aif", "Abba-01.aif", "Gold Abba.aif", "Cher-3.aif",
        "[rock]-1.aif", "[rock]-2.aif", "[1999].aif", "[1999]-1.aif", "ΣΊΣΥΦΟΣ.aif",
        "[Rock:Pop].aif", "[Pop- Rock].aif", "(Gold).aif"})
    touch(QString("Intros/") + QString::fromUtf8(name));
  touch(QString("Intros/Bjo") + QChar(0x0308) + "rk.aif");  // decomposed
  for (int n = 0; n <= 9; ++n)
    touch(n == 0 ? QString("Intros/All-In.aif") : QString("Intros/All-In-%1.aif").arg(n));
  QDir().mkpath(folder("Intros/Abba-1.aif"));  // a folder is no voice file
  Voicework::VoiceworkFolder = folder("Intros");
  setRows({{"Abba-Waterloo", "Abba", "Gold", "Rock", "1999"},
           {"X-Y", "", "", "", ""},
           {"Abba-SOS", "Abba", "", "Rock/Pop", ""},
           {"Cher-Believe", "Cher", "", "Pop: Rock", ""},
           {"All-In", "Björk", "", "", ""},
           {"S-T", "σίσυφος", "", "", ""}});
  display.selectedRow = 2;
  for (int run = 0; run < 2; ++run) {
    Voicework::DigVoiceFiles();
    EXPECT_EQ(tags(2), (QStringList{"", "", "", "", "10:1111111111", ""}));
    EXPECT_EQ(tags(3), (QStringList{"1:1000000000", "", "1:1000000000", "1:0001000000",
                                    "1:1000000000", "1:1000000000"}));
    EXPECT_EQ(tags(4), (QStringList{"1:1000000000", "", "", "", "", ""}));
    EXPECT_EQ(tags(5), (QStringList{"2:0110000000", "", "1:1000000000", "1:1000000000", "", ""}));
    EXPECT_EQ(tags(6), (QStringList{"2:1100000000", "", "", "", "", ""}));
    EXPECT_EQ(display.trackCountLabel, "5/6 (83.3%)");
    EXPECT_EQ(display.headings.mid(2, 5),
              (QStringList{"Artist-Title - 1 (16.7%)", "Artist - 5 (83.3%)", "Album - 1 (16.7%)",
                           "Genre (50.0%)", "Year (16.7%)"}));
    EXPECT_EQ(display.selectedRow, 2);
    EXPECT_TRUE(display.listVisible);
  }

  // No folder, or an empty list: nothing marked, zero counts.
  Voicework::VoiceworkFolder = folder("Missing");
  Voicework::DigVoiceFiles();
  EXPECT_EQ(tags(3), QStringList(6));
  EXPECT_EQ(display.trackCountLabel, "0/6 (0.0%)");
  Voicework::Rows().clear();
  Voicework::DigVoiceFiles();
  EXPECT_EQ(display.trackCountLabel, "0/0 (0.0%)");
  EXPECT_EQ(display.headings[5], "Genre (0.0%)");
}

// A search lists the voice folder as it begins, for the scan after its result. That
// listing serves only while no entry of the folder changed since it began; otherwise the
// scan lists the folder itself, so it always counts what the folder holds.
TEST_F(VoiceFiles, aListingMadeAheadServesTheScanOnlyWhileTheFolderIsUnchanged) {
  struct Case {
    const char* what;
    std::function<void(const QString&)> change;  // made after the listing ahead ended
    QString artistTag;
    int listings;  // made for the scan, the one ahead included
  };
  const QString elsewhere = folder("Elsewhere");
  QDir().mkpath(elsewhere);
  const std::vector<Case> cases{
      {"unchanged", [](const QString&) {}, "2:1100000000", 1},
      {"a file added", [](const QString& f) { ASSERT_TRUE(writeFile(f + "/Abba-2.aif", "")); },
       "3:1110000000", 2},
      {"a file removed", [](const QString& f) { ASSERT_TRUE(QFile::remove(f + "/Abba.aif")); },
       "1:0100000000", 2},
      {"a file renamed",
       [](const QString& f) { ASSERT_TRUE(QFile::rename(f + "/Abba.aif", f + "/Abba-5.aif")); },
       "2:0100010000", 2},
      {"a file moved out",
       [&](const QString& f) {
         ASSERT_TRUE(QFile::rename(f + "/Abba-1.aif", elsewhere + "/Abba-1.aif"));
       },
       "1:1000000000", 2},
      {"contents written", [](const QString& f) { ASSERT_TRUE(writeFile(f + "/Abba.aif", "x")); },
       "2:1100000000", 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString intros = folder(QString("Case%1/Intros").arg(n++));
    ASSERT_TRUE(writeFile(intros + "/Abba.aif", ""));
    ASSERT_TRUE(writeFile(intros + "/Abba-1.aif", ""));
    Voicework::VoiceworkFolder = intros;
    setRows({{"Abba-Waterloo", "Abba", "", "", ""}});
    const int before = engine::voice::ListingCount();
    Voicework::ListVoiceFolderAhead();
    const QDeadlineTimer patience(20000);
    while (!Voicework::VoiceFolderListedAhead() && !patience.hasExpired()) QThread::msleep(1);
    ASSERT_TRUE(Voicework::VoiceFolderListedAhead());
    c.change(intros);
    Voicework::DigVoiceFiles();
    EXPECT_EQ(tags(3).value(0), c.artistTag);
    EXPECT_EQ(engine::voice::ListingCount() - before, c.listings);
    EXPECT_FALSE(Voicework::VoiceFolderListedAhead());  // taken by the scan
  }

  // A link counts by its target, which no event of the folder follows: such a folder is
  // always listed anew.
  const QString linked = folder("Linked/Intros");
  QDir().mkpath(linked);
  ASSERT_TRUE(writeFile(elsewhere + "/target.aif", ""));
  ASSERT_TRUE(QFile::link(elsewhere + "/target.aif", linked + "/Abba-3.aif"));
  Voicework::VoiceworkFolder = linked;
  Voicework::ListVoiceFolderAhead();
  const QDeadlineTimer patience(20000);
  while (!Voicework::VoiceFolderListedAhead() && !patience.hasExpired()) QThread::msleep(1);
  ASSERT_TRUE(QFile::remove(elsewhere + "/target.aif"));
  Voicework::DigVoiceFiles();
  EXPECT_EQ(tags(3).value(0), "");

  // A listing ahead of another folder than the scan's is not taken.
  Voicework::VoiceworkFolder = folder("Case0/Intros");
  Voicework::ListVoiceFolderAhead();
  Voicework::VoiceworkFolder = folder("Case1/Intros");
  Voicework::DigVoiceFiles();
  EXPECT_EQ(tags(3).value(0), "3:1110000000");
}

// A long scan serves events now and then. A refill of the list, or a newer scan, in
// those events drops its result: never two fillings or two folders mixed.
TEST_F(VoiceFiles, aRefillOrANewerScanWhileTheScanServesEventsDropsItsResult) {
  touch("Intros/Abba.aif");
  QDir().mkpath(folder("Empty"));
  Voicework::VoiceworkFolder = folder("Intros");
  // Rows whose keys are slow to make (not ASCII, and long: the album and genre keys,
  // shared by the rows, so the fixture stays small however long they grow).
  const int many = 40000;
  const QString slow = QString::fromUtf8("Ünïcödé Ärtist ").repeated(14);
  QString longKey = slow;
  auto manyRows = [&] {
    QList<QStringList> texts;
    texts.reserve(many);
    for (int r = 0; r < many; ++r) {
      const QString n = QString::number(r);
      texts.append({slow + n + "-" + slow, "Abba", slow + n, longKey, longKey});
    }
    setRows(texts);
  };

  bool served = false;
  // The timers end with the test, served or not.
  QObject timers;
  QTimer::singleShot(0, &timers, [&] {
    served = true;
    setRows({{"X-Y", "Abba"}});
  });
  // The keys grow until the scan lasts long enough to serve events, on any machine.
  for (int round = 0; !served && round < 12; ++round, longKey += longKey) {
    manyRows();
    display.trackCountLabel = "unchanged";
    Voicework::DigVoiceFiles();
  }
  ASSERT_TRUE(served) << "no scan served events, up to keys of " << longKey.size() << " letters";
  EXPECT_EQ(tags(3), QStringList{""});
  EXPECT_EQ(display.trackCountLabel, "unchanged");
  EXPECT_TRUE(display.listVisible);

  // Another folder chosen meanwhile scans the same rows anew: that result stands.
  manyRows();
  bool rescanned = false;
  QTimer::singleShot(0, &timers, [&] {
    rescanned = true;
    Voicework::VoiceworkFolder = folder("Empty");
    Voicework::DigVoiceFiles();
  });
  Voicework::DigVoiceFiles();
  ASSERT_TRUE(rescanned);
  EXPECT_EQ(display.trackCountLabel, "0/40,000 (0.0%)");
  EXPECT_EQ(Voicework::Rows().coverageTag(0, 3), "");
  EXPECT_EQ(Voicework::Rows().coverageTag(many - 1, 3), "");
}

// Rows whose keys are slow to make (long, not ASCII) keep the workers busy past the first
// yield; a refill then frees the rows they would read while the events are served.
TEST_F(VoiceFiles, aRefillDuringTheYieldOfALongParallelScanEndsItBeforeTheRowsAreFreed) {
  touch(QString::fromUtf8("Intros/Éa 0.aif"));
  Voicework::VoiceworkFolder = folder("Intros");
  const QString slow = QString::fromUtf8("Ünïcödé Ärtist ").repeated(14);
  // The album and genre keys, shared by the rows; they grow until a scan serves events.
  QString longKey = slow;
  const int many = 40000;
  auto manyRows = [&] {
    QList<QStringList> texts;
    for (int r = 0; r < many; ++r) {
      const QString n = QString::number(r);
      texts.append({slow + n + "-" + slow, QString::fromUtf8("Éa ") + QString::number(r % 2),
                    slow + n, longKey, longKey});
    }
    setRows(texts);
  };
  int served = 0;
  // The timer ends with the test, served or not.
  QObject timers;
  QTimer::singleShot(0, &timers, [&] {
    ++served;
    setRows({{"X-Y", QString::fromUtf8("éa 0")}});
  });
  for (int round = 0; served == 0 && round < 12; ++round, longKey += longKey) {
    manyRows();
    display.trackCountLabel = "unchanged";
    Voicework::DigVoiceFiles();
  }
  ASSERT_EQ(served, 1) << "no scan served events, up to keys of " << longKey.size() << " letters";
  EXPECT_EQ(tags(3), QStringList{""});
  EXPECT_EQ(display.trackCountLabel, "unchanged");
  EXPECT_TRUE(display.listVisible);
  // The rows left are scanned whole.
  Voicework::DigVoiceFiles();
  EXPECT_EQ(tags(3), QStringList{"1:1000000000"});
  EXPECT_EQ(display.trackCountLabel, "1/1 (100.0%)");
}

// Many rows are scanned in batches on several threads: each cell's tag and the counts are
// those of the folder's listing by key, where runs of equal keys cross the batches.
TEST_F(VoiceFiles, aScanOfManyRowsTagsEachCellAsTheFolderListingHasItsNames) {
  const QString decomposed = QString("Bjo") + QChar(0x0308) + "rk";
  for (const QString& name :
       QStringList{"Abba.aif", "ABBA-3.aif", "abba-song 7.AIF", "Abba-Song 7-2.aif",
                   "Abba-Song 8-9.aif", decomposed + "-1.aif", "BJÖRK-Song 1.aif", "ΣΊΣΥΦΟΣ.aif",
                   "AC:DC-4.aif", "(Gold).aif", "(gold)-1.aif", "[Rock]-5.aif", "[1999].aif",
                   "[1999]-2.aif", "Cher-10.aif", "Cher.aiff", "[Jazz].aif.bak"})
    touch("Intros/" + name);
  Voicework::VoiceworkFolder = folder("Intros");
  const QStringList artists{"Abba", "Björk", "σίσυφος", "AC/DC", "Cher", "Nobody"};
  const QStringList albums{"Gold", "", "gold", "Silver"};
  const QStringList genres{"Rock", "", "Jazz", "rock"};
  const QStringList years{"1999", "", "2001"};
  QList<QStringList> texts;
  const int count = 5000;
  for (int r = 0; r < count; ++r) {
    // Runs of 700 rows of one artist, across the batches.
    const QString& artist = artists[(r / 700) % artists.size()];
    texts.append({artist + "-Song " + QString::number(r % 11), artist, albums[r % albums.size()],
                  genres[(r / 3) % genres.size()], years[(r / 5) % years.size()]});
  }
  setRows(texts);
  Voicework::DigVoiceFiles();

  // What the listing by key gives each cell; the empty album, genre and year name none.
  const engine::voice::FolderListing listing = engine::voice::ReadListing(folder("Intros"));
  std::array<int, 5> columnCounts{};
  int covered = 0;
  for (int r = 0; r < count; ++r) {
    bool any = false;
    for (int column = 2; column <= 6; ++column) {
      const QString& text = texts[r][column - 2];
      QString marks(10, '0');
      if (column == 2 || !text.isEmpty()) {
        const QString key = engine::voice::VoiceKey(column, text);
        for (int n = 0; n <= 9; ++n)
          if (!listing.find(engine::voice::VoiceFileName(key, n)).isEmpty()) marks[n] = '1';
      }
      const int files = int(marks.count('1'));
      const QString expected = files == 0 ? QString() : QString::number(files) + ":" + marks;
      ASSERT_EQ(Voicework::Rows().coverageTag(r, column), expected)
          << "row " << r << ", column " << column;
      if (files > 0) ++columnCounts[size_t(column - 2)];
      any = any || files > 0;
    }
    if (any) ++covered;
  }
  // Not vacuous: every column has covered and uncovered cells.
  for (int k = 0; k < 5; ++k) {
    EXPECT_GT(columnCounts[size_t(k)], 0) << k;
    EXPECT_LT(columnCounts[size_t(k)], count) << k;
  }
  auto number = [](QString text) { return text.remove(',').toInt(); };
  EXPECT_EQ(number(display.trackCountLabel.section('/', 0, 0)), covered);
  EXPECT_EQ(display.trackCountLabel.section(' ', 0, 0).section('/', 1), "5,000");
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(number(display.headings[2 + k].section(" - ", 1).section(' ', 0, 0)),
              columnCounts[size_t(k)])
        << display.headings[2 + k].toStdString();
}

TEST_F(VoiceFiles, theMenusChooseTheFolderAndAMissingKindFolderIsMade) {
  QDir().mkpath(folder("Intros/Spring"));
  QDir().mkpath(folder("Intros/autumn"));
  QDir().mkpath(folder("Outros/Late"));
  QDir().mkpath(folder("DJ Voices/Anna/Outros"));
  display.pageShown = false;
  display.introOutroRow = 1;
  Voicework::DetermineVoiceworkFolder();
  EXPECT_EQ(Voicework::VoiceworkFolder, folder("Outros"));
  EXPECT_EQ(display.innerFolderRows, (QStringList{"/", "Late"}));
  EXPECT_EQ(display.trackCountLabel, "");  // no scan while the page is hidden

  // The inner folder is kept across a change of kind when the other kind has it too.
  display.introOutroRow = 0;
  display.innerFolderRows = {"/", "Spring"};
  display.innerFolderRow = 1;
  display.pageShown = true;
  Voicework::DetermineVoiceworkFolder();
  EXPECT_EQ(display.innerFolderRows, (QStringList{"/", "autumn", "Spring"}));
  EXPECT_EQ(display.innerFolderRow, 2);
  EXPECT_EQ(Voicework::VoiceworkFolder, folder("Intros/Spring"));
  EXPECT_EQ(display.trackCountLabel, "0/0 (0.0%)");
  EXPECT_FALSE(Voicework::menusUpdating);

  // A voice without an Intros folder gets one; a noted folder it lacks gives "/".
  display.djVoice = "Anna";
  Voicework::DetermineVoiceworkFolder();
  EXPECT_EQ(Voicework::VoiceworkFolder, folder("DJ Voices/Anna/Intros"));
  EXPECT_TRUE(QFileInfo(folder("DJ Voices/Anna/Intros")).isDir());
  EXPECT_EQ(display.innerFolderRows, QStringList{"/"});
  EXPECT_EQ(display.innerFolderRow, 0);

  // A kind folder that cannot be made leaves no folder.
  ASSERT_TRUE(writeFile(folder("DJ Voices/Bo"), "a file, not a folder"));
  display.djVoice = "Bo";
  Voicework::DetermineVoiceworkFolder();
  EXPECT_EQ(Voicework::VoiceworkFolder, "");
  EXPECT_EQ(Voicework::AddVoiceFile(3, "Blue"), "");
}

TEST_F(VoiceFiles, addMakesTheFirstFreeNameAndNeverReplacesAFile) {
  const QString stub = platform::Folders::resource("voicework-stub.aif");
  ASSERT_TRUE(QFileInfo(stub).isFile()) << stub.toStdString();
  const QString intros = folder("Intros");
  QDir().mkpath(intros);
  Voicework::VoiceworkFolder = intros;
  // An editor that records what it was given.
  const QString record = home() + "/opened";
  const QString editor = home() + "/editor.sh";
  ASSERT_TRUE(writeFile(editor, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.part\"; mv \"$0.part\" " +
                                    QFile::encodeName(record) + "\n"));
  QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  Module1::AudioEditor1 = editor;
  auto opened = [&] {
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(record) && !deadline.hasExpired()) QThread::msleep(20);
    QStringList args = QString::fromUtf8(readFile(record)).split(QChar(0));
    if (!args.isEmpty()) args.removeLast();
    QFile::remove(record);
    return args;
  };

  const QString first = Voicework::AddVoiceFile(3, "Blue");
  EXPECT_EQ(first, intros + "/Blue.aif");
  EXPECT_EQ(readFile(first), readFile(stub));
  EXPECT_EQ(opened(), QStringList{first});
  EXPECT_EQ(Voicework::AddVoiceFile(3, "Blue"), intros + "/Blue-1.aif");
  EXPECT_EQ(opened(), QStringList{intros + "/Blue-1.aif"});
  const int label = platform::FileLabels::label(first);
  if (label != 0) EXPECT_EQ(label, 2);  // where user attributes are kept

  // An existing name in another case and a leftover template stay as they are.
  ASSERT_TRUE(writeFile(intros + "/red.AIF", "a fresh recording"));
  ASSERT_TRUE(writeFile(intros + "/voicework-stub.aif", "left over"));
  display.introOutroRow = 1;
  EXPECT_EQ(Voicework::AddVoiceFile(3, "Red"), intros + "/Red-1.aif");
  opened();
  EXPECT_EQ(readFile(intros + "/red.AIF"), "a fresh recording");
  EXPECT_EQ(readFile(intros + "/voicework-stub.aif"), "left over");
  if (platform::FileLabels::label(intros + "/Red-1.aif") != 0)
    EXPECT_EQ(platform::FileLabels::label(intros + "/Red-1.aif"), 6);

  // A name with a "/" stays in the folder; all ten taken: nothing made.
  EXPECT_EQ(Voicework::AddVoiceFile(5, "Rock/Pop"), intros + "/[Rock:Pop].aif");
  opened();
  for (int n = 0; n <= 9; ++n)
    writeFile(intros + (n ? QString("/Full-%1.aif").arg(n) : "/Full.aif"), "");
  EXPECT_EQ(Voicework::AddVoiceFile(3, "Full"), "");
  EXPECT_EQ(Voicework::CopyInVoiceFile("Full.aif"), "");
  EXPECT_EQ(hiddenFiles(intros), QStringList()) << "no work file stays behind";

  // No editor yet: the chooser asks; cancelled, the file stays unopened; chosen, it opens.
  Module1::AudioEditor1 = "…";
  EXPECT_EQ(Voicework::AddVoiceFile(3, "Green"), intros + "/Green.aif");
  EXPECT_EQ(chooser.asked, QStringList{"Select an audio editing application"});
  EXPECT_TRUE(QFileInfo(intros + "/Green.aif").isFile());
  QDir().mkpath(home() + "/data/applications");
  ASSERT_TRUE(writeFile(
      home() + "/data/applications/Sound Editor.desktop",
      "[Desktop Entry]\nType=Application\nExec=\"" + QFile::encodeName(editor) + "\" --open %f\n"));
  ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(home() + "/data"));
  chooser.answer = home() + "/data/applications/Sound Editor.desktop";
  const QString odd = Voicework::AddVoiceFile(3, "Say \"hi\" \\ $HOME");
  EXPECT_EQ(Module1::AudioEditor1, "Sound Editor");
  EXPECT_EQ(opened(), (QStringList{"--open", odd}));
  EXPECT_EQ(QFileInfo(odd).fileName(), "Say \"hi\" \\ $HOME.aif");
}

// The page counts what a build inserts: every file the scan counts for a key is one of the
// build's candidates for that key, and the build finds no ".aif" file the scan leaves out.
TEST_F(VoiceFiles, theScanCountsExactlyTheFilesABuildFinds) {
  const QString decomposed = QString("Bjo") + QChar(0x0308) + "rk";
  for (const QString& name : QStringList{
           "Abba-Waterloo.aif", "ABBA-waterloo-2.aif", "abba.AIF",          "Abba-1.aif",
           "Abba-9.AIF",        "Abba-10.aif",         "Abba-0.aif",        "Gold Abba.aif",
           "Abba.aiff",         "Abba.aif.bak",        decomposed + ".aif", decomposed + "-3.AIF",
           "BJÖRK-4.aif",       "(Gold).aif",          "(gold)-1.aif",      "[Rock].aif",
           "[rock]-4.aif",      "[Rock:Pop]-7.aif",    "[Pop- Rock].aif",   "[1999].aif",
           "ΣΊΣΥΦΟΣ-5.aif",     "Cher-Believe-1.aif"})
    touch("Intros/" + name);
  const QString intros = folder("Intros");
  Voicework::VoiceworkFolder = intros;
  // Artist, title, album, genre, year; the list holds artist-title in column 2.
  const QList<QStringList> tracks{{"Abba", "Waterloo", "Gold", "Rock", "1999"},
                                  {"Björk", "Jóga", "", "Rock/Pop", ""},
                                  {"σίσυφος", "Song", "gold", "Pop: Rock", "2001"},
                                  {"Cher", "Believe", "", "rock", ""},
                                  {"Nobody", "Nothing", "Silver", "Jazz", "1980"}};
  QList<QStringList> keyTexts;
  for (const QStringList& t : tracks) keyTexts.append({t[0] + "-" + t[1], t[0], t[2], t[3], t[4]});
  setRows(keyTexts);
  Voicework::DigVoiceFiles();
  // Not vacuous: the fixture's names are counted as the page shows them.
  EXPECT_EQ(tags(2), (QStringList{"2:1010000000", "", "", "1:0100000000", ""}));
  EXPECT_EQ(tags(3), (QStringList{"3:1100000001", "3:1001100000", "1:0000010000", "", ""}));

  FormatSegment program;
  auto source = std::make_unique<PositionSource>();
  PositionSource* random = source.get();
  engine::SetRandomSource(std::move(source));
  engine::voice::ForgetListings();
  QStringList aiffPicks;
  for (int r = 0; r < tracks.size(); ++r) {
    const QStringList& t = tracks[r];
    for (int column = 2; column <= 6; ++column) {
      // The build's texts with this column's key first among those that name files.
      QStringList texts(5);
      if (column <= 3) texts[0] = t[0];
      if (column == 2) texts[1] = t[1];
      if (column >= 4) texts[column - 2] = t[column - 2];
      // Every candidate of the draw.
      QSet<QString> picks;
      random->position = 0;
      random->lastBound = 0;
      do {
        const QString pick = program.GetIntroOutroFile(texts, 1);
        if (!pick.isEmpty()) picks.insert(QFileInfo(pick).fileName());
        ++random->position;
      } while (random->position < random->lastBound);

      const QString key = engine::voice::VoiceKey(column, Voicework::Rows().row(r).cell(column));
      const QString tag = Voicework::Rows().coverageTag(r, column);
      // The picks of this key's names; a build without any goes on to the next key.
      QString found(10, '0');
      int ofKey = 0;
      for (const QString& pick : picks) {
        const QString pickKey = engine::voice::NameKey(pick);
        for (int n = 0; n <= 9; ++n) {
          if (pickKey == engine::voice::NameKey(engine::voice::VoiceFileName(key, n))) {
            found[n] = '1';
            ++ofKey;
          } else if (pickKey ==
                     engine::voice::NameKey(engine::voice::VoiceFileName(key, n, ".aiff"))) {
            aiffPicks << pick;
            ++ofKey;
          }
        }
      }
      if (ofKey > 0) {
        EXPECT_EQ(ofKey, picks.size()) << key.toStdString();
      }
      EXPECT_EQ(tag.section(':', 1), found.contains('1') ? found : QString()) << key.toStdString();
    }
  }
  // The build also takes ".aiff" names, which the page neither counts nor makes.
  EXPECT_EQ(aiffPicks, QStringList{"Abba.aiff"});
  engine::voice::ForgetListings();
  engine::SetRandomSource(nullptr);
}

// Add takes the first of the key's ten names that no file of the folder holds, whatever
// its case and normalisation; folders and other keys' names leave a name free.
TEST_F(VoiceFiles, addTakesTheFirstNameNoFileHoldsByItsKey) {
  const QString intros = folder("Intros");
  QDir().mkpath(intros);
  Voicework::VoiceworkFolder = intros;
  Module1::AudioEditor1 = "…";  // no editor: the chooser is cancelled, nothing opens
  const QString decomposed = QString("Bjo") + QChar(0x0308) + "rk";
  const QString kelvin = QChar(0x212A) + QString("elvin");  // folds to "kelvin"
  for (const QString& name :
       QStringList{decomposed + ".aif", "BJÖRK-1.AIF", "ΣΊΣΥΦΟΣ.aif", kelvin + ".aif",
                   "Jazz.aif.bak", "Gold Jazz.aif", "jazz-10.aif", "JAZZ-1.aif", "Jazz.aiff"})
    touch("Intros/" + name);
  QDir().mkpath(intros + "/Soul.aif");  // a folder: the name is free, but cannot be made
  const struct {
    int column;
    QString text, made;
  } cases[] = {
      {3, "Björk", "Björk-2.aif"},
      {3, "σίσυφος", "σίσυφος-1.aif"},
      {3, "Kelvin", "Kelvin-1.aif"},
      {3, "Jazz", "Jazz.aif"},
      {3, "jazz", "jazz-2.aif"},
      {5, "Jazz", "[Jazz].aif"},
      {3, "Soul", ""},
  };
  for (const auto& c : cases) {
    const QString made = Voicework::AddVoiceFile(c.column, c.text);
    EXPECT_EQ(made, c.made.isEmpty() ? QString() : intros + "/" + c.made) << c.text.toStdString();
  }
  EXPECT_TRUE(QFileInfo(intros + "/Soul.aif").isDir());
}

// A new voice file takes the station's umask: a shared group folder's 007 keeps it from
// other users.
TEST_F(VoiceFiles, aNewVoiceFileTakesTheUmask) {
  const QString intros = folder("Intros");
  QDir().mkpath(intros);
  Voicework::VoiceworkFolder = intros;
  Module1::AudioEditor1 = "…";
  const struct {
    mode_t umask, mode;
    QString made;
  } cases[] = {{007, 0660, "Blue.aif"}, {022, 0644, "Blue-1.aif"}, {077, 0600, "Blue-2.aif"}};
  for (const auto& c : cases) {
    const ScopedUmask umask(c.umask);
    ASSERT_EQ(Voicework::AddVoiceFile(3, "Blue"), intros + "/" + c.made);
    EXPECT_EQ(modeOf(intros + "/" + c.made), c.mode) << c.made.toStdString();
  }
  EXPECT_EQ(hiddenFiles(intros), QStringList());
}

// Where the file system refuses hard links, Add makes the new file by a rename that
// refuses to replace, or where that is not supported either by an exclusive create and a
// copy: the file is whole and takes the umask, and an existing file is never replaced.
TEST_F(VoiceFiles, addMakesTheFileWhereHardLinksAreRefused) {
  const QByteArray stub = readFile(platform::Folders::resource("voicework-stub.aif"));
  if (shimchild::inChild()) {
    const QString intros = qEnvironmentVariable("QS_VOICE_FOLDER");
    ASSERT_TRUE(writeFile(home() + "/linked", ""));
    ASSERT_NE(::link(QFile::encodeName(home() + "/linked").constData(),
                     QFile::encodeName(home() + "/link").constData()),
              0)
        << "links are not refused";
    Voicework::VoiceworkFolder = intros;
    Module1::AudioEditor1 = "…";
    const ScopedUmask umask(027);
    ASSERT_EQ(Voicework::AddVoiceFile(3, "Blue"), intros + "/Blue-1.aif");
    EXPECT_EQ(readFile(intros + "/Blue-1.aif"), stub);
    EXPECT_EQ(modeOf(intros + "/Blue-1.aif"), 0640u);
    EXPECT_EQ(Voicework::CopyInVoiceFile("Blue.aif"), "");
    return;
  }
  for (const char* refusal : {"EPERM", "EXDEV", "ENOTSUP"}) {
    for (const bool noReplace : {true, false}) {
      const QString what = QString(refusal) + (noReplace ? "" : " without no-replace renames");
      SCOPED_TRACE(what.toStdString());
      const QString intros = folder("Intros " + what);
      QDir().mkpath(intros);
      ASSERT_TRUE(writeFile(intros + "/Blue.aif", "a fresh recording"));
      shimchild::Variables variables{{"QS_SHIM_REFUSE_LINKS", refusal},
                                     {"QS_VOICE_FOLDER", intros}};
      if (!noReplace) variables.emplace_back("QS_SHIM_REFUSE_NOREPLACE", "1");
      const shimchild::End end = shimchild::run(variables, home() + "/child");
      EXPECT_TRUE(end.passed) << end.output.toStdString();
      EXPECT_EQ(readFile(intros + "/Blue.aif"), "a fresh recording");
      EXPECT_EQ(QDir(intros).entryList(QDir::Files | QDir::Hidden | QDir::System),
                QStringList({"Blue-1.aif", "Blue.aif"}));
    }
  }
}

// The kill proof of Add: killed at any of its file calls, it leaves the folder without the
// new file or with it whole, in the umask's mode, beside at most a hidden work copy; the
// next Add removes such a copy, logged.
TEST_F(VoiceFiles, anAddKilledAtAnyFileCallLeavesNoFileOrAWholeOne) {
  if (shimchild::inChild()) {
    Voicework::VoiceworkFolder = qEnvironmentVariable("QS_VOICE_FOLDER");
    Module1::AudioEditor1 = "…";
    const ScopedUmask umask(027);
    shimchild::arm();
    EXPECT_NE(Voicework::AddVoiceFile(3, "Blue"), "");
    return;
  }
  Logging::Install();
  const QByteArray stub = readFile(platform::Folders::resource("voicework-stub.aif"));
  for (const char* links : {"", "EPERM"}) {
    SCOPED_TRACE(*links ? "links refused" : "links made");
    const QString intros = folder(QString("Intros ") + links);
    QDir().mkpath(intros);
    shimchild::Variables variables{{"QS_VOICE_FOLDER", intros}};
    if (*links) variables.emplace_back("QS_SHIM_REFUSE_LINKS", links);
    int leavesWorkCopy = 0;  // the first call whose kill left a work copy
    const int kills = shimchild::killAtEachCall(variables, home() + "/child", [&](int call) {
      const QStringList made = QDir(intros).entryList(QDir::Files);
      ASSERT_TRUE(made.isEmpty() || made == QStringList{"Blue.aif"})
          << made.join(", ").toStdString();
      if (!made.isEmpty()) {
        EXPECT_EQ(readFile(intros + "/Blue.aif"), stub);
        EXPECT_EQ(modeOf(intros + "/Blue.aif"), 0640u);
      }
      const QStringList work = hiddenFiles(intros);
      ASSERT_LE(work.size(), 1) << work.join(", ").toStdString();
      if (!work.isEmpty() && leavesWorkCopy == 0) leavesWorkCopy = call;
      // Every run starts from the old folder.
      for (const QString& name : made + work) ASSERT_TRUE(QFile::remove(intros + "/" + name));
    });
    EXPECT_GE(kills, 3);
    EXPECT_EQ(QDir(intros).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"Blue.aif"});

    // A kill that leaves a work copy, then an Add of this process.
    ASSERT_GT(leavesWorkCopy, 0);
    ASSERT_TRUE(QFile::remove(intros + "/Blue.aif"));
    variables.emplace_back("QS_SHIM_KILL_AT", QString::number(leavesWorkCopy));
    ASSERT_TRUE(shimchild::run(variables, home() + "/child").killed);
    ASSERT_EQ(hiddenFiles(intros).size(), 1);
    Voicework::VoiceworkFolder = intros;
    Module1::AudioEditor1 = "…";
    const QString made = Voicework::AddVoiceFile(3, "Red");
    EXPECT_EQ(QDir(intros).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QDir(intros).entryList(QDir::Files));
    EXPECT_TRUE(made.endsWith("/Red.aif")) << made.toStdString();
    const QString log = QString::fromUtf8(readFile(Logging::DailyLogPath(Logging::Now().date())));
    EXPECT_TRUE(log.contains("Removed 1 voice file work files")) << log.toStdString();
    QFile::remove(made);
  }
}
