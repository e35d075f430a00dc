#include "engine/builder/DJLaunch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

#include "log/Logging.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/StateReset.h"

namespace Module1 {

DJWatchdog OpenDJAS;

namespace {

constexpr qsizetype kCommBytes = 15;

// The process that the last check found to be the DJ (or its updater); the next check
// looks at it first, so a build with the DJ running reads one /proc entry, not all.
qint64 lastDJProcess = 0;

// Follows QProcess::splitCommand's quoting (double quotes; three in a row are one literal
// quote) to tell whether the text ends inside a quote, which splitCommand accepts silently.
bool endsInsideQuote(const QString& command) {
  int quotes = 0;
  bool inside = false;
  for (QChar c : command) {
    if (c == u'"') {
      if (++quotes == 3) quotes = 0;
      continue;
    }
    if (quotes == 1) inside = !inside;
    quotes = 0;
  }
  if (quotes == 1) inside = !inside;
  return inside;
}

QString defaultExecutable(const QString& djName) { return djName.toLower().replace(u' ', u'-'); }

DJWatchdog watchdogFor(const QString& djName, const QString& command) {
  DJWatchdog watchdog;
  watchdog.built = true;
  watchdog.djName = djName;
  // The setting once held one executable path, unquoted even when it has blanks: a
  // whole value that names an executable file is that program with no arguments.
  const QString whole = command.trimmed();
  const QFileInfo wholeFile(whole);
  QStringList parts;
  bool usable = false;
  if (!whole.isEmpty() && wholeFile.isFile() && wholeFile.isExecutable()) {
    parts = QStringList{whole};
    usable = true;
  } else {
    parts = QProcess::splitCommand(command);
    usable = !parts.isEmpty() && !endsInsideQuote(command);
  }
  if (usable) {
    watchdog.program = parts.first();
    watchdog.arguments = parts.mid(1);
  } else {
    watchdog.program = defaultExecutable(djName);
    if (!command.isEmpty())
      Logging::LogError(QStringLiteral("The DJCommand setting \"") + command +
                        QStringLiteral("\" names no program; ") + djName +
                        QStringLiteral(" is looked for and launched as \"") + watchdog.program +
                        u'"');
  }
  watchdog.executable = QFileInfo(watchdog.program).fileName();
  return watchdog;
}

bool isDJName(const QString& name, const DJWatchdog& dj) {
  return !name.isEmpty() && (name == dj.executable || name == dj.djName);
}

QString fileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// An updater counts only when it works on this DJ: one of its arguments is a path
// through the DJ's executable or application folder. Other programs' updaters do not.
bool updatesThisDJ(const platform::Processes::Entry& process, const DJWatchdog& dj) {
  const auto named = [](const QString& text) {
    return text.contains(u"Autoupdate", Qt::CaseInsensitive);
  };
  if (!named(process.comm) && !named(fileName(process.arguments.value(0)))) return false;
  const QString bundle = dj.djName + QStringLiteral(".app");
  for (const QString& argument : process.arguments) {
    for (const QString& component : argument.split(u'/')) {
      if (isDJName(component, dj) || (!dj.djName.isEmpty() && component == bundle)) return true;
    }
  }
  return false;
}

// With arguments the program is often an interpreter or a launcher (sh, python3, env),
// whose name any unrelated process may bear: the process must run the program with the
// command's arguments following in order. The program stands at argv[0], or at argv[1]
// or argv[2] for a script started through its "#!" line (its interpreter, maybe with
// one option, comes first).
bool runsCommand(const QStringList& argv, const DJWatchdog& dj) {
  for (qsizetype at = 0; at < std::min<qsizetype>(argv.size(), 3); ++at) {
    if (fileName(argv[at]) != dj.executable) continue;
    qsizetype next = at + 1;
    bool all = true;
    for (const QString& argument : dj.arguments) {
      while (next < argv.size() && argv[next] != argument) ++next;
      if (next == argv.size()) {
        all = false;
        break;
      }
      ++next;
    }
    if (all) return true;
  }
  return false;
}

bool djRunning(const platform::Processes::Entry& process, const DJWatchdog& dj) {
  const QString argv0 = fileName(process.arguments.value(0));
  const bool namedDJ = !dj.djName.isEmpty() && (process.comm == dj.djName || argv0 == dj.djName);
  if (!dj.arguments.isEmpty()) return namedDJ || runsCommand(process.arguments, dj);
  // comm is cut to 15 bytes, so longer names are matched on argv[0]'s file name.
  if (isDJName(process.comm, dj) || isDJName(argv0, dj)) return true;
  // A script runs with its interpreter as argv[0] and its own path next; comm then
  // holds the script's name, cut.
  const QByteArray executable = dj.executable.toUtf8();
  return executable.size() > kCommBytes && process.comm.toUtf8() == executable.left(kCommBytes) &&
         fileName(process.arguments.value(1)) == dj.executable;
}

QString stationPath(const QString& home) {
  const QString canonical = QFileInfo(home).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(home) : canonical;
}

// A DJ serves the station its QUILLSTONE_HOME names (unset or empty: the default one).
// One whose environment cannot be read is taken for ours rather than launched again.
bool ofThisStation(const platform::Processes::Entry& process) {
  const platform::Processes::Variable theirs =
      platform::Processes::environmentVariable(process.pid, "QUILLSTONE_HOME");
  if (!theirs.readable) return true;
  const QString ours = qEnvironmentVariable("QUILLSTONE_HOME");
  if (ours.isEmpty() || theirs.value.isEmpty()) return ours.isEmpty() && theirs.value.isEmpty();
  return ours == theirs.value || stationPath(ours) == stationPath(theirs.value);
}

}  // namespace

void BuildOpenDJAS() { OpenDJAS = watchdogFor(KVDJName, DJCommand); }

QString SendAEtoDJ(bool run) {
  if (!run) return QStringLiteral("skipped");
  const DJWatchdog dj = OpenDJAS.built ? OpenDJAS : watchdogFor(KVDJName, DJCommand);
  if (dj.executable.isEmpty()) return QStringLiteral("not found");
  // One scan answers both questions; an updater of this DJ counts as running, as it
  // works on the program every station runs.
  const auto isDJ = [&dj](const platform::Processes::Entry& process) {
    return (djRunning(process, dj) && ofThisStation(process)) || updatesThisDJ(process, dj);
  };
  if (platform::Processes::processMatches(lastDJProcess, isDJ)) return QStringLiteral("running");
  // The DJ found last may have been our own child (started before the shell became us).
  platform::Processes::reapEnded(lastDJProcess);
  lastDJProcess = 0;
  const bool running =
      platform::Processes::anyProcess([&isDJ](const platform::Processes::Entry& process) {
        if (!isDJ(process)) return false;
        lastDJProcess = process.pid;
        return true;
      });
  if (running) return QStringLiteral("running");
  if (platform::Processes::launch(dj.program, dj.arguments)) return QStringLiteral("launched");
  return QStringLiteral("not found");
}

bool iTunesBusy(bool busy) {
  const QString folder = platform::Folders::data(platform::SpecialFolder::Music, KVFolder);
  if (!platform::Folders::ensure(folder)) return false;
  const QString marker = folder + QStringLiteral("/iTunesBusy");
  if (!busy) return QFile::remove(marker) || !QFileInfo(marker).exists();
  // O_NONBLOCK: a FIFO in the marker's place must not hold the caller until a reader comes.
  const int fd = ::open(QFile::encodeName(marker).constData(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void ResetDJWatchdog() {
  OpenDJAS = DJWatchdog{};
  lastDJProcess = 0;
}

}  // namespace Module1

namespace {

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Engine, "DJ watchdog", &Module1::ResetDJWatchdog);

}  // namespace
