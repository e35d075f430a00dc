#pragma once

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/builder/BuildDisplay.h"
#include "library/PopulateMenus.h"
#include "log/LogFollower.h"
#include "platform/Dialogs.h"
#include "settings/WindowSettings.h"
#include "traffic/ui/TrafficEditorPageHost.h"
#include "ui/controls/Pages.h"
#include "ui/dialogs/SearchWindow.h"
#include "ui/programs/ProgramsPageHost.h"
#include "ui/week/WeekViewPageHost.h"
#include "window/HousekeepingTimer.h"

class IntrosOutrosPage;
class LogPage;
class Menu;
class PodcastDownloader;
class PodcastTimer;
class PodcastsPage;
class ProgramsPage;
class QAction;
class QKeyEvent;
class QLabel;
class QMoveEvent;
class QPushButton;
class QResizeEvent;
class QStackedWidget;
class QTimer;
class SilenceSensorPage;
class TasksPage;
class Toolbar1;
class TrackPrepPage;
class TrackPropertiesBackupPage;
class TrafficEditorPage;
class WeekViewPage;
class WindowBackupDisplay;
class WindowTrackPrepDisplay;

namespace ui {
class BevelButton;
class Canvas;
class ProgressWheel;
class Shape;
}  // namespace ui

// The playlist start's shell: busy while the music application's playlist start runs, which
// the minute check asks before it starts another.
struct PlaylistStartShell {
  bool IsRunning() const;
};

