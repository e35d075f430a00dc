/*
 * Fills the flight editor from a flights-list row, or disables it when no single stored flight is
 * meant. The row's Serial leads to a store index, and the flight found there is copied into plain
 * values for the view to show.
 */
#include "traffic/FlightEditor.h"

#include "store/Utilities.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficText.h"

namespace TrafficModule {

FlightEditorValues EditorValuesOf(const TrafficFlight& flight) {
  FlightEditorValues values;
  values.AccountName = flight.AccountName;
  values.category = flight.category;
  values.FlightInfo = flight.FlightInfo;
  values.StartCaption = DateCaption(flight.Start);
  values.starttimeIndex = flight.starttimeIndex;
  values.StopCaption = DateCaption(flight.Stop);
  values.stoptimeIndex = flight.stoptimeIndex;
  values.FlightTimes = flight.FlightTimes;
  if (!flight.AudioFile.isEmpty()) values.AudioFileText = Module1::CleanforLabel(flight.AudioFile);
  return values;
}

void GetCurrentFlightTimes(int row) {
  FlightEditorView* editor = CurrentFlightEditorView();
  if (!editor) return;
  const FlightsListView* list = CurrentFlightsListView();
  // Set before the editor is first touched and cleared once at the end; a return added in between
  // would leave it set.
  editor->SetTrafficInterfaceIsChanging(true);
  // Without a list there is no Serial to look up, so that case counts as no row.
  if (row == -1 || !list) {
    editor->DisableTrafficDetail(false);
  } else if (list->SelectedRowCount() > 1) {
    editor->DisableTrafficDetail(true);
  } else {
    const int index = GetFlightIndexFromSerial(list->SerialOfRow(row));
    // A row without a flight of the store leaves the editor empty, so no edit can
    // reach another flight.
    if (index < 0) {
      editor->DisableTrafficDetail(false);
    } else {
      editor->EnableTrafficDetail();
      editor->ShowFlight(EditorValuesOf(*Flight[index]));
    }
  }
  editor->SetTrafficInterfaceIsChanging(false);
}

}  // namespace TrafficModule
