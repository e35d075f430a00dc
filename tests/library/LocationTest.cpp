/*
 * Checks how the library file is picked: the path in Module1::iTunesXMLLocation first, then the
 * newer of two fixed names under Music/iTunes, then an empty string. Each test builds the files in
 * the station's home and compares the path that comes back.
 */
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "LibraryFixture.h"
#include "library/LibraryLocation.h"
#include "store/Module1.h"

namespace {

class LibraryLocation : public LibraryStation {
 protected:
  QString folder() const { return home() + "/Music/iTunes"; }
  // The time is set after the content is written, because writing stamps the file with the current
  // time. A failed ASSERT leaves only this helper, so the calling test still runs on.
  void writeAt(const QString& name, const QDateTime& modified) {
    ASSERT_TRUE(writeFile(folder() + "/" + name, "<plist/>"));
    QFile file(folder() + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  }
};

}  // namespace

TEST_F(LibraryLocation, theChosenFileComesFirstUnlessItIsEmptyOrMissing) {
  const QDateTime t(QDate(2024, 5, 1), QTime(12, 0));
  writeAt("iTunes Music Library.xml", t);
  ASSERT_TRUE(writeFile(home() + "/chosen.xml", "<plist/>"));
  Module1::iTunesXMLLocation = home() + "/chosen.xml";
  EXPECT_EQ(Module1::GetiTunesLibFile(), home() + "/chosen.xml");
  // The chosen path stays set, but zero bytes at it are enough to fall back to the folder.
  ASSERT_TRUE(writeFile(home() + "/chosen.xml", ""));
  EXPECT_EQ(Module1::GetiTunesLibFile(), folder() + "/iTunes Music Library.xml");
  Module1::iTunesXMLLocation = home() + "/missing.xml";
  EXPECT_EQ(Module1::GetiTunesLibFile(), folder() + "/iTunes Music Library.xml");
}

TEST_F(LibraryLocation, theNewerOfTheTwoNamesWinsAndATieGoesToTheMusicLibrary) {
  const QDateTime t(QDate(2024, 5, 1), QTime(12, 0));
  writeAt("iTunes Library.xml", t);
  EXPECT_EQ(Module1::GetiTunesLibFile(), folder() + "/iTunes Library.xml");
  writeAt("iTunes Music Library.xml", t);
  EXPECT_EQ(Module1::GetiTunesLibFile(), folder() + "/iTunes Music Library.xml");
  writeAt("iTunes Library.xml", t.addSecs(60));
  EXPECT_EQ(Module1::GetiTunesLibFile(), folder() + "/iTunes Library.xml");
}

TEST_F(LibraryLocation, noFileGivesNothingAndTheFolderIsMade) {
  EXPECT_TRUE(Module1::ReadiTunesDefaultLoc().isEmpty());
  EXPECT_TRUE(Module1::GetiTunesLibFile().isEmpty());
  EXPECT_TRUE(QFileInfo(folder()).isDir());
  // An empty file under a known name counts as no file.
  ASSERT_TRUE(writeFile(folder() + "/iTunes Music Library.xml", ""));
  EXPECT_TRUE(Module1::GetiTunesLibFile().isEmpty());
}
