#include "trackprep/Selection.h"

#include "platform/MusicApp.h"
#include "store/StateReset.h"

namespace trackprep {
namespace {

struct SelectionState {
  QStringList held;
  SelectionChooser chooser;
  bool interactive = false;
};

SelectionState& state() {
  static SelectionState s;
  return s;
}

}  // namespace

void HoldDroppedFiles(const QStringList& paths) { state().held = paths; }

QStringList HeldFiles() { return state().held; }

void ReleaseHeldFiles() { state().held.clear(); }

void SetSelectionChooser(SelectionChooser chooser) { state().chooser = std::move(chooser); }

InteractiveSelection::InteractiveSelection(bool interactive) : previous_(state().interactive) {
  state().interactive = interactive;
}

InteractiveSelection::~InteractiveSelection() { state().interactive = previous_; }

QString LinuxSelectionText() { return {}; }

void RegisterLinuxSelection() {
  platform::MusicApp::setSelectionSource([](platform::MusicAppKind) { return LinuxSelectionText(); });
}

void ResetSelection() {
  state().held.clear();
  state().chooser = {};
  state().interactive = false;
}

}  // namespace trackprep

namespace ProcessOverlaps {

std::optional<QString> GetSelection(SelectionCaller) { return QString(); }

QStringList AllSelectedTracks(const QString&) { return {}; }

QString FirstSelectedTrack(const QString&) { return {}; }

}  // namespace ProcessOverlaps

namespace {

[[maybe_unused]] const bool kStateResetRegistered = store::RegisterReset(
    store::ResetRank::Records, "track prep selection", &trackprep::ResetSelection);

}  // namespace
