#pragma once

#include <functional>
#include <optional>

class QCommandLineParser;

// qs-drive's silence sensor sub-commands, the Silence Sensor page's operations without a
// window (the preferences and the profiles read, no profile saved):
//   --silence-devices          one input per line: its name, TAB, its id
//   --silence-profiles         each profile as read: number, name, stored input (with
//                              "(not connected)" when no input has that name), threshold,
//                              seconds, playthrough, On Error, On Restore, Enabled, Alarm,
//                              last silence, last restore (TAB-joined)
//   --silence-watch NAME [--from-file AUDIO]
//                              watches the profile NAME (letter case ignored) from the
//                              command line on its input, or on the file played in real
//                              time, printing each silence log line as it is written; at
//                              the file's end, SIGINT or SIGTERM it stops and ends with 0;
//                              an unknown profile ends with 1
namespace drive {

void AddSilenceOptions(QCommandLineParser& parser);
// Runs the sub-command given after `startUp`; its exit code. nullopt when none was given.
std::optional<int> RunSilence(const QCommandLineParser& parser,
                              const std::function<void()>& startUp);

inline constexpr const char* kSilenceUsage =
    "--silence-devices, --silence-profiles, --silence-watch NAME [--from-file AUDIO]";

}  // namespace drive
