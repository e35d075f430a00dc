#pragma once

#include <QObject>

#include "ui/controls/Listbox.h"

// The Week View page (panel value 2): the week grid.
// The controls are members under their names, created in their order with their
// settings, then connected.
class WeekViewPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit WeekViewPage(QWidget* page);
  QWidget* page() const { return page_; }

  // Builds the week grid; filled in by the week-view issue.
  void refreshweek() {}

  ui::Listbox* Weeklist = nullptr;

 private:
  void connectHandlers();

  QWidget* page_;
};
