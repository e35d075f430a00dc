#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "store/LogHook.h"
#include "store/Module1.h"

namespace fuzz {

namespace {

QString stationParent() {
  const QFileInfo memory(QStringLiteral("/dev/shm"));
  return memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
}

QTemporaryDir& station() {
  // Lives for the process: libFuzzer ends it with exit().
  static QTemporaryDir folder(stationParent() + QStringLiteral("/qs-fuzz-XXXXXX"));
  return folder;
}

// The logs that the readers write grow with every run; dropped now and then, they keep
// the station in memory small. The loggers make them again on their next line.
void dropLogs() {
  static unsigned runs = 0;
  if (++runs % 4096 != 0) return;
  QDir(home() + QStringLiteral("/Logs/Quillstone/Scheduler")).removeRecursively();
  QFile::remove(home() + QStringLiteral("/Logs/Quillstone/Errors.log"));
}

}  // namespace

void setUp() {
  static bool done = false;
  if (done) return dropLogs();
  done = true;
  qputenv("QUILLSTONE_HOME", QFile::encodeName(home()));
  static int argc = 1;
  static char name[] = "qs-fuzz";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
  for (const char* folder :
       {"Music/Quillstone/Schedule", "Music/Quillstone/Programs", "Music/iTunes",
        "Preferences/Quillstone", "Logs/Quillstone/Play Logs", "Application Support/Quillstone"})
    QDir().mkpath(home() + u'/' + QLatin1String(folder));
  LogHook::Install([](const QString&) {}, [](const QString&) {});
  Module1::ResetState();
}

QString home() { return station().path(); }

QByteArray input(const uint8_t* data, size_t size) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

bool writeInput(const QString& path, const uint8_t* data, size_t size) {
  return writeInput(path, input(data, size));
}

bool writeInput(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(bytes) == bytes.size();
}

}  // namespace fuzz
