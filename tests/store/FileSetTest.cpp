/*
 * Checks saving several records of one folder as a unit: either the files are all written and the
 * listed old names removed, or the folder stays as it was. SaveFileSet takes the folder, the files
 * with their bytes and an optional mode, and the names to remove. The fixture reads back the whole
 * folder, hidden entries too, so a work file left behind makes a comparison fail. The last test
 * lays out leftovers by hand and runs the start-up cleaning over them.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "store/FileSet.h"
#include "store/SafeFile.h"
#include "support/FileSizeLimit.h"
#include "support/TestStation.h"

namespace {

// Gives each test a Records folder below the station's home. The base SetUp runs first, as home()
// is used right after it.
class FileSet : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    folder_ = home() + "/Records";
    ASSERT_TRUE(QDir().mkpath(folder_));
  }
  QString folder() const { return folder_; }
  QString path(const QString& name) const { return folder_ + u'/' + name; }
  // Every entry of the folder with its bytes, hidden ones too.
  QMap<QString, QByteArray> contents() const {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot))
      files[name] = QFileInfo(path(name)).isDir() ? QByteArray("<folder>") : readFile(path(name));
    return files;
  }

 private:
  QString folder_;
};

}  // namespace

TEST_F(FileSet, replacesRenamesAndRemovesInOneSaveLeavingNoWorkFile) {
  ASSERT_TRUE(writeFile(path("001 - A"), "a\n"));
  ASSERT_TRUE(writeFile(path("002 - B"), "b\n"));
  ASSERT_TRUE(writeFile(path("notes.txt"), "not a record\n"));
  // A and B change places; the old names go, the file no save read stays.
  const store::FileSetResult saved = store::SaveFileSet(
      folder(), {{"001 - B", "b\n", std::nullopt}, {"002 - A", "a2\n", std::nullopt}},
      {"001 - A", "002 - B"});
  ASSERT_TRUE(saved.ok) << saved.error.toStdString();
  const QMap<QString, QByteArray> expected{
      {"001 - B", "b\n"}, {"002 - A", "a2\n"}, {"notes.txt", "not a record\n"}};
  EXPECT_EQ(contents(), expected);

  // Nothing changed: nothing is written, not even the journal.
  struct stat before {};
  // A file replaced by renaming a work file over it gets a new inode, so the same st_ino before
  // and after shows that the unchanged record was not replaced.
  ASSERT_EQ(::stat(QFile::encodeName(path("001 - B")).constData(), &before), 0);
  ASSERT_TRUE(
      store::SaveFileSet(folder(),
                         {{"001 - B", "b\n", std::nullopt}, {"002 - A", "a2\n", std::nullopt}}, {})
          .ok);
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(path("001 - B")).constData(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(contents(), expected);
}

TEST_F(FileSet, aSaveThatCannotBeWrittenWholeChangesNothingAndNamesTheFile) {
  struct Case {
    const char* what;
    bool fullDisk;
    bool folderInTheWay;
  };
  for (const Case& c :
       {Case{"a full disk", true, false}, Case{"a folder in the way", false, true}}) {
    SCOPED_TRACE(c.what);
    // Each round starts from a fresh folder, so nothing from the first case carries over into the
    // second.
    QDir(folder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(writeFile(path("001 - A"), "a\n"));
    ASSERT_TRUE(writeFile(path("002 - B"), "b\n"));
    if (c.folderInTheWay) {
      ASSERT_TRUE(QDir().mkdir(path("002 - A")));
    }
    const QMap<QString, QByteArray> before = contents();
    store::FileSetResult saved;
    {
      // The limit lasts only for this block, so the checks afterwards run without it. The 2-byte
      // record fits under it and the 4000-byte one does not, so 002 - A is the file that fails.
      std::optional<FileSizeLimit> limit;
      if (c.fullDisk) limit.emplace(100);
      saved = store::SaveFileSet(
          folder(), {{"001 - B", "b\n", std::nullopt}, {"002 - A", QByteArray(4000, 'a'), {}}},
          {"001 - A", "002 - B"});
    }
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.failedName, "002 - A");
    EXPECT_FALSE(saved.error.isEmpty());
    // 001 - B has nothing in its way, yet it must not appear, and both old records must still be
    // there.
    EXPECT_EQ(contents(), before);
  }
}

TEST_F(FileSet, aModeGivenHoldsExactlyAndANewFileOtherwiseTakesTheUmask) {
  // The umask belongs to the whole process, so it is put back before the first ASSERT, which could
  // leave the test early. Under 007 a new file asked for with 0666 ends up as 0660, the mode
  // expected of the shared file.
  const mode_t previous = ::umask(007);
  const store::FileSetResult saved = store::SaveFileSet(
      folder(), {{"login", "secret\n", mode_t(0600)}, {"shared", "text\n", std::nullopt}}, {});
  ::umask(previous);
  ASSERT_TRUE(saved.ok);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path("login")).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(path("shared")).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0660u);
}

// A name as long as a file name may be still has a work file of its own.
TEST_F(FileSet, aLongNameIsSavedThroughAWorkNameThatFits) {
  // The name starts at 6 bytes and grows by 2, so it stops at 254. A work name that merely put a
  // prefix before it would pass the limit of 255.
  QString name = "001 - ";
  while (name.toUtf8().size() + 2 <= 255) name += QString::fromUtf8("é");
  ASSERT_TRUE(store::SaveFileSet(folder(), {{name, "x\n", std::nullopt}}, {}).ok);
  QString error;
  EXPECT_TRUE(store::writeFileSafely(path(name), "y\n", &error)) << error.toStdString();
  EXPECT_EQ(contents(), (QMap<QString, QByteArray>{{name, "y\n"}}));
}

TEST_F(FileSet, startUpRemovesOnlyTheWorkFilesOfEndedProcesses) {
  ASSERT_TRUE(writeFile(path("001 - A"), "a\n"));
  // Made by a process that has ended, by one that lives, and by an older version beside the
  // file it was replacing.
  QProcess ended;
  ended.start("true", {});
  ASSERT_TRUE(ended.waitForFinished());
  const QByteArray deadPid = QByteArray::number(ended.processId());
  QProcess living;
  // This process has to outlive the cleaning below, since being alive is what protects its work
  // file.
  living.start("sleep", {"60"});
  ASSERT_TRUE(living.waitForStarted());
  const QString dead = ".qsw-" + deadPid + "-0-001 - A";
  const QString alive = ".qsw-" + QByteArray::number(living.processId()) + "-0-001 - A";
  ASSERT_TRUE(writeFile(path(dead), "cut"));
  ASSERT_TRUE(writeFile(path(alive), "being written"));
  ASSERT_TRUE(writeFile(path("001 - A.JBgOwz"), "cut"));
  ASSERT_TRUE(writeFile(path(".hidden record"), "kept\n"));
  // Being recognised as a work file is not the same as being removed: the living process's file is
  // recognised here, yet it stays in the folder after the cleaning.
  for (const QString& name : {dead, alive, QString("001 - A.JBgOwz"), QString(".qs-save-journal")})
    EXPECT_TRUE(store::IsSaveWorkFile(folder(), name)) << name.toStdString();
  ASSERT_TRUE(writeFile(path("001 - A.backup"), "a copy\n"));
  ASSERT_TRUE(writeFile(path("001 - A.Backup"), "a copy\n"));
  // The endings backup and Backup are six letters long and stand beside 001 - A, just as JBgOwz
  // does, but these are copies to keep. A leading dot alone does not make a work file either.
  for (const QString& name : {QString("001 - A"), QString(".hidden record"), QString("A.Remix1"),
                              QString("001 - A.backup"), QString("001 - A.Backup")})
    EXPECT_FALSE(store::IsSaveWorkFile(folder(), name)) << name.toStdString();

  store::FinishInterruptedSave(folder(), "records");
  living.kill();
  living.waitForFinished();
  EXPECT_EQ(contents(), (QMap<QString, QByteArray>{{"001 - A", "a\n"},
                                                   {"001 - A.backup", "a copy\n"},
                                                   {"001 - A.Backup", "a copy\n"},
                                                   {".hidden record", "kept\n"},
                                                   {alive, "being written"}}));
}
