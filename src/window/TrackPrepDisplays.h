#pragma once

#include "trackprep/BackupDisplay.h"
#include "trackprep/TrackPrepDisplay.h"

class ProgramList;

// What track-prep runs, the ramp dialog and the read-back show through the window: the
// Track Prep page, toolbar item 8 and the File menu's process item.
class WindowTrackPrepDisplay : public ProcessOverlaps::TrackPrepDisplay {
 public:
  explicit WindowTrackPrepDisplay(ProgramList& window) : window_(window) {}
  void ClearFocus() override;
  void ShowRunning() override;
  void ShowIdle() override;
  void ShowTrackPrepPage() override;
  void SetToolbarCaption(const QString& caption) override;
  void SetProcessMenuText(const QString& text) override;
  void ClearResults() override;
  void AppendResult(const QStringList& cells) override;
  int ResultCount() const override;
  void ShowProgress(qint64 current, qint64 total) override;
  void SetSliderValue(Preferences::TrackPrepSlider slider, int value) override;
  void ShowSettings(const ProcessOverlaps::PageSettings& settings) override;
  void SelectPresetRow(int row) override;
  void SelectPlaylistRow(int row) override;
  void AskRamp() override;

 private:
  ProgramList& window_;
};

// What snapshots and restores of track properties show through the window: the Track
// Properties Backup page, toolbar item 11 and the page's file dialogs.
class WindowBackupDisplay : public SaveRestoreResources::BackupDisplay {
 public:
  explicit WindowBackupDisplay(ProgramList& window) : window_(window) {}
  QString ChooseSnapshotToSave() override;
  QString ChooseSnapshotToRestore() override;
  void InterfaceRunning(bool running) override;
  void ShowBackupPage() override;
  void ClearReport() override;
  void AppendReport(const QString& line) override;
  void ShowCounts(qint64 current, qint64 total) override;
  void ShowProgress(int value) override;
  void ShowFileName(const QString& name) override;

 private:
  ProgramList& window_;
};
