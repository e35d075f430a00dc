#pragma once

#include <QObject>
#include <array>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"
#include "ui/programs/PickerCanvas.h"
#include "ui/programs/ProgramsPageHost.h"
#include "ui/script/ScriptTab.h"

class FormatSegment;
class QCheckBox;
class QLabel;
class QSlider;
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

  // The page of TabPanel1's tab 1 to 4 ("Program Properties && Times", "Script",
  // "Pre/Post Schedule", "Notes"); nullptr for any other number.
  QWidget* tabPage(int tab) const;

  // One row per program of Module1::FormatSet, appended to the (empty) list.
  void AssembleProgramList();

  // The row text of program i: name, length label, start-time list, italic mark. newRow
  // appends the row (i must be the row count), else row i is rewritten.
  void AssembleAProgram(int i, bool newRow = true);

  // The window this page asks for its properties and the other pages; a stand-in until
  // the window sets itself (a page built on its own).
  void setHost(ProgramsPageHost* host);
  ProgramsPageHost& host() const;

  // The program list's selected row (its ListIndex: the first selected row, -1 for none)
  // and the program there; nullptr when no row is selected or the row has no program.
  int selectedIndex() const;
  FormatSegment* selectedProgram() const;

  // ---- Called by other code (the window, the clock's hooks, the other pages) ----

  // Program list (ProgramsPageListHandlers.cpp).
  void ResetCheckButtonProgramsMenu();
  void UpdateProgramListWithTimes();
  // The bold mark of the program on air (Module1::CurrentFormatSet), applied to the rows.
  void ApplyOnAirMark();
  // The frame's building (true) and idle (false) states: the controls that must not
  // change FormatSet during a build are turned off, and back on by the load's rule.
  void BuildStateChanged(bool building);

  // Playlist audit and the preference-set and DJ-voice menus (ProgramsPageMenus.cpp).
  void AuditPlaylists();
  void ResetPrefSetMenu();

  // The load (ProgramsPageLoad.cpp): fills and enables the editor from the one selected
  // program, or empties and disables it.
  void ProgramListBoxSelChange();
  // The time list's rows of the program on air in bold.
  void ShowCurrentTimeRows(int program, const QList<int>& rows);

  // Start times and days (ProgramsPageTimeHandlers.cpp).
  void DeleteTimeAction();
  void DayoftheWeekBoxes();

  // The pre- and post-build script menus refilled from Module1.Scripts
  // (ProgramsPageScripts.cpp); Module1.PopulateMenus for these two menus.
  void PopulateAppleScriptMenus();

  // Filled in by the script editor and the week view; empty until then.
  void BuildScriptList(int program);
  void ShowTimeDayConflicts(const QString& text);
  void showConflictsforSelectedTime();

  // ---- Handlers of each group, declared by the group's file ----

  // Program list, navigation, deletion, restore (ProgramsPageListHandlers.cpp,
  // ProgramsPageNavigation.cpp, ProgramsPageRestore.cpp).

  // (end of the list group)

  // Loading a program, the audit and the menus (ProgramsPageLoad.cpp, ProgramsPageMenus.cpp).

  // (end of the load group)

  // Program properties (ProgramsPagePropertyHandlers.cpp).

  // (end of the properties group)

  // Start times, days, new and duplicate program (ProgramsPageTimeHandlers.cpp,
  // ProgramsPageNew.cpp).

  // (end of the times group)

  // Builds now and to a file, the program file, the rotated playlist
  // (ProgramsPageBuildNow.cpp, ProgramsPageFile.cpp, ProgramsPageRotated.cpp).
  // File > Manually Build and the page's Manually Build button: the selected program for
  // the selected start time, into the DJ's hand-off file.
  void FileBuildNow();
  void ScheduleButton_Action();
  // File > Build to Program File…: the same build into a program file or bundle chosen in
  // a save dialog.
  void FileScheduletoFile();
  void SendtoButton_Action(int index);
  void ChooseProgramButton_Action();
  void ShowProgramButton_Action();
  void RemoveProgramButton_Action();
  // The name a program file shows on ShowProgramButton (before CleanforLabel): its file
  // name without a ".kvprg" or ".kvppb" ending; "None" for no file.
  static QString ProgramFileDisplayName(const QString& path);
  void PlayiTunesPlaylistField_TextChange();
  void GlobalRotatedCheckbox_Action();
  void PlayRotatediniTunesCheckbox_Action();
  void PlayiTunesPlaylistTestButton_Action();
  // The build watcher's step: a playlist start moved the selected program's rotated text.
  // Set under a blocker, so nothing is written back.
  void ShowRotatedPlaylist(const QString& text);

  // (end of the build group)

  // Dates, colour and the pre/post scripts (ProgramsPageDates.cpp, ProgramsPageColour.cpp,
  // ProgramsPageScripts.cpp).

  // (end of the dates group)

  // The program list and its buttons.
  ui::BevelButton* NewProgramButton = nullptr;
  ui::BevelButton* ProgramButtonNext = nullptr;
  ui::BevelButton* ProgramButtonNext1 = nullptr;
  ui::BevelButton* ProgramButtonCurrent = nullptr;
  ui::BevelButton* DeleteProgramButton = nullptr;
  ui::Listbox* ProgramListBox = nullptr;
  QLabel* ProgramCountLabel = nullptr;

  // The program editor.
  QTabWidget* TabPanel1 = nullptr;

  // Tab 1, right-hand column: start times and days.
  QCheckBox* ThursdayCheckbox = nullptr;
  QCheckBox* WednesdayCheckbox = nullptr;
  QCheckBox* TuesdayCheckbox = nullptr;
  QCheckBox* MondayCheckbox = nullptr;
  QLabel* DaysLabel = nullptr;
  ui::PopupMenu* StartTimePopup = nullptr;
  QLabel* StartTimeLabel = nullptr;
  QCheckBox* FridayCheckbox = nullptr;
  ui::Listbox* TimeListbox = nullptr;
  ui::BevelButton* ScheduleButton = nullptr;
  ui::BevelButton* DeleteTimeButton = nullptr;
  ui::BevelButton* NewTimeButton = nullptr;
  QLabel* DaysLabel1 = nullptr;
  QCheckBox* SaturdayCheckbox = nullptr;
  QCheckBox* SundayCheckbox = nullptr;
  QLabel* DaysLabel11 = nullptr;
  std::array<ui::BevelButton*, 6> WkCheckbox{};  // members 1 to 5
  ui::BevelButton* Even = nullptr;
  ui::BevelButton* Odd = nullptr;
  std::array<ui::Canvas*, 8> WeekdayConflictIcon{};  // members 1 (Sunday) to 7 (Saturday)
  ui::BevelButton* WeekdaysButton = nullptr;
  ui::BevelButton* WeekendsButton = nullptr;
  ui::BevelButton* NoDaysButton = nullptr;
  QCheckBox* ShowLogBuildingButton = nullptr;
  QLabel* SchBLabel = nullptr;

  // Tab 1, left-hand column: the program's properties.
  ui::PopupMenu* DJVoiceMenu = nullptr;
  QLabel* DJVoiceTitle = nullptr;
  ui::PopupMenu* PreferenceSetMenu = nullptr;
  QLabel* PreferenceSetTitle = nullptr;
  QLabel* ArtistSepField = nullptr;
  QLabel* TracksLabel = nullptr;
  QSlider* ArtistSepSlider = nullptr;
  QLabel* ArtistSepLabel = nullptr;
  ui::BevelButton* ProgramStopTimeButton = nullptr;
  QLabel* ProgramStopDateLabel = nullptr;
  ui::BevelButton* ProgramStartTimeButton = nullptr;
  QLabel* ProgramStartDateLabel = nullptr;
  ui::PopupMenu* ProgramLengthMenu = nullptr;
  QLabel* LengthLabel = nullptr;
  ui::TextField* ProgramNameField = nullptr;
  QLabel* ProgramNameLabel = nullptr;
  ui::PopupMenu* StopDatePopup = nullptr;
  QLabel* ProgramFileCopyStatic = nullptr;
  ui::BevelButton* ShowProgramButton = nullptr;
  ui::BevelButton* RemoveProgramButton = nullptr;
  ui::BevelButton* ChooseProgramButton = nullptr;
  QLabel* SendToStatic = nullptr;
  std::array<ui::BevelButton*, 3> SendtoButton{};  // 0 "DJ", 1 "File", 2 "Both"
  QLabel* ColorLabel = nullptr;
  ui::BevelButton* ColorButton = nullptr;
  ui::Canvas* ColorCanvas = nullptr;
  ui::PopupMenu* StartDatePopup = nullptr;
  std::array<PickerCanvas*, 10> PickerCanvas1{};
  QLabel* TitleSepField = nullptr;
  QLabel* TracksLabel2 = nullptr;
  QSlider* TitleSepSlider = nullptr;
  QLabel* TitleSepLabel = nullptr;
  QLabel* PlayiTunesPlaylistLabel = nullptr;
  QLabel* RotatedDescription = nullptr;
  QCheckBox* Displaybox = nullptr;
  QCheckBox* PlayRotatediniTunesCheckbox = nullptr;
  ui::BevelButton* PlayiTunesPlaylistTestButton = nullptr;
  ui::TextField* PlayiTunesPlaylistField = nullptr;
  QLabel* AlbumSepField = nullptr;
  QLabel* AlbumSepLabel = nullptr;
  QSlider* AlbumSepSlider = nullptr;
  QLabel* TracksLabel1 = nullptr;
  ui::PopupMenu* SilenceSensorProfileMenu = nullptr;
  QLabel* SilenceSensorProfileLabel = nullptr;
  QCheckBox* ProgramEnabledBox = nullptr;
  QCheckBox* GlobalRotatedCheckbox = nullptr;

  // Tab 2: the script tab's own controls, and the notice line across it.
  ScriptTab* script = nullptr;
  QLabel* NotfiyLabel = nullptr;

  // Tab 3: the scripts run before and after a build.
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  ui::PopupMenu* PreAppleScriptMenu = nullptr;
  ui::PopupMenu* PostAppleScriptMenu = nullptr;
  ui::BevelButton* PreAppleScriptEdit = nullptr;
  ui::BevelButton* PostAppleScriptEdit = nullptr;
  ui::BevelButton* PreAppleScriptNew = nullptr;
  ui::BevelButton* PostAppleScriptNew = nullptr;

  // Tab 4: the notes.
  ui::TextArea* NotesArea = nullptr;

 private:
  // The controls in groups, called in the window's order of creation.
  void createTabPanel();
  void createWeekdayBoxes();
  void createStartTimes();
  void createVoicesAndArtistSeparation();
  void createDatesToSendTo();
  void createWeekButtons();
  void createWeekdayButtonsAndBuildOptions();
  void createColourToNotes();
  void createPrePostScheduleAndAlbumSeparation();
  void createSilenceProfile();
  void createProgramList();
  void createEditorChecksAndNotice();
  void connectHandlers();
  // Each group's connections, in its own file.
  void connectListHandlers();
  void connectLoadHandlers();
  void connectPropertyHandlers();
  void connectTimeHandlers();
  void connectBuildHandlers();
  void connectDateHandlers();

  // ---- Private state of each group ----

  // (list group)

  // (load group)

  // (properties group)

  // (times group)

  // (build group)
  void connectFileHandlers();
  void connectRotatedHandlers();
  // The start slot of start-time row `row` (-1: none) of a program: the leading number of
  // field row + 1 of its start-time list, 0 when there is no such field.
  static int StartSlotOfRow(const FormatSegment& program, int row);
  // Starts the manual build of program `index` for `slot` into `outputFile` (empty: the
  // hand-off file); returns when the build has ended or was refused.
  void StartManualBuild(int index, int slot, const QString& outputFile);
  // The save dialog of a program copy: in ~/Music/<KVFolder>/Programs (made first), the
  // suggested name, the program-file filter and, with `bundles`, the bundle filter. The
  // chosen path, or empty when cancelled.
  QString ProgramCopyLocation(const QString& suggestedName, bool bundles);

  // (dates group)

  QWidget* page_;
  ProgramsPageHost* host_ = nullptr;
  std::array<QWidget*, 5> tabPages_{};  // tabs 1 to 4
};
