#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

class QCommandLineParser;

// qs-drive's podcast sub-commands, the Podcasts page's operations without a window:
//   --podcasts                 one line per channel: its position, Name, Serial, URL,
//                              episode count, selected episode ("idx. title" or "-"), that
//                              episode's state and FeedLastChecked (TAB-joined)
//   --podcast-add NAME URL     a new channel as "+" makes it, named NAME, URL typed into the
//                              address field and Get pressed; waits for the feed and the
//                              artwork (2 minutes at most) and saves; the channel's line
//                              and its episodes; 0 when a feed was taken
//   --podcast-get NAME|--all   Get for the channel (or every channel); waits and saves; 0
//                              when every channel took a feed
//   --podcast-download NAME [--idx N]
//                              the Size click on the selected episode (or the one of feed
//                              number N), run to the end of its handler, track preparation
//                              included; its path and size; 0 when the download was
//                              accepted or the file was complete already
//   --podcast-run SECONDS      the podcast timer for that long, then the save of all
//                              channels
// NAME is a channel's Name, letter case ignored (the first of the list). Message boxes are
// printed on standard error, so is the log. All of them end with 3 while the application
// runs for the station, with 2 on a usage error.
namespace drive {

// Adds the sub-commands' options to the driver's parser.
void AddPodcastOptions(QCommandLineParser& parser);
// How many positional arguments the command line may hold for these sub-commands.
qsizetype PodcastPositionalArguments(const QCommandLineParser& parser);
// Runs the podcast sub-command given, with `startUp` (the driver's start-up) once the
// arguments have been checked; its exit code. nullopt when none of them was given.
std::optional<int> RunPodcasts(const QCommandLineParser& parser,
                               const std::function<void()>& startUp);

// How the sub-commands are named in the driver's usage line.
inline constexpr const char* kPodcastUsage =
    "--podcasts, --podcast-add NAME URL, --podcast-get NAME|--all, "
    "--podcast-download NAME [--idx N], --podcast-run SECONDS";

}  // namespace drive
