/*
 * Supplies the track selection and takes it apart again. On the Linux side, dropped files are held
 * in one shared state, and LinuxSelectionText joins them, or the chooser's answer when none are
 * held, into a tab-separated text that is registered as the music application's selection source.
 * GetSelection asks the music application for that text and shows a dialog if it is one of the
 * known failure texts. AllSelectedTracks and FirstSelectedTrack then split a good result into
 * paths, so the text's format ties both halves together.
 */
#include "trackprep/Selection.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

#include "engine/builder/DJLaunch.h"
#include "log/Logging.h"
#include "log/VisibleText.h"
#include "platform/MusicApp.h"
#include "store/Module1.h"
#include "store/StateReset.h"
#include "store/SystemServices.h"
#include "store/Utilities.h"
#include "trackprep/PageSettings.h"
#include "trackprep/TrackPrepRun.h"

namespace trackprep {
namespace {

struct SelectionState {
  QStringList held;
  SelectionChooser chooser;
  bool interactive = false;
};

// A local static is built at first use, so the state is ready even for code that runs during
// static initialization.
SelectionState& state() {
  static SelectionState s;
  return s;
}

const QString kMissingValue = QStringLiteral("missing value");

// A path that would break the result text apart, or read as a track without a file.
bool unusablePath(const QString& path) {
  // Tabs separate the paths in the text, and the two functions that split it delete "missing
  // value" wherever it stands, in any letter case, so a path holding those words would come out
  // changed.
  return path.contains(u'\t') || path.contains(u'\r') || path.contains(u'\n') ||
         path.contains(kMissingValue, Qt::CaseInsensitive);
}

}  // namespace

void HoldDroppedFiles(const QStringList& paths) {
  QStringList held;
  for (const QString& path : paths) {
    // A path that is no folder is kept whatever its type; the audio test applies to files found
    // inside a dropped folder.
    if (!QFileInfo(path).isDir()) {
      held << path;
      continue;
    }
    QStringList found;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      if (Module1::isValidAudioType(file)) found << file;
    }
    // QDirIterator promises no order. Sorting within each folder gives a fixed one and still keeps
    // the order in which the items were dropped.
    std::sort(found.begin(), found.end());
    held << found;
  }
  state().held = held;
  // The dropped files become the track source.
  ProcessOverlaps::Page().TrackPrepPlaylistMenu = 0;
  ProcessOverlaps::Page().playlist.clear();
}

QStringList HeldFiles() { return state().held; }

void ReleaseHeldFiles() { state().held.clear(); }

void SetSelectionChooser(SelectionChooser chooser) { state().chooser = std::move(chooser); }

// The earlier value is restored by the destructor, so an inner scope that ends, even through an
// exception, leaves an outer scope's setting in force.
InteractiveSelection::InteractiveSelection(bool interactive) : previous_(state().interactive) {
  state().interactive = interactive;
}

InteractiveSelection::~InteractiveSelection() { state().interactive = previous_; }

QString LinuxSelectionText() {
  SelectionState& s = state();
  QStringList paths = s.held;
  // Held files take precedence; the chooser is asked when nothing is held and an interactive scope
  // is open. Otherwise the text stays empty.
  if (paths.isEmpty() && s.interactive && s.chooser) paths = s.chooser();
  QString text;
  for (const QString& path : paths) {
    if (unusablePath(path)) {
      Logging::LogError(QStringLiteral("Track prep: a selected path was left out: ") +
                        Logging::VisibleText(path));
      continue;
    }
    // The last path gets a tab too: /a.mp3 and /b.mp3 give two paths and two tabs.
    // FirstSelectedTrack relies on this when it cuts off the final character.
    text += path + u'\t';
  }
  return text;
}

void RegisterLinuxSelection() {
  // The requested kind is ignored, so Music and iTunes get the same answer, built from the state
  // at the time of each request.
  platform::MusicApp::setSelectionSource(
      [](platform::MusicAppKind) { return LinuxSelectionText(); });
}

void ResetSelection() {
  state().held.clear();
  state().chooser = {};
  state().interactive = false;
}

}  // namespace trackprep

