#pragma once

#include <QObject>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

class QCheckBox;
class QGroupBox;

// The script tab (tab 2 of TabPanel1): the script list, the script-line editor and its attribute
// boxes. The controls are members under their names, created in their order with their settings,
// then connected.
class ScriptTab : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit ScriptTab(QWidget* page);
  QWidget* page() const { return page_; }

  ui::Shape* ProgScriptRectangle = nullptr;
  ui::Listbox* ScriptListBox = nullptr;
  QGroupBox* BuildGroupBox = nullptr;
  QGroupBox* AttributesGroupBox = nullptr;
  QCheckBox* HourAvoidanceCheckbox = nullptr;
  QCheckBox* ArtistCheckbox = nullptr;
  QCheckBox* UniqueCheckbox = nullptr;
  QCheckBox* RandomCheckbox = nullptr;
  QCheckBox* FailoverCheckbox = nullptr;
  QCheckBox* DependentCheckbox = nullptr;
  QCheckBox* ContingentCheckbox = nullptr;
  QCheckBox* noLoopCheckbox = nullptr;
  QCheckBox* IDCheckbox = nullptr;

 private:
  QWidget* page_;
};
