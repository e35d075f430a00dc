#pragma once

class IntrosOutrosPage;
class QWidget;
class TrafficEditorPage;

// What the Programs page asks of the window that holds it: the window's own properties,
// the other pages it fills and the week refresh. The main window implements it; a page
// built on its own (tests of the layout) gets a stand-in with its own flag and no pages.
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
  // The Traffic page (its program menu and its flights filter); nullptr when absent.
  virtual TrafficEditorPage* trafficPage() = 0;
  // The Intros & Outros page (its DJ-voice menu); nullptr when absent.
  virtual IntrosOutrosPage* introsOutrosPage() = 0;
  // Refills the menus that list the scripts, as the housekeeping tick does when it finds
  // Module1::PopulateMenusNow set (Module1.PopulateMenus).
  virtual void PopulateMenus() = 0;
};
