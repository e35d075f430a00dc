#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "store/WeekGrid.h"
#include "traffic/FlightTimesGrid.h"
#include "traffic/TrafficViews.h"
#include "traffic/ui/TrafficEditorPageHost.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

class FlightSearching;
class QCheckBox;
class QDate;
class QLabel;
class QPainter;
class TrafficFlight;

// The deferred traffic refresh every handler asks for after a change: the next week
// refresh evaluates the selected flight only (RefreshAllFlights cleared), on the next
// housekeeping tick.
void RequestTrafficRefresh();

// The Traffic page (panel value 1): the flights list, the flight editor and the
// flight-times grid. It is also the flights list and the Traffic page the traffic model
// writes to; the main window registers it.
class TrafficEditorPage : public QObject,
                          public TrafficModule::FlightsListView,
                          public TrafficModule::TrafficPage,
                          public TrafficModule::FlightEditorView {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit TrafficEditorPage(QWidget* page);
  ~TrafficEditorPage() override;
  QWidget* page() const { return page_; }
  void setHost(TrafficEditorPageHost* host);
  TrafficEditorPageHost& host() const;

  // The program menu of the flight check: "All Programs", then the programs' names as they
  // are (a row shows "&" as it is); "All Programs" chosen, without running its handler.
  void SetProgramNames(const QStringList& names);
  // The flights list's column widths, as the window settings keep them.
  void SetFlightsColumnWidths(const QString& widths);

  // TrafficModule::FlightsListView, on FlightsListBox (its Serial column never shown).
  void AddRow(const QStringList& cells) override;
  void MarkEvaluating(const QString& serial) override;
  void SetRunsCell(const QString& serial, const QString& text) override;
  int SelectedRowCount() const override;
  QString SerialOfRow(int row) const override;
  void ShowRunsProgress(int done, int total) override;
  void HideRunsProgress() override;
  // The first row whose Serial cell is serial; -1 for none.
  int RowOfSerial(const QString& serial) const;

  // TrafficModule::TrafficPage: whether the page panel shows this page.
  bool TrafficPageShown() const override;
  // The flights list's selected row; -1 for none.
  int SelectedFlightRow() const { return FlightsListBox->listIndex(); }

  // The week refresh's flight-times list: hidden while it is refilled, its first visible
  // row remembered; its rows replaced by the week's bookable starts; shown again, back at
  // the remembered row unless fewer than eleven rows lie below it (then at the top).
  void HideFlightTimes();
  void SetFlightTimesRows(const std::vector<WeekGrid::FlightTimesRow>& rows);
  void ShowFlightTimes(bool restoreScroll);

  // The flights list.
  // The flights list's selection changed: the chooser closed, the editor loaded from the
  // first selected row (emptied for none), the grid sorted again. Code that changes the
  // selection without a signal (a model reset, clearing an empty selection) calls it.
  void FlightsListBox_Change();
  // The flight of the first selected row, found afresh by its Serial: its index in the
  // store (-1) or the flight (nullptr) when no row is selected or the row names no flight.
  int CurrentFlightIndex() const;
  TrafficFlight* CurrentFlight() const;
  // Rebuilds the rows from the flights whose account contains the text (every flight for
  // ""), in store order, nothing selected; rows drag only while the text is empty.
  void SearchFlights(const QString& text);
  // Whether the rows may be reordered by dragging: no search text in force.
  bool FlightsDragAllowed() const { return flightsDragAllowed_; }
  // Moves the selected rows to `target` (a position among the other rows), still
  // selected; the store keeps its order. False when nothing moved.
  bool FlightsListBox_DragReorderRows(int target);
  // A cell's background on a painter at its top left: even rows banded, a divider at the
  // column's right edge.
  void FlightsListBox_CellBackgroundPaint(QPainter& g, int row, int column) const;
  // The pointer over the list at (x, y) from its top left, and leaving it: the arrow.
  void FlightsListBox_MouseMove(int x, int y);
  void FlightsListBox_MouseExit();
  // "+": a default flight, or a copy of the one selected flight; the new row selected and
  // its account text selected for typing over.
  void NewFlightButton_Action();
  // "-": after the confirmation, the selected flights and their rows removed.
  void DeleteFlightButton_Action();
  // "Reset Run Log…": after the confirmation, the selected flight's log deleted and its
  // actual runs set to 0; a log that cannot be deleted changes nothing and is reported.
  void ResetActualButton_Action();

  // The flight editor.
  // TrafficModule::FlightEditorView: the guard is the window's TrafficInterfaceIsChanging.
  void SetTrafficInterfaceIsChanging(bool changing) override;
  void DisableTrafficDetail(bool several) override;
  void EnableTrafficDetail() override;
  void ShowFlight(const TrafficModule::FlightEditorValues& values) override;
  // The category menu refilled from the labels: 21 rows as the category cells read; the
  // category shown stays shown, else no row is chosen.
  void RefreshCategoryMenu();
  // Whether the keyboard focus is in the account field or the notes area.
  bool FocusInTrafficText() const;
  // Start-up's setting of "Run overbookings" (the window's opening set meanwhile).
  void ShowRunOverbookings(bool on);
  // The date chooser's answers for the selected flight's start or stop.
  void FlightDateChosen(bool isStart, const QDate& day);
  void FlightDateRemoved(bool isStart);

  // The editor's handlers. KeyDown answers true for a key it handled (":").
  bool AccountNameField_KeyDown(const QString& key);
  void AccountNameField_TextChange();
  void AccountNameField_LostFocus();
  // Shows why the name typed cannot be the account's (beside the field) and logs it.
  void AccountNameRefused(const QString& why);
  void FlightInfoTextArea_TextChange();
  void FlightCategoryMenu_Change();
  void TrafficStartMenu_Change();
  void TrafficStopMenu_Change();
  void StartTimeButton_Action();
  void StopTimeButton_Action();
  void ChooseAudioButton_Action();
  void RemoveAudioButton_Action();
  void ShowAudioButton_Action();
  void RunOverbookingsCheckbox_Action();

  // The flight-times grid.
  // Sorts the flight-times rows again by the heading chosen last (none: as built), ties
  // in the order they stand.
  void SortFlightTimes();
  // Ticks exactly the rows whose slot key is among keys. Ticks set by code run no
  // handler, so loading a flight changes none of its keys.
  void TickFlightTimes(const QStringList& keys);
  // A check box the user changed: the selected flight books or frees that row's key.
  void FlightTimesBox_CellAction(int row, int column);
  // Every click gives the focus to the flights list; true (the click ends here) for any
  // column but the check boxes', so a click never selects a row.
  bool FlightTimesBox_CellClick(int row, int column);
  // The grid never keeps a selected row.
  void FlightTimesBox_Change();
  // The cell's background on a painter at the cell's top left, clipped to it: the Spots
  // cell green when full, red when overbooked, else stripes on even rows, also below the
  // last row; the column's right edge. False: the list draws text and check box over it.
  bool FlightTimesBox_CellBackgroundPaint(QPainter& g, int row, int column) const;
  void FlightTimesBox_MouseMove(int x, int y);
  void FlightTimesBox_MouseExit();
  void CheckAllButton_Action();
  void UncheckAllButton_Action();

  // Reports and labels.
  // Preflight…: the selected flight's runs to come in the report window.
  void PreflightButton_Action();
  // Flight Report…: the selected flight's runs as its flight log holds them, in the
  // report window.
  void ViewFlightLogButton_Action();
  // Labels…: the category labels sheet on the window. OK relabels the flights list's
  // category cells and rebuilds the category menu; every close asks the deferred refresh.
  void CategoryDefineButton_Action();
  // Every row's category cell written anew with the current label of its flight's
  // category.
  void RelabelCategoryCells();

  // The grid, its tools and the flight editor, in their order of creation.
  ui::PopupMenu* CheckButtonProgramsMenu = nullptr;
  ui::PopupMenu* CheckButtonHoursMenu = nullptr;
  ui::PopupMenu* CheckButtonDaysMenu = nullptr;
  ui::BevelButton* CheckAllButton = nullptr;
  ui::BevelButton* UncheckAllButton = nullptr;
  ui::BevelButton* DeleteFlightButton = nullptr;
  ui::BevelButton* NewFlightButton = nullptr;
  ui::BevelButton* ShowAudioButton = nullptr;
  ui::BevelButton* RemoveAudioButton = nullptr;
  ui::BevelButton* ChooseAudioButton = nullptr;
  QLabel* TrafficAudioStatic = nullptr;
  ui::PopupMenu* TrafficStopMenu = nullptr;
  ui::BevelButton* StopTimeButton = nullptr;
  QLabel* TrafficStopStatic = nullptr;
  ui::PopupMenu* TrafficStartMenu = nullptr;
  ui::TextArea* FlightInfoTextArea = nullptr;
  QLabel* FlightInfoStatic = nullptr;
  ui::BevelButton* StartTimeButton = nullptr;
  QLabel* TrafficStartStatic = nullptr;
  ui::TextField* AccountNameField = nullptr;
  QLabel* FlightParametersStatic = nullptr;
  QLabel* AccountStatic = nullptr;
  ui::Listbox* FlightTimesBox = nullptr;
  QCheckBox* RunOverbookingsCheckbox = nullptr;
  QLabel* FlightTimesStatic = nullptr;
  QLabel* TrafficAdvancedStatic = nullptr;
  QLabel* AudioFileStatic = nullptr;
  QLabel* CategoryStatic = nullptr;
  ui::PopupMenu* FlightCategoryMenu = nullptr;
  ui::BevelButton* CategoryDefineButton = nullptr;
  QLabel* FlightStatic = nullptr;
  // Beside "Flights:" while a long count of the flights' runs is under way.
  QLabel* RunsProgressStatic = nullptr;
  ui::BevelButton* PreflightButton = nullptr;
  ui::BevelButton* ViewFlightLogButton = nullptr;
  // The host of the search field at its bounds; the field itself fills it.
  QWidget* FlightSearchField = nullptr;
  FlightSearching* nSearchField = nullptr;
  // The flights list and its reset button.
  ui::Listbox* FlightsListBox = nullptr;
  ui::BevelButton* ResetActualButton = nullptr;

 private:
  void createGridTools();
  void createFlightButtons();
  void createFlightEditor();
  void createGrid();
  void createHintAndAudioPath();
  void createCategoryAndReports();
  void createFlightsList();
  void connectHandlers();
  void decorateFlightTimesRow(int row, const WeekGrid::FlightTimesRow& values);
  // Counts the runs of the flights never counted at the event loop's next turn, so that
  // rows just added or shown get their runs without waiting for the throttle.
  void countNewRunsSoon();

  // The flights list.
  void connectListHandlers();
  void FlightsListBox_Open();
  void selectAccountText();
  bool flightsDragAllowed_ = true;

  // The flight editor.
  void connectEditorHandlers();
  void clearEditorHooks();
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The window the chooser and the open panel belong to.
  QWidget* dialogOwner() const;
  void halfHourChange(bool isStart);
  void recordDate(TrafficFlight& flight, bool isStart) const;
  void openDateChooser(bool isStart);

  // The flight-times grid.
  void connectGridHandlers();
  void fillCheckButtonMenus();
  std::vector<TrafficModule::FlightTimeRow> flightTimeRows() const;
  TrafficModule::CheckAllFilter checkAllFilter() const;

  // Reports and labels.
  void connectReportHandlers();

  QWidget* page_;
  TrafficEditorPageHost* host_ = nullptr;
  // The host until the window sets itself.
  std::unique_ptr<TrafficEditorPageHost> standAloneHost_;
  int flightTimesTopRow_ = 0;
  bool newRunsAsked_ = false;
  // Rows by Serial, built again after the rows changed: the runs cells of a count of every
  // flight are written by Serial, and a scan of the rows for each made it quadratic.
  void watchRowChanges();
  mutable QHash<QString, int> rowOfSerial_;
  mutable bool rowsChanged_ = true;
};
