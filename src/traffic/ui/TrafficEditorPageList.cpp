// The flights list: its selection, search, order and rows, New, Delete and Reset Run Log.
#include "traffic/FlightEditor.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/dialogs/DateTimeWindow.h"

void TrafficEditorPage::connectListHandlers() {}

void TrafficEditorPage::FlightsListBox_Change() {
  DateTimeWindow::CloseFrontmost();
  TrafficModule::GetCurrentFlightTimes(FlightsListBox->listIndex());
  SortFlightTimes();
}

int TrafficEditorPage::CurrentFlightIndex() const {
  const int row = FlightsListBox->listIndex();
  if (row < 0) return -1;
  return TrafficModule::GetFlightIndexFromSerial(SerialOfRow(row));
}

TrafficFlight* TrafficEditorPage::CurrentFlight() const {
  const int index = CurrentFlightIndex();
  return index < 0 ? nullptr : TrafficModule::Flight[size_t(index)].get();
}
