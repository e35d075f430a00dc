/*
 * Exercises how silence profiles are stored in a folder with one text file per profile, named by a
 * number, " - " and the escaped profile name. Most tests plant raw files, load them into the
 * shared list SilenceSense::Profiles, change that list, save it, and then compare the folder
 * listing, the file bytes and the log. The read has to come before the save, because a save in a
 * run without a read is refused. List position decides the number in the file name, so reordering
 * profiles renames files. One test also runs itself in a second process, to prove that the names
 * survive without any state in memory.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include "platform/Folders.h"
#include "silence/SilenceStation.h"
#include "store/Stores.h"
#include "support/FreshProcess.h"

namespace {

class SilenceProfiles : public SilenceStation {
 protected:
  QString folder() const { return preferencesFolder() + "/Silence Sensor Profiles"; }
  // The scheduler log of the day, the lower layers' lines in it too.
  QString log() const { return QString::fromUtf8(readFile(Logging::DailyLogPath(now.date()))); }
  void SetUp() override {
    SilenceStation::SetUp();
    Logging::Install();
  }
  // ASSERT_TRUE needs a void function and returns from this helper only, so a failed write marks
  // the test as failed but the calling test goes on.
  void writeProfile(const QString& name, const QByteArray& text) const {
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(writeFile(folder() + "/" + name, text));
  }
  QStringList filesInFolder() const {
    // Hidden is needed so that dot files show up too, and folders are listed along with files.
    QStringList names =
        QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // QDir sorts without regard to case by default; this sort is by character code, so "Unread"
    // comes before "notes.txt" and a leading dot before digits. The expected lists depend on it.
    names.sort();
    return names;
  }
  // Splitting "a\nb\n" gives "a", "b" and an empty last piece. That piece is taken off and
  // checked, so a file whose last line lacks its LF fails here.
  static QStringList lines(const QByteArray& text) {
    QStringList out = QString::fromUtf8(text).split('\n');
    EXPECT_EQ(out.takeLast(), "") << "the last line ends with LF";
    return out;
  }
  // Tests call this more than once; Init and the read together replace the list, so profiles of an
  // earlier round do not pile up.
  void readProfiles() {
    SilenceSense::Init();
    ASSERT_TRUE(Module1::ReadSilenceSensor());
  }
};

TEST_F(SilenceProfiles, aProfileWithoutDatesIsEightLinesInTheirOrder) {
  readProfiles();
  auto p = profile("Studio A");
  // The value holds a "=" of its own, which is written unescaped; reading splits at the first "="
  // only.
  p->OnError = "Wake=up";
  ASSERT_TRUE(Module1::SaveSilenceSensor());
  EXPECT_EQ(lines(readFile(folder() + "/001 - Studio A")),
            (QStringList{"Enabled=False", "Alarm=False", "Input=", "OnError=Wake=up", "OnRestore=",
                         "PlaythroughVolume=0", "ThresholdDB=300", "ThresholdDuration=3"}));
  // The two date lines appear only once the dates are set, and they follow the eight fixed lines,
  // which mid(8) skips. The hour 13 shows the 24-hour form.
  p->LastSilence = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
  p->LastRestored = QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5));
  ASSERT_TRUE(Module1::SaveSilenceSensor());
  EXPECT_EQ(lines(readFile(folder() + "/001 - Studio A")).mid(8),
            (QStringList{"LastSilence=2026-01-02 03:04:05", "LastRestored=2026-01-02 13:04:05"}));
}

TEST_F(SilenceProfiles, readingRulesOfTheLines) {
  // Added before any read so that the name "desk mic" can be matched to an id while the profile is
  // loaded.
  addDevice("id-desk", "Desk Mic", soxFile("t.wav", tone(1)));
  struct Case {
    const char* what;
    // Raw bytes rather than a QString, so that CR line ends and an invalid UTF-8 byte reach the
    // file as they stand.
    QByteArray text;
    std::function<void(const SilenceProfileClass&)> check;
  };
  const Case cases[] = {
      {"key case and TRUE", "enabled=TRUE\r\n",
       [](const SilenceProfileClass& p) { EXPECT_TRUE(p.Enabled); }},
      {"an alarm survives the restart", "ALARM=True\n",
       [](const SilenceProfileClass& p) { EXPECT_TRUE(p.Alarm); }},
      {"yes and a bare key clear", "Enabled=yes\rAlarm\r",
       [](const SilenceProfileClass& p) {
         EXPECT_FALSE(p.Enabled);
         EXPECT_FALSE(p.Alarm);
       }},
      {"numbers", "ThresholdDB=-5x\nThresholdDuration=abc\nPlaythroughVolume=42.9\n",
       [](const SilenceProfileClass& p) {
         EXPECT_EQ(p.ThresholdDB, 0) << "-5 is clamped to 0";
         // Text that is no number gives 0, not the default 3, which is used only when the line is
         // absent.
         EXPECT_EQ(p.ThresholdDuration, 0);
         // The fraction is dropped, not rounded: 42.9 gives 42.
         EXPECT_EQ(p.PlaythroughVolume, 42);
       }},
      {"out of range clamped", "ThresholdDB=700\nThresholdDuration=-1\nPlaythroughVolume=250\n",
       [](const SilenceProfileClass& p) {
         EXPECT_EQ(p.ThresholdDB, 600);
         EXPECT_EQ(p.ThresholdDuration, 0);
         EXPECT_EQ(p.PlaythroughVolume, 100);
       }},
      {"= in values, last line wins, unknown keys", "OnError=a=b\nOnRestore=x\nOnRestore=y\nZ=1\n",
       [](const SilenceProfileClass& p) {
         EXPECT_EQ(p.OnError, "a=b");
         EXPECT_EQ(p.OnRestore, "y");
       }},
      {"input by name, case ignored", "Input=desk mic\n",
       [](const SilenceProfileClass& p) {
         // The id comes from the matching device, while InputName keeps the spelling of the file
         // and not the device's "Desk Mic".
         EXPECT_EQ(p.InputDevice, "id-desk");
         EXPECT_EQ(p.InputName, "desk mic");
       }},
      {"input not connected keeps its name", "Input=Gone Mic\n",
       [](const SilenceProfileClass& p) {
         // An empty id marks an input that is not bound; the name is kept so that it can bind
         // later.
         EXPECT_EQ(p.InputDevice, "");
         EXPECT_EQ(p.InputName, "Gone Mic");
       }},
      {"dates, a bad one is none", "LastSilence=2026-05-06 07:08:09\nLastRestored=yesterday\n",
       [](const SilenceProfileClass& p) {
         EXPECT_EQ(p.LastSilence, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
         EXPECT_FALSE(p.LastRestored.has_value());
       }},
      {"invalid UTF-8", "OnError=caf\xe9\n",
       [](const SilenceProfileClass& p) { EXPECT_EQ(p.OnError, QString("caf") + QChar(0xfffd)); }},
      {"empty file: every default", "",
       [](const SilenceProfileClass& p) {
         EXPECT_EQ(p.ThresholdDB, 300);
         EXPECT_EQ(p.ThresholdDuration, 3);
         EXPECT_FALSE(p.Enabled);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from an empty folder, otherwise the size check below would count files of
    // other cases.
    QDir(folder()).removeRecursively();
    // A lone file numbered 004 is fine: numbers only give the order and need not start at 1.
    writeProfile("004 - Studio", c.text);
    readProfiles();
    // Stops before the indexing below if the file gave no profile.
    ASSERT_EQ(SilenceSense::Profiles.size(), 1u);
    EXPECT_EQ(SilenceSense::Profiles[0]->Name, "Studio");
    c.check(*SilenceSense::Profiles[0]);
  }
  // The message comes from the "out of range clamped" case; the error log is still there after the
  // later rounds.
  EXPECT_TRUE(errorLog().contains("ThresholdDB=700 is out of range; 600 is used"));
}

TEST_F(SilenceProfiles, twoEnabledProfilesStartInFileOrderAndTheLaterStays) {
  // Written out of order on purpose, so that the expected A, B, C can only come from the numbers
  // in the file names.
  writeProfile("002 - B", "Enabled=True\n");
  writeProfile("001 - A", "Enabled=True\n");
  writeProfile("003 - C", "Enabled=False\n");
  readProfiles();
  EXPECT_EQ(SilenceSense::ProfileNames(), (QStringList{"A", "B", "C"}));
  // A is started first and then switched off by the start of B, which is why its Enabled is false
  // below although its file says True.
  EXPECT_EQ(logMessages(), (QStringList{"Profile A On (from restore on app launch)",
                                        "Profile A Off (from profile change)",
                                        "Profile B On (from restore on app launch)"}));
  EXPECT_EQ(SilenceSense::ActiveSilenceProfile, SilenceSense::Profiles[1]);
  EXPECT_EQ(display.profileRow, 1);
  EXPECT_EQ(SilenceSense::SelectedSilenceProfile, SilenceSense::Profiles[1]);
  EXPECT_FALSE(SilenceSense::Profiles[0]->Enabled);
  EXPECT_TRUE(SilenceSense::Profiles[1]->Enabled);
  EXPECT_FALSE(SilenceSense::Profiles[2]->Enabled);
}

TEST_F(SilenceProfiles, onlyProfileFilesAreReadAndAFileNotReadIsMovedAsideNeverRemoved) {
  // The first four files are passed over: two hidden ones, one ending in "~" and one without a
  // number.
  writeProfile(".DS_Store", "Enabled=False\n");
  writeProfile(".001 - A.1234-0", "Enabled=False\n");
  writeProfile("001 - A~", "Enabled=False\n");
  writeProfile("notes.txt", "Enabled=False\n");
  // As text "1000" sorts before "999", so the expected order Before, Big proves that the numbers
  // are compared as numbers. It also shows that a number may have more than three digits.
  writeProfile("1000 - Big", "");
  writeProfile("999 - Before", "");
  // 70 KiB is more than the reader takes for one profile, so this file is reported and left
  // unread.
  const QByteArray big(70 * 1024, 'x');
  writeProfile("005 - Big", big);
  ASSERT_TRUE(QDir().mkpath(folder() + "/006 - Folder"));
  readProfiles();
  EXPECT_EQ(SilenceSense::ProfileNames(), (QStringList{"Before", "Big"}));
  EXPECT_TRUE(errorLog().contains("\"005 - Big\" not read"));
  EXPECT_TRUE(errorLog().contains("\"006 - Folder\" not read"));
  EXPECT_TRUE(errorLog().contains("001 - A~\" is taken for a backup copy"));

  // A profile now numbered 5 and named Big takes the place of the file not read, which
  // goes aside whole; the other files the read did not take stay as they are.
  SilenceSense::Profiles.clear();
  // Profiles are numbered by position, so the fifth, Big, needs exactly the name of the oversized
  // file.
  for (const char* name : {"A", "B", "C", "D", "Big"}) profile(name);
  ASSERT_TRUE(Module1::SaveSilenceSensor());
  // The files 999 and 1000 were read and their profiles are gone from the list, so the save
  // removes them. The folder numbered 006 stays because no profile needs its name.
  EXPECT_EQ(filesInFolder(), (QStringList{".001 - A.1234-0", ".DS_Store", "001 - A", "001 - A~",
                                          "002 - B", "003 - C", "004 - D", "005 - Big",
                                          "006 - Folder", "Unread", "notes.txt"}));
  EXPECT_EQ(QDir(folder() + "/Unread").entryList(QDir::Files), QStringList{"005 - Big"});
  // Compared byte for byte, since the unread file is the only copy of its content.
  EXPECT_EQ(readFile(folder() + "/Unread/005 - Big"), big);
  EXPECT_TRUE(readFile(folder() + "/005 - Big").startsWith("Enabled=False\n"));
  EXPECT_TRUE(QFileInfo(folder() + "/006 - Folder").isDir());
  EXPECT_TRUE(log().contains("is moved to")) << log().toStdString();
}

// Names a station types, each with the file name it is saved under; a fresh process reads
// every one back exactly.
const struct NamedFile {
  // Rows stand in save order: the number in each file name is the row's position, counted from 1.
  QString name;
  // ":" stands for "/" in a file name, so a real ":" becomes %3A. Only the last "~" is escaped,
  // since a name ending in it would be taken for a backup copy. "%" becomes %25 so that it is not
  // read as an escape. The last row is 248 bytes of UTF-8, the most that fits.
  QString fileName;
} kNamedFiles[] = {
    {"News: Morning", "001 - News%3A Morning"},
    {"News/Talk", "002 - News:Talk"},
    {"Studio~", "003 - Studio%7E"},
    {"~Night~~", "004 - ~Night~%7E"},
    {".", "005 - ."},
    {"..", "006 - .."},
    {" Leading blank", "007 -  Leading blank"},
    {"100% Rock", "008 - 100%25 Rock"},
    {"Tab\there", "009 - Tab%09here"},
    {"", "010 - "},
    {QString(124, QChar(0xe9)), "011 - " + QString(124, QChar(0xe9))},
};

QStringList tableNames() {
  QStringList names;
  for (const NamedFile& named : kNamedFiles) names << named.name;
  return names;
}

TEST_F(SilenceProfiles, everyNameIsSavedInAFileNameThatAFreshProcessReadsBackExactly) {
  // The second process runs this same test body and takes this branch, which only reads.
  if (InFreshProcess()) {
    // The folder the first process saved, read as start-up reads it.
    ASSERT_TRUE(QDir().mkpath(folder()));
    // Path of the folder that the first process saved, handed over through the environment.
    const QString from = qEnvironmentVariable("QS_SAVED_PROFILES");
    for (const QString& name : QDir(from).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(from + "/" + name, folder() + "/" + name));
    readProfiles();
    EXPECT_EQ(SilenceSense::ProfileNames(), tableNames());
    // Keeps the second process from saving and from starting yet another process.
    return;
  }
  // Needed even though there is nothing to load yet, because a save without an earlier read is
  // refused.
  readProfiles();
  // 100 differs from the default 300, so finding it in each file shows that the profile's own
  // value was written.
  for (const NamedFile& named : kNamedFiles) profile(named.name)->ThresholdDB = 100;
  ASSERT_TRUE(Module1::SaveSilenceSensor());
  QStringList fileNames;
  for (const NamedFile& named : kNamedFiles) fileNames << named.fileName;
  EXPECT_EQ(filesInFolder(), fileNames);
  for (const QString& name : fileNames)
    EXPECT_TRUE(readFile(folder() + "/" + name).contains("\nThresholdDB=100\n"));
  // Set before the second process starts, which inherits it, and removed afterwards so that later
  // tests do not see it.
  qputenv("QS_SAVED_PROFILES", folder().toUtf8());
  // Has to match the suite and test name above exactly; renaming the test means changing this
  // string too.
  ExpectPassesInFreshProcess(
      "SilenceProfiles.everyNameIsSavedInAFileNameThatAFreshProcessReadsBackExactly");
  qunsetenv("QS_SAVED_PROFILES");

  // Saved again unchanged, every file stays as it is.
  const QStringList before = filesInFolder();
  readProfiles();
  EXPECT_EQ(SilenceSense::ProfileNames(), tableNames());
  ASSERT_TRUE(Module1::SaveSilenceSensor());
  EXPECT_EQ(filesInFolder(), before);
}

TEST_F(SilenceProfiles, filesOfOlderVersionsReadAsTheyDid) {
  // ":" stood for "/", and a "%" was written as it is.
  writeProfile("001 - News:Talk", "");
  // "%41" would decode to "A", but it is kept as text: a letter is never escaped on saving, so
  // this can only be a literal "%".
  writeProfile("002 - 50%41 off", "");
  writeProfile("003 - 100% Rock", "");
  readProfiles();
  EXPECT_EQ(SilenceSense::ProfileNames(), (QStringList{"News/Talk", "50%41 off", "100% Rock"}));
}

TEST_F(SilenceProfiles, aNameNoFileNameCanHoldIsRefusedWithTheReason) {
  // Each of these characters takes two bytes in UTF-8, so 124 of them fill the 248 bytes exactly.
  EXPECT_EQ(Module1::SilenceProfileNameRefusal(QString(124, QChar(0xe9))), "");
  EXPECT_EQ(Module1::SilenceProfileNameRefusal(QString(200, QChar(0xe9))),
            "it would take 400 bytes of its file name, and 248 fit");
  // Each ":" is written as the three bytes %3A: 83 × 3 = 249, one too many, while 82 would take
  // 246.
  EXPECT_EQ(Module1::SilenceProfileNameRefusal(QString(83, QChar(':'))),
            "it would take 249 bytes of its file name, and 248 fit")
      << "an escaped character counts as it is written";
  EXPECT_TRUE(Module1::SilenceProfileNameRefusal("News\nMorning").contains("line break"));
  // An empty result means that the name has no file name.
  EXPECT_EQ(Module1::SilenceProfileFileName(1, QString(200, QChar(0xe9))), "");

  // A profile of such a name (none the page takes) saves nothing, and keeps every file.
  writeProfile("001 - A", "ThresholdDB=100\n");
  readProfiles();
  // Changes the valid profile as well, so that the old 100 in its file proves that nothing at all
  // was saved.
  SilenceSense::Profiles[0]->ThresholdDB = 200;
  profile("News\nMorning");
  EXPECT_FALSE(Module1::SaveSilenceSensor());
  EXPECT_EQ(filesInFolder(), QStringList{"001 - A"});
  EXPECT_EQ(readFile(folder() + "/001 - A"), "ThresholdDB=100\n");
  EXPECT_TRUE(errorLog().contains("Silence profiles not saved: profile \"News\nMorning\""));
}

TEST_F(SilenceProfiles, aFailedWriteKeepsEveryOldFile) {
  writeProfile("001 - A", "ThresholdDB=100\n");
  readProfiles();
  // Written after the read, so the program does not know this file and must leave it alone in both
  // saves below.
  writeProfile("009 - Old", "");
  profile("B");
  profile("C");
  // A folder where B's file would go: the save fails before anything changes.
  ASSERT_TRUE(QDir().mkpath(folder() + "/002 - B"));
  SilenceSense::Profiles[0]->ThresholdDB = 200;
  EXPECT_FALSE(Module1::SaveSilenceSensor());
  // No "003 - C" appears either, although nothing blocked that name: the save is all or nothing.
  EXPECT_EQ(filesInFolder(), (QStringList{"001 - A", "002 - B", "009 - Old"}));
  EXPECT_EQ(readFile(folder() + "/001 - A"), "ThresholdDB=100\n");
  EXPECT_TRUE(errorLog().contains("\"002 - B\" could not be written"));

  // Renamed and renumbered once the way is clear: the old name goes, the file no read
  // took stays.
  ASSERT_TRUE(QDir().rmdir(folder() + "/002 - B"));
  SilenceSense::Profiles[0]->Name = "A2";
  // The list is now C, B, A2, so A2 moves from number 1 to 3 and its old file "001 - A" is
  // removed.
  std::swap(SilenceSense::Profiles[0], SilenceSense::Profiles[2]);
  ASSERT_TRUE(Module1::SaveSilenceSensor());
  EXPECT_EQ(filesInFolder(), (QStringList{"001 - C", "002 - B", "003 - A2", "009 - Old"}));
  EXPECT_TRUE(readFile(folder() + "/003 - A2").contains("ThresholdDB=200"));
}

TEST_F(SilenceProfiles, aKilledSavesWorkFilesAreNoProfilesAndGoAtTheNextRead) {
  writeProfile("001 - Studio", "ThresholdDB=100\n");
  // Looks like a numbered profile, but the dot and six letters after the name of an existing file
  // mark it as a work file.
  writeProfile("001 - Studio.JBgOwz", "ThresholdDB=1");
  writeProfile(".qsw-999999999-0-002 - Late", "ThresholdDB=2\n");
  writeProfile("notes.txt", "kept\n");
  readProfiles();
  EXPECT_EQ(SilenceSense::ProfileNames(), QStringList{"Studio"});
  // The read alone cleans up; no save has run yet. The unrelated notes.txt is not touched.
  EXPECT_EQ(filesInFolder(), (QStringList{"001 - Studio", "notes.txt"}));
  EXPECT_EQ(readFile(folder() + "/001 - Studio"), "ThresholdDB=100\n");
  EXPECT_TRUE(log().contains("Removed 2 work file(s)")) << log().toStdString();
}

TEST_F(SilenceProfiles, aSaveLeavesUnchangedFilesAsTheyAreAndRewritesChangedOnes) {
  writeProfile("001 - A", "ThresholdDB=100\n");
  readProfiles();
  profile("B");
  ASSERT_TRUE(Module1::SaveSilenceSensor());
  // A file that is replaced by a new one gets another inode, so this detects a rewrite even where
  // the bytes come out the same.
  const auto inode = [this](const QString& name) {
    struct stat st {};
    ::stat(QFile::encodeName(folder() + "/" + name).constData(), &st);
    return st.st_ino;
  };
  // Taken after the first save, so that the comparison covers only what the second save does.
  const QByteArray a = readFile(folder() + "/001 - A");
  const auto aInode = inode("001 - A");
  const auto bInode = inode("002 - B");
  SilenceSense::Profiles[1]->ThresholdDB = 200;
  ASSERT_TRUE(Module1::SaveSilenceSensor());
  EXPECT_EQ(readFile(folder() + "/001 - A"), a);
  EXPECT_EQ(inode("001 - A"), aInode);
  EXPECT_NE(inode("002 - B"), bInode);
  EXPECT_TRUE(readFile(folder() + "/002 - B").contains("ThresholdDB=200"));
}

TEST_F(SilenceProfiles, aStoreNotReadOrWhoseReadFailedIsNeverSaved) {
  writeProfile("001 - A", "");
  // Added without any read before it, so saving this list would lose profile A on disk.
  profile("Z");
  EXPECT_FALSE(Module1::SaveSilenceSensor()) << "never read";
  EXPECT_EQ(filesInFolder(), QStringList{"001 - A"});
  EXPECT_TRUE(errorLog().contains("not read this run"));

  // A file in place of the folder: the read fails and the store list keeps it unsaved.
  QDir(folder()).removeRecursively();
  ASSERT_TRUE(writeFile(folder(), "not a folder"));
  // Registered with the store list to check that it remembers the failed read and then refuses the
  // save.
  store::RegisterStore(
      "silence profiles",
      [] {
        return store::StoreResult{Module1::ReadSilenceSensor(), {}};
      },
      [] {
        return store::StoreResult{Module1::SaveSilenceSensor(), {}};
      });
  // Init and the read are called separately here because readProfiles asserts that the read
  // succeeds.
  SilenceSense::Init();
  EXPECT_FALSE(store::ReadStores({"silence profiles"}));
  profile("Y");
  EXPECT_FALSE(store::SaveStores({"silence profiles"}));
  EXPECT_EQ(readFile(folder()), "not a folder");
}

TEST_F(SilenceProfiles, theInputNameSurvivesAStartWithoutTheDeviceAndBindsWhenItReturns) {
  const QString tonePath = soxFile("t.wav", tone(1));
  writeProfile("001 - Studio", "Input=Studio Mic\n");
  readProfiles();
  auto p = SilenceSense::Profiles[0];
  EXPECT_EQ(p->InputDevice, "");
  ASSERT_TRUE(Module1::SaveSilenceSensor());
  // The stored name is written back although no device is bound; writing from the empty id would
  // lose the user's choice.
  EXPECT_TRUE(readFile(folder() + "/001 - Studio").contains("Input=Studio Mic\n"));
  addDevice("x1", "Other", tonePath);
  // Differs from the stored name only in case and comes before the exact match x3. It wins, so an
  // exact spelling gets no preference.
  addDevice("x2", "studio mic", tonePath);
  addDevice("x3", "Studio Mic", tonePath);
  SilenceSense::UpdateAudioInDevices();
  EXPECT_EQ(p->InputDevice, "x2") << "the first of that name in menu order";
  // Choosing another device replaces the stored name.
  SilenceSense::SelectedSilenceProfile = p;
  // Acts on the selected profile, hence the assignment before it. Index 0 is the first device
  // added, "Other", whose name is then what gets saved.
  SilenceSense::DeviceChosen(0);
  ASSERT_TRUE(Module1::SaveSilenceSensor());
  EXPECT_TRUE(readFile(folder() + "/001 - Studio").contains("Input=Other\n"));
}

// The profiles as a fresh read gives them: each name, a line end and its file's bytes.
using StoredProfiles = QStringList;

}  // namespace
