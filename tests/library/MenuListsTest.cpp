/*
 * Checks that the menu lists hold the same values in a new process and after store::ResetAllState.
 * Both tests share one helper for the expected values.
 */
#include <gtest/gtest.h>

#include "library/MenuLists.h"
#include "store/StateReset.h"
#include "support/FreshProcess.h"
#include "support/TestStation.h"

namespace {

// The menus' lists before the first refresh: one absent program, nothing ready.
void expectStartUpValues() {
  using namespace Module1;
  EXPECT_TRUE(ITPlaylists.isEmpty() && ExistingPlaylists.isEmpty());
  EXPECT_EQ(ITPrograms, QStringList(1, QString()));
  EXPECT_EQ(ITProgramTimes, QList<int>(1, 0));
  EXPECT_FALSE(PlaylistsReady || PopulateMenusNow);
  EXPECT_EQ(iTunesXMLModificationDate, 0);
}

class MenuLists : public TestStation {};

}  // namespace

TEST(MenuListsStartUp, listsHoldTheirDefaultsWhenTheProgramStarts) {
  // This body runs twice: the outer run starts the test by name in a new process, where no earlier
  // test has touched the globals. The string below must therefore match the test's name.
  if (InFreshProcess()) {
    expectStartUpValues();
    return;
  }
  ExpectPassesInFreshProcess("MenuListsStartUp.listsHoldTheirDefaultsWhenTheProgramStarts");
}

TEST_F(MenuLists, theResetOfAllStatePutsEveryListBack) {
  using namespace Module1;
  ITPlaylists = ExistingPlaylists = ITPrograms = {"a", "b"};
  ITProgramTimes = {1, 2};
  PlaylistsReady = PopulateMenusNow = true;
  iTunesXMLModificationDate = 5;
  store::ResetAllState();
  expectStartUpValues();
}
