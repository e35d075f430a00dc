/*
 * Builds the main window, a status strip above a stack of pages, and answers the builder, the
 * preferences and the dialogs through the interfaces it implements. The constructor makes the
 * widgets before it connects the log and starts the timers, since the handlers use those widgets
 * without null checks. During a build ShowBuilding turns the strip busy and sets the title badge,
 * RestartBuildTimers speeds up LogTimer, and ShowIdle hides the busy controls again. The next or
 * last program text lives both in its label and in the window preferences, and not every method
 * updates both. Closing merely hides the window unless the application is quitting.
 */
#include "ui/mainwindow/ProgramList.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "clock/BuildWatcher.h"
#include "library/PlaylistList.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "store/LocalizedStrings.h"
#include "store/Module1.h"
#include "store/Stores.h"
#include "store/SystemServices.h"
#include "ui/menu/Menu.h"
#include "ui/resources/Pictures.h"

namespace {

// Null before the first instance() call and again after destroyInstance(); hasInstance() tests it
// without making a window.
ProgramList* theWindow = nullptr;

constexpr int kMaxWidth = 32000;
constexpr int kMaxHeight = 1600;

// The on-screen log separates and ends its lines with CR; the view shows line feeds.
QString viewText(QString text) {
  // Drops only one closing CR, because the view begins a new paragraph for each append by itself.
  // "a\rb\r" becomes two lines, while "a\r\r" keeps its blank second line.
  if (text.endsWith(u'\r')) text.chop(1);
  return text.replace(u'\r', u'\n');
}

}  // namespace

ProgramList& ProgramList::instance() {
  // The pointer is assigned only after the constructor has returned. Code run from the constructor
  // must not call instance(), as it would still find null and begin another window.
  if (!theWindow) theWindow = new ProgramList;
  return *theWindow;
}

bool ProgramList::hasInstance() { return theWindow != nullptr; }

void ProgramList::destroyInstance() {
  delete theWindow;
  theWindow = nullptr;
}

ProgramList::ProgramList() {
  // The menu bar is installed before the window's other settings.
  Menu::install(this);
  setWindowTitle(Module1::KVDisplayName);
  setMinimumSize(Preferences::kWindowMinWidth, Preferences::kWindowMinHeight);
  setMaximumSize(kMaxWidth, kMaxHeight);
  resize(Preferences::kWindowMinWidth, Preferences::kWindowMinHeight);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(central);
  buildStatusStrip();
  buildPages();
  connectLog();

  // Both timers are children of the window and go with it. Their ticks come from the event loop,
  // so none arrives before the constructor has finished.
  Timer1W = new QTimer(this);
  Timer1W->setInterval(kTimer1WPeriod);
  connect(Timer1W, &QTimer::timeout, this, &ProgramList::Timer1W_Action);
  Timer1W->start();
  LogTimer = new QTimer(this);
  LogTimer->setInterval(kLogTimerIdlePeriod);
  connect(LogTimer, &QTimer::timeout, this, &ProgramList::LogTimer_Action);
  LogTimer->start();

  Menu::registerHandler(this, QStringLiteral("FileCloseWindow"),
                        [this] { _FileCloseWindow_Action(); });
  Menu::registerHandler(this, QStringLiteral("WindowMinimize"),
                        [this] { _WindowMinimize_Action(); });
  Menu::registerHandler(this, QStringLiteral("WindowZoom"), [this] { _WindowZoom_Action(); });
}

// Withdraws the window from the three places that may hold a plain pointer to it. Each is cleared
// only if it still names this window, so a successor registered in the meantime stays.
ProgramList::~ProgramList() {
  if (&engine::CurrentBuildDisplay() == static_cast<engine::BuildDisplay*>(this))
    engine::SetBuildDisplay(nullptr);
  if (Preferences::windowHooks() == this) Preferences::SetWindowHooks(nullptr);
  if (platform::registeredDialogs() == this) platform::registerDialogs(nullptr);
}

