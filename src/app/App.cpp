#include "app/App.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFileInfo>
#include <QScreen>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <cerrno>
#include <exception>

#include "app/DialogCommands.h"
#include "app/PowerAssertions.h"
#include "app/StartUp.h"
#include "app/ThrowTrace.h"
#include "app/Updates.h"
#include "clock/BuildStarter.h"
#include "clock/ClockState.h"
#include "library/PlaylistList.h"
#include "log/Logging.h"
#include "platform/Updater.h"
#include "podcasts/PodcastModule.h"
#include "settings/PreferenceValues.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/Stores.h"
#include "tasks/TaskRun.h"
#include "ui/menu/AppCommands.h"
#include "voicework/Voicework.h"
#include "window/ProgramList.h"

namespace {

const QString kLinuxPrefix = QStringLiteral("quillstone-scheduler--");
const QString kBundlePrefix = QStringLiteral("Quillstone Scheduler--");
const QString kDebugName = QStringLiteral("quillstone-scheduler.debug");
const QString kBundleDebugName = QStringLiteral("Quillstone Scheduler.debug");

// The write end of the pipe the signal handler writes to; the read end is watched by the
// event loop, so the quit runs there and not inside the handler.
int signalPipe[2] = {-1, -1};

void onQuitSignal(int) {
  // The interrupted code may be about to read errno; the write end does not block, so a
  // full pipe (a quit is waiting to be read already) loses nothing.
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
  errno = savedErrno;
}

QString replaceFirst(QString text, const QString& what, const QString& with) {
  const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
  if (at >= 0) text.replace(at, what.size(), with);
  return text;
}

}  // namespace

InstanceNames InstanceNamesFor(const QString& executableName) {
  InstanceNames names;
  if (executableName.compare(kDebugName, Qt::CaseInsensitive) == 0 ||
      executableName.compare(kBundleDebugName, Qt::CaseInsensitive) == 0)
    return names;
  QString displayName;
  if (executableName.startsWith(kLinuxPrefix, Qt::CaseInsensitive)) {
    displayName = kBundlePrefix + PathComponent(executableName.mid(kLinuxPrefix.size()));
  } else if (executableName.startsWith(kBundlePrefix, Qt::CaseInsensitive)) {
    const QString bundle = replaceFirst(executableName, QStringLiteral(".app"), QString());
    displayName =
        bundle.left(kBundlePrefix.size()) + PathComponent(bundle.mid(kBundlePrefix.size()));
  } else {
    return names;
  }
  names.displayName = displayName;
  names.folder = replaceFirst(displayName, QStringLiteral(" Scheduler"), QString());
  names.djName = replaceFirst(displayName, QStringLiteral(" Scheduler"), QStringLiteral(" DJ"));
  return names;
}

Preferences::ScreenSpan ScreenSpanOf(const QList<QRect>& screens) {
  Preferences::ScreenSpan span;
  for (const QRect& screen : screens) {
    const int left = std::min(screen.left(), 0);
    span.totalScreensWidth += screen.width() + left;
    span.farLeftScreen = std::min(span.farLeftScreen, left);
  }
  return span;
}

App::App(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("quillstone-scheduler"));
  setApplicationVersion(QStringLiteral(QS_VERSION));
  // Close Window only hides the window; the run ends by Quit.
  setQuitOnLastWindowClosed(false);
  // Qt fills large areas on the global pool's threads. The window repaints its logs about
  // once a minute, further apart than the pool's 30 s expiry, so each repaint made and ended
  // the threads again; idle, they wait without waking.
  QThreadPool::globalInstance()->setExpiryTimeout(-1);
  startedAs_ = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
  power_ = std::make_unique<app::PowerAssertions>();
  startUp_ = std::make_unique<app::StartUp>(*this);
  installSignalPipe();
  AppCommands::registerHandlers();
  AppCommands::setQuit([this] { Quit(); });
  AppCommands::setCheckForUpdate([] { app::Updates::instance().CheckForUpdate(); });
  app::RegisterDialogCommands();
  connect(this, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive) Event_Activate();
  });
  // The end of the session quits as File > Quit does.
  connect(
      this, &QGuiApplication::commitDataRequest, this, [this] { Quit(); }, Qt::DirectConnection);
}

