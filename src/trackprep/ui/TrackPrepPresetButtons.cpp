// The preset buttons of the Track Prep page: Save, Add ("+"), Remove ("-") and Rename
// ("…"). They change the user presets, and each change reaches the presets file through the
// store list, so a file that could not be read this run is never written over.
#include <QLabel>

#include "store/Stores.h"
#include "trackprep/Presets.h"
#include "trackprep/ui/NewPreset.h"
#include "trackprep/ui/TrackPrepPage.h"

namespace {

void savePresets() { store::SaveStores({trackprep::kPresetsStore}); }

}  // namespace

void TrackPrepPage::connectPresetButtons() {
  connect(TrackPrepPresetSaveButton, &QAbstractButton::clicked, this,
          [this] { TrackPrepPresetSaveButton_Action(); });
  connect(TrackPrepPresetAddButton, &QAbstractButton::clicked, this,
          [this] { TrackPrepPresetAddButton_Action(); });
  connect(TrackPrepPresetRemoveButton, &QAbstractButton::clicked, this,
          [this] { TrackPrepPresetRemoveButton_Action(); });
  connect(TrackPrepPresetRenameButton, &QAbstractButton::clicked, this,
          [this] { TrackPrepPresetRenameButton_Action(); });
}

Module1::TPPreset* TrackPrepPage::selectedPreset() const {
  const int row = TrackPrepPresetMenu->listIndex();
  if (row < 0) return nullptr;
  return const_cast<Module1::TPPreset*>(
      trackprep::FindPreset(Module1::TrackPrepPresets, TrackPrepPresetMenu->rowText(row)));
}

void TrackPrepPage::TrackPrepPresetSaveButton_Action() {
  if (Module1::TPPreset* preset = selectedPreset()) storeCurrentSettings(*preset);
  TrackPrepPresetSaveButton->setEnabled(false);
  savePresets();
}

void TrackPrepPage::TrackPrepPresetAddButton_Action() {
  NewPreset dialog(*this);
  dialog.exec();
  if (TrackPrepPresetMenu->listIndex() <= trackprep::kPresetSeparatorRow) return;
  TrackPrepPresetRemoveButton->setEnabled(true);
  TrackPrepPresetRenameButton->setEnabled(true);
  savePresets();
}

void TrackPrepPage::TrackPrepPresetRemoveButton_Action() {
  auto& presets = Module1::TrackPrepPresets;
  if (const Module1::TPPreset* preset = selectedPreset()) {
    presets.erase(presets.begin() + (preset - presets.data()));
    RebuildTrackPrepPresetMenu();
  }
  savePresets();
}

void TrackPrepPage::TrackPrepPresetRenameButton_Action() {
  NewPreset dialog(*this);
  const int row = TrackPrepPresetMenu->listIndex();
  dialog.TextField1->setText(row >= 0 ? TrackPrepPresetMenu->rowText(row) : QString());
  dialog.TextField1->selectAll();
  dialog.Label1->setText(NewPreset::kRenamePrompt);
  // Cancel changes nothing: the preset keeps its settings, Save its state and the file
  // stays as it is. OK has stored the page's settings under the new name.
  if (dialog.exec() != QDialog::Accepted) return;
  if (TrackPrepPresetMenu->listIndex() > trackprep::kPresetSeparatorRow) {
    TrackPrepPresetRemoveButton->setEnabled(true);
    TrackPrepPresetRenameButton->setEnabled(true);
  }
  if (Module1::TPPreset* preset = selectedPreset()) storeCurrentSettings(*preset);
  TrackPrepPresetSaveButton->setEnabled(false);
  savePresets();
}
