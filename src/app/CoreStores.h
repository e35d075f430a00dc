#pragma once

namespace app {

// Registers the stores every build has with the store list: "programs" (the Schedule
// folder), "traffic" (the flight files), "preferences" (the preferences file) and
// "last log" (the saved scheduler log). Each reports a failed read, so that a save point
// never writes over what could not be read.
void RegisterCoreStores();

}  // namespace app
