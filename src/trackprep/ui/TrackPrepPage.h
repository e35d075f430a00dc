#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "settings/WindowSettings.h"
#include "trackprep/PageSettings.h"
#include "trackprep/Presets.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

class QCheckBox;
class QPainter;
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

  // The settings the preferences do not keep, shown without running the controls'
  // handlers; the length field and its time follow the box and the text.
  void showSettings(const ProcessOverlaps::PageSettings& settings);
  // The preset menu's rows, names as they are; no row selected afterwards.
  void setPresetRows(const std::vector<trackprep::MenuRow>& rows);
  // Selects a row of the preset menu (-1: none) and applies its preset, as choosing it does.
  void selectPresetRow(int row);
  void setPresetButtons(bool save, bool remove, bool rename);
  // What rebuilds both preset menus (this page's and the Podcasts page's) from the list;
  // without one the page rebuilds its own.
  void setPresetMenusRebuilder(std::function<void()> rebuild) { rebuild_ = std::move(rebuild); }
  void RebuildTrackPrepPresetMenu();
  // The page's settings as a preset would take them: the five sliders, the length limit
  // (its leading whole number) and its box.
  Module1::TPPreset CurrentPresetSettings() const;

  // The running state of a run (settings locked, "Cancel") and the idle state after it.
  void showRunning();
  void showIdle();
  // The results list.
  void clearResults();
  void appendResult(const QStringList& cells);
  int resultCount() const;
  // The file in work (-1: left as it is) of the run's files: labels, then the progress bar.
  void showProgress(qint64 current, qint64 total);
  // Chooses a row of the track-source menu without running its handlers (the page
  // settings already hold it).
  void selectPlaylistRow(int row);

  // Files and folders dropped on the page become the selection a run works on, and the
  // track-source menu goes to the selection's row.
  void DropObject(const QStringList& paths);
  // The chooser of audio files a run over an empty selection opens; the chosen files,
  // none after Cancel.
  QStringList chooseAudioFiles();

  // The run's buttons; the File menu's process item does what Process does.
  void ProcessButton_Action();
  void RemovePropertiesButton_Action();
  void GetPreviousProcessButton_Action();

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
  friend class NewPreset;
  QSlider* slider(Preferences::TrackPrepSlider slider) const;
  QLabel* valueLabel(Preferences::TrackPrepSlider slider) const;
  // The controls a run disables and its end enables again.
  QList<QWidget*> settingsLockedDuringRun() const;
  void makePresetRow();
  void makeSliders();
  void makeLengthLimit();
  void makeResults();
  void makeProcessing();
  void applyTabOrder();
  void connectHandlers();
  void connectSettingHandlers();
  void connectPresetButtons();
  void connectRunHandlers();

  // The settings controls' handlers.
  void SliderValueChanged(Preferences::TrackPrepSlider slider);
  void MaxTrimBox_Action();
  void MaxLengthField_TextChange();
  void SaveRule();
  void TrackPrepPresetMenu_Change();
  void TrackPrepPlaylistMenu_Change();
  void OpenWording();
  bool OverlapListBox_CellBackgroundPaint(QPainter& g, int row, int column) const;
  // Sets a slider as code: the value, then its handler, which runs even when the value
  // stays.
  void setSlider(Preferences::TrackPrepSlider slider, int value);
  void setMaxTrimBox(bool checked);
  void setMaxLengthText(const QString& text);
  // The preset menu's row kept in the page settings, as the presets file saves it.
  void keepPresetRow();

  // The preset buttons.
  void TrackPrepPresetSaveButton_Action();
  void TrackPrepPresetAddButton_Action();
  void TrackPrepPresetRemoveButton_Action();
  void TrackPrepPresetRenameButton_Action();
  // The user preset the preset menu's row names; nullptr for none.
  Module1::TPPreset* selectedPreset() const;
  void storeCurrentSettings(Module1::TPPreset& preset) const;

  QWidget* page_;
  std::function<void()> rebuild_;
};
