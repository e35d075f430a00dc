#include "window/ProgramList.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>

#include "clock/BuildWatcher.h"
#include "library/PlaylistList.h"
#include "platform/MusicApp.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "podcasts/ui/PodcastsPage.h"
#include "silence/ui/SilenceSensorPage.h"
#include "store/LocalizedStrings.h"
#include "store/Module1.h"
#include "store/SystemServices.h"
#include "tasks/ui/TasksPage.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "trackprep/ui/TrackPropertiesBackupPage.h"
#include "traffic/ActualRuns.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Pages.h"
#include "ui/log/LogPage.h"
#include "ui/menu/Menu.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/week/WeekViewPage.h"
#include "voicework/ui/IntrosOutrosPage.h"
#include "window/HousekeepingTimer.h"
#include "window/Toolbar1.h"
#include "window/TrackPrepDisplays.h"

namespace {

ProgramList* theWindow = nullptr;

// Qt makes the informative label with automatic text format, so an explanation holding a
// name with tags would show as HTML; it shows literally.
void setInformativeText(QMessageBox& box, const QString& explanation) {
  if (explanation.isEmpty()) return;
  box.setInformativeText(explanation);
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    label->setTextFormat(Qt::PlainText);
}

// The periods of the members without a place on screen.
constexpr int kAudioLevelPeriod = 50;
constexpr int kLibSearchPeriod = 100;
constexpr int kVoiceworkPlayerPeriod = 50;
constexpr int kPodcastPlayerPeriod = 250;
// Where a window restored from zoom puts its content's top, at the least.
constexpr int kZoomRestoreTop = 100;
constexpr Qt::WindowStates kZoomedStates =
    Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;

}  // namespace

bool PlaylistStartShell::IsRunning() const {
  return platform::MusicApp::instance().startInProgress();
}

ProgramList& ProgramList::instance() {
  if (!theWindow) makeUnopened().Open();
  return *theWindow;
}

ProgramList& ProgramList::makeUnopened() {
  if (!theWindow) theWindow = new ProgramList;
  return *theWindow;
}

bool ProgramList::hasInstance() { return theWindow != nullptr; }

void ProgramList::destroyInstance() {
  delete theWindow;
  theWindow = nullptr;
}

ProgramList::ProgramList() {
  buildFrame();
  buildPages();
  buildStrip();
  buildNonVisualMembers();
  connect(ProgramToolbar, &QToolBar::actionTriggered, this, &ProgramList::ProgramToolbar_Action);
  connect(PagePanel1, &QStackedWidget::currentChanged, this, [this] { PagePanel1_Change(); });
  bindMenuHandlers();
  registerHooks();
}

ProgramList::~ProgramList() {
  if (&engine::CurrentBuildDisplay() == static_cast<engine::BuildDisplay*>(this))
    engine::SetBuildDisplay(nullptr);
  if (Preferences::windowHooks() == this) Preferences::SetWindowHooks(nullptr);
  if (platform::registeredDialogs() == this) platform::registerDialogs(nullptr);
  unregisterHooks();
  // Widgets torn down after this body still send focus events to the page: it must no
  // longer reach the window through its host.
  if (trafficPage_) trafficPage_->setHost(nullptr);
}

void ProgramList::buildFrame() {
  // The menu bar is installed before the window's other settings.
  Menu::install(this);
  setWindowTitle(Module1::KVDisplayName);
  auto* root = new QWidget(this);
  root->setObjectName(QStringLiteral("DesignRoot"));
  const QSize design(ui::kWindowDesignWidth, ui::kWindowDesignHeight);
  ui::setDesignRoot(root, design);
  root->setFont(ui::systemFont(11));
  // Resizable within these limits: Linux window managers zoom and go full screen only by
  // resizing the window, and the anchors carry every change.
  root->setMinimumSize(design);
  root->setMaximumSize(kMaxWidth, kMaxHeight);
  new ui::AnchorLayout(root);
  setCentralWidget(root);

  NextLastScheduleLabel = ui::place(new QLabel(root), QStringLiteral("NextLastScheduleLabel"),
                                    QRect(24, 3, 709, 22), ui::kLeftRight);
  // The cancel button lies on the status line, which is its container.
  ui::makeContainer(NextLastScheduleLabel);
  ScheduleCancelButton =
      ui::place(new QPushButton(LocalizedStrings::dkCancel(), NextLastScheduleLabel),
                QStringLiteral("ScheduleCancelButton"), QRect(121, 6, 71, 16));
  ScheduleCancelButton->hide();

  ProgramToolbar = new Toolbar1(this);
  addToolBar(Qt::TopToolBarArea, ProgramToolbar);

  PagePanel1 = ui::place(new QStackedWidget(root), QStringLiteral("PagePanel1"),
                         QRect(ui::kPagePanelLeft, ui::kPagePanelTop, ui::kWindowDesignWidth,
                               ui::kWindowDesignHeight - ui::kPagePanelTop),
                         ui::kAllSides);
  for (int page = 0; page < kPageCount; ++page)
    ui::addPanelPage(PagePanel1, QStringLiteral("PagePanel1Page%1").arg(page));
  PagePanel1->setCurrentIndex(0);
  resize(sizeHint().expandedTo(design));
}

