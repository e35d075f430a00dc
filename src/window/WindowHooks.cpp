// What the window registers with the other subsystems: the build display, the preferences'
// hooks, the message dialogs, bringing the process to the front, the Traffic page's views,
// the Podcasts page's view.
#include <QLabel>
#include <QLayout>

#include "clock/ClockHooks.h"
#include "library/PopulateMenus.h"
#include "platform/Processes.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/ui/PodcastsPage.h"
#include "silence/SilenceSense.h"
#include "store/Stores.h"
#include "tasks/TaskCheck.h"
#include "tasks/TasksView.h"
#include "tasks/ui/TasksPage.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "traffic/TrafficViews.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/controls/Listbox.h"
#include "ui/log/LogPage.h"
#include "ui/programs/ProgramsPage.h"
#include "window/ProgramList.h"
#include "window/Toolbar1.h"

void ProgramList::registerHooks() {
  engine::SetBuildDisplay(this);
  Preferences::SetWindowHooks(this);
  platform::registerDialogs(this);
  // A late call after the window is gone (the application ends) makes no new window.
  platform::Processes::setFrontHandler([] {
    if (ProgramList::hasInstance()) ProgramList::instance().showFront();
  });
  // The program editor's parts of the housekeeping tick and the clock's view hooks.
  housekeeping::Later().ResetPrefSetMenu = [this] { programsPage_->ResetPrefSetMenu(); };
  Module1::SetMenusView(this);
  housekeeping::Later().PopulateMenus = [] { Module1::PopulateMenus(); };
  housekeeping::Later().UpdateAudioInDevices = [] { SilenceSense::UpdateAudioInDevices(); };
  Module1::ClockHooks clock = Module1::CurrentClockHooks();
  clock.weekRefresh = [this] { refreshweek(); };
  clock.taskCheck = [](double now) { Module1::CheckTasks(now); };
  clock.focusInTrafficText = [this] { return trafficPage_->FocusInTrafficText(); };
  clock.currentTimeRows = [this](int program, const QList<int>& rows) {
    programsPage_->ApplyOnAirMark();
    programsPage_->ShowCurrentTimeRows(program, rows);
  };
  Module1::SetClockHooks(std::move(clock));
  // The Traffic page lists the flights and tells whether it is shown.
  QObject* traffic = trafficPage_;
  if (auto* list = dynamic_cast<TrafficModule::FlightsListView*>(traffic))
    TrafficModule::SetFlightsListView(list);
  if (auto* page = dynamic_cast<TrafficModule::TrafficPage*>(traffic))
    TrafficModule::SetTrafficPage(page);
  registerTrackPrepHooks();
  TrafficModule::SetFlightEditorView(trafficPage_);
  // The Tasks page shows the list the task read fills and a Run Now's busy panel.
  if (auto* tasks = dynamic_cast<TasksModule::TasksView*>(static_cast<QObject*>(tasksPage_)))
    TasksModule::SetTasksView(tasks);
  // The Podcasts page: its view, the channels read once the window shows, their names in
  // the script menus, the preview player's timer.
  PodcastModule::SetPodcastPageView(podcastsPage_);
  housekeeping::Later().ReadPodcasts = [] {
    store::ReadStores({QString::fromLatin1(PodcastModule::kStoreName)});
  };
  Module1::SetPodcastChannelNames([] {
    QStringList names;
    for (const PodcastChannel& c : PodcastModule::PodcastChannels) names << c->Name;
    return names;
  });
  podcastsPage_->setPlayerTimer(PodcastPlayerTimer);
}