void ProgramList::buildStatusStrip() {
  auto* strip = new QWidget(centralWidget());
  strip->setObjectName(QStringLiteral("StatusStrip"));
  strip->setFixedHeight(26);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(8, 2, 8, 2);
  row->setSpacing(6);

  DisclosureCanvas = new QLabel(strip);
  DisclosureCanvas->setObjectName(QStringLiteral("DisclosureCanvas"));
  DisclosureCanvas->setFixedSize(11, 11);
  DisclosureCanvas->setPixmap(Pictures::disclosure().scaled(11, 11));
  // A QLabel has no click signal, so the mouse release is picked up in eventFilter.
  DisclosureCanvas->installEventFilter(this);
  row->addWidget(DisclosureCanvas);

  SchedulingProgressWheel = new QProgressBar(strip);
  SchedulingProgressWheel->setObjectName(QStringLiteral("SchedulingProgressWheel"));
  SchedulingProgressWheel->setRange(0, 0);  // busy indicator
  SchedulingProgressWheel->setFixedSize(16, 16);
  SchedulingProgressWheel->setTextVisible(false);
  SchedulingProgressWheel->hide();
  row->addWidget(SchedulingProgressWheel);

  SchedulingStatic = new QLabel(strip);
  SchedulingStatic->setObjectName(QStringLiteral("SchedulingStatic"));
  SchedulingStatic->hide();
  row->addWidget(SchedulingStatic);

  ScheduleCancelButton = new QPushButton(LocalizedStrings::dkCancel(), strip);
  ScheduleCancelButton->setObjectName(QStringLiteral("ScheduleCancelButton"));
  ScheduleCancelButton->hide();
  connect(ScheduleCancelButton, &QPushButton::clicked, this,
          &ProgramList::ScheduleCancelButton_Action);
  row->addWidget(ScheduleCancelButton);

  NextLastScheduleLabel = new QLabel(strip);
  NextLastScheduleLabel->setObjectName(QStringLiteral("NextLastScheduleLabel"));
  // The stretch gives this label all the width the other controls leave, so it widens when they
  // are hidden.
  row->addWidget(NextLastScheduleLabel, 1);
  centralWidget()->layout()->addWidget(strip);

  auto* line = new QFrame(centralWidget());
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: #7D7D7D"));
  centralWidget()->layout()->addWidget(line);
}

// A page's number is its index in the stack, so the empty slots are made in order and all at once:
// kLogPage, 3, is the fourth of ten. Inserting one in between would shift the later numbers.
void ProgramList::buildPages() {
  PagePanel1 = new QStackedWidget(centralWidget());
  PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
  for (int page = 0; page < kPageCount; ++page) {
    auto* slot = new QWidget(PagePanel1);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    PagePanel1->addWidget(slot);
  }
  OnScreenLogView = new QPlainTextEdit(PagePanel1->widget(kLogPage));
  OnScreenLogView->setObjectName(QStringLiteral("OnScreenLogView"));
  OnScreenLogView->setReadOnly(true);
  OnScreenLogView->setLineWrapMode(QPlainTextEdit::NoWrap);
  PagePanel1->widget(kLogPage)->layout()->addWidget(OnScreenLogView);
  // Until the pages come, the log is what the window has to show.
  PagePanel1->setCurrentIndex(kLogPage);
  centralWidget()->layout()->addWidget(PagePanel1);
}

// The text so far is taken over first, so lines logged before the window existed show too; after
// that the view follows the signals. The view is the context object, which ends the connections
// when it is destroyed.
void ProgramList::connectLog() {
  OnScreenLog& log = Logging::OnScreen();
  OnScreenLogView->setPlainText(viewText(log.text()));
  connect(&log, &OnScreenLog::textReplaced, OnScreenLogView,
          [this](const QString& text) { OnScreenLogView->setPlainText(viewText(text)); });
  connect(&log, &OnScreenLog::lineAppended, OnScreenLogView,
          [this](const QString& line) { OnScreenLogView->appendPlainText(viewText(line)); });
}

int ProgramList::currentPage() const { return PagePanel1->currentIndex(); }

