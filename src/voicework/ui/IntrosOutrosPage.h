#pragma once

#include <QObject>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

// The Intros & Outros page (panel value 5): the track list and the voice-file tools.
// The controls are members under their names, created in their order with their
// settings, then connected.
class IntrosOutrosPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit IntrosOutrosPage(QWidget* page);
  QWidget* page() const { return page_; }

  ui::Listbox* VoiceworkList = nullptr;

 private:
  QWidget* page_;
};
