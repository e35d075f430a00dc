#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the traffic model asks of the Traffic page. The page implements these and
// registers itself at start-up; without a page the model works on its own store alone.
namespace TrafficModule {

// The flights list (its columns: FlightColumns.h). Rows find their flight by the Serial
// cell, never by position; the model never reads a flight back from a row.
class FlightsListView {
 public:
  virtual ~FlightsListView() = default;
  // Appends a row of FlightColumn::Count cells.
  virtual void AddRow(const QStringList& cells) = 0;
  // The first row whose Serial cell equals serial: "…" appended to its runs cell unless
  // the cell ends with it already. No row: nothing.
  virtual void MarkEvaluating(const QString& serial) = 0;
  // The first row whose Serial cell equals serial gets text in its runs cell.
  virtual void SetRunsCell(const QString& serial, const QString& text) = 0;
  // A count of many flights that is taking a while: `done` of `total` counted so far.
  virtual void ShowRunsProgress(int /*done*/, int /*total*/) {}
  // The count is over (finished or stopped): no progress shown.
  virtual void HideRunsProgress() {}
  virtual int SelectedRowCount() const = 0;
  // The Serial cell of a row; empty for a row that does not exist.
  virtual QString SerialOfRow(int row) const = 0;
};

// Whether the main window shows the Traffic page.
class TrafficPage {
 public:
  virtual ~TrafficPage() = default;
  virtual bool TrafficPageShown() const = 0;
};

// What the flight editor shows for one flight, in the order the editor fills it.
struct FlightEditorValues {
  QString AccountName;
  qint64 category = 0;  // position in the category menu
  QString FlightInfo;
  QString StartCaption;  // long date, or "None"
  qint64 starttimeIndex = 0;
  QString StopCaption;
  qint64 stoptimeIndex = 0;
  QStringList FlightTimes;  // the grid ticks exactly the rows with these slot keys
  QString AudioFileText;    // the audio's path with "&" doubled; empty without audio
};

// The flight editor beside the flights list.
class FlightEditorView {
 public:
  virtual ~FlightEditorView() = default;
  // ProgramList.TrafficInterfaceIsChanging: the editor's change handlers ignore changes
  // while it is set.
  virtual void SetTrafficInterfaceIsChanging(bool changing) = 0;
  // Clears and disables the editor; several: more than one row is selected.
  virtual void DisableTrafficDetail(bool several) = 0;
  virtual void EnableTrafficDetail() = 0;
  // Fills the controls, ticks the grid's rows and enables the report and reset buttons.
  virtual void ShowFlight(const FlightEditorValues& values) = 0;
};

// Registered views (not owned); nullptr when none.
void SetFlightsListView(FlightsListView* view);
FlightsListView* CurrentFlightsListView();
void SetTrafficPage(TrafficPage* page);
TrafficPage* CurrentTrafficPage();
void SetFlightEditorView(FlightEditorView* view);
FlightEditorView* CurrentFlightEditorView();

}  // namespace TrafficModule