void ProgramList::buildPages() {
  programsPage_ = new ProgramsPage(PagePanel1->widget(0));
  programsPage_->setHost(this);
  trafficPage_ = new TrafficEditorPage(PagePanel1->widget(1));
  trafficPage_->setHost(this);
  weekViewPage_ = new WeekViewPage(PagePanel1->widget(2));
  weekViewPage_->setHost(this);
  logPage_ = new LogPage(PagePanel1->widget(3));
  trackPrepPage_ = new TrackPrepPage(PagePanel1->widget(4));
  introsOutrosPage_ = new IntrosOutrosPage(PagePanel1->widget(5));
  backupPage_ = new TrackPropertiesBackupPage(PagePanel1->widget(6));
  tasksPage_ = new TasksPage(PagePanel1->widget(7));
  silencePage_ = new SilenceSensorPage(PagePanel1->widget(8));
  podcastsPage_ = new PodcastsPage(PagePanel1->widget(9));
}

void ProgramList::buildNonVisualMembers() {
  // A playlist start's shell (shella) is the music application's own state. Scripts of the
  // silence sensor run as processes of their own and deletes are done in-process, so there
  // is no shell for either.

  // A repeating timer of the window, ticking from now when running.
  auto timer = [this](const char* name, int period, bool running) {
    auto* made = new QTimer(this);
    made->setObjectName(QString::fromLatin1(name));
    made->setInterval(period);
    if (running) made->start();
    return made;
  };
  Timer1W = timer("Timer1W", kTimer1WPeriod, true);
  connect(Timer1W, &QTimer::timeout, this, &ProgramList::Timer1W_Action);
  LogTimer = timer("LogTimer", kLogTimerIdlePeriod, true);
  connect(LogTimer, &QTimer::timeout, this, &ProgramList::LogTimer_Action);
  audioLevelTimer = timer("audioLevelTimer", kAudioLevelPeriod, false);
  LibSearchTimer = timer("LibSearchTimer", kLibSearchPeriod, true);
  VoiceworkPlayerTimer = timer("VoiceworkPlayerTimer", kVoiceworkPlayerPeriod, false);
  PodcastDownloader1 = &PodcastModule::PodcastDownloader1();
  PodcastTimer1 = &PodcastModule::PodcastTimer1();
  PodcastPlayerTimer = timer("PodcastPlayerTimer", kPodcastPlayerPeriod, false);
}

void ProgramList::Open() {
  // The Programs button is pressed, matching the page shown.
  if (ProgramToolbar->isPageButton(0)) ProgramToolbar->item(0)->setChecked(true);
  programsPage_->AssembleProgramList();
  refreshweek();
  silencePage_->Init();
}

void ProgramList::refreshweek() { weekViewPage_->refreshweek(); }

void ProgramList::ClearScriptUndo() { programsPage_->script->ClearScriptUndo(); }

// A page not built yet (the Programs page fills itself first) shows them when it is.
void ProgramList::ShowProgramNames(const QStringList& names) {
  if (trafficPage_) trafficPage_->SetProgramNames(names);
}

void ProgramList::ShowVoices(const QStringList& voices) {
  if (introsOutrosPage_) introsOutrosPage_->SetVoices(voices);
}

void ProgramList::PopulateMenus() {
  // The housekeeping tick's refill (Module1.PopulateMenus) while the hooks are registered.
  if (const auto& refill = housekeeping::Later().PopulateMenus)
    refill();
  else
    Module1::PopulateMenus();
}

