#pragma once

#include <QObject>
#include <array>
#include <memory>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"
#include "ui/programs/PickerCanvas.h"
#include "ui/programs/ProgramsPageHost.h"
#include "ui/script/ScriptTab.h"
#include "ui/script/ScriptTabHost.h"

class FormatSegment;
struct MenuFill;
class QCheckBox;
class QLabel;
class QSlider;
class QTabWidget;

// The Programs page (panel value 0): the program list, its buttons and the program editor's tab
// panel TabPanel1 with tabs 1, 3 and 4; tab 2 is the script tab. The controls are members under
// their names, created in their order with their settings, then connected.
class ProgramsPage : public QObject, public ScriptTabHost {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit ProgramsPage(QWidget* page);
  ~ProgramsPage() override;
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
  void AuditPlaylists() override;
  void ResetPrefSetMenu();
  // The silence sensor's profile menu refilled with the profiles' names after a blank row
  // and "•Off•", the row shown before chosen again (case ignored), none when it is gone.
  // The menu's handler does not run: the program keeps its profile.
  void SetSilenceProfileNames(const QStringList& names);

  // What the frame shows here (ProgramsPageBuildNow.cpp): the Schedule button disabled
  // under "Building..." while a build runs, "Manually Build" when idle, enabled again when
  // one start time is selected; the notification label; the window settings this page
  // shows (Show Log when building, the program list's column widths, the build note).
  void ShowScheduleButtonBuilding();
  void ShowScheduleButtonIdle();
  void EnableScheduleButton();
  void ShowNotification(const QString& message);
  void SetShowLogWhenBuilding(bool show);
  bool ShowLogWhenBuilding() const;
  void SetProgramColumnWidths(const QString& widths);
  void SetBuildNote(const QString& text);

  // The load (ProgramsPageLoad.cpp): fills and enables the editor from the one selected
  // program, or empties and disables it.
  void ProgramListBoxSelChange();
  // The time list's rows of the program on air in bold.
  void ShowCurrentTimeRows(int program, const QList<int>& rows);

  // What the week view shows here (ProgramsPageWeek.cpp, with ShowTimeDayConflicts and
  // showConflictsforSelectedTime). Each program row's conflict list (row i gets lists[i]),
  // then, with one program selected, its start times' conflict days and markers.
  void ShowConflictLists(const QStringList& lists);
  // Selects the program (the load runs), then its first start time at `slot` on `day`
  // (1 = Sunday) on the first tab, with the focus in the time list. False when no start
  // time is there; the program stays selected.
  bool ShowStartTime(int program, int slot, int day);

  // Start times and days (ProgramsPageTimeHandlers.cpp).
  void DeleteTimeAction();
  void DayoftheWeekBoxes();

  // The menu refill's script rows in the pre- and post-build script menus, each keeping its
  // script (ProgramsPageScripts.cpp); the program keeps its names, and each Edit button
  // follows its menu.
  void FillScriptMenus(const MenuFill& fill);

  // What the script tab asks of the page: the one selected program, the length menu's row.
  FormatSegment* scriptProgram() override;
  int programLengthRow() override;
  // The script tab's rows from program `program`'s script (-1: none).
  void BuildScriptList(int program);
  // Filled in by the week view; empty until then.
  void ShowTimeDayConflicts(const QString& text);
  void showConflictsforSelectedTime();

  // ---- Handlers of each group, declared by the group's file ----

  // Program list, navigation, deletion, restore (ProgramsPageListHandlers.cpp,
  // ProgramsPageNavigation.cpp, ProgramsPageRestore.cpp).

  // The list's own settings, its cell delegate and its viewport events.
  void ProgramListBox_Open();
  // Each selection change, by the user or by code: the count label, then the load.
  void ProgramListBox_Change();
  // A heading click never sorts: true in every case.
  bool ProgramListBox_HeaderPressed(int column);
  // The selected rows dropped at newPosition of the set without them (past the end: at the
  // end). Moves the programs and the rows together; the moved rows stay selected and the
  // selection handler does not run. False when nothing was moved.
  bool ProgramListBox_DragReorderRows(int newPosition);
  // The cell's background and the colour its text is drawn in, on a painter whose origin
  // is the cell's top left and which is clipped to the cell. A row at or beyond the row
  // count is the empty area below the last program. The text colour is the pen left set.
  bool ProgramListBox_CellBackgroundPaint(QPainter& g, int row, int column);
  bool ProgramListBox_CellTextPaint(QPainter& g, int row, int column, int x, int y);
  // x, y in the list's coordinates.
  void ProgramListBox_MouseMove(int x, int y);
  void ProgramListBox_MouseExit();
  // Whether column 0 of the row is bold: the on-air mark of the program list, the current
  // start times of the time list.
  static bool BoldMark(const ui::Listbox& list, int row);

  // The buttons under the list.
  void ProgramButtonNext_Action();
  void ProgramButtonNext1_Action();
  void ProgramButtonCurrent_Action();
  void DeleteProgramButton_Action();

  // The File menu's restores.
  void FileRestoreAllProgramsfromBackup();
  void FileRestoreSelectedProgramfromBackup();

  // (end of the list group)

  // Loading a program, the audit and the menus (ProgramsPageLoad.cpp, ProgramsPageMenus.cpp).

  // (end of the load group)