namespace ProcessOverlaps {
namespace {

const QString kAutomationITunes = QStringLiteral(
    "Please make sure your selection in iTunes contains all valid audio files. Check System "
    "Preferences-->Security & Privacy-->Privacy-->Automation to make sure Quillstone Scheduler "
    "is allowed to control iTunes.");
const QString kAutomationMusic = QStringLiteral(
    "Please make sure your selection in Music contains all valid audio files. Check System "
    "Preferences-->Security & Privacy-->Privacy-->Automation to make sure Quillstone Scheduler "
    "is allowed to control Music.");
const QString kSmallerSelection = QStringLiteral(
    "Try a smaller selection or if your files are on a network volume, try processing local "
    "files only.");

// One failure text and the dialog it gives.
struct Failure {
  const char* result;
  bool automation;  // AutomationQuestion rather than Alert
  QString message;
  QString explanation;
};

// The dialog of a failure text (letter case ignored), after the page went idle; false for
// a result that is no failure.
bool showFailure(const QString& result, SelectionCaller caller) {
  const QString musicError = QStringLiteral("Music gave an error trying to get a selection");
  const bool automationITunes = Module1::CurrentOSMinorVersion >= 14;
  // Built anew on each call because the wording and the kind of dialog depend on the caller and
  // the system version.
  const Failure failures[] = {
      {"iTunes unable to return location", automationITunes,
       QStringLiteral("iTunes gave an error trying to get a selection"),
       automationITunes ? kAutomationITunes
                        : QStringLiteral("Please make sure your selection in iTunes contains all "
                                         "valid audio files.")},
      {"Music unable to return location", true,
       caller == SelectionCaller::Run ? musicError
                                      : QStringLiteral("Music didn't provide a selection"),
       kAutomationMusic},
      {"Music gave an error", true, musicError, kAutomationMusic},
      {"Failed to get from iTunes after 5 minutes", false,
       QStringLiteral("iTunes didn't complete the request after 5 mins"), kSmallerSelection},
      {"Failed to get from Music after 5 minutes", false,
       QStringLiteral("Music didn't complete the request after 5 mins"), kSmallerSelection},
  };
  for (const Failure& failure : failures) {
    // The whole text must match, so a path that merely contains one of these phrases still counts
    // as a selection.
    if (result.compare(QLatin1String(failure.result), Qt::CaseInsensitive) != 0) continue;
    EnableInterface();
    if (failure.automation) {
      Module1::AutomationQuestion(failure.message, failure.explanation, 1);
    } else {
      Module1::Alert(failure.message, failure.explanation, 1);
    }
    return true;
  }
  return false;
}

}  // namespace

std::optional<QString> GetSelection(SelectionCaller caller) {
  Module1::iTunesBusy(true);
  QString result;
  try {
    result = platform::MusicApp::instance().selection(
        Module1::UseMusicAPI ? platform::MusicAppKind::Music : platform::MusicAppKind::iTunes);
  } catch (...) {
    // The busy state is ended on both ways out, here before the exception travels on and below
    // before a dialog can open.
    Module1::iTunesBusy(false);
    throw;
  }
  Module1::iTunesBusy(false);
  if (showFailure(result, caller)) return std::nullopt;
  // An empty selection comes back as an empty string; nullopt means that a failure was shown and
  // the page is already idle.
  return result;
}

QStringList AllSelectedTracks(const QString& text) {
  QString tracks = text;
  tracks.remove(QStringLiteral("missing value"), Qt::CaseInsensitive);
  tracks = tracks.trimmed();
  if (tracks.isEmpty()) return {};
  // A missing track between two others leaves an empty entry: /a.mp3, missing value, /b.mp3 gives
  // three items, the middle one empty.
  return tracks.split(u'\t');
}

QString FirstSelectedTrack(const QString& text) {
  QString tracks = text;
  tracks.remove(QStringLiteral("missing value"), Qt::CaseInsensitive);
  // Removes the closing tab, so the text must still have it. If the first track was a missing
  // value, the result is empty even when others follow.
  tracks.chop(1);
  QString first = tracks.section(u'\t', 0, 0);
  if (first.startsWith(QStringLiteral("alias "), Qt::CaseInsensitive)) first.remove(0, 6);
  return first;
}

}  // namespace ProcessOverlaps

namespace {

[[maybe_unused]] const bool kStateResetRegistered = store::RegisterReset(
    store::ResetRank::Records, "track prep selection", &trackprep::ResetSelection);

// The Linux music application answers with what the page holds from start-up on.
[[maybe_unused]] const bool kSelectionRegistered = (trackprep::RegisterLinuxSelection(), true);

}  // namespace