void ProgramList::unregisterHooks() {
  housekeeping::Later().ResetPrefSetMenu = nullptr;
  housekeeping::Later().PopulateMenus = nullptr;
  housekeeping::Later().UpdateAudioInDevices = nullptr;
  if (Module1::CurrentMenusView() == this) Module1::SetMenusView(nullptr);
  Module1::ClockHooks clock = Module1::CurrentClockHooks();
  clock.weekRefresh = nullptr;
  clock.taskCheck = nullptr;
  clock.focusInTrafficText = nullptr;
  clock.currentTimeRows = nullptr;
  Module1::SetClockHooks(std::move(clock));
  QObject* traffic = trafficPage_;
  if (TrafficModule::CurrentFlightsListView() &&
      TrafficModule::CurrentFlightsListView() ==
          dynamic_cast<TrafficModule::FlightsListView*>(traffic))
    TrafficModule::SetFlightsListView(nullptr);
  if (TrafficModule::CurrentTrafficPage() &&
      TrafficModule::CurrentTrafficPage() == dynamic_cast<TrafficModule::TrafficPage*>(traffic))
    TrafficModule::SetTrafficPage(nullptr);
  unregisterTrackPrepHooks();
  if (TasksModule::CurrentTasksView() &&
      TasksModule::CurrentTasksView() ==
          dynamic_cast<TasksModule::TasksView*>(static_cast<QObject*>(tasksPage_)))
    TasksModule::SetTasksView(nullptr);
  if (TrafficModule::CurrentFlightEditorView() == trafficPage_)
    TrafficModule::SetFlightEditorView(nullptr);
  if (PodcastModule::CurrentPodcastPageView() == podcastsPage_)
    PodcastModule::SetPodcastPageView(nullptr);
  housekeeping::Later().ReadPodcasts = nullptr;
  Module1::SetPodcastChannelNames(nullptr);
  podcastsPage_->setPlayerTimer(nullptr);
}

void ProgramList::RefreshCategoryMenu() { trafficPage_->RefreshCategoryMenu(); }

void ProgramList::Activated() { logPage_->ApplicationActivated(); }

int ProgramList::chromeHeight() const {
  // Laid out, the window says; hidden, the bars' own heights do.
  if (isVisible()) return std::max(0, height() - centralWidget()->height());
  int chrome = ProgramToolbar->sizeHint().height();
  if (QWidget* bar = menuWidget(); bar && !bar->isHidden()) chrome += bar->sizeHint().height();
  return chrome;
}

void ProgramList::HideWindow() { hide(); }

void ProgramList::ApplyWindowBounds(const Preferences::WindowBounds& bounds) {
  // The bounds are the content area's; the menu bar and the toolbar come on top of them.
  setGeometry(bounds.left, bounds.top, bounds.width, bounds.height + chromeHeight());
}

void ProgramList::TrackPrepSliderSet(Preferences::TrackPrepSlider slider, int value) {
  trackPrepPage_->SetSliderValue(slider, value);
}

void ProgramList::ControlSettingsChanged() {
  const Preferences::WindowSettings& settings = Preferences::Window();
  programsPage_->SetShowLogWhenBuilding(settings.ShowLogBuildingButton);
  programsPage_->SetProgramColumnWidths(settings.ProgramListBoxColumnWidths);
  trafficPage_->SetFlightsColumnWidths(settings.FlightsListBoxColumnWidths);
  programsPage_->SetBuildNote(settings.SchBLabel);
  SetNextLastScheduleLabel(settings.NextLastScheduleLabel);
}

void ProgramList::StoreControlSettings(Preferences::WindowSettings& settings) {
  const QRect frame = geometry();
  settings.Bounds = Preferences::WindowBounds{frame.left(), frame.top(),
                                              frame.height() - chromeHeight(), frame.width()};
  settings.NextLastScheduleLabel = NextLastScheduleLabel->text();
  settings.ShowLogBuildingButton = programsPage_->ShowLogWhenBuilding();
  const std::pair<Preferences::TrackPrepSlider, int*> sliders[] = {
      {Preferences::TrackPrepSlider::StartTrim, &settings.StartTrimSlider},
      {Preferences::TrackPrepSlider::FadeTime, &settings.FadeTimeSlider},
      {Preferences::TrackPrepSlider::MaxOverlap, &settings.MaxOverlapCheckbox},
      {Preferences::TrackPrepSlider::AddSeconds, &settings.AddSecondsSlider},
      {Preferences::TrackPrepSlider::Threshold, &settings.ThresholdSlider},
  };
  for (const auto& [slider, value] : sliders) *value = trackPrepPage_->SliderValue(slider);
}
