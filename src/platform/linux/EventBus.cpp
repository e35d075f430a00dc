/*
 * Lets other processes of the same user send named events to this one over the session bus, and
 * holds both ends of that exchange. On the receiving side start() puts a Service on the bus; each
 * call moves to the service's thread, has its caller's user checked, then its name, signature and
 * length, and only then reaches the handler. The handler answers through a callback, at once or
 * later. On the sending side send() opens a connection of its own and waits for the reply.
 */
#include "platform/EventBus.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include "platform/linux/BusConnection.h"

namespace platform {

namespace {

const QString kBaseName = QStringLiteral("org.quillstone.Scheduler");
const QString kObjectPath = QStringLiteral("/org/quillstone/Scheduler");
const QString kInterface = QStringLiteral("org.quillstone.Scheduler");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// The methods and the signature of their input.
struct Method {
  const char* name;
  const char* input;
  const char* output;
};
// One table drives the introspection, the signature check in dispatch() and the decoding in
// send(). Those allow for at most one string as input, and read an output other than "b" as text,
// so a row of another shape needs changes there too.
constexpr Method kMethods[] = {
    {"rapp", "", "b"}, {"tprp", "s", "b"}, {"cssm", "", "s"}, {"Bpgm", "s", "b"}};

// The pointer leads into the constant table and stays valid; names are matched with their case.
const Method* findMethod(const QString& name) {
  for (const Method& method : kMethods)
    if (name == QLatin1String(method.name)) return &method;
  return nullptr;
}

QString introspection() {
  QString xml = QStringLiteral("<interface name=\"") + kInterface + QStringLiteral("\">\n");
  for (const Method& method : kMethods) {
    xml += QStringLiteral("  <method name=\"%1\">\n").arg(QLatin1String(method.name));
    if (*method.input)
      xml += QStringLiteral("    <arg name=\"parameter\" type=\"s\" direction=\"in\"/>\n");
    xml += QStringLiteral("    <arg type=\"%1\" direction=\"out\"/>\n  </method>\n")
               .arg(QLatin1String(method.output));
  }
  return xml + QStringLiteral("</interface>\n");
}

QDBusMessage replyMessage(const QDBusMessage& call, const EventReply& reply) {
  switch (reply.kind) {
    case EventReply::Kind::Boolean: return call.createReply(QVariant(reply.value));
    case EventReply::Kind::Text: return call.createReply(QVariant(reply.text));
    case EventReply::Kind::Error: return call.createErrorReply(reply.errorName, reply.text);
    // Failed carries no error name of its own and gets the general D-Bus one below.
    case EventReply::Kind::Failed: break;
  }
  return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), reply.text);
}

}  // namespace

EventReply EventReply::boolean(bool value) {
  EventReply reply;
  reply.kind = Kind::Boolean;
  reply.value = value;
  return reply;
}

EventReply EventReply::textAnswer(const QString& text) {
  EventReply reply;
  reply.kind = Kind::Text;
  reply.text = text;
  return reply;
}

EventReply EventReply::error(const QString& name, const QString& message) {
  EventReply reply;
  reply.kind = Kind::Error;
  reply.errorName = name;
  reply.text = message;
  return reply;
}

// send() uses this kind for failures on its own side, and error() for those that come back over
// the bus.
EventReply EventReply::failed(const QString& message) {
  EventReply reply;
  reply.kind = Kind::Failed;
  reply.text = message;
  return reply;
}

// The object on the bus. The bus may hand a call over on its own thread, so each call
// is passed on to the thread the service was made in before anything else happens.
struct EventBus::Service : public QDBusVirtualObject {
  Service(Handler handler, RefusalReport onRefusal)
      : handler(std::move(handler)), onRefusal(std::move(onRefusal)) {}

