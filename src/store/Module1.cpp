#include "store/Module1.h"

#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/ProgramSet.h"

namespace Module1 {

// Every global is given its value before start-up by assignDefaults() below.
std::vector<std::shared_ptr<FormatSegment>> FormatSet;
int programnumber;
bool Scheduling;
bool CancelScheduling;
bool stopScheduling;
int CurrentScriptLine;
QString CurrentScriptLineText;
QString lastartist, lasttitle, lastalbum, lastGenre, lastYear;
QList<int> QualifiedFlights;
QString LastScheduledText;
QString LastScheduledMark;
int ComboConnectorRotation;

double lastCheckTotalSeconds;
bool runningMaintenance;
int CurrentFormatSet;
QString CurrentHourArrayText;
int CurrentWeekViewRow, CurrentWeekViewColumn;
int NextUpFormatSeg, NextUpTime;
int NextFormatSeg, NextTime;
QString NextProgramText;
int RefreshInSecs;
int StartiTunesPlaylistUpdate;
int SameTaskMinute;
bool IsQuitting;
bool alreadyrunning;
double WeekViewDate;

int schBMins;
bool MonitorDJ;
bool RemoteDJ;
bool CheckForUnscheduled;
bool OpenAudioFilesToGetTimes;
bool RunOverbookings;
bool AutoRefreshMenus;
bool GetTrackProperties;
bool UseComposerSeparation;
QString OnlyShowPlaylistWithRegExMatch;
bool RampOnlyToNotYetSet;
bool LAMEVBRCorrection;
bool FadeiTunes;
bool SubscribeToBetas;
QString lastupdatecheck;
QString iTunesXMLLocation;
QString LibraryPathSearch, LibraryPathReplace;
bool ForceiTunes;
QString AudioEditor1;
QStringList SpotCategories;
int ScriptTimeoutSecs;
QString DJCommand;
QString MusicAppBusName;
QString SystemVersion = QStringLiteral("10.14");
QString UpdateFeedAddress;
QString OnlineTutorialsURL, UserForumsURL, ProductSiteURL;
QString ScriptEditorCommand;

QString KVFolder;
QString KVDisplayName;
QString KVDJName;
QString CurrentOSVersion;
int CurrentOSMinorVersion;
bool UseMusicAPI;
QString vchr9, vchr10, vchr13;

QStringList ITPlaylists;
QStringList ExistingPlaylists;
QStringList ITPrograms;
QList<int> ITProgramTimes;
QStringList Scripts;
bool PlaylistsReady;
int populateMenusState;
bool PopulateMenusNow;
double iTunesXMLModificationDate;

bool sure;
bool SettingUpProgramSegmentInterface;
bool TrackPrepPresetsChanging;
double logtimecache;

QStringList HourArray;
QStringList WeekArray;
QStringList MonthArray;
QStringList ShortMonthArray;

void BuildTimeArrays() {
  // Each slot's text comes from its own time of day, so a daylight-saving day
  // gives the same 48 texts as any other.
  for (int slot = 0; slot < 48; ++slot)
    HourArray.append(platform::shortTimeText(QTime(slot / 2, (slot % 2) * 30)));
  WeekArray = QStringLiteral("Sun,Mon,Tue,Wed,Thu,Fri,Sat").split(',');
  MonthArray = QStringLiteral(
                   ",January,February,March,April,May,June,July,August,September,October,"
                   "November,December")
                   .split(',');
  ShortMonthArray = QStringLiteral(",Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec").split(',');
}

double GetSunMidnight(double moment) {
  const QDate date = platform::LocalSeconds::date(moment);
  return platform::LocalSeconds::from(date.addDays(1 - platform::dayOfWeek(date)));
}

namespace {

// The one table of the values before start-up: the definitions above take them from here
// when the program starts, and ResetState puts them back.
void assignDefaults() {
  FormatSet.clear();
  programnumber = 0;
  Scheduling = CancelScheduling = stopScheduling = false;
  CurrentScriptLine = 0;
  CurrentScriptLineText.clear();
  lastartist.clear(), lasttitle.clear(), lastalbum.clear(), lastGenre.clear(), lastYear.clear();
  QualifiedFlights.clear();
  LastScheduledText.clear();
  LastScheduledMark.clear();
  ComboConnectorRotation = 0;

  lastCheckTotalSeconds = 0;
  runningMaintenance = false;
  CurrentFormatSet = -1;
  CurrentHourArrayText.clear();
  CurrentWeekViewRow = CurrentWeekViewColumn = -1;
  NextUpFormatSeg = NextUpTime = NextFormatSeg = NextTime = -1;
  NextProgramText.clear();
  RefreshInSecs = StartiTunesPlaylistUpdate = SameTaskMinute = 0;
  IsQuitting = alreadyrunning = false;
  WeekViewDate = 0;

  schBMins = 20;
  MonitorDJ = RemoteDJ = CheckForUnscheduled = OpenAudioFilesToGetTimes = false;
  RunOverbookings = AutoRefreshMenus = GetTrackProperties = UseComposerSeparation = true;
  OnlyShowPlaylistWithRegExMatch.clear();
  RampOnlyToNotYetSet = LAMEVBRCorrection = FadeiTunes = SubscribeToBetas = false;
  lastupdatecheck.clear();
  iTunesXMLLocation.clear();
  LibraryPathSearch.clear();
  LibraryPathReplace.clear();
  ForceiTunes = false;
  AudioEditor1 = QStringLiteral("…");
  SpotCategories = QStringList(21, QString());
  ScriptTimeoutSecs = 300;
  DJCommand.clear();
  MusicAppBusName.clear();
  SystemVersion = QStringLiteral("10.14");
  UpdateFeedAddress.clear();
  OnlineTutorialsURL.clear();
  UserForumsURL.clear();
  ProductSiteURL.clear();
  ScriptEditorCommand.clear();

  KVFolder = QStringLiteral("Quillstone");
  KVDisplayName = QStringLiteral("Quillstone Scheduler");
  KVDJName.clear();
  CurrentOSVersion.clear();
  CurrentOSMinorVersion = 0;
  UseMusicAPI = false;
  vchr9.clear(), vchr10.clear(), vchr13.clear();

  ITPlaylists.clear();
  ExistingPlaylists.clear();
  ITPrograms = QStringList(1, QString());
  ITProgramTimes = QList<int>(1, 0);
  Scripts = QStringList(1, QString());
  PlaylistsReady = false;
  populateMenusState = 0;
  PopulateMenusNow = false;
  iTunesXMLModificationDate = 0;

  sure = SettingUpProgramSegmentInterface = TrackPrepPresetsChanging = false;
  logtimecache = 0;

  HourArray.clear();
  WeekArray = QStringList(7, QString());
  MonthArray.clear();
  ShortMonthArray.clear();

  ResetProgramSetState();
}

// Runs after every definition above, which come first in this file.
[[maybe_unused]] const bool kDefaultsAssigned = (assignDefaults(), true);

}  // namespace

void ResetState() { assignDefaults(); }

}  // namespace Module1
