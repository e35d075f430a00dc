#include "app/StartUp.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <exception>

#include "app/App.h"
#include "app/AppEvents.h"
#include "app/CoreStores.h"
#include "app/DataFolders.h"
#include "app/InstanceLock.h"
#include "app/PowerAssertions.h"
#include "app/SystemVersion.h"
#include "app/ThrowTrace.h"
#include "app/Updates.h"
#include "clock/ClockHooks.h"
#include "clock/ClockTimers.h"
#include "clock/SlotWalk.h"
#include "engine/builder/BuildDisplay.h"
#include "engine/builder/DJLaunch.h"
#include "engine/output/OutputHooks.h"
#include "engine/timing/TrackTiming.h"
#include "library/PlaylistList.h"
#include "log/LogMaintenance.h"
#include "log/Logging.h"
#include "platform/AudioFile.h"
#include "platform/Calendar.h"
#include "platform/Defaults.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "platform/Updater.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "settings/PreferenceValues.h"
#include "settings/Preferences.h"
#include "settings/WindowSettings.h"
#include "silence/SilenceSense.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ScopedFlag.h"
#include "store/Stores.h"
#include "store/SystemServices.h"
#include "tasks/ErrorCodes.h"
#include "trackprep/Presets.h"
#include "trackprep/TrackPrepRun.h"
#include "trackprep/ui/TrackPrepFlags.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/UnsupportedOSWindow.h"
#include "ui/menu/Menu.h"
#include "voicework/Voicework.h"
#include "window/ProgramList.h"