  QString introspect(const QString&) const override { return introspection(); }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    // False leaves the message to QtDBus; true claims it, with the reply to follow later.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    // D-Bus lets a caller leave the interface out, so an empty one is accepted.
    if (!message.interface().isEmpty() && message.interface() != kInterface) return false;
    // The message is copied into the closure because this function returns before it runs. With
    // this as the context object, a queued call is dropped if the service is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, message] { checkCaller(message); }, Qt::QueuedConnection);
    return true;
  }

  // Answers only callers of our own user; the bus tells whose a caller is.
  void checkCaller(const QDBusMessage& message) {
    QDBusConnection bus(connectionName);
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixUser"));
    // For a received call, service() is the sender's own name on the bus.
    question << message.service();
    // The wait is asynchronous, so the thread goes on with other work. As a child of the service
    // the watcher goes away with it, and the closure that uses this can no longer run.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(question, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, message](QDBusPendingCallWatcher* finished) {
              finished->deleteLater();
              const QDBusMessage answer = finished->reply();
              const bool known =
                  answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty();
              // The 0 used for an unknown user is never taken as a real id, since !known is tested
              // first. An error or a timeout after 5000 ms thus ends in a refusal.
              const uint uid = known ? answer.arguments().first().toUInt() : 0;
              if (!known || uid != uint(::getuid())) {
                refuse(message, QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                       QStringLiteral("only processes of this user may send events"),
                       QStringLiteral("Event \"%1\" from %2 (user %3) refused: not our user")
                           .arg(message.member(), message.service(),
                                known ? QString::number(uid) : QStringLiteral("unknown")));
                return;
              }
              dispatch(message);
            });
  }

  // Runs only after checkCaller() has accepted the sender. An unknown event or a wrong signature
  // is answered with an error but not given to onRefusal, unlike an overlong parameter.
  void dispatch(const QDBusMessage& message) {
    const Method* method = findMethod(message.member());
    if (!method) {
      send(message, EventReply::error(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                      QStringLiteral("No such event: ") + message.member()));
      return;
    }
    // A rapp call with a string has the signature "s" where "" is expected, and stops here. Past
    // this check the first argument, if there is one, is a string.
    if (message.signature() != QLatin1String(method->input)) {
      send(message,
           EventReply::error(kInvalidArgs, QStringLiteral("Event \"%1\" takes (%2), not (%3)")
                                               .arg(message.member(), QLatin1String(method->input),
                                                    message.signature())));
      return;
    }
    const QString argument =
        message.arguments().isEmpty() ? QString() : message.arguments().first().toString();
    // The length is counted in UTF-16 units, as QString does, not in bytes.
    if (argument.size() > kLongestArgument) {
      refuse(message, kInvalidArgs,
             QStringLiteral("the parameter is longer than %1 characters").arg(kLongestArgument),
             QStringLiteral("Event \"%1\" refused: its parameter of %2 characters is longer "
                            "than %3")
                 .arg(message.member())
                 .arg(argument.size())
                 .arg(kLongestArgument));
      return;
    }
    // The flag is shared by all copies of respond, so the first answer goes out and later ones are
    // ignored.
    auto answered = std::make_shared<bool>(false);
    const QString name = connectionName;
    // It captures copies and not this, so a handler can keep it and answer after dispatch() has
    // returned.
    const Respond respond = [message, answered, name](const EventReply& reply) {
      if (*answered) return;
      *answered = true;
      QDBusConnection(name).send(replyMessage(message, reply));
    };
    // A handler that throws still answers its caller; the throw goes on to the
    // application's handler of unhandled exceptions.
    try {
      handler(message.member(), argument, respond);
    } catch (...) {
      // If the handler had already answered before it threw, the flag makes this a no-op.
      respond(EventReply::error(
          QStringLiteral("org.freedesktop.DBus.Error.Failed"),
          QStringLiteral("the event \"") + message.member() + QStringLiteral("\" failed")));
      throw;
    }
  }

  void refuse(const QDBusMessage& message, const QString& errorName, const QString& why,
              const QString& logLine) {
    // The report is optional; the caller gets its error either way.
    if (onRefusal) onRefusal(logLine);
    send(message, EventReply::error(errorName, why));
  }

  void send(const QDBusMessage& message, const EventReply& reply) const {
    QDBusConnection(connectionName).send(replyMessage(message, reply));
  }

  Handler handler;
  RefusalReport onRefusal;
  // Empty means that there is no connection: start() fills it and clears it again on failure, and
  // the destructor relies on that.
  QString connectionName;
};

EventBus::EventBus(Handler handler, RefusalReport onRefusal)
    : service_(std::make_unique<Service>(std::move(handler), std::move(onRefusal))) {}

