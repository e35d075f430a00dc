#include "window/HousekeepingTimer.h"

#include <QCoreApplication>
#include <exception>

#include "library/MenuLists.h"
#include "library/PlaylistList.h"
#include "log/Logging.h"
#include "silence/ui/SilenceSensorPage.h"
#include "store/Module1.h"
#include "store/SystemServices.h"
#include "tasks/TransferResults.h"
#include "tasks/ui/TasksPage.h"
#include "ui/controls/Controls.h"
#include "ui/log/LogPage.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/script/ScriptTab.h"
#include "window/ProgramList.h"

namespace housekeeping {

LaterWork& Later() {
  static LaterWork work;
  return work;
}

}  // namespace housekeeping

namespace {

void run(const std::function<void()>& work) {
  if (work) work();
}

}  // namespace

void ProgramList::LogTimer_Action() {
  updateTitle();
  // The marker names the last stage passed after a playlist refresh; the step names
  // the work that was under way, so a failure's line says where and why.
  QString marker;
  QString step;
  try {
    housekeepingStep1To8(marker, step);
  } catch (const std::exception& error) {
    Logging::LogError((marker.isEmpty() ? QString() : marker + QStringLiteral(": ")) +
                      QStringLiteral("Housekeeping, ") + step + QStringLiteral(": ") +
                      QString::fromLocal8Bit(error.what()));
  } catch (...) {
    Logging::LogError((marker.isEmpty() ? QString() : marker + QStringLiteral(": ")) +
                      QStringLiteral("Housekeeping, ") + step + QStringLiteral(": unknown error"));
  }
}

void ProgramList::housekeepingStep1To8(QString& marker, QString& step) {
  housekeeping::LaterWork& later = housekeeping::Later();

  step = QStringLiteral("preference-set menus");
  if (ResetPrefMenuNow) {
    ResetPrefMenuNow = false;
    run(later.ResetPrefSetMenu);
  }

  step = QStringLiteral("parameter menus");
  if (Module1::PopulateMenusNow) {
    Module1::PopulateMenusNow = false;
    run(later.PopulateMenus);
  }

  // The counter cycles 1, 2, 3, 0: the error view on every fourth tick, the silence view
  // two ticks later, never both in one tick.
  step = QStringLiteral("error log view");
  ++ErrorLogTimerSkip;
  if (ErrorLogTimerSkip >= 4) {
    ErrorLogTimerSkip = 0;
    logPage_->ShowErrorLog(followLog(errorLog_, Logging::ErrorLogPath(), ErrorLogDateModified));
  }

  step = QStringLiteral("silence log view");
  if (ErrorLogTimerSkip == 2)
    silencePage_->ShowSilenceLog(
        followLog(silenceLog_, Logging::SilenceLogPath(), SilenceLogDateModified));

  step = QStringLiteral("file transfer");
  followTransfers();

  step = QStringLiteral("dark appearance");
  followDarkAppearance();

  step = QStringLiteral("start-up completion");
  completeStartUp();

  step = QStringLiteral("playlist refresh");
  if (ThreadsMod::GetPLThreadA && Module1::PlaylistsReady) afterPlaylistRefresh(marker, step);
}

Logging::LogChange ProgramList::followLog(Logging::LogFollower& follower, const QString& path,
                                          double& modified) {
  follower.setPath(path);
  Logging::LogChange change = follower.check();
  modified = follower.modifiedSeconds();
  return change;
}

void ProgramList::followTransfers() {
  if (FTModule::Test) {
    if (const std::optional<int> progress = FTModule::CurrentProgress())
      tasksPage_->ShowProgress(*progress);
  }
  // Each ended transfer once: a followed one shown on the Tasks page, every error logged
  // under its own task's name.
  for (const FTModule::TransferResult& result : FTModule::TakeResults()) {
    if (result.followed) {
      tasksPage_->ShowTransferEnded(result);
      FTModule::Test = false;
    }
    FTModule::LogFailedResult(result);
  }
}

void ProgramList::followDarkAppearance() {
  if (programsPage_->script) programsPage_->script->FollowDarkAppearance(ui::isDarkAppearance());
}

void ProgramList::completeStartUp() {
  if (!opening_ || !*opening_) return;
  // Cleared first, so a tick during the pass below does not come here again.
  *opening_ = false;
  showFront();
  QCoreApplication::processEvents();
  emit shownAfterStartUp();
  run(housekeeping::Later().ReadPodcasts);
}

void ProgramList::afterPlaylistRefresh(QString& marker, QString& step) {
  Module1::PlaylistsReady = false;

  step = QStringLiteral("Scripts folder");
  Module1::RescanScripts();

  step = QStringLiteral("silence profile menu");
  marker = QStringLiteral("before SilenceSense profile menu");
  rebuildSilenceProfileMenu(marker);

  // The next tick refills those menus in full.
  ResetPrefMenuNow = true;
  Module1::populateMenusState = 0;
  Module1::PopulateMenusNow = true;

  step = QStringLiteral("audio input devices");
  marker = QStringLiteral("before UpdateaudioInDevices");
  run(housekeeping::Later().UpdateAudioInDevices);
}

void ProgramList::rebuildSilenceProfileMenu(QString& marker) {
  marker = QStringLiteral("before loop of Silence sensor profile menu");
  programsPage_->SetSilenceProfileNames(silencePage_->ProfileNames());
}
