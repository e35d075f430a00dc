/*
 * Checks file labels against the comma-separated tag list in a real file's user.xdg.tags
 * attribute, reading the raw attribute beside the label number. A foreign tag is planted first, so
 * each label change can be seen to touch the colour alone. Where the file system refuses the
 * attribute, the test skips.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/FileLabels.h"

using platform::FileLabels;

namespace {

QByteArray tags(const QString& path) {
  char value[256] = {};
  const ssize_t size =
      ::getxattr(QFile::encodeName(path).constData(), "user.xdg.tags", value, sizeof value);
  // A missing attribute or failed read gives -1 and comes back empty, as an attribute without
  // bytes does.
  return size > 0 ? QByteArray(value, size) : QByteArray();
}

}  // namespace

TEST(FileLabels, aNewLabelReplacesTheOldColourAndKeepsOtherTags) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/voice.aif";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QByteArray own = "Morning";
  if (::setxattr(QFile::encodeName(path).constData(), "user.xdg.tags", own.constData(), own.size(),
                 0) != 0)
    GTEST_SKIP() << "no user extended attributes on this file system";
  EXPECT_EQ(FileLabels::label(path), 0);
  ASSERT_TRUE(FileLabels::setLabel(path, 2));
  EXPECT_EQ(FileLabels::label(path), 2);
  EXPECT_EQ(tags(path), "Morning,Green");
  ASSERT_TRUE(FileLabels::setLabel(path, 7));
  EXPECT_EQ(tags(path), "Morning,Orange");
  ASSERT_TRUE(FileLabels::setLabel(path, 0));
  EXPECT_EQ(FileLabels::label(path), 0);
  EXPECT_EQ(tags(path), "Morning");
  // Labels run from 0 to 7, so 8 is the first number past the end.
  EXPECT_FALSE(FileLabels::setLabel(path, 8));
  EXPECT_FALSE(FileLabels::setLabel(dir.path() + "/missing.aif", 2));
}

// The names by number are the colours the tags carry, after "None".
TEST(FileLabels, namesTheEightLabelsByNumber) {
  EXPECT_EQ(platform::FileLabels::labelNames(),
            (QStringList{"None", "Grey", "Green", "Purple", "Blue", "Yellow", "Red", "Orange"}));
}
