#pragma once

#include <QObject>
#include <array>
#include <vector>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"
#include "ui/script/ListBoxScript.h"

class QCheckBox;
class QGroupBox;
class QLabel;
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
  void createHeadingStrip();
  void createScriptList();
  void createCommandRow();
  void createTimeRow();
  void createPlaylistRows();
  void createAttributes();
  void createActions();
  void connectHandlers();

  QWidget* page_;
};
