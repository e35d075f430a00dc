#pragma once

#include <QObject>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

// The Track Prep page (panel value 4): presets, trims, fades and overlaps of track preparation.
// The controls are members under their names, created in their order with their
// settings, then connected.
class TrackPrepPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit TrackPrepPage(QWidget* page);
  QWidget* page() const { return page_; }

 private:
  QWidget* page_;
};