void ProgramList::updateTitle() {
  const QString title = (badge_ ? QStringLiteral("\u2022 ") : QString()) + Module1::KVDisplayName;
  // The title is set only when it differs, so repeated calls with an unchanged badge cost nothing.
  if (windowTitle() != title) setWindowTitle(title);
}

// Comes about ten times a second, as kTimer1WPeriod is 100 ms.
void ProgramList::Timer1W_Action() { Module1::BuildWatcherTick(platform::LocalSeconds::now()); }

// Only raises a flag and shows that the request was taken; the build is not stopped in this call.
void ProgramList::ScheduleCancelButton_Action() {
  Module1::CancelScheduling = true;
  // One cancel is enough; the build's end shows the button again, enabled.
  ScheduleCancelButton->setEnabled(false);
  SchedulingStatic->setText(QStringLiteral("Canceling\u2026"));
}

// The label's own text is the state of the toggle: with the "Next" prefix it turns to the last
// scheduled text, with anything else, even empty, to the next program text. The choice is stored
// in the preferences, from where ControlSettingsChanged restores it.
void ProgramList::DisclosureCanvas_MouseUp() {
  // A next-program line may name an earlier next program than the present one.
  const bool showsNext =
      NextLastScheduleLabel->text().startsWith(QLatin1String("Next to be scheduled: "));
  NextLastScheduleLabel->setText(showsNext ? Module1::LastScheduledText : Module1::NextProgramText);
  Preferences::Window().NextLastScheduleLabel = NextLastScheduleLabel->text();
}

// With appQuitting false this only saves. With true it also sets quitting_, which lets closeEvent
// accept the close.
void ProgramList::Event_CancelClose(bool appQuitting) {
  if (appQuitting) {
    Module1::IsQuitting = true;
    quitting_ = true;
  }
  // Before start-up has read the stores, saving would write the defaults over them.
  if (Module1::alreadyrunning)
    store::SaveStores({QStringLiteral("presets"), QStringLiteral("silence profiles"),
                       QStringLiteral("tasks"), QStringLiteral("preferences"),
                       QStringLiteral("last log")});
  if (appQuitting) hide();
}

// The event goes on to the base class in either case, so the label still receives its release. The
// button is not checked: any mouse button toggles the text.
bool ProgramList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DisclosureCanvas && event->type() == QEvent::MouseButtonRelease)
    DisclosureCanvas_MouseUp();
  return QMainWindow::eventFilter(watched, event);
}

void ProgramList::closeEvent(QCloseEvent* event) {
  // Closing the window only hides it; the run ends by Quit.
  if (!quitting_) {
    // The window object lives on while hidden and its timers keep running, so the build watcher
    // goes on ticking.
    event->ignore();
    hide();
    return;
  }
  QMainWindow::closeEvent(event);
}

// Minimizing matches neither branch, so zoomed keeps the value it had and a minimized window still
// counts as it did before.
void ProgramList::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    if (isMaximized()) {
      zoomed = true;
    } else if (!(windowState() & Qt::WindowMinimized)) {
      zoomed = false;
    }
  }
  QMainWindow::changeEvent(event);
}

void ProgramList::_FileCloseWindow_Action() { hide(); }

void ProgramList::_WindowMinimize_Action() { showMinimized(); }

// Leaves zoomed alone; changeEvent sets it when the new window state arrives.
void ProgramList::_WindowZoom_Action() {
  if (zoomed) {
    showNormal();
    // Keeps a restored window from sitting too high: a top of 40 is moved to 100, a top of 250
    // stays. The horizontal position is kept.
    if (geometry().top() <= 100) move(x(), 100);
  } else {
    showMaximized();
  }
}

void ProgramList::showFront() {
  show();
  // show() alone leaves a minimized window minimized.
  if (windowState() & Qt::WindowMinimized) showNormal();
  // Offscreen there is nothing to raise (and the platform says so on every call).
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  raise();
  activateWindow();
}

