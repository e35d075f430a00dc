#pragma once

#include <QDBusConnection>
#include <QString>

namespace platform {

// A private connection to the session or system bus. The address is read from
// DBUS_SESSION_BUS_ADDRESS / DBUS_SYSTEM_BUS_ADDRESS at each call (the library's own
// default connections read it once per process), so that tests can point each fixture
// at a bus of its own. `purpose` makes the connection's name; call
// QDBusConnection::disconnectFromBus with connection.name() when done.
QDBusConnection openBus(QDBusConnection::BusType type, const QString& purpose);

}  // namespace platform
