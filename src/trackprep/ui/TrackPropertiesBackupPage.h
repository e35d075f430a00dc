#pragma once

#include <QObject>

#include "ui/controls/Controls.h"

// The Track Properties Backup page (panel value 6): snapshots of the library's track properties.
// The controls are members under their names, created in their order with their
// settings, then connected.
class TrackPropertiesBackupPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit TrackPropertiesBackupPage(QWidget* page);
  QWidget* page() const { return page_; }

 private:
  QWidget* page_;
};
