#pragma once

#include <QStringList>

class QWidget;

// What the Programs page asks of the window that holds it: the window's own properties,
// what it shows on the other pages and the week refresh. The main window implements it; a
// page built on its own (tests of the layout) gets a stand-in with its own flag that shows
// nothing elsewhere.
class ProgramsPageHost {
 public:
  virtual ~ProgramsPageHost() = default;

  // The window that sheets and dialogs are modal to.
  virtual QWidget* hostWindow() = 0;
  // The window property DayClick: set while code fills the day controls and the editor's
  // menus, so their handlers write nothing back.
  virtual bool& dayClick() = 0;
  // Empties the script undo: scriptUndo and ScriptUndoSelections.
  virtual void ClearScriptUndo() = 0;
  // The window's refreshweek: the week grid, then the playlist audit.
  virtual void refreshweek() = 0;
  // The programs' names, in the order of the program set, for the pages that choose a
  // program by name (the Traffic page's program menu).
  virtual void ShowProgramNames(const QStringList& names) = 0;
  // The DJ voices read again, for the other pages' voice menus (the Intros & Outros
  // page's).
  virtual void ShowVoices(const QStringList& voices) = 0;
  // Refills the menus that list the scripts, as the housekeeping tick does when it finds
  // Module1::PopulateMenusNow set (Module1.PopulateMenus).
  virtual void PopulateMenus() = 0;
};
