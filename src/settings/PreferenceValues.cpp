/*
 * Holds the storage for settings that the preferences file is read into, and gives them their
 * start values. A static initialiser at the end runs the reset once during start-up and registers
 * it for later state resets. Reading the file then overwrites settings whose keys it holds, so
 * most values set here stand in for missing keys.
 */
#include "settings/PreferenceValues.h"

#include "store/StateReset.h"

namespace Module1 {

// Every setting is given its value before start-up by ResetPreferenceValues() below.
int schBMins;
bool MonitorDJ;
bool RemoteDJ;
bool CheckForUnscheduled;
bool OpenAudioFilesToGetTimes;
bool RunOverbookings;
bool AutoRefreshMenus;
bool UseComposerSeparation;
bool RampOnlyToNotYetSet;
bool LAMEVBRCorrection;
bool FadeiTunes;
bool SubscribeToBetas;
QString lastupdatecheck;
bool ForceiTunes;
QString AudioEditor1;
QString AudioEditor2;
QString DJCommand;
QString MusicAppBusName;
QString UpdateFeedAddress;
QString OnlineTutorialsURL, UserForumsURL, ProductSiteURL;
QString ScriptEditorCommand;
QString TaskUserNameKey, TaskPasswordKey;
int TaskShellTimeoutSecs;
QString MakerWebSite;
double WeekViewDate;

}  // namespace Module1

namespace PodcastModule {
QString DirectoryPagePrefix;
}  // namespace PodcastModule

namespace Module1 {

// A setting added above needs a line here too, or its value survives a state reset.
void ResetPreferenceValues() {
  schBMins = 20;
  // ReadPreferences() turns OpenAudioFilesToGetTimes on before it reads the file, so a missing key
  // means true there.
  MonitorDJ = RemoteDJ = CheckForUnscheduled = OpenAudioFilesToGetTimes = false;
  RunOverbookings = AutoRefreshMenus = UseComposerSeparation = true;
  RampOnlyToNotYetSet = LAMEVBRCorrection = FadeiTunes = SubscribeToBetas = false;
  lastupdatecheck.clear();
  ForceiTunes = false;
  AudioEditor1 = QStringLiteral("…");
  AudioEditor2 = QStringLiteral("…");
  DJCommand.clear();
  MusicAppBusName.clear();
  UpdateFeedAddress.clear();
  OnlineTutorialsURL.clear();
  UserForumsURL.clear();
  ProductSiteURL.clear();
  ScriptEditorCommand.clear();
  PodcastModule::DirectoryPagePrefix.clear();
  TaskUserNameKey = QStringLiteral("Wp4kRz8mQe2J");
  TaskPasswordKey = QStringLiteral("Hc6tLb3xNf9");
  // One hour; a file value not starting with a digit, say "-5", leaves it, while "0" replaces it.
  TaskShellTimeoutSecs = 3600;
  MakerWebSite = QStringLiteral("quillstone.example");
  // Placeholder until ReadPreferences() puts in the current time and moves it to Sunday midnight.
  WeekViewDate = 0;
}

namespace {

// Runs after every definition above, which come first in this file.
[[maybe_unused]] const bool kRegistered =
    (ResetPreferenceValues(),
     store::RegisterReset(store::ResetRank::Settings, "preference values", &ResetPreferenceValues));

}  // namespace

}  // namespace Module1
