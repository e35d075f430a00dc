/*
 * Checks the two string functions for a task's URL, one that cleans typed text and one that leaves
 * out the login, each through a table of input and expected output.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "tasks/TaskUrl.h"

TEST(TaskUrl, theTypedUrlPathIsTrimmedAtItsEndsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"  ftp://news.example/incoming/ ", "ftp://news.example/incoming"},
      {"/sftp://host/My Files//", "sftp://host/My Files"},
      {"ftp://host/a\tb\r\nc", "ftp://host/abc"},
      {"https://host/News%20Today.mp3", "https://host/News%20Today.mp3"},
      {" / ", ""},
      {"", ""},
  };
  for (const auto& [typed, stored] : cases)
    EXPECT_EQ(TasksModule::CleanURLPath(typed), stored) << typed;
}

TEST(TaskUrl, theUserPartIsLeftOutOfShownUrls) {
  // The login ends at the last @ before the path, so a password may hold one itself:
  // dj:p@ss@host:21 gives host:21.
  const std::pair<const char*, const char*> cases[] = {
      {"sftp://news@host/files/a.mp3", "sftp://host/files/a.mp3"},
      {"ftp://dj:p@ss@host:21/in", "ftp://host:21/in"},
      {"https://host/a@b.mp3", "https://host/a@b.mp3"},
      {"ftp://host", "ftp://host"},
  };
  for (const auto& [url, shown] : cases)
    EXPECT_EQ(TasksModule::URLWithoutUserPart(url), shown) << url;
}
