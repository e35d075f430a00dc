/*
 * Hands out the registered display, or one shared recording display, created on first use, while
 * the pointer is null.
 */
#include "engine/builder/BuildDisplay.h"

namespace engine {
namespace {
BuildDisplay* registered = nullptr;
}

void SetBuildDisplay(BuildDisplay* display) { registered = display; }

RecordingBuildDisplay& DefaultBuildDisplay() {
  static RecordingBuildDisplay display;
  return display;
}

BuildDisplay& CurrentBuildDisplay() { return registered ? *registered : DefaultBuildDisplay(); }

}  // namespace engine
