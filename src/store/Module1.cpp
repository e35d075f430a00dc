#include "store/Module1.h"

#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/ProgramSet.h"
#include "store/StateReset.h"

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

int StartiTunesPlaylistUpdate;

bool IsQuitting;
bool alreadyrunning;

bool GetTrackProperties;
QString OnlyShowPlaylistWithRegExMatch;
QString iTunesXMLLocation;
QString LibraryPathSearch, LibraryPathReplace;
QStringList SpotCategories;
int ScriptTimeoutSecs;
QString SystemVersion = QStringLiteral("10.14");

QString KVFolder;
QString KVDisplayName;
QString KVDJName;
QString CurrentOSVersion;
int CurrentOSMinorVersion;
bool UseMusicAPI;
QString vchr9, vchr10, vchr13;

QStringList Scripts;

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

  StartiTunesPlaylistUpdate = 0;
  IsQuitting = alreadyrunning = false;

  GetTrackProperties = true;
  OnlyShowPlaylistWithRegExMatch.clear();
  iTunesXMLLocation.clear();
  LibraryPathSearch.clear();
  LibraryPathReplace.clear();
  SpotCategories = QStringList(21, QString());
  ScriptTimeoutSecs = 300;
  SystemVersion = QStringLiteral("10.14");

  KVFolder = QStringLiteral("Quillstone");
  KVDisplayName = QStringLiteral("Quillstone Scheduler");
  KVDJName.clear();
  CurrentOSVersion.clear();
  CurrentOSMinorVersion = 0;
  UseMusicAPI = false;
  vchr9.clear(), vchr10.clear(), vchr13.clear();

  Scripts = QStringList(1, QString());

  HourArray.clear();
  WeekArray = QStringList(7, QString());
  MonthArray.clear();
  ShortMonthArray.clear();

  ResetProgramSetState();
}

// Runs after every definition above, which come first in this file.
[[maybe_unused]] const bool kDefaultsAssigned =
    (assignDefaults(), store::RegisterReset(store::ResetRank::Store, "Module1", &assignDefaults));

}  // namespace

void ResetState() { assignDefaults(); }

}  // namespace Module1
