#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "log/LogFollower.h"
#include "log/LogStation.h"

// The follower of a log file behind a view: when it reloads, what it appends and what
// it leaves alone.
namespace {

using Logging::LogChange;

class LogFollowing : public LogStation {
 protected:
  void SetUp() override {
    LogStation::SetUp();
    path = home() + "/followed/Errors.log";
    QDir().mkpath(QFileInfo(path).absolutePath());
    follower.setPath(path);
  }
  static bool append(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size();
  }
  // Sets the file's modification time to a whole second (so two writes share it).
  static void setTime(const QString& file, qint64 seconds, long nanoseconds = 0) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
  }
  QStringList errorLines() const {
    const QString text = QString::fromUtf8(readFile(logsFolder() + "/Errors.log"));
    return text.split('\n', Qt::SkipEmptyParts);
  }

  QString path;
  Logging::LogFollower follower;
};

TEST_F(LogFollowing, loadsWholeFirstThenOnlyWhatChanged) {
  ASSERT_TRUE(writeFile(path, "one\ntwo\n"));
  setTime(path, 1700000000);
  LogChange first = follower.check();
  EXPECT_EQ(first.kind, LogChange::Reload);
  EXPECT_EQ(first.text, "one\ntwo\n");
  EXPECT_EQ(follower.modifiedSeconds(), 1700000000.0);

  // Same time and size, other contents (rewritten in place): nothing to do.
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("ONE");
  }
  setTime(path, 1700000000);
  EXPECT_EQ(follower.check().kind, LogChange::None);

  // An append within the same second is shown: the size tells.
  ASSERT_TRUE(append(path, "three\n"));
  setTime(path, 1700000000);
  LogChange grown = follower.check();
  EXPECT_EQ(grown.kind, LogChange::Append);
  EXPECT_EQ(grown.text, "three\n");
  EXPECT_EQ(grown.bytesRead, 6);
  EXPECT_EQ(follower.readOffset(), 14);

  // Rewritten in place at a later time with the same size: read whole.
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("uno");
  }
  setTime(path, 1700000000, 500000000);
  LogChange rewritten = follower.check();
  EXPECT_EQ(rewritten.kind, LogChange::Reload);
  EXPECT_EQ(rewritten.text, "uno\ntwo\nthree\n");
  EXPECT_DOUBLE_EQ(follower.modifiedSeconds(), 1700000000.5);
}

TEST_F(LogFollowing, reloadsAReplacedOrClearedFileAndKeepsTheViewOfADeletedOne) {
  ASSERT_TRUE(writeFile(path, "old line one\nold line two\n"));
  ASSERT_EQ(follower.check().kind, LogChange::Reload);

  // The midnight trim writes a new file in its place, here a longer one.
  const QString replacement = path + ".new";
  ASSERT_TRUE(writeFile(replacement, "kept line two\nnew line three, longer than before\n"));
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::rename(replacement, path));
  LogChange replaced = follower.check();
  EXPECT_EQ(replaced.kind, LogChange::Reload);
  EXPECT_EQ(replaced.text, "kept line two\nnew line three, longer than before\n");

  // Deleted: nothing changes, not even the state; the next file is read whole.
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(follower.check().kind, LogChange::None);
  EXPECT_GT(follower.modifiedSeconds(), 0.0);
  ASSERT_TRUE(writeFile(path, "after the delete\n"));
  LogChange recreated = follower.check();
  EXPECT_EQ(recreated.kind, LogChange::Reload);
  EXPECT_EQ(recreated.text, "after the delete\n");

  // Cleared (the silence page's Clear): the view empties.
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  }
  LogChange cleared = follower.check();
  EXPECT_EQ(cleared.kind, LogChange::Reload);
  EXPECT_EQ(cleared.text, "");
}

