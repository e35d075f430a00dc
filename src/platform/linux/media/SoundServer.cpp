// Asks PulseAudio (or PipeWire's PulseAudio service) whether it is there at all, through
// the client library Qt Multimedia already loads.
#include "platform/linux/media/SoundServer.h"

#include <dlfcn.h>

#include <QDeadlineTimer>
#include <QThread>
#include <optional>

namespace platform::media {
namespace {

// The few calls of libpulse's C interface the check needs; its types stay opaque here.
struct Pulse {
  void* (*mainloopNew)();
  void* (*mainloopGetApi)(void*);
  void (*mainloopFree)(void*);
  int (*mainloopIterate)(void*, int block, int* retval);
  void* (*contextNew)(void* api, const char* name);
  int (*contextConnect)(void* context, const char* server, int flags, const void* spawn);
  int (*contextGetState)(void* context);
  void (*contextDisconnect)(void* context);
  void (*contextUnref)(void* context);
};

// libpulse's context states and the flag that keeps it from starting a server itself.
constexpr int kReady = 4;
constexpr int kFailed = 5;
constexpr int kTerminated = 6;
constexpr int kNoAutospawn = 1;

template <class F>
bool bind(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

// The calls, or none when the library is missing (a system without PulseAudio's client).
const Pulse* pulse() {
  static const std::optional<Pulse> calls = []() -> std::optional<Pulse> {
    void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    Pulse p{};
    const bool all = bind(library, "pa_mainloop_new", p.mainloopNew) &&
                     bind(library, "pa_mainloop_get_api", p.mainloopGetApi) &&
                     bind(library, "pa_mainloop_free", p.mainloopFree) &&
                     bind(library, "pa_mainloop_iterate", p.mainloopIterate) &&
                     bind(library, "pa_context_new", p.contextNew) &&
                     bind(library, "pa_context_connect", p.contextConnect) &&
                     bind(library, "pa_context_get_state", p.contextGetState) &&
                     bind(library, "pa_context_disconnect", p.contextDisconnect) &&
                     bind(library, "pa_context_unref", p.contextUnref);
    if (!all) return std::nullopt;
    return p;
  }();
  return calls ? &*calls : nullptr;
}

// The connection's end state within a second: ready, failed, or unknown (-1).
int connectionState(const Pulse& p) {
  void* loop = p.mainloopNew();
  if (!loop) return -1;
  void* context = p.contextNew(p.mainloopGetApi(loop), "Quillstone Scheduler check");
  int state = -1;
  if (context && p.contextConnect(context, nullptr, kNoAutospawn, nullptr) >= 0) {
    // A local server answers at once; a remote one is given a second.
    const QDeadlineTimer deadline(1000);
    while (!deadline.hasExpired()) {
      p.mainloopIterate(loop, 0, nullptr);
      state = p.contextGetState(context);
      if (state == kReady || state == kFailed || state == kTerminated) break;
      QThread::msleep(5);
    }
    p.contextDisconnect(context);
  } else if (context) {
    state = kFailed;
  }
  if (context) p.contextUnref(context);
  p.mainloopFree(loop);
  return state;
}

}  // namespace

QString noDeviceReason(DeviceKind kind) {
  const QString none = kind == DeviceKind::Input
                           ? QStringLiteral("the sound server lists no audio input")
                           : QStringLiteral("the sound server lists no audio output");
  const Pulse* p = pulse();
  if (!p) return QStringLiteral("no sound server client (libpulse) is installed");
  // Qt reaches the server once per process: one that answers after an earlier check
  // found none started (or came back) since, and is used after a restart.
  static bool missedOnce = false;
  const int state = connectionState(*p);
  if (state == kReady)
    return missedOnce ? QStringLiteral(
                            "the sound server started after Quillstone Scheduler; restart "
                            "Quillstone Scheduler to use it")
                      : none;
  missedOnce = true;
  if (state == kFailed || state == kTerminated)
    return QStringLiteral("no sound server is reachable");
  return QStringLiteral("the sound server does not answer");
}

}  // namespace platform::media
