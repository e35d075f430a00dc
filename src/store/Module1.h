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

// Clock, current and next program.
extern double lastCheckTotalSeconds;
extern bool runningMaintenance;
extern int CurrentFormatSet;
extern QString CurrentHourArrayText;
extern int CurrentWeekViewRow, CurrentWeekViewColumn;
extern int NextUpFormatSeg, NextUpTime;
extern int NextFormatSeg, NextTime;
extern QString NextProgramText;
extern int RefreshInSecs;
extern int StartiTunesPlaylistUpdate;
extern int SameTaskMinute;
extern bool IsQuitting;
extern bool alreadyrunning;
extern double WeekViewDate;

// Settings mirrored from the preferences file.
extern int schBMins;
extern bool MonitorDJ;
extern bool RemoteDJ;
extern bool CheckForUnscheduled;
extern bool OpenAudioFilesToGetTimes;
extern bool RunOverbookings;
extern bool AutoRefreshMenus;
extern bool GetTrackProperties;
extern bool UseComposerSeparation;
extern QString OnlyShowPlaylistWithRegExMatch;
extern bool RampOnlyToNotYetSet;
extern bool LAMEVBRCorrection;
extern bool FadeiTunes;
extern bool SubscribeToBetas;
extern QString lastupdatecheck;
extern QString iTunesXMLLocation;
extern QString LibraryPathSearch, LibraryPathReplace;
extern bool ForceiTunes;
extern QString AudioEditor1;
extern QStringList SpotCategories;  // 21 labels, indexes 0 to 20
// Seconds a user script that is waited for may run before it is stopped.
extern int ScriptTimeoutSecs;
// The command line that launches Quillstone DJ (a program and its arguments, no shell);
// empty means the executable named after KVDJName ("quillstone-dj").
extern QString DJCommand;
// The MPRIS player that playlists start on (empty: the first on the session bus).
extern QString MusicAppBusName;
// The system version the version checks compare against ("10.14": the library-XML road).
extern QString SystemVersion;
// The address the update feed lies under (empty: no updater).
extern QString UpdateFeedAddress;
// The Help menu's web addresses (empty: the item is disabled).
extern QString OnlineTutorialsURL, UserForumsURL, ProductSiteURL;
// The command line a user script is opened with for editing (a program and its
// arguments, no shell; the script's path is added as the last argument); empty means
// the desktop's default application for the file.
extern QString ScriptEditorCommand;

// Instance names and system.
extern QString KVFolder;
extern QString KVDisplayName;
extern QString KVDJName;
extern QString CurrentOSVersion;
extern int CurrentOSMinorVersion;
extern bool UseMusicAPI;
extern QString vchr9, vchr10, vchr13;

// Menus and library lists.
extern QStringList ITPlaylists;
extern QStringList ExistingPlaylists;
extern QStringList ITPrograms;
extern QList<int> ITProgramTimes;
extern QStringList Scripts;  // paths; the first element is an absent entry
extern bool PlaylistsReady;
extern int populateMenusState;
extern bool PopulateMenusNow;
extern double iTunesXMLModificationDate;

// Editors and logging.
extern bool sure;
extern bool SettingUpProgramSegmentInterface;
extern bool TrackPrepPresetsChanging;
extern double logtimecache;

// Time tables, filled once by BuildTimeArrays.
extern QStringList HourArray;
extern QStringList WeekArray;
extern QStringList MonthArray;
extern QStringList ShortMonthArray;

// Fills the time tables. HourArray is appended to, so it is built once per run.
void BuildTimeArrays();

// Total seconds of Sunday 00:00:00 of the week that holds the moment.
double GetSunMidnight(double moment);

// Puts every global of this module back to its value before start-up, and forgets what
// the last program load read (for tests). The same table gives the values at start-up.
void ResetState();

}  // namespace Module1
