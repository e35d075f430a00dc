#include "DriveTraffic.h"

#include <QHash>
#include <QStringList>

#include "app/StartWithoutWindow.h"
#include "traffic/ActualRuns.h"
#include "traffic/FlightReports.h"
#include "traffic/FlightRuns.h"
#include "traffic/FlightSearch.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficViews.h"

namespace drive {

namespace {

constexpr int kSerialColumn = 6;
constexpr int kRunsColumn = 3;

// The flights list as the runs evaluation writes it: the runs cell of each Serial.
class RunsCells : public TrafficModule::FlightsListView {
 public:
  void AddRow(const QStringList& cells) override { runs_.insert(cells.value(kSerialColumn), {}); }
  void MarkEvaluating(const QString&) override {}
  void SetRunsCell(const QString& serial, const QString& text) override {
    if (auto it = runs_.find(serial); it != runs_.end()) *it = text;
  }
  int SelectedRowCount() const override { return 1; }
  QString SerialOfRow(int) const override { return {}; }
  QString runsOf(const QString& serial) const { return runs_.value(serial); }

 private:
  QHash<QString, QString> runs_;
};

class ShownTrafficPage : public TrafficModule::TrafficPage {
 public:
  bool TrafficPageShown() const override { return true; }
};

// The flight's runs counted afresh, as a selection in the list has them counted.
void evaluate(int index) {
  TrafficModule::RefreshAllFlights = false;
  TrafficModule::EvalFlightRunsPerFlight(index);
}

// The flight of a Serial, else of an account name (any case, first in store order); -1.
int flightNamed(const QString& name) {
  if (const int index = TrafficModule::GetFlightIndexFromSerial(name); index >= 0) return index;
  for (size_t i = 0; i < TrafficModule::Flight.size(); ++i)
    if (const auto& flight = TrafficModule::Flight[i];
        flight && flight->AccountName.compare(name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

int printFlights(const QString& text, const RunsCells& list) {
  for (QStringList row : TrafficModule::SearchFlightRows(text)) {
    evaluate(TrafficModule::GetFlightIndexFromSerial(row.value(kSerialColumn)));
    row[kRunsColumn] = list.runsOf(row.value(kSerialColumn));
    app::printLine(row.join(u'\t'));
  }
  return 0;
}

// A report with LF line ends.
void printReport(QString text) {
  text.replace(u'\r', u'\n');
  app::printLine(text);
}

int printReport(const QString& name, bool preflight) {
  const int index = flightNamed(name);
  if (index < 0) {
    app::printLine(QStringLiteral("No flight \"%1\".").arg(name), stderr);
    return 2;
  }
  evaluate(index);
  TrafficFlight& flight = *TrafficModule::Flight[size_t(index)];
  if (preflight)
    printReport(TrafficModule::PreflightReportText(flight));
  else
    printReport(
        TrafficModule::FlightReportText(flight, TrafficModule::ReadFlightLog(flight.Serial)));
  return 0;
}

}  // namespace

std::optional<int> RunTraffic(const TrafficOptions& options, const QCommandLineParser& parser,
                              const std::function<void()>& startUp) {
  const bool flights = parser.isSet(options.flights);
  const bool preflight = parser.isSet(options.preflight);
  if (!flights && !preflight && !parser.isSet(options.flightReport)) return std::nullopt;
  // Registered first: the start-up's read of the flights adds their rows.
  static RunsCells list;
  static ShownTrafficPage page;
  TrafficModule::SetFlightsListView(&list);
  TrafficModule::SetTrafficPage(&page);
  startUp();
  TrafficModule::AdRan(true);
  if (flights) return printFlights(parser.positionalArguments().value(0), list);
  return printReport(parser.value(preflight ? options.preflight : options.flightReport), preflight);
}

}  // namespace drive
