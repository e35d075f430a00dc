#pragma once

// The flights list's columns, in the order of a row's cells (FlightRowCells), of the
// headings and of the stored column widths. The Serial column is never shown: rows find
// their flight by it.
namespace TrafficModule::FlightColumn {

enum : int { Account, Start, Stop, Runs, Category, Audio, Serial, Count };

}  // namespace TrafficModule::FlightColumn
