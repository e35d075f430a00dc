#pragma once

#include <optional>

class QCommandLineParser;

// qs-drive's store sub-commands, for the tests that kill a save at each of its steps:
//   --store-save NAME    reads the store NAME ("programs", "traffic", "tasks", "silence
//                        profiles", "preferences") as start-up does, changes it as staff would
//                        (a copy of its last record put first, so every record is
//                        renumbered, and the old first record renamed) and saves it
//   --store-dump NAME    reads the store NAME as start-up does and prints its records,
//                        one block each, in their order
namespace drive {

void AddStoreOptions(QCommandLineParser& parser);
// Runs the sub-command given; its exit code. nullopt when none was given.
std::optional<int> RunStores(const QCommandLineParser& parser);

inline constexpr const char* kStoreUsage = "--store-save NAME, --store-dump NAME";

}  // namespace drive