void ProgramList::ShowBuilding() {
  SchedulingProgressWheel->show();
  SchedulingStatic->setText(QStringLiteral("Scheduling\u2026"));
  SchedulingStatic->show();
  // The picture is blanked instead of hiding the label, which keeps its 11 by 11 place in the
  // strip.
  DisclosureCanvas->setPixmap(QPixmap());
  NextLastScheduleLabel->clear();
  // The stored copy is cleared with the label, or ControlSettingsChanged could bring the old text
  // back during the build.
  Preferences::Window().NextLastScheduleLabel.clear();
  // A cancel in an earlier build left the button disabled.
  ScheduleCancelButton->setEnabled(true);
  ScheduleCancelButton->show();
  badge_ = true;
  updateTitle();
}

// Stopping and starting makes both timers count a full period from now. LogTimer goes from its
// idle 500 ms to 50 ms, ten times as often; ShowIdle does not undo this.
void ProgramList::RestartBuildTimers() {
  Timer1W->stop();
  Timer1W->start();
  LogTimer->stop();
  LogTimer->setInterval(kLogTimerBuildingPeriod);
  LogTimer->start();
}

void ProgramList::ShowLogPage() { PagePanel1->setCurrentIndex(kLogPage); }

// The badge stays until ClearBadge, and the label ShowBuilding emptied stays empty until a new
// text is set.
void ProgramList::ShowIdle() {
  SchedulingProgressWheel->hide();
  SchedulingStatic->hide();
  ScheduleCancelButton->hide();
  NextLastScheduleLabel->show();
  DisclosureCanvas->setPixmap(Pictures::disclosure().scaled(11, 11));
}

// Manually Build is the program editor's; until it comes there is nothing to enable.
void ProgramList::EnableManualBuildButton() {}

// Changes the label only; the stored text follows at the next StoreControlSettings or click on the
// triangle.
void ProgramList::SetNextLastScheduleLabel(const QString& text) {
  NextLastScheduleLabel->setText(text);
}

int ProgramList::LogTimerPeriod() const { return LogTimer->interval(); }

// Qt restarts a running timer when its interval is set, so the next tick comes a full new period
// after this call.
void ProgramList::SetLogTimerPeriod(int milliseconds) { LogTimer->setInterval(milliseconds); }

void ProgramList::ClearBadge() {
  badge_ = false;
  updateTitle();
}

void ProgramList::HideWindow() { hide(); }

// Sets the geometry without the window frame, the same measure StoreControlSettings takes. Mixing
// in frame positions would shift the window a little with each save and restore.
void ProgramList::ApplyWindowBounds(const Preferences::WindowBounds& bounds) {
  setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

void ProgramList::ControlSettingsChanged() {
  NextLastScheduleLabel->setText(Preferences::Window().NextLastScheduleLabel);
}

void ProgramList::StoreControlSettings(Preferences::WindowSettings& settings) {
  const QRect bounds = geometry();
  settings.Bounds =
      Preferences::WindowBounds{bounds.left(), bounds.top(), bounds.height(), bounds.width()};
  settings.NextLastScheduleLabel = NextLastScheduleLabel->text();
}

// Icon 0 gives the information sign, any other value the warning sign. exec() returns only when
// the box is dismissed, but its event loop lets the window's timers tick meanwhile.
void ProgramList::alert(const QString& message, const QString& explanation, int icon) {
  QMessageBox box(icon == 0 ? QMessageBox::Information : QMessageBox::Warning,
                  Module1::KVDisplayName, message, QMessageBox::Ok, this);
  if (!explanation.isEmpty()) box.setInformativeText(explanation);
  box.exec();
}

bool ProgramList::automationQuestion(const QString& message, const QString& explanation, int icon) {
  QMessageBox box(icon == 0 ? QMessageBox::Information : QMessageBox::Warning,
                  Module1::KVDisplayName, message, QMessageBox::NoButton, this);
  if (!explanation.isEmpty()) box.setInformativeText(explanation);
  QPushButton* action =
      box.addButton(QString::fromUtf8(kAutomationCaption), QMessageBox::AcceptRole);
  box.addButton(QString::fromUtf8(kCancelCaption), QMessageBox::RejectRole);
  box.exec();
  // True only for the action button; Cancel, Escape or closing the box gives false.
  return box.clickedButton() == action;
}