App::~App() {
  ProgramList::destroyInstance();
  if (signalPipe[0] >= 0) {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
  }
}

App* App::instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

app::PowerAssertions& App::assertions() { return *power_; }

app::StartUp& App::startUp() { return *startUp_; }

void App::installSignalPipe() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
    Logging::LogError(QStringLiteral("Quit signals are not handled: no signal pipe"));
    return;
  }
  ::fcntl(signalPipe[1], F_SETFL, ::fcntl(signalPipe[1], F_GETFL) | O_NONBLOCK);
  signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(signalNotifier_, &QSocketNotifier::activated, this, &App::signalArrived);
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void App::signalArrived() {
  char byte = 0;
  [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
  Quit();
}

void App::Event_Open() {
  QTimer::singleShot(0, this, [this] {
    startUp_->run();
    emit startUpFinished();
  });
}

void App::Quit() {
  if (quitting_) return;
  // No build starts from here on: not a kept one at the running build's end, nor one the
  // clock or an event asks for while the quit waits.
  Module1::SetQuitPending(true);
  if (quitWait_) return;
  if (Module1::CancelButtonVisible()) {
    // A build runs or is about to: it is cancelled, and the quit waits for its end. A
    // queued build clears the cancel request when it begins, so the request is renewed.
    Module1::CancelScheduling = true;
    quitWait_ = new QTimer(this);
    quitWait_->setInterval(100);
    connect(quitWait_, &QTimer::timeout, this, [this] {
      if (Module1::CancelButtonVisible()) {
        if (Module1::Scheduling) Module1::CancelScheduling = true;
        return;
      }
      quitWait_->stop();
      finishQuit();
    });
    quitWait_->start();
    return;
  }
  finishQuit();
}

void App::finishQuit() {
  if (quitting_) return;
  quitting_ = true;
  // Task runs end first: their transfer is cancelled and their commands stopped, so the
  // saves below see every run done.
  TasksModule::TaskRun::StopAllAtQuit();
  SaveAtQuit();
  startUp_->stop();
  QCoreApplication::exit(0);
}

void App::SaveAtQuit() {
  if (ProgramList::hasInstance()) {
    ProgramList::instance().Event_CancelClose(true);
  } else {
    Module1::IsQuitting = true;
  }
  Event_Close();
}

void App::Event_Close() {
  if (!Module1::alreadyrunning) return;
  // The window's close saved the profiles first, so the watched one starts again next time.
  if (SilenceSense::ActiveSilenceProfile && SilenceSense::ActiveSilenceProfile->Enabled)
    SilenceSense::Stop(QStringLiteral("app quit"));
  store::SaveStores(
      {QStringLiteral("programs"), QStringLiteral("podcasts"), QStringLiteral("traffic")});
}

void App::Event_Activate() {
  if (!Module1::alreadyrunning) return;
  const int page = ProgramList::hasInstance() ? ProgramList::instance().currentPage() : 0;
  if (page == ProgramList::kVoiceworkPage) {
    if (Module1::AutoRefreshMenus) {
      Module1::GetPlayLists(false);
    } else {
      Voicework::DigVoiceFiles();
    }
  } else {
    Module1::RefreshInSecs = 2;
  }
  if (ProgramList::hasInstance()) ProgramList::instance().Activated();
  if (page == ProgramList::kPodcastsPage) PodcastModule::PodcastListboxChange();
}

bool App::Event_UnhandledException(const QStringList& stack) {
  Logging::LogError(stack.mid(0, 4).join(u'\t'));
  return true;
}

void App::WakeForActivity(bool manual) { power_->WakeForActivity(manual); }

void App::OpenHelp(const QString& anchor) { app::Updates::instance().OpenHelp(anchor); }

bool App::notify(QObject* receiver, QEvent* event) {
  // Whatever leaves a handler is logged with the stack where it was thrown; the operation
  // is abandoned there and the run goes on.
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    QStringList stack = app::LastThrowStack(&error);
    if (stack.isEmpty()) stack = app::CurrentStack();
    app::ClearThrowStack();
    Event_UnhandledException(stack);
  } catch (...) {
    QStringList stack = app::LastThrowStack();
    if (stack.isEmpty()) stack = app::CurrentStack();
    app::ClearThrowStack();
    Event_UnhandledException(stack);
  }
  return false;
}
