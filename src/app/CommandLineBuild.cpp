#include "app/CommandLineBuild.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <optional>

#include "app/StartWithoutWindow.h"
#include "app/SystemVersion.h"
#include "engine/builder/Builder.h"
#include "library/PlaylistList.h"
#include "log/LogMaintenance.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "store/FormatSegment.h"
#include "store/LockFiles.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "store/ProgramSet.h"
#include "store/SystemServices.h"
#include "store/Utilities.h"

namespace app {

namespace {

using engine::builder::BuildEnd;

// SIGINT and SIGTERM cancel the build. The handler only writes a byte to a socket pair;
// the event loop, which the build serves in its waits and at every script line, reads
// it and raises the cancel flag. A second signal ends the process at once.
int signalSockets[2] = {-1, -1};
volatile std::sig_atomic_t signalled = 0;

void onSignal(int) {
  signalled = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

class CancelOnSignal {
 public:
  CancelOnSignal() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) return;
    notifier_.emplace(signalSockets[1], QSocketNotifier::Read);
    QObject::connect(&*notifier_, &QSocketNotifier::activated, [] {
      char byte;
      [[maybe_unused]] const ssize_t read = ::read(signalSockets[1], &byte, 1);
      if (Module1::Scheduling && !Module1::CancelScheduling) {
        printLine(QStringLiteral("Canceling the build…"));
        Module1::CancelScheduling = true;
      }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
  }
  ~CancelOnSignal() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    notifier_.reset();
    for (int& socket : signalSockets) {
      if (socket >= 0) ::close(socket);
      socket = -1;
    }
  }

 private:
  std::optional<QSocketNotifier> notifier_;
};

// The index in FormatSet of the program named (letter case ignored) or numbered as
// --list prints it. A name wins over a number.
std::optional<int> findProgram(const QString& text) {
  const auto& set = Module1::FormatSet;
  for (size_t i = 0; i < set.size(); ++i)
    if (set[i] && set[i]->name.compare(text, Qt::CaseInsensitive) == 0) return int(i);
  bool isNumber = false;
  const int number = text.trimmed().toInt(&isNumber);
  if (!isNumber) return std::nullopt;
  for (size_t i = 0; i < set.size(); ++i)
    if (set[i] && set[i]->myIndex + 1 == number) return int(i);
  return std::nullopt;
}

// The slot: --slot's value, else the program's first start slot.
std::optional<int> chooseSlot(const FormatSegment& program, const QString& slotText,
                              QString* error) {
  QString text = slotText;
  if (text.isEmpty()) {
    text = program.starttime.split(u'/', Qt::SkipEmptyParts).value(0).trimmed();
    if (text.isEmpty()) {
      *error = QStringLiteral("Program \"%1\" has no start time; give one with --slot 0-47.")
                   .arg(program.name);
      return std::nullopt;
    }
  }
  bool isNumber = false;
  const int slot = text.toInt(&isNumber);
  if (!isNumber || slot < 0 || slot > 47) {
    *error = QStringLiteral(
                 "Slot \"%1\" is out of range: a start slot is 0 to 47 (half hours "
                 "from midnight).")
                 .arg(text);
    return std::nullopt;
  }
  return slot;
}

// Why a build wrote no file. A build that went through its script without placing an
// item has nothing to write.
QString endText(const engine::BuildOutcome& outcome) {
  switch (outcome.end) {
    case BuildEnd::Completed:
      return outcome.itemCount == 0 ? QStringLiteral("no items were placed")
                                    : QStringLiteral("the output could not be written");
    case BuildEnd::Suppressed:
      return QStringLiteral("suppressed: the DJ's queue already holds this build");
    case BuildEnd::Covered: return QStringLiteral("the DJ's queue already covers the program");
    case BuildEnd::LibraryGaveUp: return QStringLiteral("the music library could not be loaded");
    case BuildEnd::Cancelled: return QStringLiteral("canceled");
    case BuildEnd::Aborted: return QStringLiteral("stopped by an error");
    case BuildEnd::Refused: return QStringLiteral("refused");
    case BuildEnd::Running: break;
  }
  return QStringLiteral("ended");
}

// True when a live process holds the station's build lock.
bool anotherBuildRuns() {
  const std::optional<store::LockOwner> owner = store::readLockOwner(
      platform::Folders::data(platform::SpecialFolder::ApplicationSupport, Module1::KVFolder) +
      QStringLiteral("/Build.lock"));
  return owner && platform::Processes::isAlive(owner->pid);
}

// Waits for a refresh of the playlist lists that the build started, so the process does
// not stop it half-way; a signal ends the wait.
void waitForPlaylistLists() {
  const auto& thread = ThreadsMod::GetPLThreadA;
  while (thread && thread->busy() && !signalled) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
}

}  // namespace

int RunCommandLineBuild(const BuildRequest& request) {
  StartWithoutWindow();
  // A system the window does not start on builds nothing either.
  if (RefuseUnsupportedSystem()) return kBuildWroteNothing;
  const SavePoint savePoint;

  const std::optional<int> index =
      request.program.isEmpty() ? std::nullopt : findProgram(request.program);
  if (!index) {
    printLine(QStringLiteral("No program \"%1\": give a program's name or its number as "
                             "--list prints it.")
                  .arg(request.program),
              stderr);
    return kBuildBadArguments;
  }
  FormatSegment& program = *Module1::FormatSet[*index];
  if (const auto unread = Module1::UnreadFileOf(program)) {
    printLine(
        QStringLiteral("Program \"%1\" was not built: its file \"%2\" could not be read "
                       "(%3).")
            .arg(program.name, Module1::ScheduleFolder() + u'/' + unread->fileName, unread->reason),
        stderr);
    return kBuildWroteNothing;
  }
  QString error;
  const std::optional<int> slot = chooseSlot(program, request.slotText, &error);
  if (!slot) {
    printLine(error, stderr);
    return kBuildBadArguments;
  }
  const QString outputFile =
      request.outputFile.isEmpty() ? QString() : QFileInfo(request.outputFile).absoluteFilePath();

  // What Build Now does: choose the program and its slot, mark the build as manual and
  // hand over to the builder.
  Module1::programnumber = *index;
  program.currentStarttime = *slot;
  program.ManualBuild = true;

  const QMetaObject::Connection echo =
      QObject::connect(&Logging::OnScreen(), &OnScreenLog::lineAppended,
                       [](const QString& line) { printLogLine(line); });
  bool started = false;
  {
    CancelOnSignal cancelOnSignal;
    started = Module1::BeginScheduling(outputFile);
    // A refused start leaves the preferences and the saved log to the build that runs.
    if (started) engine::RecordBuildEnd();
    waitForPlaylistLists();
    // No later save point comes in this process: what the build moved is saved now.
    if (started) savePoint.save();
  }
  QObject::disconnect(echo);

  const engine::BuildOutcome outcome = engine::LastBuildOutcome();
  const QString what =
      QStringLiteral("\"%1\" (%2)").arg(program.name, Module1::HourArray.value(*slot));
  if (!started) {
    // The builder has logged why. With the arguments checked here, it is another build
    // unless the station's lock itself could not be taken.
    if (anotherBuildRuns()) {
      printLine(QStringLiteral("Build of %1 not started: another build is running.").arg(what));
      return kBuildBusy;
    }
    printLine(QStringLiteral("Build of %1 not started.").arg(what));
    return kBuildWroteNothing;
  }
  if (!outcome.filesWritten.isEmpty()) {
    printLine(QStringLiteral("Built %1: %2 items, %3, written to %4")
                  .arg(what, QString::number(outcome.itemCount),
                       Module1::SecsToTimeWhole(outcome.totaltime),
                       outcome.filesWritten.join(QStringLiteral(", "))));
    return kBuildWroteFile;
  }
  printLine(QStringLiteral("Build of %1 wrote no file: %2.").arg(what, endText(outcome)));
  return kBuildWroteNothing;
}

}  // namespace app
