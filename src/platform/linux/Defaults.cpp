/*
 * Keeps settings as text in one INI file per domain, inside the preferences folder. Reading and
 * writing both get the file from filePath(), where an empty path means that the domain was
 * refused. The boolean forms are built on the text forms, so a missing value stays distinct from
 * false.
 */
#include "platform/Defaults.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/Folders.h"

namespace platform {

namespace {

// The domain becomes part of a path, so a slash or a dot name would lead to another place than a
// file in the preferences folder.
bool isFileName(const QString& domain) {
  return !domain.isEmpty() && domain != QLatin1String(".") && domain != QLatin1String("..") &&
         !domain.contains(u'/') && !domain.contains(QChar(0));
}

}  // namespace

QString Defaults::filePath(const QString& domain) {
  if (!isFileName(domain)) return {};
  return Folders::special(SpecialFolder::Preferences) + u'/' + domain + QStringLiteral(".conf");
}

std::optional<QString> Defaults::read(const QString& domain, const QString& key) {
  const QString path = filePath(domain);
  if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
  const QSettings settings(path, QSettings::IniFormat);
  const QVariant value = settings.value(key);
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

std::optional<bool> Defaults::readBool(const QString& domain, const QString& key) {
  const std::optional<QString> text = read(domain, key);
  if (!text) return std::nullopt;
  // Hand-edited spellings are accepted, so " Yes " is true; other text gives nullopt, not false.
  const QString value = text->trimmed().toLower();
  if (value == QLatin1String("true") || value == QLatin1String("yes") || value == u'1') return true;
  if (value == QLatin1String("false") || value == QLatin1String("no") || value == u'0')
    return false;
  return std::nullopt;
}

bool Defaults::write(const QString& domain, const QString& key, const QString& value,
                     QString* error) {
  // The caller may pass no error string and still gets the false.
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QString path = filePath(domain);
  if (path.isEmpty()) return fail(QStringLiteral("\"%1\" is no domain name").arg(domain));
  if (!Folders::ensure(QFileInfo(path).absolutePath()))
    return fail(QStringLiteral("the folder of %1 cannot be made").arg(path));
  QSettings settings(path, QSettings::IniFormat);
  settings.setValue(key, value);
  // QSettings otherwise writes later, and status() would not yet show a failed write.
  settings.sync();
  switch (settings.status()) {
    case QSettings::NoError: return true;
    case QSettings::FormatError: return fail(path + QStringLiteral(" is not a settings file"));
    case QSettings::AccessError: return fail(path + QStringLiteral(" cannot be written"));
  }
  return true;
}

bool Defaults::writeBool(const QString& domain, const QString& key, bool value, QString* error) {
  return write(domain, key, value ? QStringLiteral("true") : QStringLiteral("false"), error);
}

}  // namespace platform
