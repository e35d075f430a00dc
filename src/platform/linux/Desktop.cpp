#include "platform/Desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace platform {

namespace {

constexpr int kFileManagerTimeoutMs = 3000;

bool showInFileManager(const QString& absolutePath) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded)} << QString();
  const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

bool Desktop::reveal(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return false;
  if (showInFileManager(info.absoluteFilePath())) return true;
  return QProcess::startDetached(QStringLiteral("xdg-open"), {info.absolutePath()});
}

bool Desktop::openUrl(const QString& url) {
  if (url.isEmpty()) return false;
  return QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

}  // namespace platform
