#pragma once

#include <QObject>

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

  QWidget* page_;
};
