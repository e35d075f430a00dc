/*
 * Runs track prep over files or a playlist, and writes or restores snapshots of the track
 * properties, printing the results as text. RunTrackPrep turns the arguments into a PrepRequest or
 * a path, refuses bad combinations and a station already in use, and only then calls the start-up.
 * prep() copies the request into the global page settings that ProcessiTunesSelection works from,
 * and waits in an event loop for its callback. Snapshot and restore run as plain calls that report
 * through a display object. Exit code 2 is a usage error, 3 a running application, 1 a failure
 * after start-up.
 */
#include "support/DriveTrackPrep.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <limits>
#include <optional>
#include <variant>

#include "app/InstanceLock.h"
#include "app/StartWithoutWindow.h"
#include "library/MenuLists.h"
#include "library/PlaylistList.h"
#include "store/Module1.h"
#include "trackprep/BackupDisplay.h"
#include "trackprep/PageSettings.h"
#include "trackprep/Presets.h"
#include "trackprep/ProcessOverlaps.h"
#include "trackprep/Restore.h"
#include "trackprep/Selection.h"
#include "trackprep/Snapshots.h"
#include "trackprep/TrackPrepDisplay.h"
#include "trackprep/TrackPrepRun.h"

namespace drive {

namespace {

const QString kPrep = QStringLiteral("prep");
const QString kPreset = QStringLiteral("preset");
const QString kRemove = QStringLiteral("remove");
const QString kRamp = QStringLiteral("ramp");
const QString kPlaylist = QStringLiteral("playlist");
const QString kSnapshot = QStringLiteral("snapshot");
const QString kRestore = QStringLiteral("restore");

// The Track Prep page as plain text: each results row on standard output as it arrives.
class PrintedTrackPrepDisplay : public ProcessOverlaps::RecordingTrackPrepDisplay {
 public:
  void AppendResult(const QStringList& cells) override {
    // The base class keeps its own record of the run, which prep() consults afterwards, so it is
    // called before the row is printed.
    RecordingTrackPrepDisplay::AppendResult(cells);
    app::printLine(cells.join(u'\t'));
  }
};

// The Track Properties Backup page as plain text: the report's lines on standard output.
class PrintedBackupDisplay : public SaveRestoreResources::RecordingBackupDisplay {
 public:
  void AppendReport(const QString& line) override { app::printLine(line); }
};

int usage(const QString& text) {
  app::printLine(text, stderr);
  return 2;
}

// For names that can be checked only after the start-up, such as presets and playlists: exit code
// 1, where usage() gives 2.
int cannotStart(const QString& text) {
  app::printLine(text, stderr);
  return 1;
}

// What --prep asks for, checked before anything starts.
struct PrepRequest {
  // Stays at processing unless --remove or --ramp chooses another mode; readPrep refuses the two
  // together.
  int mode = ProcessOverlaps::kModeProcess;
  int ramp = 0;  // tenths, for --ramp
  // Unset means that the preset saved with the page applies.
  std::optional<QString> preset;
  std::optional<QString> playlist;
  QStringList files;
};

// The ramp as the ramp dialog takes it: at most two digits, a point and one digit.
std::optional<int> rampTenths(const QString& text) {
  // Both parts are optional, so "7", "7." and ".5" all match, while "100" and "1.25" don't.
  static const QRegularExpression kRampText(QStringLiteral("^(\\d{0,2})(?:\\.(\\d)?)?$"));
  const QRegularExpressionMatch match = kRampText.match(text);
  // The pattern also matches an empty text, hence the separate test.
  if (text.isEmpty() || !match.hasMatch()) return std::nullopt;
  // A missing part converts to 0: "12.5" gives 12 * 10 + 5 = 125 tenths, "7" gives 70 and ".5"
  // gives 5.
  return match.captured(1).toInt() * 10 + match.captured(2).toInt();
}

// Returns the request, or the text of the usage error when the options don't fit together. It
// touches no global state, so it can run before the start-up.
std::variant<PrepRequest, QString> readPrep(const QCommandLineParser& parser) {
  PrepRequest request;
  if (parser.isSet(kRemove) && parser.isSet(kRamp))
    return QStringLiteral("Give one of --remove and --ramp SECONDS.");
  if (parser.isSet(kRemove)) request.mode = ProcessOverlaps::kModeRemove;
  if (parser.isSet(kRamp)) {
    const std::optional<int> ramp = rampTenths(parser.value(kRamp));
    if (!ramp)
      return QStringLiteral("Bad ramp \"%1\": give seconds as 99.9.").arg(parser.value(kRamp));
    request.mode = ProcessOverlaps::kModeSetRamp;
    request.ramp = *ramp;
  }
  if (parser.isSet(kPreset)) request.preset = parser.value(kPreset);
  // Relative names are resolved against the current directory here, before the start-up runs.
  for (const QString& file : parser.positionalArguments())
    request.files << QFileInfo(file).absoluteFilePath();
  if (parser.isSet(kPlaylist)) {
    if (!request.files.isEmpty()) return QStringLiteral("Give --playlist NAME or files, not both.");
    request.playlist = parser.value(kPlaylist);
  }
  return request;
}

// The preset menu's row of the preset named `name` (letter case ignored); -1 for none.
int presetRow(const QString& name) {
  const std::vector<trackprep::MenuRow> rows =
      trackprep::TrackPrepPresetMenuRows(Module1::TrackPrepPresets);
  for (size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].separator && rows[i].text.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

// The library's name of the playlist `name` (letter case ignored), once the playlist
// list has been read; none when the library has no such playlist.
std::optional<QString> libraryPlaylist(const QString& name) {
  Module1::GetPlayLists(false);
  // The list is read on another thread. Handling events here lets work posted to this thread run
  // while it waits, and the short sleep keeps the loop from using a whole processor core.
  while (ThreadsMod::GetPLThreadA && ThreadsMod::GetPLThreadA->busy()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }
  // Returns the library's own spelling, not the one typed; prep() looks it up again with a search
  // that heeds letter case.
  for (const QString& playlist : Module1::ExistingPlaylists)
    if (playlist.compare(name, Qt::CaseInsensitive) == 0) return playlist;
  return std::nullopt;
}

int prep(const PrepRequest& request) {
  // The start-up read the presets file, as the window's does: its saved row is applied.
  int row = ProcessOverlaps::Page().TrackPrepPresetMenu;
  if (request.preset) {
    row = presetRow(*request.preset);
    if (row < 0) return cannotStart(QStringLiteral("No preset \"%1\".").arg(*request.preset));
  }
  // A negative saved row means that no preset is chosen, and the settings stay as the start-up
  // left them.
  if (row >= 0) ProcessOverlaps::SelectPreset(row);

  // The files as a drop holds them, which also chooses the selection's row.
  trackprep::HoldDroppedFiles(request.files);
  ProcessOverlaps::PageSettings& page = ProcessOverlaps::Page();
  // Cleared first, so that a playlist the page held before can't take part in a run over files.
  page.TrackPrepPlaylistMenu = 0;
  page.playlist.clear();
  if (request.playlist) {
    const std::optional<QString> playlist = libraryPlaylist(*request.playlist);
    if (!playlist) return cannotStart(QStringLiteral("No playlist \"%1\".").arg(*request.playlist));
    // Row 0 stands for no playlist, so the first playlist in the list is row 1.
    page.TrackPrepPlaylistMenu = int(Module1::ExistingPlaylists.indexOf(*playlist)) + 1;
    page.playlist = *playlist;
  }
  // Passed through a global that is left untouched in the other modes.
  if (request.mode == ProcessOverlaps::kModeSetRamp) ProcessOverlaps::ramp = request.ramp;

  PrintedTrackPrepDisplay display;
  ProcessOverlaps::SetTrackPrepDisplay(&display);
  QEventLoop loop;
  // The callback ends the loop below. quit() has no effect before exec() has started, so the
  // callback has to arrive from the event loop and not during this call.
  ProcessOverlaps::ProcessiTunesSelection(request.mode, QString(), false, [&loop] { loop.quit(); });
  loop.exec();
  // The display is a local object, so the module must let go of its address before this function
  // returns.
  ProcessOverlaps::SetTrackPrepDisplay(nullptr);
  // Success means that the display was told the run had started; the outcome of single files
  // doesn't enter the exit code.
  return display.calls.contains(QStringLiteral("ShowRunning")) ? 0 : 1;
}

int snapshot(const QString& path) {
  PrintedBackupDisplay display;
  return SaveRestoreResources::SnapshotTrackProperties(
             path, SaveRestoreResources::SnapshotRoadInUse(), display)
             ? 0
             : 1;
}

int restore(const QString& path) {
  PrintedBackupDisplay display;
  return SaveRestoreResources::RestoreTrackProperties(path, display) ? 0 : 1;
}

}  // namespace

void AddTrackPrepOptions(QCommandLineParser& parser) {
  // --prep takes no value itself: its files are the positional arguments.
  parser.addOptions({
      {kPrep, "Run track prep over FILE... or --playlist NAME."},
      {kPreset, "With --prep: the preset to run with.", "NAME"},
      {kRemove, "With --prep: remove the files' properties."},
      {kRamp, "With --prep: set the files' ramp to SECONDS.", "SECONDS"},
      {kPlaylist, "With --prep: the playlist to run over.", "NAME"},
      {kSnapshot, "Snapshot the library's track properties into FILE.", "FILE"},
      {kRestore, "Restore track properties from the snapshot FILE.", "FILE"},
  });
}

// Also true for --preset, --remove, --ramp or --playlist without --prep, so that RunTrackPrep gets
// to answer them with a usage error.
bool WantsTrackPrep(const QCommandLineParser& parser) {
  for (const QString& option : {kPrep, kPreset, kRemove, kRamp, kPlaylist, kSnapshot, kRestore})
    if (parser.isSet(option)) return true;
  return false;
}

qsizetype TrackPrepPositionalArguments(const QCommandLineParser& parser) {
  // No limit with --prep, even beside --playlist; readPrep then refuses the mix with its own
  // message.
  return parser.isSet(kPrep) ? std::numeric_limits<qsizetype>::max() : 0;
}

int RunTrackPrep(const QCommandLineParser& parser, const std::function<void()>& startUp) {
  const int commands =
      int(parser.isSet(kPrep)) + int(parser.isSet(kSnapshot)) + int(parser.isSet(kRestore));
  if (commands != 1) return usage(QStringLiteral("Give one of --prep, --snapshot and --restore."));
  std::optional<PrepRequest> request;
  if (parser.isSet(kPrep)) {
    std::variant<PrepRequest, QString> read = readPrep(parser);
    if (const QString* error = std::get_if<QString>(&read)) return usage(*error);
    request = std::get<PrepRequest>(read);
  } else if (parser.isSet(kPreset) || parser.isSet(kRemove) || parser.isSet(kRamp) ||
             parser.isSet(kPlaylist)) {
    return usage(QStringLiteral("--preset, --remove, --ramp and --playlist go with --prep."));
  }
  // For --prep this reads the unset --restore and gives an empty path, which is why the test below
  // looks at the request first.
  const QString path = parser.value(parser.isSet(kSnapshot) ? kSnapshot : kRestore);
  if (!request && path.isEmpty())
    return usage(QStringLiteral("--snapshot and --restore need a FILE."));
  // The application would write the same audio files and show the same pages.
  if (app::InstanceLock::heldByAnother()) {
    app::printLine(Module1::KVDisplayName +
                       QStringLiteral(" is running for this station; use its Track Prep and "
                                      "Track Properties Backup pages."),
                   stderr);
    return 3;
  }
  // All checks that need no loaded data are done by now; names of presets and playlists are looked
  // up afterwards.
  startUp();
  if (request) return prep(*request);
  return parser.isSet(kSnapshot) ? snapshot(path) : restore(path);
}

}  // namespace drive
