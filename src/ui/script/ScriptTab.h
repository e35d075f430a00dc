#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <array>
#include <optional>
#include <vector>

#include "store/LineEditorState.h"
#include "store/ScriptEdit.h"
#include "store/ScriptList.h"
#include "store/TimeField.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"
#include "ui/script/ListBoxScript.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPainter;
class QTimer;
class ScriptTabHost;
struct MenuFill;

namespace store {
struct PlaylistAuditLine;
}

// The script tab (tab 2 of TabPanel1): the heading strip, the script list with its line
// buttons and the script-line editor with its attribute and action boxes. The controls are
// members under their names, created in their order with their settings, then connected.
class ScriptTab : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit ScriptTab(QWidget* page);
  QWidget* page() const { return page_; }
  // The page that holds the tab; until it is set the tab shows no program's script.
  void setHost(ScriptTabHost* host) { host_ = host; }

  // A program is loaded: its script list and the Add button are enabled, then the
  // column headings.
  void EnableScriptList();
  void EnableHeadings();
  // No program is loaded: the script list, the Add button, the headings and the Remove
  // button are disabled.
  void DisableScriptList();
  void ScrollScriptListToTop();
  void FocusScriptList();
  // The playlist audit's marks on the script's rows: "orphan" in the playlist and
  // fallback columns of a line whose playlist the library no longer has. Lines that name
  // no playlist keep their marks.
  void ShowPlaylistOrphans(const std::vector<store::PlaylistAuditLine>& lines);
  // The heading strip follows the system's light or dark appearance.
  void FollowDarkAppearance(bool dark);
  // The attribute keys: true when the boxes take their letters (both groups enabled).
  bool TakesAttributeKeys() const;
  // The key of an attribute box's letter (d, c, f, r, n, u, a, h, i) clicks that box.
  void PressAttributeKey(QChar letter);

  // ---- The script list (ScriptTabList.cpp) ----

  // Replaces the rows by those of program `program`'s stored script; -1 only empties the
  // list. The rows carry no selection afterwards.
  void BuildScriptList(int program);
  // Edit > Undo: the host's program's script and the selection from before the last
  // action; a second undo brings the action back.
  void BacktoSnapshot();
  void ClearScriptUndo();
  // Edit > Paste: the clipboard's plain text as rows at the selected row or after the
  // last; an empty text does nothing.
  void AddScriptRows();
  // Edit > Select All (the window's): every row selected and the focus in the list, while
  // the list is enabled. Always false: the command stays unclaimed.
  bool SelectAllScriptRows();

  void ScriptListBox_Change();
  void AddScriptLineButton_Action();
  void RemoveScriptLineButton_Action();
  // The selected rows dropped before row `before` of the list (the row count: at the end).
  // False when nothing was moved.
  bool ScriptListBox_DragReorderRows(int before);
  // A cell's background and its text colour (the pen left set), on a painter whose origin
  // is the cell's top left; a row at or past the row count is the empty area.
  bool ScriptListBox_CellBackgroundPaint(QPainter& g, int row, int column);
  bool ScriptListBox_CellTextPaint(QPainter& g, int row, int column);

  // ---- The line editor (ScriptTabEditor.cpp) ----

  // The program-length menu's row, as the time fields' key filter reads it.
  int programLengthRow() const;
  // A time field's key filter replaced the field's selection: the text and insertion
  // point set, then the row rewritten.
  void TimeField_Replaced(ui::TextField* field, const TimeField::Edit& edit);
  // A time field left: its text takes its final shape, and the row follows once.
  void TimeField_LostFocus(ui::TextField* field, TimeField::Kind kind);
  // The line editor's controls written into the selected row and the script stored, after
  // the exclusion of the box or button that was clicked; nothing while the editor is being
  // filled.
  void ScriptListInterfaceChange(std::optional<LineEditor::Toggle> toggle = std::nullopt);
  // The command chosen: the parameter's reset by kind, then the row written.
  void CommandMenu_Change();
  // A parameter box's row chosen by the user: the row written, then the playlist audit.
  void ComboBox_Change();
  // A parameter box's text typed into: the row written; the playlist audit waits until the
  // typing pauses, since it reads every program.
  void ComboBox_Typed();
  // Return, Enter or the focus leaving a parameter box: a text that equals none of its rows
  // is emptied and the row written; Return on a row's text takes the focus from the box.
  void ComboBox_CheckText(ui::ComboBox* box, bool returnKey);
  // The parameter menus' rows for a kind of content.
  static ParameterMenus ParameterRows(MenuKind kind);
  // The line editor as values, as the controls show it.
  const LineEditorState& editorState() const { return state_; }

  // The rows as the list shows them, with the selection.
  const ScriptList& scriptList() const { return list_; }

  // Guards: the line editor being filled or laid out, rows being removed. The undo's own
  // guard (Undoing) is scriptUndo.undoing.
  bool ScriptListBoxItemChanging = false;
  bool removingScriptLines = false;
  ScriptUndo scriptUndo;

  // The menu refill's rows (ScriptTabMenus.cpp), each menu keeping its choice by value and
  // its extra row; nothing is stored into the script.
  void FillParameterMenus(const MenuFill& playlist, const MenuFill& fallback);
  void FillAppleScriptMenu(const MenuFill& fill);
  void FillStreamMenu(const MenuFill& fill);

  // Heading strip: the list's column headings, indexes 0 to 9, inside the rectangle.
  ui::Shape* ProgScriptRectangle = nullptr;
  std::array<QLabel*, 10> ProgramScriptLabel{};

  // Script list and line buttons.
  ui::BevelButton* RemoveScriptLineButton = nullptr;
  ui::BevelButton* AddScriptLineButton = nullptr;
  ListBoxScript* ScriptListBox = nullptr;

  // Line editor: group box and command row.
  QGroupBox* BuildGroupBox = nullptr;
  QLabel* StaticText15 = nullptr;
  ui::PopupMenu* CommandMenu = nullptr;
  QLabel* CommandTip = nullptr;
  ui::PopupMenu* SpotSetMenu = nullptr;
  QLabel* spotSetStaticText = nullptr;

  // Time row.
  QLabel* MinimumStatic = nullptr;
  ui::TextField* MinimumField = nullptr;
  QLabel* MaximumStatic = nullptr;
  ui::TextField* MaximumField = nullptr;
  ui::BevelButton* MinimumNoneBtn = nullptr;
  ui::BevelButton* MaximumNoneBtn = nullptr;
  ui::BevelButton* MinimumTOTHBtn = nullptr;
  ui::BevelButton* InterruptNoneBtn = nullptr;
  ui::TextField* InterruptField = nullptr;
  QLabel* InterruptStatic = nullptr;
  QLabel* Label1 = nullptr;

  // Playlists.
  QLabel* PlaylistStatic = nullptr;
  QLabel* StaticText14 = nullptr;
  QLabel* StaticText17 = nullptr;
  ui::PopupMenu* FallbackStepsMenu = nullptr;
  ui::ComboBox* FallbackplaylistMenu = nullptr;
  ui::ComboBox* PlaylistMenu = nullptr;

  // Attributes.
  QGroupBox* AttributesGroupBox = nullptr;
  QCheckBox* HourAvoidanceCheckbox = nullptr;
  QCheckBox* ArtistCheckbox = nullptr;
  QCheckBox* UniqueCheckbox = nullptr;
  QCheckBox* RandomCheckbox = nullptr;
  QCheckBox* FailoverCheckbox = nullptr;
  QCheckBox* DependentCheckbox = nullptr;
  QCheckBox* ContingentCheckbox = nullptr;
  QCheckBox* noLoopCheckbox = nullptr;

  // Actions.
  QGroupBox* ActionsGroupBox = nullptr;
  QCheckBox* IDCheckbox = nullptr;
  ui::PopupMenu* AppleScriptMenu = nullptr;
  QLabel* StaticText18 = nullptr;
  QLabel* LineInLabel = nullptr;
  ui::BevelButton* LineInOffButton = nullptr;
  ui::BevelButton* LineInOnButton = nullptr;
  QLabel* StudioTimerLabel = nullptr;
  ui::PopupMenu* StudioTimerMenu = nullptr;
  ui::TextField* StudioTimerField = nullptr;
  ui::PopupMenu* StreamMenu = nullptr;
  QLabel* Label8 = nullptr;

 private:
  // The parameter box being typed into, if any, checked as when the focus leaves it.
  void checkTypedName();
  // A text that equals a row (its completion taken, case ignored): that row is chosen and
  // the line written with it, unless the box already shows it as chosen.
  void acceptCompletion(ui::ComboBox* box);
  void createHeadingStrip();
  void createScriptList();
  void createCommandRow();
  void createTimeRow();
  void createPlaylistRows();
  void createAttributes();
  void createActions();
  void connectHandlers();
  void connectListHandlers();
  void connectEditorHandlers();

  // Shows list_ in ScriptListBox: the rows that differ rewritten with the view's updates
  // held, then the selection, with the selection model's signals blocked.
  void showRows();
  // Puts `count` rows of list_ into ScriptListBox at row `at`.
  void insertShownRows(int at, int count);
  // Takes the list's present selection into list_.
  void takeSelection();
  // After an action changed the rows or the selection: shows them and runs the selection
  // handler once.
  void showRowsAndSelection();
  // After an action: the rows, the buttons that follow the selection, the line editor.
  void afterRowChange(const CommandLayout::Layout& layout);
  // The line editor's controls into state_, and state_ shown in them, laid out.
  void readControls();
  void showControls(const CommandLayout::Layout& layout);
  // The command's help in CommandTip, at the largest size that shows all of it.
  void showHelp(const QString& text);
  std::vector<QComboBox*> menus() const;
  MenuState& menuState(QComboBox* box);
  ScriptEditTarget editTarget();
  ParameterRowsFor parameterRows() const;

  QWidget* page_;
  ScriptTabHost* host_ = nullptr;
  ScriptList list_;
  std::vector<ScriptRow> shownRows_;  // the rows as showRows last wrote them
  LineEditorState state_;
  // Each menu's rows as the tab last wrote or read them.
  QHash<QComboBox*, std::vector<MenuRow>> shownMenuRows_;
  // Menus whose rows were changed by code outside the tab since the tab last read them.
  QSet<QComboBox*> rowsChanged_;
  bool writingControls_ = false;
  // Runs the playlist audit once the typing in a parameter box pauses.
  QTimer* auditAfterTyping_ = nullptr;
};
