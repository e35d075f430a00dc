#pragma once

// One reset for the module state of every subsystem. Each subsystem registers the
// function that puts its own globals back to their start-up values; ResetAllState runs
// them all, so a test that starts from it cannot forget one.
namespace store {

// The order the resets run in: the upper subsystems first, so a thread, timer or hook
// that they stop can no longer write the lower state that is put back after them.
enum class ResetRank { Window, Clock, Engine, Records, Library, Settings, Log, Store };

// Adds a reset (a function registered twice runs once). Returns true, so a file can
// register while the program starts:
//   [[maybe_unused]] const bool kRegistered = store::RegisterReset(rank, "name", &Reset);
bool RegisterReset(ResetRank rank, const char* name, void (*reset)());

// Runs every registered reset by rank, and within a rank by name, so the order does not
// depend on which file the linker initialises first.
void ResetAllState();

}  // namespace store
