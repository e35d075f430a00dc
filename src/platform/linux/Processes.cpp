#include "platform/Processes.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QtEndian>

namespace platform {

namespace {

Processes::FrontHandler& frontHandler() {
  static Processes::FrontHandler handler;
  return handler;
}

// Reads the start of a small /proc file; these report no size, so read() until EOF.
QByteArray readProcFile(const QString& path, qsizetype limit = 4096) {
  QByteArray data;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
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

bool isDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (!c.isDigit()) return false;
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

bool Processes::isRunning(const QString& executableName) {
  if (executableName.isEmpty()) return false;
  const QByteArray name = executableName.toUtf8();
  const QStringList entries =
      QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : entries) {
    if (!isDigits(pid)) continue;
    const QString base = QStringLiteral("/proc/") + pid;
    // Zombies and kernel threads have no command line: they count as not running.
    const QByteArray cmdline = readProcFile(base + QStringLiteral("/cmdline"));
    if (cmdline.isEmpty()) continue;
    QByteArray comm = readProcFile(base + QStringLiteral("/comm"), 64);
    if (comm.endsWith('\n')) comm.chop(1);
    if (comm == name) return true;
    // comm is cut to 15 bytes, so longer names are matched on argv[0]'s file name.
    QByteArray argv0 = cmdline.left(cmdline.indexOf('\0'));
    argv0 = argv0.mid(argv0.lastIndexOf('/') + 1);
    if (argv0 == name) return true;
  }
  return false;
}

bool Processes::launch(const QString& command, const QStringList& arguments) {
  if (command.isEmpty()) return false;
  return QProcess::startDetached(command, arguments);
}

}  // namespace platform
