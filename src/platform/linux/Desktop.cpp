#include "platform/Desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace platform {

namespace {

constexpr int kFileManagerTimeoutMs = 3000;

bool openFolder(const QString& folder) {
  return QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
}

}  // namespace

bool Desktop::reveal(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return false;
  const QString folder = info.absolutePath();
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !QCoreApplication::instance()) return openFolder(folder);
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)}
       << QString();
  // The answer is awaited on the event loop, never on the caller's turn: a file manager
  // that is slow to answer must not freeze the window.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs),
                                              QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [folder](QDBusPendingCallWatcher* answered) {
                     if (answered->isError()) openFolder(folder);
                     answered->deleteLater();
                   });
  return true;
}

bool Desktop::openUrl(const QString& url) {
  if (url.isEmpty()) return false;
  return QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

}  // namespace platform
