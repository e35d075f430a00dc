#pragma once

#include <QMainWindow>
#include <functional>

#include "engine/builder/BuildDisplay.h"
#include "log/LogFollower.h"
#include "platform/Dialogs.h"
#include "settings/WindowSettings.h"
#include "ui/mainwindow/Housekeeping.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

// The main window, one shared instance made on first use. It shows the status strip of
// the next or last build and the build indicator, holds the page panel, runs the build
// watcher (Timer1W) and the housekeeping timer (LogTimer), and is what builds, the
// preferences and the message dialogs show themselves through.
class ProgramList : public QMainWindow,
                    public engine::BuildDisplay,
                    public Preferences::WindowHooks,
                    public platform::Dialogs {
  Q_OBJECT

 public:
  static constexpr int kPageCount = 10;
  static constexpr int kLogPage = 3;
  static constexpr int kVoiceworkPage = 5;
  static constexpr int kTimer1WPeriod = 100;
  static constexpr int kLogTimerIdlePeriod = 500;
  static constexpr int kLogTimerBuildingPeriod = 50;

  static ProgramList& instance();
  static bool hasInstance();
  // Deletes the window (before the application object goes).
  static void destroyInstance();

  // Start-up's "opening" flag: the first housekeeping tick that finds it set clears it
  // and shows the window.
  void setOpeningFlag(bool* opening) { opening_ = opening; }
  // The page the page panel shows.
  int currentPage() const;

  // The window's saves when it closes at quit (presets, silence profiles, tasks,
  // preferences, the on-screen log), after IsQuitting is set when the application quits.
  void Event_CancelClose(bool appQuitting);

  // Menu commands of the window.
  void _FileCloseWindow_Action();
  void _WindowMinimize_Action();
  void _WindowZoom_Action();
  // Shows the window and brings it to the front.
  void showFront();

  // The build display.
  void ShowBuilding() override;
  void RestartBuildTimers() override;
  void ShowLogPage() override;
  void ShowIdle() override;
  void EnableManualBuildButton() override;
  void SetNextLastScheduleLabel(const QString& text) override;
  int LogTimerPeriod() const override;
  void SetLogTimerPeriod(int milliseconds) override;
  void ClearBadge() override;

  // The preferences' window hooks.
  void HideWindow() override;
  void ApplyWindowBounds(const Preferences::WindowBounds& bounds) override;
  void ControlSettingsChanged() override;
  void StoreControlSettings(Preferences::WindowSettings& settings) override;

  // The message dialogs.
  void alert(const QString& message, const QString& explanation, int icon) override;
  bool automationQuestion(const QString& message, const QString& explanation, int icon) override;

  QLabel* NextLastScheduleLabel = nullptr;
  QLabel* DisclosureCanvas = nullptr;
  QProgressBar* SchedulingProgressWheel = nullptr;
  QLabel* SchedulingStatic = nullptr;
  QPushButton* ScheduleCancelButton = nullptr;
  QStackedWidget* PagePanel1 = nullptr;
  // Until the Log page comes: a read-only view of the on-screen log.
  QPlainTextEdit* OnScreenLogView = nullptr;
  QTimer* Timer1W = nullptr;
  QTimer* LogTimer = nullptr;
  // Set by the maximize event, cleared by the restore event.
  bool zoomed = false;

 signals:
  // The first housekeeping tick after start-up has shown the window.
  void shownAfterStartUp();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ProgramList();
  ~ProgramList() override;

  void buildStatusStrip();
  void buildPages();
  void connectLog();
  void Timer1W_Action();
  void LogTimer_Action();
  void ScheduleCancelButton_Action();
  void DisclosureCanvas_MouseUp();
  void updateTitle();

  bool* opening_ = nullptr;
  bool quitting_ = false;
  // The build mark in front of the title: set when a build begins, cleared by the watcher.
  bool badge_ = false;

  // ---- The housekeeping timer's own state (Housekeeping.cpp) ----
 public:
  // Request: refill the preference-set and DJ-voice menus on the next tick.
  bool ResetPrefMenuNow = false;
  // Tick counter: 0, 1, 2 or 3 between ticks.
  int ErrorLogTimerSkip = 0;
  // Modification times (seconds) of "Errors.log" and "Silence Sensor.log" when their
  // views were last brought up to date; 0 before.
  double ErrorLogDateModified = 0;
  double SilenceLogDateModified = 0;

 private:
  void housekeepingStep1To8(QString& marker, QString& step);
  void reloadLogView(Logging::LogFollower& follower, const QString& path, QWidget* view,
                     double& modified);
  void followTransfers();
  void followDarkAppearance();
  void completeStartUp();
  void afterPlaylistRefresh(QString& marker, QString& step);
  void rebuildSilenceProfileMenu(QString& marker);

  Logging::LogFollower errorLog_;
  Logging::LogFollower silenceLog_;
  housekeeping::Controls housekeepingControls_;
};
