#include "platform/Power.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QTimer>

#include "platform/linux/BusConnection.h"

// Inhibitor locks of the login manager: Inhibit(what, who, why, mode) answers a file
// descriptor, and the lock lasts until every copy of it is closed.
namespace platform {

namespace {

constexpr int kCallTimeoutMs = 5000;

// The descriptor of one lock, shared with the reply that brings it, so that a lock
// let go before its reply arrives is closed as soon as the reply comes.
struct Hold {
  int fd = -1;
  bool released = false;

  void release() {
    released = true;
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

class InhibitorLock : public PowerAssertion {
 public:
  explicit InhibitorLock(std::shared_ptr<Hold> hold, int timeoutMs) : hold_(std::move(hold)) {
    if (timeoutMs <= 0) return;
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, [hold = hold_] { hold->release(); });
    timer_->start(timeoutMs);
  }
  ~InhibitorLock() override { hold_->release(); }
  bool held() const override { return hold_->fd >= 0; }

 private:
  std::shared_ptr<Hold> hold_;
  std::unique_ptr<QTimer> timer_;
};

// What a no-op request gives back.
class NoLock : public PowerAssertion {
 public:
  bool held() const override { return false; }
};

// No answer in time (a login manager slow at boot, or one that went away mid-call): that
// request failed, not the login manager's locks.
bool isMissingReply(const QString& errorName) {
  return errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
         errorName == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
         errorName == QLatin1String("org.freedesktop.DBus.Error.TimedOut");
}

}  // namespace

struct Power::State {
  FailureReport onFailure;
  FailureReport onCallFailure;
  QString connectionName;
  bool off = false;
  QObject calls;  // parent of the calls in flight, so none outlives the Power

  void fail(const QString& error) {
    if (off) return;
    off = true;
    if (onFailure) onFailure(error);
  }
};

Power::Power(FailureReport onFailure, FailureReport onCallFailure)
    : state_(std::make_shared<State>()) {
  state_->onFailure = std::move(onFailure);
  state_->onCallFailure = std::move(onCallFailure);
}

Power::~Power() {
  const QString name = state_->connectionName;
  state_.reset();
  if (!name.isEmpty()) QDBusConnection::disconnectFromBus(name);
}

bool Power::off() const { return state_->off; }

std::unique_ptr<PowerAssertion> Power::inhibit(const QString& what, const QString& who,
                                               const QString& why, const QString& mode,
                                               int timeoutMs) {
  if (state_->off) return std::make_unique<NoLock>();
  if (state_->connectionName.isEmpty()) {
    const QDBusConnection bus = openBus(QDBusConnection::SystemBus, QStringLiteral("power"));
    state_->connectionName = bus.name();
    if (!bus.isConnected()) {
      state_->fail(QStringLiteral("there is no system bus (") + bus.lastError().message() + u')');
      return std::make_unique<NoLock>();
    }
  }
  QDBusConnection bus(state_->connectionName);
  QDBusMessage message = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  message << what << who << why << mode;

  auto hold = std::make_shared<Hold>();
  auto* watcher =
      new QDBusPendingCallWatcher(bus.asyncCall(message, kCallTimeoutMs), &state_->calls);
  std::weak_ptr<State> state = state_;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &state_->calls,
                   [hold, state, what](QDBusPendingCallWatcher* finished) {
                     finished->deleteLater();
                     const QDBusMessage reply = finished->reply();
                     const auto descriptor =
                         reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
                     if (reply.type() != QDBusMessage::ReplyMessage || !descriptor.isValid()) {
                       const auto s = state.lock();
                       if (!s) return;
                       if (isMissingReply(reply.errorName())) {
                         if (s->onCallFailure)
                           s->onCallFailure(QStringLiteral("the login manager did not answer "
                                                           "the request for the \"") +
                                            what + QStringLiteral("\" lock (") +
                                            reply.errorName() + QStringLiteral(": ") +
                                            reply.errorMessage() + u')');
                         return;
                       }
                       s->fail(QStringLiteral("the login manager refused the \"") + what +
                                 QStringLiteral("\" lock (") + reply.errorName() +
                                 QStringLiteral(": ") + reply.errorMessage() + u')');
                       return;
                     }
                     // Our own copy: the reply's copy closes with the reply.
                     if (!hold->released)
                       hold->fd = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
                   });
  return std::make_unique<InhibitorLock>(std::move(hold), timeoutMs);
}

}  // namespace platform
