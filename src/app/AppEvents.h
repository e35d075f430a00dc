#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "app/RefusalLog.h"
#include "platform/EventBus.h"

namespace app {

// The application's four events, answered on the session bus: "rapp" shows the main
// window (not while start-up is finishing), "tprp" runs track preparation with a preset,
// "cssm" answers the silence sensor's last message, "Bpgm" builds a named program now
// and answers once the build's end has been recorded (the application then takes the
// next build). The window, track preparation and the sensor
// register what the events reach; until they do, "rapp" shows nothing, "tprp" is not
// available and "cssm" answers an empty text.
class AppEvents {
 public:
  AppEvents();
  ~AppEvents();
  AppEvents(const AppEvents&) = delete;
  AppEvents& operator=(const AppEvents&) = delete;

  void setShowWindow(std::function<void()> show);
  // True while start-up is finishing (the application's `opening`).
  void setOpeningQuery(std::function<bool()> opening);
  // Runs track preparation for "preset" or "preset:playlist"; what it hands `reply` (once
  // the run has ended) is the event's answer.
  using TrackPrep = std::function<void(const QString& parameter, std::function<void(bool)> reply)>;
  void setTrackPrep(TrackPrep trackPrep);
  void setSilenceMessage(std::function<QString()> lastMessage);

  // Takes this instance's name on the session bus; without a bus (or with the name
  // taken) the application runs on and one line says that events are off.
  bool start();

  // Answers one event as the bus hands it over.
  void handle(const QString& code, const QString& argument,
              const platform::EventBus::Respond& respond);

 private:
  // Logs the refusal (of the kind `error`) and answers it.
  platform::EventReply refusal(const QString& error, const QString& message);
  void buildProgram(const QString& argument, const platform::EventBus::Respond& respond);

  std::function<void()> showWindow_;
  std::function<bool()> opening_;
  TrackPrep trackPrep_;
  std::function<QString()> silenceMessage_;
  std::shared_ptr<RefusalLog> refusals_;  // outlives the bus, whose refusals it writes
  std::unique_ptr<platform::EventBus> bus_;
};

// The suffix of an extra instance ("North" for "Quillstone Scheduler--North"), empty
// for the default one; it names the instance's service on the bus.
QString EventInstanceSuffix();

}  // namespace app
