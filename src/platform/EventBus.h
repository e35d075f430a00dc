#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform {

// The answer to one event: a Boolean, a text, or an error with its D-Bus error name.
// `Failed` is the client's own failure (no bus), never sent by the service.
struct EventReply {
  enum class Kind { Boolean, Text, Error, Failed };
  Kind kind = Kind::Failed;
  bool value = false;
  QString text;       // the text answer, or the error's message
  QString errorName;  // Error only

  static EventReply boolean(bool value);
  static EventReply textAnswer(const QString& text);
  static EventReply error(const QString& name, const QString& message);
  static EventReply failed(const QString& message);
};

// The application's events on the session bus: the service "org.quillstone.Scheduler"
// (an extra instance appends "." and its suffix) with the object and interface of the
// same name, and one method per event: rapp() → b, tprp(s) → b, cssm() → s, Bpgm(s) → b.
// Only processes of our own user are answered; parameters over 1,000 characters are
// refused. DBUS_SESSION_BUS_ADDRESS is read when the service starts or a call is sent.
class EventBus {
 public:
  // Answers one event, now or later, exactly once.
  using Respond = std::function<void(const EventReply&)>;
  // `code` is the method's name; `argument` is empty for rapp and cssm.
  using Handler =
      std::function<void(const QString& code, const QString& argument, Respond respond)>;
  // Receives one line for each refused call (another user, an oversized parameter).
  using RefusalReport = std::function<void(const QString& message)>;

  EventBus(Handler handler, RefusalReport onRefusal);
  ~EventBus();
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  // Connects to the session bus and takes the instance's name; false with the reason.
  bool start(const QString& instanceSuffix, QString* error);

  // "org.quillstone.Scheduler", or with ".suffix" where characters outside
  // [A-Za-z0-9_] become "_" (and one that starts with a digit gets a "_" before it,
  // as a bus name's parts may not start with one).
  static QString serviceName(const QString& instanceSuffix);

  // The client: sends one event to the running instance and waits, serving the event
  // loop, up to timeoutMs for the answer.
  static EventReply send(const QString& instanceSuffix, const QString& code,
                         const QString& argument, int timeoutMs);

  static constexpr int kLongestArgument = 1000;

 private:
  struct Service;
  std::unique_ptr<Service> service_;
};

}  // namespace platform
