/*
 * Works out where the program's folders lie, from environment variables with defaults under the
 * user's home. Each special folder is resolved on first request and kept behind a mutex, so later
 * changes to the environment show only after forgetKept(). Resource paths are instead derived from
 * the executable's folder at every call.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QStandardPaths>
#include <array>

namespace platform {

namespace {

// A variable set to an empty string counts as unset.
QString fromEnvironment(const char* name, const QString& fallback) {
  const QString value = qEnvironmentVariable(name);
  return value.isEmpty() ? fallback : value;
}

QString fromEnvironmentNow(SpecialFolder which) {
  const QString home = qEnvironmentVariable("QUILLSTONE_HOME");
  // When set, this one variable places all four folders and the XDG variables are not consulted.
  if (!home.isEmpty()) {
    switch (which) {
      case SpecialFolder::Music: return home + "/Music";
      case SpecialFolder::Preferences: return home + "/Preferences";
      case SpecialFolder::ApplicationSupport: return home + "/Application Support";
      case SpecialFolder::Logs: return home + "/Logs";
    }
  }
  const QString user = QDir::homePath();
  switch (which) {
    case SpecialFolder::Music: {
      const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
      return music.isEmpty() ? user + "/Music" : music;
    }
    case SpecialFolder::Preferences: return fromEnvironment("XDG_CONFIG_HOME", user + "/.config");
    case SpecialFolder::ApplicationSupport:
      return fromEnvironment("XDG_DATA_HOME", user + "/.local/share");
    case SpecialFolder::Logs: return fromEnvironment("XDG_STATE_HOME", user + "/.local/state");
  }
  return user;
}

// Must cover every SpecialFolder value, as the enum value is used directly as the array index.
constexpr std::size_t kSpecialFolders = 4;

// The special folders worked out so far. Paths are asked for from the library threads too.
QMutex& keptLock() {
  static QMutex mutex;
  return mutex;
}

std::array<QString, kSpecialFolders>& kept() {
  static std::array<QString, kSpecialFolders> special;
  return special;
}

}  // namespace

QString Folders::special(SpecialFolder which) {
  const QMutexLocker locker(&keptLock());
  QString& path = kept()[static_cast<std::size_t>(which)];
  // A null string marks a folder not yet worked out.
  if (path.isNull()) path = fromEnvironmentNow(which);
  return path;
}

QString Folders::data(SpecialFolder which, const QString& dataFolderName) {
  return special(which) + "/" + dataFolderName;
}

void Folders::forgetKept() {
  const QMutexLocker locker(&keptLock());
  // Takes the same lock as special(), and the fresh null strings make the next request resolve
  // again.
  kept() = {};
}

bool Folders::ensure(const QString& path) { return !path.isEmpty() && QDir().mkpath(path); }

QString Folders::resources() {
  const QString executableFolder =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  // An executable in /opt/app/bin gives /opt/app/Resources.
  return QDir::cleanPath(executableFolder + QStringLiteral("/../Resources"));
}

QString Folders::resource(const QString& name) { return resources() + u'/' + name; }

}  // namespace platform
