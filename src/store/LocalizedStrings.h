#pragma once

#include <QString>

// The interface texts that follow the user's language. Each asks the installed Qt
// translators for its key in the context "LocalizedStrings" (the key is the function's
// name) and falls back to the English default. Nothing is cached. `language` is accepted
// as callers pass it: empty, the user's language, which is what the installed translators
// hold.
namespace LocalizedStrings {

QString dkShowinFinder(const QString& language = {});
QString dkRefreshMenus(const QString& language = {});
QString dkCloseWindow(const QString& language = {});
QString dkQuit(const QString& language = {});
QString dkAboutQuillstoneScheduler(const QString& language = {});
QString dkPreferences(const QString& language = {});
QString dkUndo(const QString& language = {});
QString dkCut(const QString& language = {});
QString dkCopy(const QString& language = {});
QString dkPaste(const QString& language = {});
QString dkClear(const QString& language = {});
QString dkSelectAll(const QString& language = {});
QString dkCheckforUpdate(const QString& language = {});
QString dkLibrary(const QString& language = {});
QString dkStart(const QString& language = {});
QString dkiTunesPlaylist(const QString& language = {});
QString dkCancel(const QString& language = {});
QString dkStop(const QString& language = {});
QString dkPreferenceSet(const QString& language = {});
QString dkHelp(const QString& language = {});
QString dkSave(const QString& language = {});
QString dkFindandReplace(const QString& language = {});
QString dkTimeWeekdays(const QString& language = {});
QString dkWeekBeginning(const QString& language = {});
QString dkColor(const QString& language = {});
QString dkWeekdayMonday(const QString& language = {});
QString dkWeekdayTuesday(const QString& language = {});
QString dkWeekdayWednesday(const QString& language = {});
QString dkWeekdayThursday(const QString& language = {});
QString dkWeekdayFriday(const QString& language = {});
QString dkWeekdaySaturday(const QString& language = {});
QString dkWeekdaySunday(const QString& language = {});

// Whether a chosen playlist entry names the whole library: its trailing " [" part (from
// the last " [") removed, it equals dkLibrary's text, in any case.
bool IsWholeLibraryEntry(const QString& playlistEntry);

}  // namespace LocalizedStrings
