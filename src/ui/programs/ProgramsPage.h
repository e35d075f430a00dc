#pragma once

#include <QObject>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"
#include "ui/script/ScriptTab.h"

class QLabel;
class QTabWidget;

// The Programs page (panel value 0): the program list, its buttons and the program editor's tab
// panel TabPanel1 with tabs 1, 3 and 4; tab 2 is the script tab. The controls are members under
// their names, created in their order with their settings, then connected.
class ProgramsPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit ProgramsPage(QWidget* page);
  QWidget* page() const { return page_; }

  // One row per program of Module1::FormatSet.
  void AssembleProgramList();

  // The row text of program i: name, length label, start-time list, italic mark.
  void AssembleAProgram(int i);

  // Rebuilt by the program-list issue; nothing yet.
  void ResetPrefSetMenu() {}

  ui::Listbox* ProgramListBox = nullptr;
  QTabWidget* TabPanel1 = nullptr;
  ui::BevelButton* ScheduleButton = nullptr;
  QLabel* NotfiyLabel = nullptr;
  ui::PopupMenu* SilenceSensorProfileMenu = nullptr;
  ScriptTab* script = nullptr;

 private:
  QWidget* page_;
};
