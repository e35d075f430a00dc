/*
 * Tests the store's file functions on real files in a test station's home folder: replacing a
 * whole file, comparing a file with given bytes and mode, and opening, loading or appending to
 * regular files. A test sets up its files, makes the call, then reads the content back; for
 * replacements it also lists the folder, so that a leftover work file shows. Write failures are
 * provoked by a FileSizeLimit in an inner block. Calls that could hang on a FIFO run through
 * runBesideFifo or in a test with a time limit.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "store/SafeFile.h"
#include "support/Fifo.h"
#include "support/FileSizeLimit.h"
#include "support/TestStation.h"

namespace {

class SafeFile : public TestStation {
 protected:
  // Hidden names are listed too, or a work file with a leading dot would go unnoticed. Sorting by
  // name gives the comparisons a fixed order.
  QStringList listing() const {
    return QDir(home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
  }
};

}  // namespace

TEST_F(SafeFile, replacesTheWholeFileAndLeavesNoWorkFile) {
  const QString path = home() + "/store";
  // The old content is far longer than the new: writing "new" over it in place without truncating
  // would leave 4997 bytes of the old text behind.
  ASSERT_TRUE(writeFile(path, QByteArray(5000, 'o')));
  QString error;
  EXPECT_TRUE(store::writeFileSafely(path, "new", &error)) << error;
  EXPECT_EQ(readFile(path), "new");
  EXPECT_TRUE(store::writeFileSafely(path, ""));
  EXPECT_EQ(QFile(path).size(), 0);
  // QFile::size() is 0 for a missing file as well, so it is this listing that shows the emptied
  // file still exists.
  EXPECT_EQ(listing(), QStringList{"store"});
}

TEST_F(SafeFile, aShortWriteKeepsTheOldFileByteForByte) {
  const QString path = home() + "/store";
  QByteArray old;
  for (int i = 0; i < 300; ++i) old += "line " + QByteArray::number(i) + "\n";
  ASSERT_TRUE(writeFile(path, old));
  // The old text has 2590 bytes (10 lines of 7, 90 of 8 and 200 of 9) and this one 5180, so the
  // write runs into the limit of 200 partway.
  const QByteArray bigger = old + old;
  QString error;
  // Starts as true, so that only the call's own result can make the check below pass.
  bool written = true;
  {
    // The limit object lives only as long as this block; the checks, which read files and may
    // print, come after it.
    FileSizeLimit limit(200);
    written = store::writeFileSafely(path, bigger, &error);
  }
  EXPECT_FALSE(written);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(listing(), QStringList{"store"});

  // A new file that cannot be written whole is not made at all.
  {
    FileSizeLimit limit(200);
    written = store::writeFileSafely(home() + "/fresh", bigger);
  }
  EXPECT_FALSE(written);
  EXPECT_FALSE(QFile::exists(home() + "/fresh"));
}

// Given a mode, the result has that mode from its first byte on, never the old file's.
TEST_F(SafeFile, aGivenModeReplacesTheOldFilesModeAndAFailureKeepsTheOldFile) {
  const QString path = home() + "/login";
  ASSERT_TRUE(writeFile(path, "old\n"));
  // The old mode is set by hand, so the test does not depend on the mode writeFile() happens to
  // leave.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
  QString error;
  EXPECT_TRUE(store::writeFileSafely(path, "new\n", mode_t(0600), &error)) << error;
  EXPECT_EQ(readFile(path), "new\n");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  // st_mode also carries the file type; the mask leaves only the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(listing(), QStringList{"login"});

  bool written = true;
  {
    FileSizeLimit limit(200);
    written = store::writeFileSafely(path, QByteArray(5000, 'x'), mode_t(0600), &error);
  }
  EXPECT_FALSE(written);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readFile(path), "new\n");
  EXPECT_EQ(listing(), QStringList{"login"});
  EXPECT_FALSE(store::writeFileSafely(home() + "/no/such/folder/file", "x", mode_t(0600)));
}

TEST_F(SafeFile, aFileHoldsTheBytesOnlyAsARegularFileOfThatModeAndContent) {
  const QString path = home() + "/store";
  ASSERT_TRUE(store::writeFileSafely(path, "login", 0600));
  EXPECT_TRUE(store::fileHolds(path, "login", 0600));
  // These three differ from the matching call in content only: another last byte, one byte more,
  // one byte less. A comparison that stops at the shorter length would accept the last two.
  EXPECT_FALSE(store::fileHolds(path, "logix", 0600));
  EXPECT_FALSE(store::fileHolds(path, "login!", 0600));
  EXPECT_FALSE(store::fileHolds(path, "logi", 0600));
  EXPECT_FALSE(store::fileHolds(path, "login", 0644));
  // A missing file is not the same as an empty one, even when no bytes are asked for.
  EXPECT_FALSE(store::fileHolds(home() + "/missing", "", 0600));
  // The relative target resolves beside the link, to a file with just these bytes and this mode,
  // so the refusal below is due to the link itself.
  ASSERT_EQ(::symlink("store", QFile::encodeName(home() + "/link").constData()), 0);
  EXPECT_FALSE(store::fileHolds(home() + "/link", "login", 0600));
  ASSERT_TRUE(QDir().mkpath(home() + "/folder"));
  EXPECT_FALSE(store::fileHolds(home() + "/folder", "", 0700));
  ASSERT_TRUE(makeFifo(home() + "/fifo"));
  // Starts as true, so a false afterwards proves that the call ran and refused; whether it got
  // stuck is checked separately.
  bool held = true;
  EXPECT_TRUE(runBesideFifo(home() + "/fifo",
                            [&] { held = store::fileHolds(home() + "/fifo", "", 0600); }));
  EXPECT_FALSE(held);
}

TEST_F(SafeFile, aMissingFolderIsReported) {
  QString error;
  EXPECT_FALSE(store::writeFileSafely(home() + "/no/such/folder/file", "x", &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(SafeFile, opensOnlyRegularFilesAndNeverBlocks) {
  const QString regular = home() + "/regular";
  ASSERT_TRUE(writeFile(regular, "content"));
  const QString fifo = home() + "/fifo";
  // Nobody opens this FIFO for writing, so a plain blocking open for reading would wait for a
  // writer.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(regular, home() + "/to-regular"));
  ASSERT_TRUE(QFile::link(fifo, home() + "/to-fifo"));
  ASSERT_TRUE(QFile::link(home() + "/gone", home() + "/dangling"));
  ASSERT_TRUE(QDir().mkpath(home() + "/folder"));

  const struct {
    QString name;
    bool opens;
  } cases[] = {{"regular", true},   {"to-regular", true}, {"fifo", false},   {"to-fifo", false},
               {"dangling", false}, {"folder", false},    {"missing", false}};
  QElapsedTimer clock;
  clock.start();
  for (const auto& c : cases) {
    QFile file(home() + "/" + c.name);
    QString error;
    EXPECT_EQ(store::openRegularFile(file, &error), c.opens) << c.name;
    // One flag gives both expectations: success leaves the error empty, and a refusal fills it.
    EXPECT_EQ(error.isEmpty(), c.opens) << c.name << error;
    if (c.opens) {
      EXPECT_EQ(file.readAll(), "content") << c.name;
    }
  }
  EXPECT_LT(clock.elapsed(), 2000);
}

// A large file, an empty one, and a file that reports no size (read to its end) all give their
// whole content; a FIFO is refused at once.
TEST_F(SafeFile, givesTheWholeContentOfRegularFilesOnly) {
  // Large enough to be read into a buffer of its own.
  QByteArray large((5 << 20) + 3, 'x');
  // The size is 5242883 bytes, three past a round block, and the last byte differs from the rest,
  // so a lost or misplaced tail is noticed.
  large.back() = 'z';
  ASSERT_TRUE(writeFile(home() + "/large", large));
  ASSERT_TRUE(writeFile(home() + "/small", "small\n"));
  ASSERT_TRUE(writeFile(home() + "/empty", ""));
  ASSERT_EQ(::mkfifo(QFile::encodeName(home() + "/fifo").constData(), 0600), 0);
  QFile proc("/proc/self/status");
  ASSERT_TRUE(proc.open(QIODevice::ReadOnly));
  // Only the first bytes are compared, because later values in this file can change between two
  // reads.
  const QByteArray procStart = proc.readAll().first(5);

  // One object takes every load in turn, growing, shrinking and growing again, so bytes left from
  // an earlier load would show up in a later one.
  store::RegularFileBytes bytes;
  ASSERT_TRUE(bytes.load(home() + "/large"));
  EXPECT_EQ(bytes.bytes(), large);
  ASSERT_TRUE(bytes.load(home() + "/small"));
  EXPECT_EQ(bytes.bytes(), "small\n");
  ASSERT_TRUE(bytes.load(home() + "/large"));
  EXPECT_EQ(bytes.bytes(), large);
  ASSERT_TRUE(bytes.load(home() + "/empty"));
  EXPECT_TRUE(bytes.bytes().isEmpty());
  ASSERT_TRUE(bytes.load("/proc/self/status"));
  EXPECT_TRUE(bytes.bytes().startsWith(procStart)) << bytes.bytes().first(20).toByteArray();
  QString error;
  EXPECT_FALSE(bytes.load(home() + "/fifo", &error));
  EXPECT_FALSE(error.isEmpty());
  // The load before this one succeeded; a refused load must not leave its bytes readable.
  EXPECT_TRUE(bytes.bytes().isEmpty());
}

TEST_F(SafeFile, appendsOnlyToRegularFilesAndNeverWaitsOnAFifo) {
  ASSERT_TRUE(writeFile(home() + "/regular", "old "));
  ASSERT_TRUE(makeFifo(home() + "/unread fifo"));
  ASSERT_TRUE(makeFifo(home() + "/read fifo"));
  // A reader on the other end: a plain open would succeed there and write into the pipe.
  const int reader =
      ::open(QFile::encodeName(home() + "/read fifo").constData(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the read end open at once though there is no writer yet, and keeps the last
  // read of this test from waiting.
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(QDir().mkpath(home() + "/folder"));

  const struct {
    QString name;
    bool appends;
  } cases[] = {{"regular", true},
               {"missing", true},
               {"unread fifo", false},
               {"read fifo", false},
               {"folder", false}};
  for (const auto& c : cases) {
    QFile file(home() + "/" + c.name);
    QString error;
    bool opened = false;
    EXPECT_TRUE(runBesideFifo(file.fileName(), [&] {
      opened = store::openRegularFileToAppend(file, &error);
      // The QFile goes out of scope at the end of each pass, which closes it and flushes "new" to
      // disk before the contents are read below.
      if (opened) file.write("new");
    })) << c.name;
    EXPECT_EQ(opened, c.appends) << c.name;
    EXPECT_EQ(error.isEmpty(), c.appends) << c.name << error;
    if (c.name.endsWith("fifo")) {
      EXPECT_EQ(error, "not a regular file") << c.name;
    }
  }
  EXPECT_EQ(readFile(home() + "/regular"), "old new");
  EXPECT_EQ(readFile(home() + "/missing"), "new");
  char byte = 0;
  // With nothing in the pipe, read() gives 0 when no writer is left and -1 while one is still
  // open; 1 would mean that a byte got through.
  EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reached the FIFO";
  ::close(reader);
}
