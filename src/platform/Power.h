#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform {

// One held power lock: the machine stays awake while the object lives. Destroying it
// (or replacing the pointer that holds it) lets go of the lock.
class PowerAssertion {
 public:
  virtual ~PowerAssertion() = default;
  // True once the system has granted the lock and until it is let go.
  virtual bool held() const = 0;
};

// Power locks through the login manager's inhibitor locks (org.freedesktop.login1 on the
// system bus; DBUS_SYSTEM_BUS_ADDRESS names another bus). Asking never waits: the lock is
// granted in the background. The first failure (no bus, a refusal) is reported once
// through the failure function; from then on every request is a no-op. A request that
// gets no answer in time fails alone: it is reported through the call failure function
// and later requests still ask.
class Power {
 public:
  using FailureReport = std::function<void(const QString& error)>;
  explicit Power(FailureReport onFailure = {}, FailureReport onCallFailure = {});
  ~Power();
  Power(const Power&) = delete;
  Power& operator=(const Power&) = delete;

  // Asks for an inhibitor lock: `what` is a colon-separated list of "sleep", "idle",
  // "shutdown"…, `who` and `why` the texts the system shows, `mode` "block" or "delay".
  // With timeoutMs > 0 the lock is let go after that time even while the object lives.
  std::unique_ptr<PowerAssertion> inhibit(const QString& what, const QString& who,
                                          const QString& why, const QString& mode,
                                          int timeoutMs = 0);
  // True after a failure, when every request is a no-op.
  bool off() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
