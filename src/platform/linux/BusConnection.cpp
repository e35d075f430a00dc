/*
 * Opens bus connections under names that are not reused, since connectToBus() hands back the
 * existing connection for a name it already knows.
 */
#include "platform/linux/BusConnection.h"

#include <QAtomicInt>

namespace platform {

QDBusConnection openBus(QDBusConnection::BusType type, const QString& purpose) {
  static QAtomicInt counter;
  // The fourth call, made for "send", gets "qs-send-3".
  const QString name = QStringLiteral("qs-%1-%2").arg(purpose).arg(counter.fetchAndAddRelaxed(1));
  const QString address = qEnvironmentVariable(
      type == QDBusConnection::SystemBus ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return QDBusConnection::connectToBus(address, name);
  return QDBusConnection::connectToBus(type, name);
}

}  // namespace platform