TEST_F(LogFollowing, showsLinesOnlyUpToTheLastLineFeedAndReplacesInvalidUtf8) {
  ASSERT_TRUE(writeFile(path, "whole\nhal"));
  LogChange first = follower.check();
  EXPECT_EQ(first.text, "whole\n");
  ASSERT_TRUE(append(path, "f a line"));
  LogChange partial = follower.check();
  EXPECT_EQ(partial.kind, LogChange::None);
  ASSERT_TRUE(append(path, "\nbad \xC3\x28 byte\n"));
  LogChange completed = follower.check();
  EXPECT_EQ(completed.kind, LogChange::Append);
  EXPECT_EQ(completed.text, QString("half a line\nbad ") + QChar(0xFFFD) + "( byte\n");
}

TEST_F(LogFollowing, aLogThatCouldNotBeReadIsReadWholeAtItsNextChange) {
  ASSERT_TRUE(writeFile(path, "shown\n"));
  ASSERT_EQ(follower.check().kind, LogChange::Reload);
  const QString replacement = path + ".new";
  ASSERT_TRUE(writeFile(replacement, "new first\n"));
  ASSERT_TRUE(QFile::setPermissions(replacement, QFileDevice::WriteOwner));
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::rename(replacement, path));
  if (QFile(path).open(QIODevice::ReadOnly)) GTEST_SKIP() << "these rights read any file";
  EXPECT_EQ(follower.check().kind, LogChange::None);
  EXPECT_EQ(follower.check().kind, LogChange::None);
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  ASSERT_TRUE(append(path, "new second\n"));
  LogChange readable = follower.check();
  EXPECT_EQ(readable.kind, LogChange::Reload);
  EXPECT_EQ(readable.text, "new first\nnew second\n");
}

TEST_F(LogFollowing, showsTheLastSixteenMegabytesOfALargeLogFromALineStartLoggedOnce) {
  // 17 MB of numbered 100-byte lines.
  QByteArray bytes;
  const int lines = 17 * 1024 * 1024 / 100;
  bytes.reserve(lines * 100);
  for (int i = 0; i < lines; ++i) {
    QByteArray line = QByteArray::number(i).rightJustified(10, '0') + ' ';
    line += QByteArray(100 - line.size() - 1, 'x') + '\n';
    bytes += line;
  }
  ASSERT_TRUE(writeFile(path, bytes));
  LogChange change = follower.check();
  ASSERT_EQ(change.kind, LogChange::Reload);
  EXPECT_LE(change.bytesRead, Logging::kMaxShownBytes);
  EXPECT_GT(change.bytesRead, Logging::kMaxShownBytes - 100);
  // The view begins at a whole line and ends with the file's last one.
  EXPECT_TRUE(change.text.at(10) == ' ' && change.text.left(10).toLongLong() > 0)
      << change.text.left(20).toStdString();
  EXPECT_TRUE(change.text.endsWith(QString::number(lines - 1).rightJustified(10, '0') + ' ' +
                                   QString(88, 'x') + '\n'));
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(
      errorLines()[0].endsWith("Errors.log is larger than 16 MB; only its last 16 MB are "
                               "shown"));
  // The file was left as it was, and a second load logs nothing more.
  EXPECT_EQ(QFileInfo(path).size(), bytes.size());
  ASSERT_TRUE(append(path, "more\n"));
  follower.setPath(path + ".other");
  follower.setPath(path);
  EXPECT_EQ(follower.check().kind, LogChange::Reload);
  EXPECT_EQ(errorLines().size(), 1);

  // The browser's read cuts the same way.
  QString text;
  bool cut = false;
  ASSERT_TRUE(Logging::ReadShownText(path, text, cut));
  EXPECT_TRUE(cut);
  EXPECT_TRUE(text.endsWith("more\n"));
  EXPECT_EQ(text.at(10), ' ');
}

// The view's writer finds the folders of a missing log made, whether only the last one or
// the whole path was missing.
TEST_F(LogFollowing, aMissingLogHasItsFoldersMadeForItsWriter) {
  for (const QString& folder : {home() + "/gone", home() + "/deep/er/still"}) {
    follower.setPath(folder + "/Errors.log");
    EXPECT_EQ(follower.check().kind, LogChange::None);
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    ASSERT_TRUE(writeFile(folder + "/Errors.log", "line\n"));
    EXPECT_EQ(follower.check().text, "line\n");
  }
}

}  // namespace
