#pragma once

#include <QtGlobal>
#include <functional>

class QCommandLineParser;

// qs-drive's track-prep sub-commands, the operations of the Track Prep and Track
// Properties Backup pages without a window:
//   --prep [--preset NAME] [--remove | --ramp SECONDS] [--playlist NAME | FILE...]
//                     one run over the files (as the selection) or the playlist, with the
//                     settings of the preferences and presets files or the named preset;
//                     each results row's eight columns TAB-joined on standard output; 0
//                     when the run ended, 1 when it could not start (no such preset or
//                     playlist), 2 on a usage error
//   --snapshot FILE   a snapshot of the library's track properties, without its dialog
//   --restore FILE    a restore from a snapshot, without its dialog
// The last two print their report's lines and end with 0, or 1 on failure. All of them
// end with 3 while the application runs for the station, as --build does.
namespace drive {

// Adds the sub-commands' options to the driver's parser.
void AddTrackPrepOptions(QCommandLineParser& parser);
// True when the command line asks for one of them.
bool WantsTrackPrep(const QCommandLineParser& parser);
// How many positional arguments the command line may hold for these sub-commands (0 when
// it asks for none of them).
qsizetype TrackPrepPositionalArguments(const QCommandLineParser& parser);
// Runs the sub-command asked for: `startUp` is the driver's start-up, done once the
// arguments have been checked. Returns the exit code.
int RunTrackPrep(const QCommandLineParser& parser, const std::function<void()>& startUp);

}  // namespace drive
