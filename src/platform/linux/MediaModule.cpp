#include "platform/linux/media/MediaModule.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <mutex>

namespace platform::media {
namespace {

// The module lies in lib/quillstone-scheduler beside the executable's folder, in the build
// as in an installed copy (as the resources do).
QString modulePath() {
  const QString executableFolder =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  return QDir::cleanPath(executableFolder + QStringLiteral("/../lib/quillstone-scheduler/") +
                         QStringLiteral("qs-media.so"));
}

struct Module {
  void* handle = nullptr;
  QString path;
  QString failure;  // why it could not be loaded, when `handle` is null
};

const Module& module() {
  static Module loaded;
  static std::once_flag once;
  std::call_once(once, [] {
    loaded.path = modulePath();
    loaded.handle = ::dlopen(QFile::encodeName(loaded.path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded.handle) {
      const char* reason = ::dlerror();
      loaded.failure = reason ? QString::fromLocal8Bit(reason) : loaded.path;
    }
  });
  return loaded;
}

}  // namespace

void* moduleEntry(const char* name, QString* failure) {
  const Module& loaded = module();
  if (!loaded.handle) {
    *failure = loaded.failure;
    return nullptr;
  }
  void* entry = ::dlsym(loaded.handle, name);
  if (!entry)
    *failure = loaded.path + QStringLiteral(" has no ") + QString::fromLatin1(name) +
               QStringLiteral(" (another version)");
  return entry;
}

}  // namespace platform::media
