/*
 * Checks which file name NextVoiceFileName offers for a column and its text, given the files in
 * the folder that VoiceworkFolder names. The fixture makes that folder under the test's home and
 * clears the static path afterwards. The name is the key's base name or the first free one of -1
 * to -9, and nullopt when there is none.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <optional>

#include "support/TestStation.h"
#include "voicework/VoiceFileCommands.h"
#include "voicework/Voicework.h"

// The next voice file's name of a key, taken from the voice folder as it is at the press.
namespace {

class NextVoiceFileName : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    folder = home() + "/Voices";
    ASSERT_TRUE(QDir().mkpath(folder));
    Voicework::VoiceworkFolder = folder;
  }
  void TearDown() override {
    Voicework::VoiceworkFolder.clear();
    TestStation::TearDown();
  }
  // A failed assertion here ends only this helper, not the test that called it.
  void have(const QStringList& names) {
    for (const QString& name : names) ASSERT_TRUE(writeFile(folder + "/" + name, "voice"));
  }

  QString folder;
};

TEST_F(NextVoiceFileName, takesTheFirstNameTheFolderDoesNotHold) {
  // Column 3 uses the text as it is, 4 puts it in round brackets, 5 and 6 in square ones. Case and
  // Unicode normalisation do not make a name free: o followed by U+0308 on disk holds the composed
  // ö, so the next name is -1.
  const struct Case {
    const char* what;
    QStringList files;
    int column;
    QString text;
    std::optional<QString> name;
  } cases[] = {
      {"an empty folder", {}, 3, "Blue", QString("Blue.aif")},
      {"the base name taken", {"Blue.aif", "Blue-2.aif"}, 3, "Blue", QString("Blue-1.aif")},
      {"a base name in another case", {"blue.AIF"}, 3, "Blue", QString("Blue-1.aif")},
      {"a gap at the base name", {"Blue-1.aif"}, 3, "Blue", QString("Blue.aif")},
      {"an album", {}, 4, "Blue", QString("(Blue).aif")},
      {"a year", {}, 6, "1999", QString("[1999].aif")},
      {"a genre with a slash", {}, 5, "Rock/Pop", QString("[Rock:Pop].aif")},
      {"a decomposed name on disk",
       {QString::fromUtf8("Bjo\xCC\x88rk.aif")},
       3,
       QString::fromUtf8("Bj\xC3\xB6rk"),
       QString::fromUtf8("Bj\xC3\xB6rk-1.aif")},
      {"all ten taken",
       {"Blue.aif", "Blue-1.aif", "Blue-2.aif", "Blue-3.aif", "Blue-4.aif", "Blue-5.aif",
        "Blue-6.aif", "Blue-7.aif", "Blue-8.aif", "Blue-9.aif"},
       3,
       "Blue",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is made anew so that files of an earlier case do not take names in this one.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    have(c.files);
    EXPECT_EQ(Voicework::NextVoiceFileName(c.column, c.text), c.name);
  }
}

TEST_F(NextVoiceFileName, aMissingFolderMakesNoName) {
  Voicework::VoiceworkFolder.clear();
  EXPECT_EQ(Voicework::NextVoiceFileName(3, "Blue"), std::nullopt);
  Voicework::VoiceworkFolder = home() + "/Gone";
  EXPECT_EQ(Voicework::NextVoiceFileName(3, "Blue"), std::nullopt);
}

}  // namespace
