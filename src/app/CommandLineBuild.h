#pragma once

#include <QString>

// `quillstone-scheduler --build NAME [--slot N] [--to-file PATH]`: one build of one
// program without a window, as the window's Build Now starts it.
namespace app {

// Exit codes of a command-line build.
enum BuildExit {
  kBuildWroteFile = 0,     // the hand-off, program file or bundle was written
  kBuildWroteNothing = 1,  // the build ended without writing a file
  kBuildBadArguments = 2,  // unknown program, bad slot
  kBuildBusy = 3,          // another build of this instance is running
};

// What the command line asked for. slotText is empty when --slot was not given.
struct BuildRequest {
  QString program;  // a program's name (letter case ignored) or its number as --list prints it
  QString slotText;
  QString outputFile;  // empty: the DJ's hand-off file
};

// Does the start-up a build needs, runs the build, printing each log line as it is
// logged and then one outcome line, and returns the exit code.
int RunCommandLineBuild(const BuildRequest& request);

}  // namespace app
