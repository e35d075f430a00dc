#include "window/HousekeepingTimer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <exception>

#include "library/MenuLists.h"
#include "library/PlaylistList.h"
#include "log/Logging.h"
#include "silence/ui/SilenceSensorPage.h"
#include "store/Module1.h"
#include "store/StateReset.h"
#include "store/SystemServices.h"
#include "tasks/TransferResults.h"
#include "tasks/ui/TasksPage.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"
#include "ui/log/LogPage.h"
#include "window/ProgramList.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/script/ScriptTab.h"

namespace Module1 {

int populateMenusState = 0;

}  // namespace Module1

namespace {

void resetMenuRefill() { Module1::populateMenusState = 0; }

[[maybe_unused]] const bool kRegistered =
    store::RegisterReset(store::ResetRank::Window, "menu refill", &resetMenuRefill);

}  // namespace

namespace housekeeping {

LaterWork& Later() {
  static LaterWork work;
  return work;
}

void Controls::find(const ProgramList& window) {
  found = true;
  if (const LogPage* log = window.logPage()) ErrorsLogField = log->ErrorsLogField;
  if (const SilenceSensorPage* silence = window.silenceSensorPage()) {
    SilenceLogField = silence->SilenceLogField;
    SilenceProfileListbox = silence->SilenceProfileListbox;
  }
  if (const TasksPage* tasks = window.tasksPage()) {
    TasksFileTransferProgressBar = tasks->TasksFileTransferProgressBar;
    TasksFileTransferStatusLabel = tasks->TasksFileTransferStatusLabel;
    TasksFileTransferRunButton = tasks->TasksFileTransferRunButton;
    transferControls.clear();
    for (QWidget* control : std::initializer_list<QWidget*>{
             tasks->TasksDownloadButton, tasks->TasksUploadButton, tasks->TasksURLPathField,
             tasks->TasksUsernameField, tasks->TasksPasswordField,
             tasks->TasksFileTransferChooseButton, tasks->TasksFileTransferRevealButton,
             tasks->TasksFileTransferRemoveButton, tasks->TasksListBox})
      transferControls.append(control);
  }
  if (const ProgramsPage* programs = window.programsPage()) {
    SilenceSensorProfileMenu = programs->SilenceSensorProfileMenu;
    if (programs->script) ProgScriptRectangle = programs->script->ProgScriptRectangle;
  }
}

}  // namespace housekeeping

namespace {

constexpr QRgb kLightStrip = 0xF6F6F6;
constexpr QRgb kDarkStrip = 0x222222;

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
  if (!housekeepingControls_.found) housekeepingControls_.find(*this);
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
    reloadLogView(errorLog_, Logging::ErrorLogPath(), housekeepingControls_.ErrorsLogField,
                  ErrorLogDateModified);
  }

  step = QStringLiteral("silence log view");
  if (ErrorLogTimerSkip == 2)
    reloadLogView(silenceLog_, Logging::SilenceLogPath(), housekeepingControls_.SilenceLogField,
                  SilenceLogDateModified);

  step = QStringLiteral("file transfer");
  followTransfers();

  step = QStringLiteral("dark appearance");
  followDarkAppearance();

  step = QStringLiteral("start-up completion");
  completeStartUp();

  step = QStringLiteral("playlist refresh");
  if (ThreadsMod::GetPLThreadA && Module1::PlaylistsReady) afterPlaylistRefresh(marker, step);
}

void ProgramList::reloadLogView(Logging::LogFollower& follower, const QString& path, QWidget* view,
                                double& modified) {
  follower.setPath(path);
  const Logging::LogChange change = follower.check();
  modified = follower.modifiedSeconds();
  ShowLogChange(qobject_cast<QPlainTextEdit*>(view), change);
}

void ProgramList::followTransfers() {
  housekeeping::Controls& c = housekeepingControls_;
  if (FTModule::Test && c.TasksFileTransferProgressBar) {
    if (const std::optional<int> progress = FTModule::CurrentProgress())
      c.TasksFileTransferProgressBar->setValue(*progress);
  }
  // Each ended transfer once: a followed one shown on the Tasks page, every error logged
  // under its own task's name.
  for (const FTModule::TransferResult& result : FTModule::TakeResults()) {
    if (result.followed) {
      if (c.TasksFileTransferStatusLabel) c.TasksFileTransferStatusLabel->setText(result.status);
      if (c.TasksFileTransferProgressBar) c.TasksFileTransferProgressBar->setValue(0);
      if (c.TasksFileTransferRunButton)
        c.TasksFileTransferRunButton->setText(QStringLiteral("Test Run"));
      for (const QPointer<QWidget>& control : c.transferControls)
        if (control) control->setEnabled(true);
      FTModule::Test = false;
    }
    if (result.failed())
      Logging::LogError(QStringLiteral("Task \"") + result.TaskName +
                        QStringLiteral("\" File Transfer Error: ") + result.status);
  }
}

void ProgramList::followDarkAppearance() {
  ui::Shape* strip = housekeepingControls_.ProgScriptRectangle;
  if (!strip) return;
  const QRgb fill = strip->fillColor().rgb() & 0xFFFFFF;
  const bool dark = ui::isDarkAppearance();
  if (dark && fill == kLightStrip)
    strip->setFillColor(QColor(kDarkStrip));
  else if (!dark && fill == kDarkStrip)
    strip->setFillColor(QColor(kLightStrip));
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
  QComboBox* menu = housekeepingControls_.SilenceSensorProfileMenu;
  ui::Listbox* profiles = housekeepingControls_.SilenceProfileListbox;
  if (!menu) return;
  // Refilled without running the menu's change handler: the program keeps its profile.
  const QSignalBlocker blocker(menu);
  const QString remembered = menu->currentIndex() < 0 ? QString() : menu->currentText();
  menu->clear();
  menu->addItem(QString());
  menu->addItem(QStringLiteral("\u2022Off\u2022"));
  int selected = -1;
  marker = QStringLiteral("before loop of Silence sensor profile menu");
  const int count = profiles ? profiles->listCount() : 0;
  for (int row = 0; row < count; ++row) {
    // Names go in as they are: an "&" or a "-" of a profile's name is no caption mark.
    const QString name = profiles->cell(row, 0);
    menu->addItem(name);
    if (name.compare(remembered, Qt::CaseInsensitive) == 0) selected = menu->count() - 1;
  }
  menu->setCurrentIndex(selected);
}
