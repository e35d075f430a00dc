#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

class QCommandLineParser;

// qs-drive's voicework sub-commands, the Intros & Outros page's operations without a
// window:
//   --voicework PLAYLIST [--voice NAME] [--outros] [--folder NAME] [--sort COLUMN]
//               [--descending]
//                  the import by the configured road, one search and one coverage scan
//                  in the folder the options name; each row's nine cells and five
//                  coverage tags, then "count" with the label and "headings" with the five
//                  headings, TAB-separated; 0 (an empty playlist too), 1 without a library
//                  or when the import failed
//   --add-voice-file COLUMN TEXT [--voice NAME] [--outros] [--folder NAME] [--edit]
//                  Add for the key of column 2 to 6; the new file's path; 1 when nothing
//                  was made; opened in the audio editor only with --edit
//   --set-ramp FILE SECONDS
//                  Set with SECONDS as the player's position; the new Ramp cell text and
//                  the database row of the file's URL, if any; 1 when nothing was written
//   --mix-preview TRACK VOICE (--intros | --outros)
//                  the preview mix on simulated players (50 ms ticks, the track's block,
//                  both files' lengths): the case, then one line per change
// All end with 2 on a usage error and 3 while the application runs for the station.
namespace drive {

inline constexpr const char* kVoiceworkUsage =
    "--voicework PLAYLIST, --add-voice-file COLUMN TEXT, --set-ramp FILE SECONDS, "
    "--mix-preview TRACK VOICE (--intros | --outros)";

void AddVoiceworkOptions(QCommandLineParser& parser);
// How many positional arguments these sub-commands take (0 when none is asked for).
qsizetype VoiceworkPositionalArguments(const QCommandLineParser& parser);
// The exit code of the sub-command asked for; none when the command line asks for none.
std::optional<int> RunVoicework(const QCommandLineParser& parser,
                                const std::function<void()>& startUp);

}  // namespace drive
