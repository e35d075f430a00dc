#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

#include "settings/WindowSettings.h"
#include "trackprep/PageSettings.h"

// What a track-prep run, a set-ramp, a read-back and the "tprp" and podcast requests show:
// the Track Prep page, toolbar item 8 and the File menu's process item. The window
// implements it; without a window the recording display keeps the calls.
namespace ProcessOverlaps {

// The page's two states and the texts that go with them.
inline const QString kToolbarIdle = QStringLiteral("Track Prep");
inline const QString kToolbarRunning = QStringLiteral("Track Prep\u2022");
inline const QString kProcessMenuIdle = QStringLiteral("Track Prep Process");
inline const QString kProcessMenuRunning = QStringLiteral("Cancel Track Prep Processing");

// The results list's eight columns: "#", "Status", "Overlap", "End Trim", "Fade Down",
// "Start Trim", "Fade Up", "File Path".
inline constexpr int kResultColumns = 8;

class TrackPrepDisplay {
 public:
  virtual ~TrackPrepDisplay() = default;

  // Takes the keyboard focus from whatever control holds it.
  virtual void ClearFocus() {}
  // The running state: "Cancel" on Process, the settings, presets, playlist menu, Remove
  // and the read-back button disabled (the Save button's state kept first in
  // TrackPrepPresetWasNotSaved).
  virtual void ShowRunning() = 0;
  // The idle state: "Process", the controls enabled as their rules say, curTrack1 "0",
  // progress 0, Save as TrackPrepPresetWasNotSaved says.
  virtual void ShowIdle() = 0;
  // Pushes toolbar item 8 and shows the Track Prep page.
  virtual void ShowTrackPrepPage() = 0;
  // Toolbar item 8's caption and the text of the File menu item `FileTrackPrepProcess`.
  virtual void SetToolbarCaption(const QString& caption) = 0;
  virtual void SetProcessMenuText(const QString& text) = 0;

  // Empties the results list and sorts it by column 0, ascending.
  virtual void ClearResults() = 0;
  // One row of kResultColumns cells at the end of the list.
  virtual void AppendResult(const QStringList& cells) = 0;
  // The rows the list holds.
  virtual int ResultCount() const = 0;
  // TotalTracks1 and the progress maximum (`total`), curTrack1 and the progress value
  // (`current`); the page writes both counts with the pattern "###,###,###".
  virtual void ShowProgress(qint64 current, qint64 total) = 0;

  // The settings controls after core code changed Page() or the sliders in
  // Preferences::Window(): one slider (its label follows), or the box, field and menus.
  virtual void SetSliderValue(Preferences::TrackPrepSlider slider, int value) = 0;
  virtual void ShowSettings(const PageSettings& settings) = 0;

  // The preset menu's row `row` is selected and its preset applied, as the user's choice
  // of it does. The core has already stored the row in Page().
  virtual void SelectPresetRow(int row) = 0;
  // The track-source menu's row `row` is selected (Page() already holds the row and the
  // playlist name it stands for).
  virtual void SelectPlaylistRow(int row) = 0;

  // The ramp dialog: sets ProcessOverlaps::ramp (-1 on Cancel) and
  // Module1::RampOnlyToNotYetSet as the user answered. Without a window nothing is asked.
  virtual void AskRamp() {}
};

// Keeps the calls in order and the rows appended; answers with the rows set beforehand.
class RecordingTrackPrepDisplay : public TrackPrepDisplay {
 public:
  void ClearFocus() override { calls << "ClearFocus"; }
  void ShowRunning() override { calls << "ShowRunning"; }
  void ShowIdle() override { calls << "ShowIdle"; }
  void ShowTrackPrepPage() override { calls << "ShowTrackPrepPage"; }
  void SetToolbarCaption(const QString& caption) override {
    toolbarCaption = caption;
    calls << "SetToolbarCaption " + caption;
  }
  void SetProcessMenuText(const QString& text) override {
    processMenuText = text;
    calls << "SetProcessMenuText " + text;
  }
  void ClearResults() override {
    rows.clear();
    calls << "ClearResults";
  }
  void AppendResult(const QStringList& cells) override { rows << cells; }
  int ResultCount() const override { return int(rows.size()); }
  void ShowProgress(qint64 current, qint64 total) override {
    lastCurrent = current;
    lastTotal = total;
  }
  void SetSliderValue(Preferences::TrackPrepSlider slider, int value) override {
    calls << QStringLiteral("SetSliderValue %1 %2").arg(int(slider)).arg(value);
  }
  void ShowSettings(const PageSettings& settings) override {
    shownSettings = settings;
    calls << "ShowSettings";
  }
  void SelectPresetRow(int row) override { calls << "SelectPresetRow " + QString::number(row); }
  void SelectPlaylistRow(int row) override {
    calls << "SelectPlaylistRow " + QString::number(row);
  }
  void AskRamp() override {
    calls << "AskRamp";
    if (rampAnswer) rampAnswer();
  }

  QStringList calls;
  QList<QStringList> rows;
  QString toolbarCaption, processMenuText;
  qint64 lastCurrent = -1, lastTotal = -1;
  PageSettings shownSettings;
  // What the ramp dialog does when asked (tests); none leaves the ramp as it is.
  std::function<void()> rampAnswer;
};

// The display track prep uses; a recording one until the window registers its own. The
// window keeps ownership of what it registers; nullptr restores the recording one.
void SetTrackPrepDisplay(TrackPrepDisplay* display);
TrackPrepDisplay& CurrentTrackPrepDisplay();
// The recording display used when none is registered.
RecordingTrackPrepDisplay& DefaultTrackPrepDisplay();

}  // namespace ProcessOverlaps
