/*
 * Makes one change to a real folder per case and asks the watch whether the folder's entries
 * changed. Each case has its own temporary root with the watched folder and a second one beside
 * it, so files and the folder itself can be moved between them. A second test covers paths that
 * lead nowhere or, through a link, to another folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "platform/FolderWatch.h"

namespace {

// WriteOnly truncates, so an existing file is rewritten under its name and a missing one is made,
// empty by default.
bool write(const QString& path, const QByteArray& bytes = {}) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// Whatever changes the names a listing of the folder gives counts; what changes only the
// files' contents does not.
TEST(FolderWatch, toldChangesAreThoseOfTheFoldersEntries) {
  struct Case {
    const char* what;
    std::function<bool(const QString& folder, const QString& beside)> change;
    bool changed;
  };
  const std::vector<Case> cases{
      {"nothing", [](const QString&, const QString&) { return true; }, false},
      {"a file written", [](const QString& f, const QString&) { return write(f + "/a.aif", "x"); },
       false},
      {"a file read",
       [](const QString& f, const QString&) {
         QFile file(f + "/a.aif");
         return file.open(QIODevice::ReadOnly);
       },
       false},
      {"a file made", [](const QString& f, const QString&) { return write(f + "/b.aif"); }, true},
      {"a file removed", [](const QString& f, const QString&) { return QFile::remove(f + "/a.aif"); },
       true},
      {"a file renamed",
       [](const QString& f, const QString&) { return QFile::rename(f + "/a.aif", f + "/c.aif"); },
       true},
      {"a file moved in",
       [](const QString& f, const QString& beside) {
         // Made outside and then renamed, the file reaches the watched folder by a move and not by
         // being created there.
         return write(beside + "/d.aif") && QFile::rename(beside + "/d.aif", f + "/d.aif");
       },
       true},
      {"a folder made", [](const QString& f, const QString&) { return QDir(f).mkdir("sub"); },
       true},
      {"the folder renamed",
       [](const QString& f, const QString& beside) {
         // The entries inside keep their names; only the path given to the watch no longer leads
         // to the folder.
         return QFile::rename(f, beside + "/moved");
       },
       true},
      {"the folder removed",
       [](const QString& f, const QString&) { return QDir(f).removeRecursively(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + "/Intros", beside = root.path() + "/Beside";
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(beside));
    ASSERT_TRUE(write(folder + "/a.aif"));
    platform::FolderWatch watch(folder);
    // Without this check, a watch that reports a change from the start would pass the cases that
    // expect true.
    EXPECT_FALSE(watch.entriesChanged());
    ASSERT_TRUE(c.change(folder, beside));
    EXPECT_EQ(watch.entriesChanged(), c.changed);
    EXPECT_EQ(watch.entriesChanged(), c.changed);  // a change stays told
  }
}

TEST(FolderWatch, aMissingFolderOrANameLedElsewhereCountsAsChanged) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  EXPECT_TRUE(platform::FolderWatch(root.path() + "/missing").entriesChanged());

  // The name goes through a link that is then pointed at another folder.
  ASSERT_TRUE(QDir().mkpath(root.path() + "/one/Intros") && QDir().mkpath(root.path() + "/two/Intros"));
  // At first music/Intros resolves to one/Intros.
  ASSERT_TRUE(QFile::link(root.path() + "/one", root.path() + "/music"));
  platform::FolderWatch watch(root.path() + "/music/Intros");
  EXPECT_FALSE(watch.entriesChanged());
  ASSERT_TRUE(QFile::remove(root.path() + "/music"));
  ASSERT_TRUE(QFile::link(root.path() + "/two", root.path() + "/music"));
  // Neither Intros folder was altered since the watch began; only the folder that the path
  // resolves to is another.
  EXPECT_TRUE(watch.entriesChanged());
}