EventBus::~EventBus() {
  const QString name = service_->connectionName;
  if (!name.isEmpty()) {
    QDBusConnection bus(name);
    // The bus holds a bare pointer to the service, so the object is taken off before the member
    // service_ is destroyed, which happens after this body.
    bus.unregisterObject(kObjectPath);
    QDBusConnection::disconnectFromBus(name);
  }
}

// start() and send() both build the name here, so equal suffixes meet. An element of a bus name
// cannot hold arbitrary characters or start with a digit: "7-beta" becomes "_7_beta" after the
// base name and a dot.
QString EventBus::serviceName(const QString& instanceSuffix) {
  if (instanceSuffix.isEmpty()) return kBaseName;
  static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9_]"));
  QString part = instanceSuffix;
  part.replace(outside, QStringLiteral("_"));
  if (part.front().isDigit()) part.prepend(u'_');
  return kBaseName + u'.' + part;
}

bool EventBus::start(const QString& instanceSuffix, QString* error) {
  const QDBusConnection bus = openBus(QDBusConnection::SessionBus, QStringLiteral("events"));
  service_->connectionName = bus.name();
  // Each failure after this point closes the connection, so a failed start() leaves nothing for
  // the destructor to undo.
  auto failWith = [&](const QString& why) {
    if (error) *error = why;
    QDBusConnection::disconnectFromBus(service_->connectionName);
    service_->connectionName.clear();
    return false;
  };
  if (!bus.isConnected())
    return failWith(QStringLiteral("there is no session bus (") + bus.lastError().message() + u')');
  // A second handle on the same connection, because bus is const and registering is not.
  QDBusConnection connection(bus.name());
  if (!connection.registerVirtualObject(kObjectPath, service_.get()))
    return failWith(QStringLiteral("the object ") + kObjectPath +
                    QStringLiteral(" could not be registered"));
  const QString name = serviceName(instanceSuffix);
  // The name is claimed after the object is registered, so whoever finds the name also finds the
  // object. Without queueing, a second instance with the same suffix fails at once instead of
  // waiting for the first to leave.
  const auto owned =
      connection.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                              QDBusConnectionInterface::DontAllowReplacement);
  if (!owned.isValid() || owned.value() != QDBusConnectionInterface::ServiceRegistered)
    return failWith(QStringLiteral("the name ") + name + QStringLiteral(" is taken or refused (") +
                    owned.error().message() + u')');
  return true;
}

// Blocks its caller until the reply or the timeout, but runs an event loop meanwhile, so other
// handlers of this thread can run before it returns.
EventReply EventBus::send(const QString& instanceSuffix, const QString& code,
                          const QString& argument, int timeoutMs) {
  const Method* method = findMethod(code);
  if (!method) return EventReply::failed(QStringLiteral("there is no event ") + code);
  QDBusConnection bus = openBus(QDBusConnection::SessionBus, QStringLiteral("send"));
  const QString connectionName = bus.name();
  EventReply result;
  if (!bus.isConnected()) {
    result = EventReply::failed(QStringLiteral("there is no session bus (") +
                                bus.lastError().message() + u')');
  } else {
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName(instanceSuffix), kObjectPath, kInterface, code);
    // An argument for an event that takes none is left out, as the receiver would refuse the
    // signature.
    if (*method->input) message << argument;
    QDBusPendingCallWatcher watcher(bus.asyncCall(message, timeoutMs));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // If the reply is already there, finished may not come again to end the loop, so the loop is
    // not entered.
    if (!watcher.isFinished()) loop.exec();
    const QDBusMessage reply = watcher.reply();
    // A timeout or a missing receiver also arrives as an error message, with a name set by the bus
    // or the library.
    if (reply.type() == QDBusMessage::ErrorMessage) {
      result = EventReply::error(reply.errorName(), reply.errorMessage());
    } else {
      // value(0) gives an invalid variant for a reply without arguments, which then reads as false
      // or empty text.
      const QVariant value = reply.arguments().value(0);
      result = *method->output == 'b' ? EventReply::boolean(value.toBool())
                                      : EventReply::textAnswer(value.toString());
    }
  }
  // Both branches come through here, and the watcher is already gone by the time its connection is
  // closed.
  QDBusConnection::disconnectFromBus(connectionName);
  return result;
}

}  // namespace platform