int ProgramList::currentPage() const { return PagePanel1->currentIndex(); }

void ProgramList::Notify(int, const QString& message) { programsPage_->ShowNotification(message); }

void ProgramList::updateTitle() {
  const QString title = (badge_ ? QStringLiteral("\u2022 ") : QString()) + Module1::KVDisplayName;
  if (windowTitle() != title) setWindowTitle(title);
}

void ProgramList::Timer1W_Action() { Module1::BuildWatcherTick(); }

void ProgramList::closeEvent(QCloseEvent* event) {
  // Closing the window only hides it; the run ends by Quit.
  if (!quitting_) {
    event->ignore();
    Event_CancelClose(false);
    return;
  }
  QMainWindow::closeEvent(event);
}

void ProgramList::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    if (isMaximized()) {
      zoomed = true;
    } else if (!(windowState() & Qt::WindowMinimized)) {
      zoomed = false;
    }
    // Zoomed again before the restored bounds came: nothing is waited for any more.
    if (windowState() & kZoomedStates) restoringFromZoom_ = false;
  }
  QMainWindow::changeEvent(event);
}

void ProgramList::restoreFromZoom() {
  // The state changes at once, the bounds only when the window manager answers, maybe in
  // steps (the size, then the place); until then geometry() holds the zoomed bounds. The
  // top is set once its answer has begun to come, or at once when the restore moves nothing.
  zoomedBounds_ = geometry();
  normalBounds_ = normalGeometry();
  restoringFromZoom_ = true;
  showNormal();
  if (normalBounds_ == zoomedBounds_) keepRestoredTopBelowEdge();
}

void ProgramList::keepRestoredTopBelowEdge() {
  restoringFromZoom_ = false;
  // The normal bounds are the ones restored; the top is the content's, as the preferences
  // store it.
  const QRect bounds = normalBounds_.isValid() ? normalBounds_ : geometry();
  if (bounds.top() <= kZoomRestoreTop)
    setGeometry(bounds.x(), kZoomRestoreTop, bounds.width(), bounds.height());
}

void ProgramList::restoredBoundsMayHaveArrived() {
  if (restoringFromZoom_ && !(windowState() & kZoomedStates) && geometry() != zoomedBounds_)
    keepRestoredTopBelowEdge();
}

void ProgramList::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  restoredBoundsMayHaveArrived();
}

void ProgramList::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  restoredBoundsMayHaveArrived();
}

void ProgramList::AdRan(bool force) { TrafficModule::AdRan(force); }

void ProgramList::showFront() {
  show();
  if (windowState() & Qt::WindowMinimized) showNormal();
  // Offscreen there is nothing to raise (and the platform says so on every call).
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  raise();
  activateWindow();
}

void ProgramList::alert(const QString& message, const QString& explanation, int icon) {
  QMessageBox box(icon == 0 ? QMessageBox::Information : QMessageBox::Warning,
                  Module1::KVDisplayName, message, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  setInformativeText(box, explanation);
  box.exec();
}

bool ProgramList::automationQuestion(const QString& message, const QString& explanation, int icon) {
  QMessageBox box(icon == 0 ? QMessageBox::Information : QMessageBox::Warning,
                  Module1::KVDisplayName, message, QMessageBox::NoButton, this);
  box.setTextFormat(Qt::PlainText);
  setInformativeText(box, explanation);
  QPushButton* action =
      box.addButton(QString::fromUtf8(kAutomationCaption), QMessageBox::AcceptRole);
  box.addButton(QString::fromUtf8(kCancelCaption), QMessageBox::RejectRole);
  box.exec();
  return box.clickedButton() == action;
}

QString ProgramList::chooseApplication(const QString& title, const QString& prompt,
                                       const QString& buttonCaption) {
  // The system's folders come last in the list: the last one that exists is where the
  // installed applications' entries lie.
  QString start = QDir::homePath();
  for (const QString& folder :
       QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
    if (QDir(folder).exists()) start = folder;
  QFileDialog dialog(this, title, start, QStringLiteral("*.desktop"));
  dialog.setObjectName(QStringLiteral("ChooseApplicationDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setLabelText(QFileDialog::LookIn, prompt);
  dialog.setLabelText(QFileDialog::Accept, buttonCaption);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}