// The main window, one shared instance made on first use. It holds the status strip of the
// next or last build with the build indicator, the toolbar and the page panel with the ten
// pages, runs the build watcher (Timer1W) and the housekeeping timer (LogTimer), and is what
// builds, the preferences and the message dialogs show themselves through.
class ProgramList : public QMainWindow,
                    public engine::BuildDisplay,
                    public Preferences::WindowHooks,
                    public platform::Dialogs,
                    public ProgramsPageHost,
                    public TrafficEditorPageHost,
                    public Module1::MenusView,
                    public WeekViewPageHost,
                    public SearchWindowHost {
  Q_OBJECT

 public:
  static constexpr int kPageCount = 10;
  // The Intros & Outros page, whose player the application pauses when it goes inactive.
  static constexpr int kVoiceworkPage = int(ui::Page::IntrosOutros);
  static constexpr int kPodcastsPage = int(ui::Page::Podcasts);
  static constexpr int kTimer1WPeriod = 100;
  static constexpr int kLogTimerIdlePeriod = 500;
  static constexpr int kLogTimerBuildingPeriod = 50;
  static constexpr int kMaxWidth = Preferences::kWindowMaxWidth;
  static constexpr int kMaxHeight = Preferences::kWindowMaxHeight;
  // How long the quit waits for the window to leave full screen.
  static constexpr int kFullScreenLeaveMs = 2000;

  // Made (and opened) on first use.
  static ProgramList& instance();
  static bool hasInstance();
  // Makes the shared window without running its Open (the caller runs it); the window
  // already made when there is one.
  static ProgramList& makeUnopened();
  // Deletes the window (before the application object goes).
  static void destroyInstance();

  // Start-up's "opening" flag: the first housekeeping tick that finds it set clears it
  // and shows the window.
  void setOpeningFlag(bool* flag) { opening_ = flag; }
  // The page the page panel shows.
  int currentPage() const;

  // The pages.
  ProgramsPage* programsPage() const { return programsPage_; }
  TrafficEditorPage* trafficPage() const { return trafficPage_; }
  WeekViewPage* weekViewPage() const { return weekViewPage_; }
  LogPage* logPage() const { return logPage_; }
  TrackPrepPage* trackPrepPage() const { return trackPrepPage_; }
  IntrosOutrosPage* introsOutrosPage() const { return introsOutrosPage_; }
  TrackPropertiesBackupPage* trackPropertiesBackupPage() const { return backupPage_; }
  TasksPage* tasksPage() const { return tasksPage_; }
  SilenceSensorPage* silenceSensorPage() const { return silencePage_; }
  PodcastsPage* podcastsPage() const { return podcastsPage_; }
  // A control of the window found by its object name; nullptr when it does not exist.
  template <class W>
  W* control(const QString& name) const {
    return findChild<W*>(name);
  }

  // The window's Open: presses the Programs button, lists the programs, builds the week
  // grid and prepares the silence sensor.
  void Open();

  // Toolbar and pages.
  void ProgramToolbar_Action(QAction* item);
  void ProgramToolbar_Open() {}
  // Presses the toolbar item at `item` (0 to 11) when it is a page button and shows `page`.
  void HitToolbar(int item, int page);
  void PagePanel1_Change();
  // The toolbar caption at a position (busy marks such as "Log•").
  void SetToolbarCaption(int position, const QString& caption);

  // Menus and keys.
  void EnableMenuItems(Menu& menu);
  // The window's key handler: true in every case (the key goes no further).
  bool KeyDown(QKeyEvent* key);
  void _FileShowinFinder_Action();
  void _FileCloseWindow_Action();
  void _WindowMinimize_Action();
  void _WindowZoom_Action();
  // The View commands.
  // The View commands: each presses its page's toolbar item and shows the page.
  void viewPrograms() override { viewPage(ui::Page::Programs); }
  void ViewPodcasts() { viewPage(ui::Page::Podcasts); }
  void viewTraffic() { viewPage(ui::Page::Traffic); }
  void viewWeekView() { viewPage(ui::Page::WeekView); }
  void viewLog() { viewPage(ui::Page::Log); }
  void ViewTasks() { viewPage(ui::Page::Tasks); }
  void ViewSilenceSensor() { viewPage(ui::Page::SilenceSensor); }
  void viewTrackPrep() { viewPage(ui::Page::TrackPrep); }
  void viewVoicework() { viewPage(ui::Page::IntrosOutros); }
  void viewTrackPropertiesBackup() { viewPage(ui::Page::TrackPropertiesBackup); }
  void viewPage(ui::Page page) { HitToolbar(ui::ToolbarPositionOfPage(int(page)), int(page)); }
  // Shows the window and brings it to the front.
  void showFront();
  // One look at the flight logs for the flights' actual runs (the podcast timer's).
  void AdRan(bool force);

  // The track-prep presets: both preset menus (the Track Prep page's and the Podcasts
  // page's) refilled from the list, and start-up's read of the presets store followed by
  // the saved row's preset applied to the page.
  void RebuildTrackPrepPresetMenu();
  void LoadTrackPrepPresets();

  // The window's saves when the application quits, each on its own: presets, then (after
  // leaving full screen) silence profiles, tasks, preferences and the on-screen log.
  // Without appQuitting (the close button) the window only hides.
  void Event_CancelClose(bool appQuitting);
  // The stores the quit saves, in order, around leaving full screen. The subsystems whose
  // stores these are register them with store::RegisterStore under these names; until one
  // is registered, the quit skips it.
  static const QStringList& QuitSavesBeforeFullScreen();
  static const QStringList& QuitSavesAfterFullScreen();
  // The application became active: the log history browser is refilled while shown.
  void Activated();

  // What opens the help (the application's), at an anchor; empty: its start page.
  void setHelpOpener(std::function<void(const QString&)> open) { helpOpener_ = std::move(open); }

  // Sets the notification label's text; code is not used.
  void Notify(int code, const QString& message);

  // The build display.
  void ShowBuilding() override;
  void RestartBuildTimers() override;
  void ShowLogPage() override;
  void ShowIdle() override;
  void EnableManualBuildButton() override;
  void SetNextLastScheduleLabel(const QString& text) override;
  int SelectedProgram() const override;
  void SetPlaylistField(const QString& text) override;
  int LogTimerPeriod() const override;
  void SetLogTimerPeriod(int milliseconds) override;
  void ClearBadge() override;

  // The preferences' window hooks.
  void HideWindow() override;
  void ApplyWindowBounds(const Preferences::WindowBounds& bounds) override;
  void TrackPrepSliderSet(Preferences::TrackPrepSlider slider, int value) override;
  void ControlSettingsChanged() override;
  void RefreshCategoryMenu() override;
  void StoreControlSettings(Preferences::WindowSettings& settings) override;

  // What the Programs page asks of the window. The script's undo and guards are the
  // script tab's.
  QWidget* hostWindow() override { return this; }
  bool& dayClick() override { return DayClick; }
  void ClearScriptUndo() override;
  void refreshweek() override;
  void ShowProgramNames(const QStringList& names) override;
  void ShowVoices(const QStringList& voices) override;
  void PopulateMenus() override;

  // What the Traffic page asks of the window (hostWindow() above serves both pages).
  bool& trafficInterfaceIsChanging() override { return TrafficInterfaceIsChanging; }
  bool& windowOpening() override { return opening; }

  // What the menu refill reads and fills on the pages (WindowMenuRefill.cpp).
  QString CommandText() const override;
  int SelectedProgramCount() const override;
  QStringList VoiceMenuRows() const override;
  void ShowMenuRows(const Module1::MenuRefill& refill) override;

  // What the Week View page asks of the window (WeekViewHost.cpp).
  void ShowWeekBeginning(const QString& label) override;
  void HideFlightTimes() override;
  void SetFlightTimesRows(const std::vector<WeekGrid::FlightTimesRow>& rows) override;
  int SelectedFlightRow() const override;
  void ShowFlightTimes() override;
  void ShowFlightTimesAfterFailure() override;
  void ShowConflictLists(const QStringList& lists) override;
  void AuditPlaylists() override;
  QString& weekTableCache() override { return BuildWeekViewTableCache; }
  bool ShowStartTime(int program, int slot, int day) override;

  // What the find-and-replace window asks of the window.
  QList<int> SelectedProgramRows() const override;
  void ProgramListBoxSelChange() override;
  void _EditFindReplaceMenu_Action();

  // The message dialogs.
  void alert(const QString& message, const QString& explanation, int icon) override;
  bool automationQuestion(const QString& message, const QString& explanation, int icon) override;
  QString chooseApplication(const QString& title, const QString& prompt,
                            const QString& buttonCaption) override;

  // The top strip.
  QLabel* NextLastScheduleLabel = nullptr;
  QPushButton* ScheduleCancelButton = nullptr;
  Toolbar1* ProgramToolbar = nullptr;
  QStackedWidget* PagePanel1 = nullptr;
  ui::ProgressWheel* SchedulingProgressWheel = nullptr;
  QLabel* SchedulingStatic = nullptr;
  ui::Shape* Line1 = nullptr;
  ui::BevelButton* BevelButton5 = nullptr;
  ui::BevelButton* WeekForwardButton1 = nullptr;
  ui::BevelButton* WeekBackwardbutton1 = nullptr;
  QLabel* WeekBeginning = nullptr;
  ui::Canvas* DisclosureCanvas = nullptr;

  // The window's own properties.
  bool DayClick = false;
  bool TrafficInterfaceIsChanging = false;
  bool opening = false;
  QString BuildWeekViewTableCache;
  bool zoomed = false;

  // The members without a place on screen, in their order.
  QTimer* Timer1W = nullptr;
  PlaylistStartShell shella;
  QTimer* LogTimer = nullptr;
  QTimer* audioLevelTimer = nullptr;
  QTimer* LibSearchTimer = nullptr;
  QTimer* VoiceworkPlayerTimer = nullptr;
  // The podcast subscriptions' own downloader and timer, which run without a window too.
  PodcastDownloader* PodcastDownloader1 = nullptr;
  PodcastTimer* PodcastTimer1 = nullptr;
  QTimer* PodcastPlayerTimer = nullptr;

 signals:
  // The first housekeeping tick after start-up has shown the window.
  void shownAfterStartUp();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ProgramList();
  ~ProgramList() override;

  void buildFrame();
  void buildPages();
  void buildStrip();
  void buildNonVisualMembers();
  void bindMenuHandlers();
  void registerHooks();
  void unregisterHooks();
  void registerTrackPrepHooks();
  void unregisterTrackPrepHooks();
  void bindTrackPrepMenus();
  void Timer1W_Action();
  void LogTimer_Action();
  void ScheduleCancelButton_Action();
  // The week strip: "Current", one week on, one week back.
  void BevelButton5_Action();
  void WeekForwardButton1_Action();
  void WeekBackwardbutton1_Action();
  bool DisclosureCanvas_MouseDown();
  void DisclosureCanvas_MouseUp();
  void updateTitle();
  void leaveFullScreen();
  // Zoom's restore: back to the normal bounds, then the top below the screen's top edge.
  void restoreFromZoom();
  void restoredBoundsMayHaveArrived();
  void keepRestoredTopBelowEdge();
  // The height of the menu bar and the toolbar above the content area.
  int chromeHeight() const;
  void saveAtQuit(const QStringList& stores);

  ProgramsPage* programsPage_ = nullptr;
  TrafficEditorPage* trafficPage_ = nullptr;
  WeekViewPage* weekViewPage_ = nullptr;
  LogPage* logPage_ = nullptr;
  TrackPrepPage* trackPrepPage_ = nullptr;
  IntrosOutrosPage* introsOutrosPage_ = nullptr;
  TrackPropertiesBackupPage* backupPage_ = nullptr;
  TasksPage* tasksPage_ = nullptr;
  SilenceSensorPage* silencePage_ = nullptr;
  PodcastsPage* podcastsPage_ = nullptr;
  std::unique_ptr<WindowTrackPrepDisplay> trackPrepDisplay_;
  std::unique_ptr<WindowBackupDisplay> backupDisplay_;

  std::function<void(const QString&)> helpOpener_;
  bool* opening_ = nullptr;
  bool quitting_ = false;
  // A zoom is being undone: the restored window goes below the top edge once bounds other
  // than the zoomed ones have come.
  bool restoringFromZoom_ = false;
  QRect zoomedBounds_;
  QRect normalBounds_;
  // The build mark in front of the title: set when a build begins, cleared by the watcher.
  bool badge_ = false;

  // ---- The housekeeping timer's own state (Housekeeping.cpp) ----
 public:
  // Request: refill the preference-set and DJ-voice menus on the next tick.
  bool ResetPrefMenuNow = false;
  // Tick counter: 0, 1, 2 or 3 between ticks.
  qint64 ErrorLogTimerSkip = 0;
  // Modification times (seconds) of "Errors.log" and "Silence Sensor.log" when their
  // views were last brought up to date; 0 before.
  double ErrorLogDateModified = 0;
  double SilenceLogDateModified = 0;

 private:
  void housekeepingStep1To8(QString& marker, QString& step);
  // The follower's change of the log at path since the last look; modified becomes the
  // file's modification time.
  Logging::LogChange followLog(Logging::LogFollower& follower, const QString& path,
                               double& modified);
  void followTransfers();
  void followDarkAppearance();
  void completeStartUp();
  void afterPlaylistRefresh(QString& marker, QString& step);
  void rebuildSilenceProfileMenu(QString& marker);

  Logging::LogFollower errorLog_;
  Logging::LogFollower silenceLog_;
};
