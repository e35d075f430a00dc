/*
 * Filters the shared flight store in one pass, building matching rows with FlightRowCells.
 */
#include "traffic/FlightSearch.h"

#include "traffic/FlightStore.h"
#include "traffic/TrafficModule.h"

namespace TrafficModule {

std::vector<QStringList> SearchFlightRows(const QString& text) {
  std::vector<QStringList> rows;
  // An empty text matches every account, so one allocation holds all rows.
  if (text.isEmpty()) rows.reserve(Flight.size());
  for (const auto& flight : Flight)
    if (flight && flight->AccountName.contains(text, Qt::CaseInsensitive))
      rows.push_back(FlightRowCells(*flight));
  return rows;
}

}  // namespace TrafficModule
