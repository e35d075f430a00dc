#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The names the program editor's preference-set and DJ-voice menus offer, read from
// Quillstone DJ's folders at the moment of the call.
namespace DJFolderLists {

// <Preferences>/<KVFolder>/Preferences and <Music>/<KVFolder>/DJ Voices.
QString PreferenceSetFolder();
QString VoicesFolder();

// Every entry of the preference-set folder (created with its parent when missing), files
// and folders, except names beginning with "." and "-Temp-" in any letter case. None
// when the folder is not a folder (the menu is then left as it is).
std::optional<QStringList> PreferenceSets();

// The subfolders of the DJ Voices folder (created when missing), hidden ones too.
QStringList Voices();

// A name the program file can store: no TAB, CR or LF.
bool CanBeOffered(const QString& name);

// Ascending, letter case ignored, runs of digits by their value.
void SortNames(QStringList& names);

}  // namespace DJFolderLists
