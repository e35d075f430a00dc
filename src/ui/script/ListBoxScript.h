#pragma once

#include "ui/controls/Listbox.h"

// The script list: one row per script line. Rows are reordered by dragging inside the list; a
// drop always lands between rows, never inside one, so no script line is nested out of sight.
class ListBoxScript : public ui::Listbox {
  Q_OBJECT
 public:
  explicit ListBoxScript(QWidget* parent);
};
