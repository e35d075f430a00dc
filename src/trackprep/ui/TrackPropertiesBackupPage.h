#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include "ui/controls/Controls.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The Track Properties Backup page (panel value 6): snapshots of the library's track properties.
// The controls are members under their names, created in their order with their
// settings, then connected.
class TrackPropertiesBackupPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit TrackPropertiesBackupPage(QWidget* page);
  QWidget* page() const { return page_; }

  // The running state of a snapshot or restore (Cancel enabled, the start buttons
  // disabled) or the idle state (the reverse, no progress, no file name).
  void showRunning(bool running);
  bool isRunning() const { return running_; }
  void clearReport();
  // One line at the end of the report.
  void appendReport(const QString& line);
  // Entries examined or rows handled, and the rows of the snapshot restored, with the
  // pattern "###,###,###" (0 shows nothing).
  void showCounts(qint64 current, qint64 total);
  void showProgress(int value);
  void showFileName(const QString& name);
  // A snapshot by the road Module1::UseMusicAPI chooses, and a restore, each with its
  // dialog, queued behind the track-prep job in progress.
  static void StartSnapshot();
  static void StartRestore();
  // The save dialog of a snapshot and the open dialog of a restore, as sheets on the
  // window; the chosen path, empty after Cancel.
  QString chooseSnapshotToSave();
  QString chooseSnapshotToRestore();

  // Escape clicks it while it is enabled and its page is shown.
  QPushButton* PropertiesCancelButton = nullptr;
  QPushButton* RestoreButton = nullptr;
  QPushButton* SnapshotButton = nullptr;
  QProgressBar* ProgressBar2 = nullptr;
  QLabel* TotalTracks = nullptr;
  QLabel* curTrack = nullptr;
  QLabel* StaticText30 = nullptr;
  ui::TextArea* TrackPropertiesEditField = nullptr;  // the run's report
  QLabel* filenameLabel = nullptr;

 private:
  void applyTabOrder();
  void connectHandlers();
  void SnapshotButton_Action();
  void RestoreButton_Action();
  void PropertiesCancelButton_Action();
  void StaticText30_Open();

  QWidget* page_;
  bool running_ = false;
};