namespace app {

namespace {

QString storeName(const char* name) { return QString::fromLatin1(name); }

// The stores start-up reads, in no particular order.
const QStringList kStartUpStores = {"programs",         "preferences", "traffic", "tasks",
                                    "silence profiles", "last log",    "podcasts"};

}  // namespace

StartUp::StartUp(App& app) : app_(app) {}

StartUp::~StartUp() = default;

void StartUp::setObserver(std::function<void(const QString&)> observer) {
  observer_ = std::move(observer);
}

QList<StartUp::Step> StartUp::steps() {
  return {
      {QStringLiteral("hooks"), [this] { return installHooks(); }},
      {QStringLiteral("DJ window restoration"), [this] { return keepDJWindowsClosed(); }},
      {QStringLiteral("system version"), [this] { return readSystemVersion(); }},
      {QStringLiteral("supported system"), [this] { return checkSupportedSystem(); }},
      {QStringLiteral("instance names"), [this] { return applyInstanceNames(); }},
      {QStringLiteral("one copy per instance"), [this] { return takeInstanceLock(); }},
      {QStringLiteral("screens"), [this] { return computeScreens(); }},
      {QStringLiteral("updater"), [this] { return createUpdater(); }},
      {QStringLiteral("start moment"), [this] { return takeStartMoment(); }},
      {QStringLiteral("voicework"), [this] { return setUpVoicework(); }},
      {QStringLiteral("Preflight item"), [this] { return hidePreflightItem(); }},
      {QStringLiteral("already running"), [this] { return setAlreadyRunning(); }},
      {QStringLiteral("busy marker"), [this] { return clearBusyMarker(); }},
      {QStringLiteral("programs"), [this] { return readPrograms(); }},
      {QStringLiteral("time tables"), [this] { return buildTimeTables(); }},
      {QStringLiteral("window"), [this] { return makeWindow(); }},
      {QStringLiteral("clock timers"), [this] { return createClockTimers(); }},
      {QStringLiteral("preferences"), [this] { return readPreferences(); }},
      {QStringLiteral("playlist list"), [this] { return startPlaylistList(); }},
      {QStringLiteral("other stores"), [this] { return readOtherStores(); }},
      {QStringLiteral("log folders"), [this] { return organizeLogs(); }},
      {QStringLiteral("DJ watchdog names"), [this] { return buildDJWatchdog(); }},
      {QStringLiteral("background update check"), [this] { return backgroundUpdateCheck(); }},
      {QStringLiteral("podcast timer"), [this] { return startPodcastTimer(); }},
      {QStringLiteral("presets"), [this] { return loadPresets(); }},
      {QStringLiteral("traffic"), [this] { return showTrafficSettings(); }},
      {QStringLiteral("banner and clocks"), [this] { return startClocks(); }},
      {QStringLiteral("data folders"), [this] { return createDataFolders(); }},
      {QStringLiteral("first clock checks"), [this] { return firstClockChecks(); }},
      {QStringLiteral("DJ watchdog"), [this] { return runDJWatchdog(); }},
      {QStringLiteral("power assertions"), [this] { return takePowerAssertions(); }},
      {QStringLiteral("events"), [this] { return startEvents(); }},
      {QStringLiteral("opening"), [this] { return setOpening(); }},
  };
}

void StartUp::stop() {
  events_.reset();
  lock_.reset();
}

void StartUp::run() {
  times_.clear();
  for (const Step& step : steps()) {
    QElapsedTimer timer;
    timer.start();
    bool goOn = true;
    bool failed = false;
    QString error;
    QStringList stack;
    try {
      if (observer_) observer_(step.name);
      goOn = step.run();
    } catch (const std::exception& thrown) {
      failed = true;
      error = QString::fromUtf8(thrown.what());
      stack = LastThrowStack(&thrown);
    } catch (...) {
      failed = true;
      error = QStringLiteral("an unknown error");
      stack = LastThrowStack();
    }
    times_.append({step.name, timer.nsecsElapsed(), failed});
    if (failed) {
      // Logged, and the sequence goes on: later steps do not depend on a failed one's
      // success, and a store whose read failed is never saved over.
      ClearThrowStack();
      Logging::LogError(QStringLiteral("Start-up step \"") + step.name +
                        QStringLiteral("\" failed, start-up goes on: ") + error);
      if (!stack.isEmpty()) app_.Event_UnhandledException(stack);
    }
    if (!goOn) return;
  }
}

bool StartUp::installHooks() {
  Logging::Install();
  RegisterCoreStores();
  PodcastModule::RegisterStore();
  engine::registerLibraryHooks();
  engine::registerBuildHooks();
  PodcastModule::registerBuildHooks();
  Preferences::SetUpdaterHooks(&Updates::instance());
  Updates::instance().setHelpViewer([](const QUrl& page) { HelpWindow::Open(page); });
  app_.assertions().InstallBuildHook();
  // The program on air switches the silence sensor.
  Module1::ClockHooks clock = Module1::CurrentClockHooks();
  clock.silenceSwitch = [](int program) {
    if (program < 0 || size_t(program) >= Module1::FormatSet.size()) return;
    const FormatSegment* segment = Module1::FormatSet[size_t(program)].get();
    if (segment) SilenceSense::SwitchForProgram(segment->SilSenProf, segment->name);
  };
  Module1::SetClockHooks(std::move(clock));
  return true;
}

bool StartUp::keepDJWindowsClosed() {
  // Quillstone DJ is not to reopen its windows when the watchdog launches it. The outcome
  // changes nothing else.
  platform::Defaults::writeBool(QStringLiteral("com.hollowbay.quillstonedj"),
                                QStringLiteral("NSQuitAlwaysKeepsWindows"), false);
  return true;
}

bool StartUp::readSystemVersion() {
  ReadSystemVersion(InstanceNamesFor(app_.startedAs()).folder);
  return true;
}

bool StartUp::checkSupportedSystem() {
  if (!RefuseUnsupportedSystem()) return true;
  // The window ends the application whichever button is pressed; so does a quit signal
  // while it waits. The instance's display name is not set before the next step.
  UnsupportedOSWindow::Run({InstanceNamesFor(app_.startedAs()).displayName, Logging::ShortVersion(),
                            Module1::SystemVersion, Module1::MakerWebSite});
  QCoreApplication::exit(1);
  return false;
}

bool StartUp::applyInstanceNames() {
  const InstanceNames names = InstanceNamesFor(app_.startedAs());
  Module1::KVDisplayName = names.displayName;
  Module1::KVFolder = names.folder;
  Module1::KVDJName = names.djName;
  return true;
}

bool StartUp::takeInstanceLock() {
  lock_ = std::make_unique<InstanceLock>();
  if (lock_->acquire()) {
    // This copy runs: its builds may measure audio files, so FFmpeg loads while the
    // rest of start-up goes on.
    platform::AudioFile::preload();
    return true;
  }
  // Another copy of this instance runs (it shows its window), or something stands in the
  // lock's place: this one ends.
  QCoreApplication::exit(InstanceLock::RefuseStart());
  return false;
}

bool StartUp::computeScreens() {
  QList<QRect> geometries;
  for (const QScreen* screen : QGuiApplication::screens()) geometries << screen->geometry();
  const Preferences::ScreenSpan span = ScreenSpanOf(geometries);
  app_.farLeftScreen = span.farLeftScreen;
  app_.totalScreensWidth = span.totalScreensWidth;
  Preferences::SetScreens(span);
  return true;
}

bool StartUp::createUpdater() {
  Updates::instance().create();
  app_.supdater = &Updates::instance();
  return true;
}

bool StartUp::takeStartMoment() {
  startMoment_ = QDateTime::currentDateTime();
  return true;
}

bool StartUp::setUpVoicework() {
  Voicework::Initialize();
  return true;
}

bool StartUp::hidePreflightItem() {
  // The traffic editor shows it while its preflight window is open.
  Menu::instance().setItemVisible(QStringLiteral("WindowPreflight"), false);
  return true;
}

bool StartUp::setAlreadyRunning() {
  Module1::alreadyrunning = true;
  // From here quit saves; a store start-up does not get to read (a step before it failed)
  // counts as unread, so its files are not written over with defaults. A read clears it.
  for (const QString& name : kStartUpStores) store::MarkReadFailed(name);
  // The preferences and the last log are also written straight by a build's end.
  Preferences::MarkFileUnread();
  Logging::MarkSavedLogUnread();
  return true;
}

bool StartUp::clearBusyMarker() {
  Module1::iTunesBusy(false);
  Module1::vchr9 = QStringLiteral("\t");
  Module1::vchr10 = QStringLiteral("\n");
  Module1::vchr13 = QStringLiteral("\r");
  return true;
}

bool StartUp::readPrograms() {
  store::ReadStores({storeName("programs")});
  return true;
}

bool StartUp::buildTimeTables() {
  Module1::BuildTimeArrays();
  return true;
}

bool StartUp::makeWindow() {
  // The window opens on the program set and the time tables, and registers its hooks
  // before the preferences give it its bounds and the traffic store its flights. Until the
  // preferences are read the week view shows the present week, not the epoch's.
  if (Module1::WeekViewDate == 0) Module1::WeekViewDate = platform::LocalSeconds::now();
  ProgramList& window = ProgramList::instance();
  window.setOpeningFlag(&app_.opening);
  window.setHelpOpener([this](const QString& anchor) { app_.OpenHelp(anchor); });
  return true;
}

bool StartUp::createClockTimers() {
  Module1::CreateClockTimers(&app_);
  return true;
}

bool StartUp::readPreferences() {
  // Raised until the presets are loaded: settings put into the Track Prep page until then
  // are no user's edits.
  Module1::TrackPrepPresetsChanging = true;
  store::ReadStores({storeName("preferences")});
  if (Module1::UseMusicAPI)
    Menu::instance().setCaption(QStringLiteral("FileGetProcessSettingsfromiTunesSelection"),
                                QStringLiteral("Get Process Settings from Music Selection"));
  return true;
}

bool StartUp::startPlaylistList() {
  // The user's scripts are read now as well: the build of a missed program may start
  // before the playlist refresh has read them.
  Module1::RescanScripts();
  Module1::GetPlayLists(false);
  return true;
}

bool StartUp::readOtherStores() {
  // The transfer statuses are looked up from here on.
  FTModule::SetupErrorCodes();
  store::ReadStores({storeName("traffic"), storeName("tasks"), storeName("silence profiles"),
                     storeName("last log")});
  return true;
}

bool StartUp::organizeLogs() {
  Logging::OrganizeLogsByYear();
  return true;
}

bool StartUp::buildDJWatchdog() {
  Module1::BuildOpenDJAS();
  return true;
}

bool StartUp::backgroundUpdateCheck() {
  Updates::instance().BackgroundCheckAtStartup(startMoment_);
  return true;
}

bool StartUp::startPodcastTimer() {
  // From here on the timer ticks for the rest of the run; the channels load later, so its
  // first ticks may find none.
  PodcastTimer& timer = PodcastModule::PodcastTimer1();
  timer.setSingleShot(false);
  timer.start(PodcastTimer::kPeriodMs);
  return true;
}

bool StartUp::loadPresets() {
  ProgramList& window = ProgramList::instance();
  window.opening = true;
  const auto loaded = qScopeGuard([&window] {
    Module1::TrackPrepPresetsChanging = false;
    window.opening = false;
  });
  // Registered here, so a quit before this step never writes over a file it has not read.
  trackprep::RegisterPresetsStore();
  window.LoadTrackPrepPresets();
  return true;
}

bool StartUp::showTrafficSettings() {
  if (!ProgramList::hasInstance()) return true;
  // The box shows the setting while the window is opening, so showing it writes nothing.
  ProgramList& window = ProgramList::instance();
  const ScopedFlag opening(window.opening);
  if (Module1::RunOverbookings) window.trafficPage()->ShowRunOverbookings(true);
  return true;
}

bool StartUp::startClocks() {
  Logging::LogIt(Logging::Banner(QStringLiteral("started on")));
  // The clocks run even when the step that makes them failed.
  if (!Module1::CheckProgramTimer || !Module1::Timer1) Module1::CreateClockTimers(&app_);
  Module1::StartClockTimers();
  return true;
}

bool StartUp::createDataFolders() {
  InitializeQuillstoneFolders();
  return true;
}

bool StartUp::firstClockChecks() {
  const double now = platform::LocalSeconds::now();
  Module1::CheckForCurrentProgram(now);
  Module1::CheckforCurrentTimeList(now);
  if (Module1::CheckForUnscheduled) Module1::CheckForWhatShouldBeScheduled(now);
  return true;
}

bool StartUp::runDJWatchdog() {
  if (Module1::SendAEtoDJ(Module1::MonitorDJ) == QStringLiteral("launched"))
    Logging::LogIt(platform::sqlDateTimeText(startMoment_) + u' ' + Module1::KVDJName +
                   QStringLiteral(" found not running, Launching"));
  return true;
}

bool StartUp::takePowerAssertions() {
  app_.assertions().TakeRunLongAssertions();
  return true;
}

bool StartUp::startEvents() {
  events_ = std::make_unique<AppEvents>();
  events_->setShowWindow([] {
    if (ProgramList::hasInstance()) ProgramList::instance().showFront();
  });
  events_->setOpeningQuery([this] { return app_.opening; });
  events_->setTrackPrep(&ProcessOverlaps::QueuePresetRun);
  events_->setSilenceMessage([] { return SilenceSense::LastSilenceMsg; });
  events_->start();
  return true;
}

bool StartUp::setOpening() {
  app_.opening = true;
  return true;
}

}  // namespace app