  // Program properties (ProgramsPagePropertyHandlers.cpp).
  // Each writes its control's value into the selected program; the guards and the
  // selection test are in the bodies.
  // The name field's text changed (user edits only): ":" made "/", TAB, CR and LF made
  // blanks, then the name cell, the record and the Traffic page's program filter.
  void ProgramNameField_TextChange();
  void ProgramLengthMenu_Change();
  void DJVoiceMenu_Change();
  void PreferenceSetMenu_Change();
  // The separation sliders: the value stored (not while DayClick is set, and only with one
  // program selected); the number label always follows. The load calls them after it set
  // the sliders under a blocker.
  void ArtistSepSlider_ValueChanged();
  void AlbumSepSlider_ValueChanged();
  void TitleSepSlider_ValueChanged();
  void Displaybox_Action();
  void ProgramEnabledBox_Action();
  void SilenceSensorProfileMenu_Change();
  void NotesArea_TextChange();

  // (end of the properties group)

  // Start times, days, new and duplicate program (ProgramsPageTimeHandlers.cpp,
  // ProgramsPageDayControls.cpp, ProgramsPageNew.cpp).

  // One row per start time of the program (its mask and its slot's time), appended.
  void appendTimeRows(const FormatSegment& program);

  void TimeListbox_Change();
  // A key in the time list: Backspace (character 8) deletes the selected start time.
  // Always false: the list handles the key as usual too.
  bool TimeListbox_KeyDown(QChar key);
  // The dragged row's start time moved to `target` in both lists; true refuses the move.
  bool TimeListbox_DragReorderRows(int target);
  void StartTimePopup_Open();
  void StartTimePopup_Change();
  void NewTimeButton_Action();
  void DeleteTimeButton_Action();

  void SundayCheckbox_Action();
  void MondayCheckbox_Action();
  void TuesdayCheckbox_Action();
  void WednesdayCheckbox_Action();
  void ThursdayCheckbox_Action();
  void FridayCheckbox_Action();
  void SaturdayCheckbox_Action();
  void WkCheckbox_Action(int index);
  void Even_Action();
  void Odd_Action();
  void WeekdaysButton_Action();
  void WeekendsButton_Action();
  void NoDaysButton_Action();

  void NewProgramButton_Action();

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

  // The date buttons open the date chooser for the selected program's start or stop date.
  void ProgramStartTimeButton_Action();
  void ProgramStopTimeButton_Action();
  // The half-hour menus re-time a date that is set.
  void StartDatePopup_Change();
  void StopDatePopup_Change();
  // The date chooser's program branch: a day picked (its local midnight, LocalSeconds)
  // and "None", for the program selected at that moment.
  void ProgramDateChosen(bool isStart, double dayMidnight);
  void ProgramDateRemoved(bool isStart);
  // Closes a date chooser that is the frontmost window.
  void TabPanel1_Change();

  // The colour well, the colour dialog and the ten swatches.
  void ColorCanvas_Paint(QPainter& g);
  void ColorButton_Action();
  void PickerCanvas1_Open(int index);

  // The script menus store the chosen name (not while a program loads) and set their Edit
  // button; the load calls them after it chose the rows.
  void PreAppleScriptMenu_Change();
  void PostAppleScriptMenu_Change();
  void PreAppleScriptEdit_Action();
  void PostAppleScriptEdit_Action();
  void PreAppleScriptNew_Action();
  void PostAppleScriptNew_Action();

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
  // Makes the name cell of `row` italic or upright; the rest of its font (the bold mark of
  // the program on air) is kept.
  void setNameItalic(int row, bool italic);
  // True (and logged) while a build runs: the build holds its program by index, so the
  // program set must not change under it.
  static bool RefusedDuringBuild(const QString& what);
  // A date button's caption: the weekday's short name, ", ", the abbreviated date.
  static QString DateCaption(double moment);

  // ---- Private state of each group ----

  // (list group)
  // Makes `row` the list's one selection (-1: none) and runs the selection handler even
  // when the selection was already that, as after rows were removed under a blocker.
  void selectProgramRowAfterChange(int row);
  // The one rule for the controls that change FormatSet, used by the load and by the build
  // state: all off while a build runs; else "+" with at most one row selected, "-" with
  // one or more, the reorder, and Test Play with one program loaded.
  void applyBuildLock(bool building);
  // The program on air (Module1::CurrentFormatSet) taken before rows move or go; follow()
  // points the index at it again afterwards (-1 once it is gone), so the index and the
  // list's on-air mark, which moves with its row, stay on the same program.
  class OnAirProgram {
   public:
    OnAirProgram();
    void follow() const;

   private:
    std::shared_ptr<FormatSegment> program_;
  };
  int programListChanges_ = 0;

  // (load group)
  // The controls the load turns on with one program and off otherwise.
  QList<QWidget*> loadedControls() const;
  void fillEditor(int row, const FormatSegment& program);
  void emptyEditor();
  // Empties the time list under a blocker, then runs its change handler for no row.
  void emptyTimeList();

  // (properties group)

  // (times group)
  // Makes `row` the time list's selection (-1: none) and runs its change handler even when
  // the selection was already that, as after a row was removed under a blocker: Qt may
  // have moved the selection onto that row itself.
  void selectTimeRowAfterChange(int row);
  int timeListChanges_ = 0;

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
  // The colour and script controls' connections, beside their handlers.
  void connectColourHandlers();
  void connectScriptHandlers();

  QWidget* page_;
  ProgramsPageHost* host_ = nullptr;
  // The host until the window sets itself.
  std::unique_ptr<ProgramsPageHost> standAloneHost_;
  std::array<QWidget*, 5> tabPages_{};  // tabs 1 to 4
};
