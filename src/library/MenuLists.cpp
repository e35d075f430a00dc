#include "library/MenuLists.h"

#include "store/StateReset.h"

namespace Module1 {

// Every list is given its value before start-up by ResetMenuLists() below.
QStringList ITPlaylists;
QStringList ExistingPlaylists;
QStringList ITPrograms;
QList<int> ITProgramTimes;
bool PlaylistsReady;
double iTunesXMLModificationDate;
bool PopulateMenusNow;

void ResetMenuLists() {
  ITPlaylists.clear();
  ExistingPlaylists.clear();
  ITPrograms = QStringList(1, QString());
  ITProgramTimes = QList<int>(1, 0);
  PlaylistsReady = false;
  iTunesXMLModificationDate = 0;
  PopulateMenusNow = false;
}

namespace {

// Runs after every definition above, which come first in this file.
[[maybe_unused]] const bool kRegistered =
    (ResetMenuLists(),
     store::RegisterReset(store::ResetRank::Library, "menu lists", &ResetMenuLists));

}  // namespace

}  // namespace Module1
