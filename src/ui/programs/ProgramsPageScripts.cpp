// The scripts run before and after a build.
#include <QFileInfo>
#include <QSignalBlocker>

#include "library/MenuLists.h"
#include "store/FormatSegment.h"
#include "store/MenuRows.h"
#include "store/Module1.h"
#include "store/SystemServices.h"
#include "ui/controls/MenuFill.h"
#include "ui/dialogs/ScriptFiles.h"
#include "ui/programs/EditorFlags.h"
#include "ui/programs/ProgramsPage.h"

namespace {

// One of the two twin lines: its menu, its Edit button and the program's name it sets.
struct ScriptLine {
  ui::PopupMenu* menu;
  ui::BevelButton* edit;
  QString FormatSegment::*name;
};

ScriptLine preLine(const ProgramsPage& page) {
  return {page.PreAppleScriptMenu, page.PreAppleScriptEdit, &FormatSegment::PreScheduleScriptName};
}

ScriptLine postLine(const ProgramsPage& page) {
  return {page.PostAppleScriptMenu, page.PostAppleScriptEdit,
          &FormatSegment::PostScheduleScriptName};
}

// Edit opens a script: a row from 1 on.
void editFollowsMenu(const ScriptLine& line) { line.edit->setEnabled(line.menu->listIndex() >= 1); }

void menuChange(const ProgramsPage& page, const ScriptLine& line) {
  if (!Module1::SettingUpProgramSegmentInterface) {
    if (FormatSegment* program = page.selectedProgram())
      program->*line.name = line.menu->listIndex() >= 0 ? line.menu->currentText() : QString();
  }
  editFollowsMenu(line);
}

void editScript(const ScriptLine& line) { ui::editNamedScript(line.menu->currentText()); }

void newScript(ProgramsPage& page, const ScriptLine& line) {
  QWidget* window = page.host().hostWindow();
  const QString chosen = ui::newScriptFromTemplate(window ? window : page.page()->window());
  if (chosen.isEmpty()) return;
  Module1::PopulateMenusNow = false;
  page.host().PopulateMenus();

  // The new script's row, chosen as the user's choice: the program takes its name.
  const int row = Module1::ScriptMenuRow(ui::menuTexts(line.menu), QFileInfo(chosen).fileName());
  {
    const QSignalBlocker blocker(line.menu);
    line.menu->setListIndex(row);
  }
  menuChange(page, line);
}

}  // namespace

void ProgramsPage::connectScriptHandlers() {
  for (const ScriptLine& line : {preLine(*this), postLine(*this)}) {
    // Edit follows every change of the row; only a choice of the user stores a name.
    connect(line.menu, &QComboBox::currentIndexChanged, this, [line] { editFollowsMenu(line); });
  }
  connect(PreAppleScriptMenu, &QComboBox::activated, this,
          &ProgramsPage::PreAppleScriptMenu_Change);
  connect(PostAppleScriptMenu, &QComboBox::activated, this,
          &ProgramsPage::PostAppleScriptMenu_Change);
  connect(PreAppleScriptEdit, &QAbstractButton::clicked, this,
          &ProgramsPage::PreAppleScriptEdit_Action);
  connect(PostAppleScriptEdit, &QAbstractButton::clicked, this,
          &ProgramsPage::PostAppleScriptEdit_Action);
  connect(PreAppleScriptNew, &QAbstractButton::clicked, this,
          &ProgramsPage::PreAppleScriptNew_Action);
  connect(PostAppleScriptNew, &QAbstractButton::clicked, this,
          &ProgramsPage::PostAppleScriptNew_Action);
}

void ProgramsPage::FillScriptMenus(const MenuFill& fill) {
  // The program keeps its names: the rows change under a blocker and only Edit follows.
  for (const ScriptLine& line : {preLine(*this), postLine(*this)}) {
    ui::fillMenu(line.menu, fill);
    editFollowsMenu(line);
  }
}

void ProgramsPage::PreAppleScriptMenu_Change() { menuChange(*this, preLine(*this)); }

void ProgramsPage::PostAppleScriptMenu_Change() { menuChange(*this, postLine(*this)); }

void ProgramsPage::PreAppleScriptEdit_Action() { editScript(preLine(*this)); }

void ProgramsPage::PostAppleScriptEdit_Action() { editScript(postLine(*this)); }

void ProgramsPage::PreAppleScriptNew_Action() { newScript(*this, preLine(*this)); }

void ProgramsPage::PostAppleScriptNew_Action() { newScript(*this, postLine(*this)); }
