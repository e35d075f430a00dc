/*
 * Supplies interface texts by key: each dk function hands its key and an English default to
 * lookUp, which asks the installed translators on every call. The language argument is left
 * unnamed and has no effect on the result. IsWholeLibraryEntry builds on the same texts, so its
 * answer follows the translators installed at the time of the call.
 */
#include "store/LocalizedStrings.h"

#include <QCoreApplication>

namespace LocalizedStrings {

namespace {

// The translators answer the key itself when they hold no text for it.
QString lookUp(const char* key, const char* english) {
  // Because a missing text is recognised by getting the key back, a translation spelled exactly
  // like its key also yields the English default. The defaults are read as UTF-8, which the "…" in
  // some of them needs.
  const QString text = QCoreApplication::translate("LocalizedStrings", key);
  return text == QLatin1String(key) ? QString::fromUtf8(english) : text;
}

}  // namespace

QString dkShowinFinder(const QString&) { return lookUp("dkShowinFinder", "Show in Finder"); }
QString dkRefreshMenus(const QString&) { return lookUp("dkRefreshMenus", "Refresh Menus"); }
QString dkCloseWindow(const QString&) { return lookUp("dkCloseWindow", "Close Window"); }
QString dkQuit(const QString&) { return lookUp("dkQuit", "Quit"); }
QString dkAboutQuillstoneScheduler(const QString&) {
  return lookUp("dkAboutQuillstoneScheduler", "About Quillstone Scheduler");
}
QString dkPreferences(const QString&) { return lookUp("dkPreferences", "Preferences…"); }
QString dkUndo(const QString&) { return lookUp("dkUndo", "Undo"); }
QString dkCut(const QString&) { return lookUp("dkCut", "Cut"); }
QString dkCopy(const QString&) { return lookUp("dkCopy", "Copy"); }
QString dkPaste(const QString&) { return lookUp("dkPaste", "Paste"); }
QString dkClear(const QString&) { return lookUp("dkClear", "Clear"); }
QString dkSelectAll(const QString&) { return lookUp("dkSelectAll", "Select All"); }
QString dkCheckforUpdate(const QString&) { return lookUp("dkCheckforUpdate", "Check for update…"); }
QString dkLibrary(const QString&) { return lookUp("dkLibrary", "Library"); }
QString dkStart(const QString&) { return lookUp("dkStart", "Start:"); }
QString dkiTunesPlaylist(const QString&) { return lookUp("dkiTunesPlaylist", "Playlist:"); }
QString dkCancel(const QString&) { return lookUp("dkCancel", "Cancel"); }
QString dkStop(const QString&) { return lookUp("dkStop", "Stop:"); }
QString dkPreferenceSet(const QString&) { return lookUp("dkPreferenceSet", "DJ Preference Set:"); }
QString dkHelp(const QString&) { return lookUp("dkHelp", "Quillstone Scheduler Help"); }
QString dkSave(const QString&) { return lookUp("dkSave", "Save"); }
// Qt menu and button texts show a doubled ampersand as one; a single one would mark a shortcut
// letter.
QString dkFindandReplace(const QString&) { return lookUp("dkFindandReplace", "Find && Replace…"); }
// One string holds eight headings separated by tabs, the time first and then Sunday to Saturday. A
// translation replaces the whole string, so it has to bring its own tabs.
QString dkTimeWeekdays(const QString&) {
  return lookUp("dkTimeWeekdays",
                "Time\tSunday\tMonday\tTuesday\tWednesday\tThursday\tFriday\tSaturday");
}
QString dkWeekBeginning(const QString&) { return lookUp("dkWeekBeginning", "Week Beginning"); }
QString dkColor(const QString&) { return lookUp("dkColor", "Color:"); }
QString dkWeekdayMonday(const QString&) { return lookUp("dkWeekdayMonday", "Monday"); }
QString dkWeekdayTuesday(const QString&) { return lookUp("dkWeekdayTuesday", "Tuesday"); }
QString dkWeekdayWednesday(const QString&) { return lookUp("dkWeekdayWednesday", "Wednesday"); }
QString dkWeekdayThursday(const QString&) { return lookUp("dkWeekdayThursday", "Thursday"); }
QString dkWeekdayFriday(const QString&) { return lookUp("dkWeekdayFriday", "Friday"); }
QString dkWeekdaySaturday(const QString&) { return lookUp("dkWeekdaySaturday", "Saturday"); }
QString dkWeekdaySunday(const QString&) { return lookUp("dkWeekdaySunday", "Sunday"); }

// "Library [1200]" is cut to "Library" and matches the English text in any case; an entry without
// " [" is compared whole. An entry written in one language stops matching once the translators
// give another word.
bool IsWholeLibraryEntry(const QString& playlistEntry) {
  const qsizetype bracket = playlistEntry.lastIndexOf(QStringLiteral(" ["));
  const QString name = bracket < 0 ? playlistEntry : playlistEntry.left(bracket);
  return name.compare(dkLibrary(), Qt::CaseInsensitive) == 0;
}

}  // namespace LocalizedStrings
