#pragma once

#include <QObject>
#include <optional>

#include "settings/WindowSettings.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
struct MenuFill;

// The Track Prep page (panel value 4): presets, trims, fades and overlaps of track preparation.
// The controls are members under their names, created in their order with their
// settings, then connected.
class TrackPrepPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit TrackPrepPage(QWidget* page);
  QWidget* page() const { return page_; }

  // The sliders whose values the window settings keep.
  void SetSliderValue(Preferences::TrackPrepSlider slider, int value);
  int SliderValue(Preferences::TrackPrepSlider slider) const;
  // The local path of the selected track: its "File Path" cell as an absolute path or a
  // file URL's path; none without a selection or for anything else (a web address, a
  // relative name, an empty cell).
  std::optional<QString> SelectedTrackPath() const;
  // The menu refill's playlist rows after the selected-tracks row, the choice kept by the
  // playlist's name.
  void FillPlaylistMenu(const MenuFill& fill);

  // Description and presets.
  QLabel* PresetsLabel = nullptr;
  QLabel* StaticText29 = nullptr;
  ui::PopupMenu* TrackPrepPresetMenu = nullptr;
  ui::BevelButton* TrackPrepPresetSaveButton = nullptr;
  ui::BevelButton* TrackPrepPresetAddButton = nullptr;
  ui::BevelButton* TrackPrepPresetRemoveButton = nullptr;
  ui::BevelButton* TrackPrepPresetRenameButton = nullptr;

  // The analysis sliders, each with its caption and value label. The preferences read and
  // restore the five slider values.
  QLabel* StartTrimLabel = nullptr;
  QSlider* StartTrimSlider = nullptr;
  QLabel* StaticText19 = nullptr;
  QLabel* FadeDownLabel = nullptr;
  QSlider* FadeTimeSlider = nullptr;
  QLabel* StaticText28 = nullptr;
  QLabel* MaxOverlapLabel = nullptr;
  QSlider* MaxOverlapCheckbox = nullptr;  // a slider, whatever its name says
  QLabel* StaticText20 = nullptr;
  QLabel* AddSecondsLabel = nullptr;
  QSlider* AddSecondsSlider = nullptr;
  QLabel* StaticText21 = nullptr;
  QLabel* ThresholdLabel = nullptr;
  QSlider* ThresholdSlider = nullptr;
  QLabel* StaticText22 = nullptr;

  // Length limit and override.
  QCheckBox* OverrideCheckbox = nullptr;
  ui::TextField* MaxLengthField = nullptr;
  QCheckBox* MaxTrimBox = nullptr;
  QLabel* LengthLimitTimeField = nullptr;  // a label showing the limit as a time
  QLabel* TrackPrepSecondsLabel = nullptr;

  // Progress and results.
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* curTrack1 = nullptr;
  QLabel* TotalTracks1 = nullptr;
  ui::Listbox* OverlapListBox = nullptr;

  // Track source and the processing buttons.
  QLabel* TrackSourceLabel = nullptr;
  ui::PopupMenu* TrackPrepPlaylistMenu = nullptr;
  QPushButton* GetPreviousProcessButton = nullptr;
  QLabel* LeaveLabel = nullptr;
  QPushButton* RemovePropertiesButton = nullptr;
  QPushButton* ProcessButton = nullptr;
  QLabel* LeaveLabel1 = nullptr;

 private:
  QSlider* slider(Preferences::TrackPrepSlider slider) const;
  void makePresetRow();
  void makeSliders();
  void makeLengthLimit();
  void makeResults();
  void makeProcessing();
  void applyTabOrder();
  void connectHandlers();

  QWidget* page_;
};
