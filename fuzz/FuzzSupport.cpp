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

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  // Lives for the process: libFuzzer ends it with exit().
  static QTemporaryDir home(QDir::tempPath() + "/qs-fuzz-XXXXXX");
  qputenv("QUILLSTONE_HOME", QFile::encodeName(home.path()));
  static int argc = 1;
  static char name[] = "qs-fuzz";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
  for (const char* folder :
       {"Music/Quillstone/Schedule", "Music/Quillstone/Programs", "Music/iTunes",
        "Preferences/Quillstone", "Logs/Quillstone/Play Logs", "Application Support/Quillstone"})
    QDir().mkpath(home.path() + "/" + folder);
  LogHook::Install([](const QString&) {}, [](const QString&) {});
  Module1::ResetState();
}

QByteArray input(const uint8_t* data, size_t size) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

bool writeInput(const QString& path, const uint8_t* data, size_t size) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

}  // namespace fuzz
