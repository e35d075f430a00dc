#pragma once

#include <functional>
#include <optional>

class QCommandLineParser;

// qs-drive's task sub-commands, the Tasks page's operations without a window:
//   --tasks                 one line per task: number, Name, enabled, start and stop date,
//                           Hour, Minute, DOTW and its steps (TAB-joined); the URL without
//                           its user part, never a user name or password
//   --due-tasks "YYYY-MM-DD HH:MM"
//                           the names that minute's scan would queue, in order
//   --run-task NAME         runs the task as Run Now does and prints the transfer's status
//                           and the shell command's exit status; 0 when every step that ran
//                           succeeded, 1 otherwise, 2 for no such task
//   --ca-file PATH, --known-hosts PATH
//                           with --run-task: the certificates and SFTP keys to trust
// The tasks are read, never saved. All of them end with 3 while the application runs for
// the station, with 2 on a usage error.
namespace drive {

void AddTaskOptions(QCommandLineParser& parser);
// Runs the task sub-command given after `startUp`; its exit code. nullopt when none was.
std::optional<int> RunTasks(const QCommandLineParser& parser, const std::function<void()>& startUp);

inline constexpr const char* kTaskUsage =
    "--tasks, --due-tasks \"YYYY-MM-DD HH:MM\", --run-task NAME [--ca-file PATH] "
    "[--known-hosts PATH]";

}  // namespace drive
