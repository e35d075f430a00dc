#pragma once

#include <QString>

// Settings mirrored from the preferences file, read and written on the main thread. The
// few that the library load, traffic and the store read are in store/Module1.h.
namespace Module1 {

extern int schBMins;
extern bool MonitorDJ;
extern bool RemoteDJ;
extern bool CheckForUnscheduled;
extern bool OpenAudioFilesToGetTimes;
extern bool RunOverbookings;
extern bool AutoRefreshMenus;
extern bool UseComposerSeparation;
extern bool RampOnlyToNotYetSet;
extern bool LAMEVBRCorrection;
extern bool FadeiTunes;
extern bool SubscribeToBetas;
extern QString lastupdatecheck;
extern bool ForceiTunes;
extern QString AudioEditor1;
// The second audio editor, kept for the run only (the preferences file keeps the first).
extern QString AudioEditor2;
// The command line that launches Quillstone DJ (a program and its arguments, no shell);
// empty means the executable named after KVDJName ("quillstone-dj").
extern QString DJCommand;
// The MPRIS player that playlists start on (empty: the first on the session bus).
extern QString MusicAppBusName;
// The address the update feed lies under (empty: no updater).
extern QString UpdateFeedAddress;
// The Help menu's web addresses (empty: the item is disabled).
extern QString OnlineTutorialsURL, UserForumsURL, ProductSiteURL;
// The command line a user script is opened with for editing (a program and its
// arguments, no shell; the script's path is added as the last argument); empty means
// the desktop's default application for the file.
extern QString ScriptEditorCommand;
// The key settings of the two sealed login fields of task files; a file written under
// other keys gives back no login.
extern QString TaskUserNameKey, TaskPasswordKey;
// Seconds a task's shell command may run before it and its children are stopped; 0 none.
extern int TaskShellTimeoutSecs;
// The maker's web site, a host name: the unsupported-system window offers its download
// page. Read ahead of the other settings, with SystemVersion.
extern QString MakerWebSite;
// The Sunday midnight of the week the Week View shows; kept in the preferences file and
// moved on by the clock.
extern double WeekViewDate;

// Puts the settings above back to their values before start-up (for tests; registered
// with store::ResetAllState).
void ResetPreferenceValues();

}  // namespace Module1

namespace PodcastModule {

// The start of the addresses of a podcast directory's pages that show one podcast with its
// feed address inside the page (scheme and host, say "https://directory.example/"); empty
// recognises no page.
extern QString DirectoryPagePrefix;

}  // namespace PodcastModule
