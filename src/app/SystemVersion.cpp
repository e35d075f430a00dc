#include "app/SystemVersion.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>
#include <cstdio>

#include "log/Logging.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/SafeFile.h"

namespace app {

namespace {

const QString kDefaultSystemVersion = QStringLiteral("10.14");
const QString kPreferencesFileName = QStringLiteral("Quillstone Scheduler Preferences");

}  // namespace

int MinorVersionOf(const QString& version) {
  const QStringList parts = version.trimmed().split(u'.');
  if (parts.size() < 2) return -1;
  bool majorOk = false, minorOk = false;
  parts[0].toInt(&majorOk);
  const int minor = parts[1].toInt(&minorOk);
  return majorOk && minorOk && minor >= 0 ? minor : -1;
}

QString PreReadSystemVersion(const QString& folder) {
  QFile file(platform::Folders::data(platform::SpecialFolder::Preferences, folder) + u'/' +
             kPreferencesFileName);
  // Only a regular file is read: a FIFO in its place would hold start-up for good. The
  // preferences reader reports a file it cannot open, so nothing is logged here.
  if (!store::openRegularFile(file)) return kDefaultSystemVersion;
  const QString content = QString::fromUtf8(file.readAll());
  QString value;
  for (const QString& line : content.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
    if (line.startsWith(QStringLiteral("SystemVersion="), Qt::CaseInsensitive))
      value = line.mid(line.indexOf(u'=') + 1).trimmed();
    // The unsupported-system window, shown before the full read, names the maker's site.
    if (line.startsWith(QStringLiteral("MakerWebSite="), Qt::CaseInsensitive))
      Module1::MakerWebSite = line.mid(line.indexOf(u'=') + 1).trimmed();
  }
  if (value.isEmpty()) return kDefaultSystemVersion;
  if (MinorVersionOf(value) < 0) {
    Logging::LogError(QStringLiteral("The setting SystemVersion \"") + value +
                      QStringLiteral("\" is no version; ") + kDefaultSystemVersion +
                      QStringLiteral(" is used"));
    return kDefaultSystemVersion;
  }
  return value;
}

void ReadSystemVersion(const QString& folder) {
  // The versions compared are the setting's; the real system is what is shown and logged.
  const QString version = PreReadSystemVersion(folder);
  Module1::SystemVersion = version;
  Module1::CurrentOSVersion = QSysInfo::prettyProductName();
  Module1::CurrentOSMinorVersion = MinorVersionOf(version);
  if (Module1::CurrentOSMinorVersion >= 15) Module1::UseMusicAPI = true;
}

bool RefuseUnsupportedSystem() {
  if (Module1::CurrentOSMinorVersion < 16) return false;
  const QString message = QStringLiteral("This version of ") + Module1::KVDisplayName +
                          QStringLiteral(" (") + Logging::ShortVersion() +
                          QStringLiteral(") is not updated for macOS ") + Module1::SystemVersion +
                          QStringLiteral(".");
  std::fprintf(stderr, "%s\n", qPrintable(message));
  Logging::LogError(message);
  return true;
}

}  // namespace app
