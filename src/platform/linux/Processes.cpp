#include "platform/Processes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QtEndian>
#include <cerrno>
#include <csignal>
#include <limits>

namespace platform {

namespace {

Processes::FrontHandler& frontHandler() {
  static Processes::FrontHandler handler;
  return handler;
}

// Reads the start of a small /proc file; these report no size, so read() until EOF.
// `opened` tells an empty file from one that could not be opened.
QByteArray readProcFile(const QString& path, qsizetype limit = 4096, bool* opened = nullptr) {
  QByteArray data;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (opened) *opened = fd >= 0;
  if (fd < 0) return data;
  char buffer[1024];
  while (data.size() < limit) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    data.append(buffer, n);
  }
  ::close(fd);
  return data;
}

// Enough for the longest command lines a watchdog looks through.
constexpr qsizetype kCmdlineLimit = 32 * 1024;
// An environment may be as large as the kernel's argument limit.
constexpr qsizetype kEnvironLimit = 2 * 1024 * 1024;

bool isDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (!c.isDigit()) return false;
  return true;
}

// The entry of /proc/<pid> when the process is of our user and has a command line.
bool readEntry(const QString& pid, uid_t ourUid, Processes::Entry* entry) {
  const QString base = QStringLiteral("/proc/") + pid;
  // Only our own user's processes: another user's program of the same name is theirs.
  struct stat owner {};
  if (::stat(QFile::encodeName(base).constData(), &owner) != 0 || owner.st_uid != ourUid)
    return false;
  const QByteArray cmdline = readProcFile(base + QStringLiteral("/cmdline"), kCmdlineLimit);
  if (cmdline.isEmpty()) return false;
  QByteArray comm = readProcFile(base + QStringLiteral("/comm"), 64);
  if (comm.endsWith('\n')) comm.chop(1);
  entry->pid = pid.toLongLong();
  entry->comm = QString::fromUtf8(comm);
  // Arguments are NUL-terminated; a process may also have rewritten them as one text.
  for (const QByteArray& argument : cmdline.split('\0'))
    entry->arguments.append(QString::fromUtf8(argument));
  if (cmdline.endsWith('\0')) entry->arguments.removeLast();
  return true;
}

}  // namespace

QByteArray Processes::currentProcessSerial() {
  QByteArray block(8, '\0');
  qToLittleEndian<quint64>(static_cast<quint64>(::getpid()), block.data());
  return block;
}

void Processes::setFrontHandler(FrontHandler handler) { frontHandler() = std::move(handler); }

bool Processes::setFrontProcess(const QByteArray& serial) {
  if (serial != currentProcessSerial() || !frontHandler()) return false;
  frontHandler()();
  return true;
}

bool Processes::anyProcess(const std::function<bool(const Entry&)>& match) {
  const QStringList entries =
      QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  const uid_t ourUid = ::getuid();
  for (const QString& pid : entries) {
    if (!isDigits(pid)) continue;
    Entry entry;
    if (readEntry(pid, ourUid, &entry) && match(entry)) return true;
  }
  return false;
}

bool Processes::processMatches(qint64 pid, const std::function<bool(const Entry&)>& match) {
  if (pid <= 0) return false;
  Entry entry;
  return readEntry(QString::number(pid), ::getuid(), &entry) && match(entry);
}

Processes::Variable Processes::environmentVariable(qint64 pid, const QByteArray& name) {
  Variable variable;
  if (pid <= 0) return variable;
  const QString base = QStringLiteral("/proc/") + QString::number(pid);
  struct stat owner {};
  if (::stat(QFile::encodeName(base).constData(), &owner) != 0 || owner.st_uid != ::getuid())
    return variable;
  // A process that is not dumpable (set-user-ID, say) keeps its environment to root.
  const QByteArray environment =
      readProcFile(base + QStringLiteral("/environ"), kEnvironLimit, &variable.readable);
  const QByteArray prefix = name + '=';
  for (const QByteArray& entry : environment.split('\0')) {
    if (!entry.startsWith(prefix)) continue;
    variable.value = QString::fromLocal8Bit(entry.mid(prefix.size()));
    break;
  }
  return variable;
}

void Processes::reapEnded(qint64 pid) {
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return;
  // The state and the parent follow the command name, which may hold blanks and ")".
  const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
  if (fields.size() < 2 || fields[0] != "Z" || fields[1].toLongLong() != ::getpid()) return;
  ::waitpid(pid_t(pid), nullptr, WNOHANG);
}

bool Processes::isAlive(qint64 pid) {
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  // EPERM: the process is there but belongs to someone else.
  return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool Processes::isRunning(const QString& executableName) {
  if (executableName.isEmpty()) return false;
  return anyProcess([&executableName](const Entry& process) {
    // comm is cut to 15 bytes, so longer names are matched on argv[0]'s file name.
    if (process.comm == executableName) return true;
    const QString argv0 = process.arguments.value(0);
    return argv0.mid(argv0.lastIndexOf(u'/') + 1) == executableName;
  });
}

bool Processes::launch(const QString& command, const QStringList& arguments) {
  if (command.isEmpty()) return false;
  // The launched program outlives us and must not hold our output: a caller reading it
  // through a pipe (`--build … | tee`) would wait for that program's end.
  QProcess process;
  process.setProgram(command);
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  return process.startDetached();
}

}  // namespace platform
