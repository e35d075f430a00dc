#pragma once

#include <QObject>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

// The Silence Sensor page (panel value 8): profiles, input, thresholds and the silence log.
// The controls are members under their names, created in their order with their
// settings, then connected.
class SilenceSensorPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit SilenceSensorPage(QWidget* page);
  QWidget* page() const { return page_; }

  ui::Listbox* SilenceProfileListbox = nullptr;
  ui::TextArea* SilenceLogField = nullptr;

 private:
  QWidget* page_;
};
