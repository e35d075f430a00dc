/*
 * Exercises a store of text values kept in one .conf file per domain, under a Preferences folder.
 * The fixture points QUILLSTONE_HOME at a new temporary folder for each test, so values written by
 * one test are not there for the next. Reads give an optional, which keeps a missing value apart
 * from a stored false.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Defaults.h"
#include "platform/Folders.h"
#include "support/QtPrinters.h"

using platform::Defaults;

namespace {

class DefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    qputenv("QUILLSTONE_HOME", home_.path().toUtf8());
    // Must follow the change of variable, or a folder kept from an earlier test could still be
    // used.
    platform::Folders::forgetKept();
  }
  void TearDown() override {
    qunsetenv("QUILLSTONE_HOME");
    platform::Folders::forgetKept();
  }

  // Destroyed after TearDown has run, which removes the folder and what the test wrote.
  QTemporaryDir home_;
};

const QString kDomain = "com.hollowbay.quillstonedj";

}  // namespace

TEST_F(DefaultsTest, aMissingDomainOrKeyReadsAsNothing) {
  EXPECT_EQ(Defaults::read(kDomain, "NSQuitAlwaysKeepsWindows"), std::nullopt);
  EXPECT_EQ(Defaults::readBool(kDomain, "NSQuitAlwaysKeepsWindows"), std::nullopt);
  // Creates the domain, so the next read covers a missing key rather than a missing file.
  ASSERT_TRUE(Defaults::write(kDomain, "Other", "1"));
  EXPECT_EQ(Defaults::read(kDomain, "NSQuitAlwaysKeepsWindows"), std::nullopt);
}

TEST_F(DefaultsTest, writtenValuesReadBackAndKeepTheOtherKeys) {
  ASSERT_TRUE(Defaults::write(kDomain, "Volume", "0.75"));
  ASSERT_TRUE(Defaults::writeBool(kDomain, "NSQuitAlwaysKeepsWindows", false));
  EXPECT_EQ(Defaults::filePath(kDomain), home_.path() + "/Preferences/" + kDomain + ".conf");
  EXPECT_TRUE(QFile::exists(Defaults::filePath(kDomain)));
  EXPECT_EQ(Defaults::read(kDomain, "Volume"), "0.75");
  // An empty optional does not equal false, so a lost value fails here too.
  EXPECT_EQ(Defaults::readBool(kDomain, "NSQuitAlwaysKeepsWindows"), false);
  ASSERT_TRUE(Defaults::writeBool(kDomain, "NSQuitAlwaysKeepsWindows", true));
  EXPECT_EQ(Defaults::readBool(kDomain, "NSQuitAlwaysKeepsWindows"), true);
  EXPECT_EQ(Defaults::read(kDomain, "Volume"), "0.75");
  // Domains are apart.
  EXPECT_EQ(Defaults::read("com.hollowbay.quillstonescheduler", "Volume"), std::nullopt);

  const struct {
    const char* text;
    std::optional<bool> value;
  } bools[] = {{"TRUE", true}, {"yes", true},          {"1", true}, {"False", false}, {"0", false},
               {"no", false},  {"maybe", std::nullopt}};
  // Each pass overwrites the same key. Unrecognised text such as "maybe" must give nothing, not
  // false.
  for (const auto& b : bools) {
    ASSERT_TRUE(Defaults::write(kDomain, "Flag", b.text));
    EXPECT_EQ(Defaults::readBool(kDomain, "Flag"), b.value) << b.text;
  }
}

TEST_F(DefaultsTest, aDomainIsOneFileNameAndAFailedWriteSaysWhy) {
  for (const QString& bad : {QString(), QString(".."), QString("../escape"), QString("a/b")}) {
    QString error;
    EXPECT_EQ(Defaults::filePath(bad), "") << bad;
    EXPECT_FALSE(Defaults::write(bad, "Key", "v", &error)) << bad;
    EXPECT_FALSE(error.isEmpty()) << bad;
  }
  // Checked before the blocker is made. Joined unchecked, "../escape" would leave Preferences and
  // land in this folder.
  EXPECT_TRUE(QDir(home_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

  // A file where the Preferences folder should be.
  QFile blocker(home_.filePath("Preferences"));
  // A plain file with that name stops the folder being created, whatever the user's permissions.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QString error;
  EXPECT_FALSE(Defaults::writeBool(kDomain, "NSQuitAlwaysKeepsWindows", false, &error));
  EXPECT_TRUE(error.contains("cannot be made")) << error;
  EXPECT_EQ(Defaults::read(kDomain, "NSQuitAlwaysKeepsWindows"), std::nullopt);
}
