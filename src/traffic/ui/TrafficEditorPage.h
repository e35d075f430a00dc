#pragma once

#include <QObject>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

// The Traffic page (panel value 1): the flights list, the flight editor and the flight-times grid.
// The controls are members under their names, created in their order with their
// settings, then connected.
class TrafficEditorPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit TrafficEditorPage(QWidget* page);
  QWidget* page() const { return page_; }

  ui::Listbox* FlightsListBox = nullptr;
  ui::Listbox* FlightTimesBox = nullptr;

 private:
  QWidget* page_;
};
