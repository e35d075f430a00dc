#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class FormatSegment;

// The state that every part of the scheduler shares for the whole run. Globals are
// plain module state, read and written on the main thread.
namespace Module1 {

// Program set and the build in progress. A slot may be empty (nullptr) while the set is
// being read; after a load every slot holds a program.
extern std::vector<std::shared_ptr<FormatSegment>> FormatSet;
extern int programnumber;
extern bool Scheduling;
extern bool CancelScheduling;
extern bool stopScheduling;
extern int CurrentScriptLine;
extern QString CurrentScriptLineText;
extern QString lastartist, lasttitle, lastalbum, lastGenre, lastYear;
extern QList<int> QualifiedFlights;
extern QString LastScheduledText;
extern QString LastScheduledMark;
extern int ComboConnectorRotation;

// Set by the build and read by the clock once it has ended: the program whose playlist
// starts in the music application (-1: none).
extern int StartiTunesPlaylistUpdate;

// The run: quitting, and started past the single-instance check.
extern bool IsQuitting;
extern bool alreadyrunning;

// Settings mirrored from the preferences file that the library load, traffic and the
// store read (the other settings are in settings/PreferenceValues.h).
extern bool GetTrackProperties;
extern QString OnlyShowPlaylistWithRegExMatch;
extern QString iTunesXMLLocation;
extern QString LibraryPathSearch, LibraryPathReplace;
extern QStringList SpotCategories;  // 21 labels, indexes 0 to 20
// Seconds a user script that is waited for may run before it is stopped.
extern int ScriptTimeoutSecs;
// The system version the version checks compare against ("10.14": the library-XML road).
extern QString SystemVersion;

// Instance names and system.
extern QString KVFolder;
extern QString KVDisplayName;
extern QString KVDJName;
extern QString CurrentOSVersion;
extern int CurrentOSMinorVersion;
extern bool UseMusicAPI;
extern QString vchr9, vchr10, vchr13;

// The user scripts of the Scripts folder, as paths; the first element is an absent entry.
extern QStringList Scripts;

// Time tables, filled once by BuildTimeArrays.
extern QStringList HourArray;
extern QStringList WeekArray;
extern QStringList MonthArray;
extern QStringList ShortMonthArray;

// Fills the time tables. HourArray is appended to, so it is built once per run.
void BuildTimeArrays();

// Total seconds of Sunday 00:00:00 of the week that holds the moment.
double GetSunMidnight(double moment);

// Puts every global declared here back to its value before start-up, and forgets what
// the last program load read (for tests). The same table gives the values at start-up.
// The globals of the other subsystems are declared in their own headers; the reset of
// them all is store::ResetAllState (store/StateReset.h).
void ResetState();

}  // namespace Module1
