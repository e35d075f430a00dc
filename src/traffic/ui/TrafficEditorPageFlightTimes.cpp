// The flight-times list as the week refresh fills it: one row per bookable program start.
#include <QStandardItemModel>

#include "traffic/ui/TrafficEditorPage.h"

namespace {

// Rows below the remembered first row that keep it in place when the list comes back.
constexpr int kRowsKeepingScroll = 11;

}  // namespace

void TrafficEditorPage::connectGridHandlers() {}

void TrafficEditorPage::SortFlightTimes() {}

void TrafficEditorPage::HideFlightTimes() {
  const QModelIndex top = FlightTimesBox->indexAt(QPoint(0, 0));
  flightTimesTopRow_ = top.isValid() ? top.row() : 0;
  FlightTimesBox->hide();
}

void TrafficEditorPage::SetFlightTimesRows(const std::vector<WeekGrid::FlightTimesRow>& rows) {
  FlightTimesBox->deleteAllRows();
  QStandardItemModel* items = FlightTimesBox->items();
  for (const WeekGrid::FlightTimesRow& row : rows) {
    FlightTimesBox->addRow(QStringList(row.texts.begin(), row.texts.end()));
    const int r = FlightTimesBox->listCount() - 1;
    FlightTimesBox->setCellTag(r, 1, row.dayTag);
    FlightTimesBox->setCellTag(r, 2, row.slotTag);
    FlightTimesBox->setCellTag(r, 3, row.programTag);
    if (row.italic) {
      QFont font = FlightTimesBox->font();
      font.setItalic(true);
      items->item(r, 3)->setFont(font);
    }
  }
}

void TrafficEditorPage::ShowFlightTimes(bool restoreScroll) {
  FlightTimesBox->show();
  if (!restoreScroll) return;
  if (FlightTimesBox->listCount() - kRowsKeepingScroll < flightTimesTopRow_) {
    FlightTimesBox->scrollToTop();
    return;
  }
  FlightTimesBox->scrollTo(FlightTimesBox->items()->index(flightTimesTopRow_, 0),
                           QAbstractItemView::PositionAtTop);
}
