#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What a snapshot or a restore of track properties shows: the Track Properties Backup
// page, toolbar item 11 and the dialogs that choose the file. The window implements it;
// without a window the recording display keeps the calls.
namespace SaveRestoreResources {

class BackupDisplay {
 public:
  virtual ~BackupDisplay() = default;
  // The save dialog of a snapshot and the open dialog of a restore; empty when cancelled.
  virtual QString ChooseSnapshotToSave() = 0;
  virtual QString ChooseSnapshotToRestore() = 0;
  // The page's running state (Cancel enabled, the start buttons disabled, "Track
  // Properties Backup•") or its idle state (the reverse, progress 0, no file name).
  virtual void InterfaceRunning(bool running) = 0;
  // Pushes toolbar item 11 and shows the page.
  virtual void ShowBackupPage() = 0;
  virtual void ClearReport() = 0;
  // One line at the end of the report.
  virtual void AppendReport(const QString& line) = 0;
  // Entries examined or rows handled, and the rows of the snapshot restored; the page
  // writes them with the pattern "###,###,###", so 0 shows nothing.
  virtual void ShowCounts(qint64 current, qint64 total) = 0;
  // Progress out of kProgressMaximum.
  virtual void ShowProgress(int value) = 0;
  // The file name of the file handled last.
  virtual void ShowFileName(const QString& name) = 0;
};

inline constexpr int kProgressMaximum = 900;

// Keeps the report and the calls; the dialogs answer with the paths set beforehand.
class RecordingBackupDisplay : public BackupDisplay {
 public:
  QString ChooseSnapshotToSave() override { return saveAnswer; }
  QString ChooseSnapshotToRestore() override { return openAnswer; }
  void InterfaceRunning(bool running) override {
    calls << (running ? "InterfaceRunning true" : "InterfaceRunning false");
  }
  void ShowBackupPage() override { calls << "ShowBackupPage"; }
  void ClearReport() override {
    report.clear();
    calls << "ClearReport";
  }
  void AppendReport(const QString& line) override { report << line; }
  void ShowCounts(qint64 current, qint64 total) override {
    lastCurrent = current;
    lastTotal = total;
  }
  void ShowProgress(int value) override { lastProgress = value; }
  void ShowFileName(const QString& name) override { lastFileName = name; }

  QString saveAnswer, openAnswer;
  QStringList calls;
  QStringList report;
  qint64 lastCurrent = -1, lastTotal = -1;
  int lastProgress = -1;
  QString lastFileName;
};

// The display snapshots and restores use; a recording one until the window registers its
// own. The window keeps ownership of what it registers; nullptr restores the recording one.
void SetBackupDisplay(BackupDisplay* display);
BackupDisplay& CurrentBackupDisplay();

// The page's Cancel asks the running snapshot or restore to stop; each run clears it when
// it starts and when it ends.
extern bool cancelling;

// True from a run's running state to its idle state: the File menu's snapshot and restore
// items and a second run wait for it.
bool BackupRunning();
// The opening of every snapshot and restore: refused (logged, false) while one runs;
// otherwise the cancel request is cleared and the report emptied.
bool BeginBackupRun(BackupDisplay& display, const char* what);
// Puts the display into the running or idle state and keeps it for BackupRunning.
void InterfaceRunning(BackupDisplay& display, bool running);

// The page is touched, and the event loop served, only when more than 5 ticks (a tick is
// 1/60 s) have passed since the last time or since the run began.
class PageTicks {
 public:
  PageTicks() { timer_.start(); }
  // True at most once per 5 ticks; the count starts again then.
  bool due() {
    if (timer_.nsecsElapsed() * 60 <= 5 * kSecondNs) return false;
    timer_.restart();
    return true;
  }

 private:
  static constexpr qint64 kSecondNs = 1000000000;
  QElapsedTimer timer_;
};

// The cancel request and the running state back to their start-up values (tests).
void ResetBackupState();

}  // namespace SaveRestoreResources
