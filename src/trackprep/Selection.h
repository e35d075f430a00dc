#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The music application's selection as track preparation asks for it. On Linux the
// selection is the set of files last dropped on the Track Prep page, held until a run over
// them ends; with none held, an interactive request opens the file chooser the page
// registers.
namespace trackprep {

// Holds the dropped files and folders as the selection: a folder gives its audio files at
// any depth, in path order. Replaces what was held before; the track source becomes the
// selection (row 0 of TrackPrepPlaylistMenu), which the page then shows.
void HoldDroppedFiles(const QStringList& paths);
// The files held, in the order they were dropped.
QStringList HeldFiles();
// Forgets the held files (a run over them has ended).
void ReleaseHeldFiles();

// The page's multi-file chooser of audio files; an empty list when it was cancelled.
using SelectionChooser = std::function<QStringList()>;
void SetSelectionChooser(SelectionChooser chooser);

// Whether the request being answered may open the chooser (the caller was started by the
// user); kept for the length of one request.
class InteractiveSelection {
 public:
  explicit InteractiveSelection(bool interactive);
  ~InteractiveSelection();
  InteractiveSelection(const InteractiveSelection&) = delete;
  InteractiveSelection& operator=(const InteractiveSelection&) = delete;

 private:
  bool previous_;
};

// The Linux selection's result text: the held files, else the chooser's when the request
// is interactive, else none. Paths holding TAB, CR, LF or "missing value" are left out
// (logged).
QString LinuxSelectionText();

// Registers LinuxSelectionText as the Linux music application's selection.
void RegisterLinuxSelection();

// Held files and the chooser back to none (tests).
void ResetSelection();

}  // namespace trackprep

namespace ProcessOverlaps {

// Who asks for the selection: the run or the read-back (one dialog's message differs).
enum class SelectionCaller { Run, ReadBack };

// Asks the music application for its selection with the busy marker around the call. A
// failure text (any letter case) returns the page to idle, shows its dialog (without a
// window: the error log) and gives none.
std::optional<QString> GetSelection(SelectionCaller caller);

// The run's reading: "missing value" removed, white space trimmed, split at TAB (empty
// entries inside kept).
QStringList AllSelectedTracks(const QString& text);
// The read-back's reading: the first track's location, "alias " removed.
QString FirstSelectedTrack(const QString& text);

}  // namespace ProcessOverlaps
