#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The lists of the editors' menus that the playlist list thread (library/PlaylistList.h)
// gathers and the main thread publishes, read and written on the main thread.
namespace Module1 {

extern QStringList ITPlaylists;
extern QStringList ExistingPlaylists;
extern QStringList ITPrograms;
extern QList<int> ITProgramTimes;
// Raised when a refresh has published new lists.
extern bool PlaylistsReady;
// The modification date of the library file the lists were read from.
extern double iTunesXMLModificationDate;
// The menus are refilled from the lists at the next housekeeping tick.
extern bool PopulateMenusNow;

// Puts the lists back to their values before start-up (for tests; registered with
// store::ResetAllState).
void ResetMenuLists();

}  // namespace Module1
