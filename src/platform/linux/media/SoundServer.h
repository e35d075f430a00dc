#pragma once

#include <QString>

// Why the sound server offers no device of a kind, in words for the page and the log.
namespace platform::media {

enum class DeviceKind { Input, Output };

// "no sound server is reachable" or "the sound server lists no audio input/output": the
// server is asked directly, since Qt lists nothing in both cases.
QString noDeviceReason(DeviceKind kind);

}  // namespace platform::media
