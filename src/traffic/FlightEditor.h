#pragma once

#include "traffic/TrafficViews.h"

class TrafficFlight;

namespace TrafficModule {

// What the flight editor shows for a flight.
FlightEditorValues EditorValuesOf(const TrafficFlight& flight);

// Loads the flight of a flights-list row into the editor, found by the row's Serial;
// clears and disables the editor for row -1, several selected rows, or a row whose
// Serial no flight carries. The editor's change handlers are held off meanwhile.
void GetCurrentFlightTimes(int row);

}  // namespace TrafficModule
