#pragma once

namespace platform {

// Lets the main event loop handle pending events once, during long work on the
// main thread. Does nothing before the application object exists.
void DoEvents();

// Waits for the given milliseconds, serving the event loop meanwhile.
void PauseWithEvents(int milliseconds);

}  // namespace platform
