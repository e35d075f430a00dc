// The page's report buttons and the category labels.
#include <QHash>

#include "settings/WindowSettings.h"
#include "traffic/CategoryLabels.h"
#include "traffic/FlightColumns.h"
#include "traffic/FlightReports.h"
#include "traffic/FlightRuns.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/CategoriesWindow.h"
#include "traffic/ui/PreflightWindow.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/menu/Menu.h"

namespace FlightColumn = TrafficModule::FlightColumn;

namespace {}  // namespace

void TrafficEditorPage::connectReportHandlers() {
  connect(PreflightButton, &QAbstractButton::clicked, this,
          &TrafficEditorPage::PreflightButton_Action);
  connect(ViewFlightLogButton, &QAbstractButton::clicked, this,
          &TrafficEditorPage::ViewFlightLogButton_Action);
  connect(CategoryDefineButton, &QAbstractButton::clicked, this,
          &TrafficEditorPage::CategoryDefineButton_Action);
  Menu::registerHandler(nullptr, QStringLiteral("WindowPreflight"),
                        [] { PreflightWindow::WindowPreflight_Action(); });
}

void TrafficEditorPage::PreflightButton_Action() {
  const TrafficFlight* selected = CurrentFlight();
  if (!selected) return;
  // The runs are counted now: the report never shows a count that was not, nor one made
  // before the last edit. The count yields, so the flight is found again afterwards.
  const QString serial = selected->Serial;
  TrafficModule::EvalFlightRuns(serial);
  const int index = TrafficModule::GetFlightIndexFromSerial(serial);
  if (index < 0) return;
  TrafficFlight& flight = *TrafficModule::Flight[static_cast<size_t>(index)];
  // The whole report first: the window shows it in one piece.
  const QString text = TrafficModule::PreflightReportText(flight);
  PreflightWindow::ShowReport(QStringLiteral("Preflight for ") + flight.AccountName, text);
}

void TrafficEditorPage::ViewFlightLogButton_Action() {
  const TrafficFlight* flight = CurrentFlight();
  if (!flight) return;
  const QString text =
      TrafficModule::FlightReportText(*flight, TrafficModule::ReadFlightLog(flight->Serial));
  PreflightWindow::ShowReport(QStringLiteral("Flight report for ") + flight->AccountName, text);
}

void TrafficEditorPage::CategoryDefineButton_Action() {
  if (CategoriesWindow* open = CategoriesWindow::existing()) {
    open->raise();
    open->activateWindow();
    return;
  }
  auto* sheet = new CategoriesWindow(host().hostWindow());
  connect(sheet, &CategoriesWindow::labelsSet, this, [this] {
    RelabelCategoryCells();
    if (Preferences::WindowHooks* hooks = Preferences::windowHooks()) hooks->RefreshCategoryMenu();
  });
  connect(sheet, &QDialog::finished, this, [] { RequestTrafficRefresh(); });
  sheet->open();
}

void TrafficEditorPage::RelabelCategoryCells() {
  QHash<QString, const TrafficFlight*> flights;
  for (const auto& flight : TrafficModule::Flight)
    if (flight && !flights.contains(flight->Serial)) flights.insert(flight->Serial, flight.get());
  for (int row = 0; row < FlightsListBox->listCount(); ++row) {
    const TrafficFlight* flight = flights.value(SerialOfRow(row));
    // A row that names no flight is relabelled by the number its cell shows.
    FlightsListBox->setCell(
        row, FlightColumn::Category,
        flight ? TrafficModule::FlightRowCells(*flight).value(FlightColumn::Category)
               : TrafficModule::RelabelledCategoryCell(
                     FlightsListBox->cell(row, FlightColumn::Category)));
  }
}
