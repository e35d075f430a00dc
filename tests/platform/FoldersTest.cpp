#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/Folders.h"
#include "support/QtPrinters.h"

using platform::Folders;
using platform::SpecialFolder;

// The special folders are worked out once for the run; a changed data root counts once
// the kept paths are forgotten, and each data folder name gets its own path.
TEST(Folders, keepThePathsOfTheDataRootUntilForgotten) {
  QTemporaryDir first, second;
  ASSERT_TRUE(first.isValid() && second.isValid());
  const QByteArray previous = qgetenv("QUILLSTONE_HOME");
  qputenv("QUILLSTONE_HOME", first.path().toUtf8());
  Folders::forgetKept();
  EXPECT_EQ(Folders::special(SpecialFolder::Music), first.path() + "/Music");
  EXPECT_EQ(Folders::data(SpecialFolder::Logs, "Quillstone"), first.path() + "/Logs/Quillstone");
  EXPECT_EQ(Folders::data(SpecialFolder::Logs, "Second"), first.path() + "/Logs/Second");
  EXPECT_EQ(Folders::data(SpecialFolder::Preferences, "Quillstone"),
            first.path() + "/Preferences/Quillstone");
  EXPECT_EQ(Folders::data(SpecialFolder::Logs, "Quillstone"), first.path() + "/Logs/Quillstone");

  qputenv("QUILLSTONE_HOME", second.path().toUtf8());
  EXPECT_EQ(Folders::special(SpecialFolder::Music), first.path() + "/Music");
  Folders::forgetKept();
  EXPECT_EQ(Folders::special(SpecialFolder::Music), second.path() + "/Music");
  EXPECT_EQ(Folders::data(SpecialFolder::ApplicationSupport, "Quillstone"),
            second.path() + "/Application Support/Quillstone");

  if (previous.isEmpty())
    qunsetenv("QUILLSTONE_HOME");
  else
    qputenv("QUILLSTONE_HOME", previous);
  Folders::forgetKept();
}
