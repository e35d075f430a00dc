/*
 * Runs the read and the save of four named stores on a test station whose files are unreadable, in
 * the wrong shape, or sound. Each case lays its files, reads the stores, changes what is in
 * memory, saves, and then compares the disk and the error log. That order matters: a store whose
 * read failed must be refused by the later saves, so its file stays as it was. The stores beside
 * it must still be read and saved.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/CoreStores.h"
#include "log/LogMaintenance.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "settings/PreferenceValues.h"
#include "settings/Preferences.h"
#include "settings/WindowSettings.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/Stores.h"
#include "support/TestStation.h"

namespace {

// The order counts: one case below makes the first two fail and expects the last two to be read
// and saved all the same.
const QStringList kAllStores = {"programs", "traffic", "preferences", "last log"};

bool isFifo(const QString& path) {
  struct stat info {};
  // Asks for the type without opening the path, as opening a FIFO to read can block until a writer
  // comes. A save that put a regular file in its place gives false here.
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

bool makeFifo(const QString& path) {
  // mkfifo makes no parent folders, so they come first. It also fails on a path that already
  // exists, which makes the result false.
  return QDir().mkpath(QFileInfo(path).absolutePath()) &&
         ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

}  // namespace

class CoreStores : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Logging::Install();
    Module1::BuildTimeArrays();
    // Runs before each test, so registering has to bear being repeated when the tests share a
    // process.
    app::RegisterCoreStores();
  }
  void TearDown() override { TestStation::TearDown(); }

  QString preferencesFile() const { return Preferences::FilePath(); }
  QString savedLog() const { return Logging::SavedLogPath(); }
  QString errors() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }
};

TEST_F(CoreStores, filesThatCannotBeReadAreUnchangedAfterASaveOfAllStores) {
  ASSERT_TRUE(writeProgramFile(1, "Drive", {}));
  // A folder where a program file is expected stops even root from reading it.
  ASSERT_TRUE(writeFile(programFilePath(2, "Night") + "/inside", "kept"));
  // Root reads a file of mode 000 all the same: that case runs for other users only.
  const bool root = ::geteuid() == 0;
  // Declared outside the block because the bytes are compared only after the saves, in a second
  // block for the same users.
  QByteArray late;
  if (!root) {
    ASSERT_TRUE(writeProgramFile(3, "Late", {}));
    late = readFile(programFilePath(3, "Late"));
    ASSERT_TRUE(QFile::setPermissions(programFilePath(3, "Late"), {}));
  }
  // The path exists but is no regular file, so this is a failed read and not a missing file.
  ASSERT_TRUE(makeFifo(preferencesFile()));
  ASSERT_TRUE(makeFifo(savedLog()));

  // One failed store makes the whole result false, though two of the four were read.
  EXPECT_FALSE(store::ReadStores(kAllStores));
  EXPECT_FALSE(store::ReadFailed("programs"));  // one file is kept aside, the rest read
  EXPECT_FALSE(store::ReadFailed("traffic"));
  EXPECT_TRUE(store::ReadFailed("preferences"));
  EXPECT_TRUE(store::ReadFailed("last log"));
  ASSERT_FALSE(Module1::FormatSet.empty());
  ASSERT_EQ(Module1::FormatSet[0]->name, "Drive");
  // The changed length must reach the file: without an edit the saved bytes could equal those
  // taken below, and the check that they differ would prove nothing.
  Module1::FormatSet[0]->Lengthmins = 45;
  Logging::LogIt("(edited)");
  const QByteArray drive = readFile(programFilePath(1, "Drive"));

  // Twice, as the maintenance and quit would.
  EXPECT_FALSE(store::SaveStores(kAllStores));
  // Fails again like the first save, but the log may name each refused store only once: the counts
  // below are 1 after two saves.
  EXPECT_FALSE(store::SaveStores(kAllStores));
  EXPECT_NE(readFile(programFilePath(1, "Drive")), drive) << "the readable program is saved";
  EXPECT_EQ(readFile(programFilePath(2, "Night") + "/inside"), QByteArray("kept"));
  // Nothing may be written beside the kept file either.
  EXPECT_EQ(QDir(programFilePath(2, "Night")).entryList(QDir::Files), QStringList({"inside"}));
  if (!root) {
    // With mode 000 the test could not read the file itself, so the owner's read permission is
    // given back first.
    ASSERT_TRUE(QFile::setPermissions(programFilePath(3, "Late"), QFile::ReadOwner));
    EXPECT_EQ(readFile(programFilePath(3, "Late")), late);
  }
  EXPECT_TRUE(isFifo(preferencesFile()));
  EXPECT_TRUE(isFifo(savedLog()));
  const QString log = errors();
  EXPECT_EQ(log.count("The store \"preferences\" was not saved: it could not be read this run"), 1)
      << log;
  EXPECT_EQ(log.count("The store \"last log\" was not saved: it could not be read this run"), 1)
      << log;

  // The watcher writes the preferences and the log after a build on its own: refused too.
  EXPECT_FALSE(Module1::WritePreferences());
  EXPECT_FALSE(Module1::SaveLog());
  EXPECT_TRUE(isFifo(preferencesFile()));
  EXPECT_TRUE(isFifo(savedLog()));
}

TEST_F(CoreStores, aStoreThatCannotBeReadIsNotSavedAndTheNextStoresStillAre) {
  // Files where the Schedule and Traffic folders are expected.
  ASSERT_TRUE(writeFile(musicFolder() + "/Schedule", "not a folder"));
  ASSERT_TRUE(writeFile(musicFolder() + "/Traffic", "not a folder either"));
  EXPECT_FALSE(store::ReadStores(kAllStores));
  EXPECT_TRUE(store::ReadFailed("programs"));
  EXPECT_TRUE(store::ReadFailed("traffic"));
  EXPECT_FALSE(store::ReadFailed("preferences"));
  EXPECT_FALSE(store::ReadFailed("last log"));

  // Set after the read, so the 25 found in the file below can only come from this save.
  Module1::schBMins = 25;
  Logging::LogIt("(after the failed reads)");
  // False for the two refused stores, yet the other two must be written in the same call.
  EXPECT_FALSE(store::SaveStores(kAllStores));
  EXPECT_EQ(readFile(musicFolder() + "/Schedule"), QByteArray("not a folder"));
  EXPECT_EQ(readFile(musicFolder() + "/Traffic"), QByteArray("not a folder either"));
  EXPECT_TRUE(readFile(preferencesFile()).contains("Schedule Mins Before Start=25\n"));
  EXPECT_TRUE(readFile(savedLog()).contains("(after the failed reads)"));
  const QString log = errors();
  EXPECT_TRUE(log.contains("Could not read the store \"programs\"")) << log;
  EXPECT_TRUE(log.contains("Could not read the store \"traffic\"")) << log;
}

TEST_F(CoreStores, aReadableStationIsReadAndSavedWhole) {
  ASSERT_TRUE(writeProgramFile(1, "Drive", {}));
  ASSERT_TRUE(writeFile(preferencesFile(), "Schedule Mins Before Start=15\n"));
  ASSERT_TRUE(writeFile(savedLog(), "(last run)\r"));
  EXPECT_TRUE(store::ReadStores(kAllStores));
  EXPECT_EQ(Module1::schBMins, 15);
  EXPECT_EQ(Logging::OnScreen().text(), "(last run)\r");
  ASSERT_EQ(Module1::FormatSet.size(), 1u);
  // The name is part of the file name, so saving has to write the new file and also remove the old
  // one.
  Module1::FormatSet[0]->name = "Drive Time";
  Logging::LogIt("(this run)");
  EXPECT_TRUE(store::SaveStores(kAllStores));
  EXPECT_TRUE(QFile::exists(programFilePath(1, "Drive Time")));
  EXPECT_FALSE(QFile::exists(programFilePath(1, "Drive")));
  EXPECT_TRUE(QFileInfo(musicFolder() + "/Traffic").isDir());
  EXPECT_TRUE(readFile(preferencesFile()).contains("Schedule Mins Before Start=15\n"));
  // Compared whole: the text read at the start is kept, and the one new line follows it with its
  // CR. Any other line logged in between would fail this.
  EXPECT_EQ(readFile(savedLog()), QByteArray("(last run)\r(this run)\r"));
}
