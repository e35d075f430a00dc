// The flight-times list: the rows the week refresh fills, their ticks (one flight's
// bookings), Check All and Uncheck All with their filter menus, the sort and the paint.
#include <QColor>
#include <QHeaderView>
#include <QPainter>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <algorithm>
#include <numeric>

#include "store/Module1.h"
#include "traffic/TrafficFlight.h"
#include "traffic/ui/FlightTimesView.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/controls/Controls.h"

namespace {

// Rows below the remembered first row that keep it in place when the list comes back.
constexpr int kRowsKeepingScroll = 11;

constexpr int kCheckColumn = 0;
constexpr int kDayColumn = 1;
constexpr int kTimeColumn = 2;
constexpr int kSegmentColumn = 3;
constexpr int kSpotsColumn = 5;
constexpr int kKeyColumn = 7;
constexpr int kHalfHours = 48;

// Where a sort writes each row's new place before the model moves the rows.
constexpr int kSortPlaceRole = Qt::UserRole + 16;

// Cell fills: a row's fill is this wide and high, clipped to its cell.
constexpr int kFillWidth = 1000;
constexpr int kCellHeight = 18;
const QColor kFullyBooked(0x61, 0xEB, 0x82);
const QColor kOverbooked(0xCB, 0x55, 0x5B);
const QColor kStripeLight(0xF3, 0xF6, 0xFA);
const QColor kStripeDark(0x22, 0x22, 0x22);
const QColor kDividerLight(0xCF, 0xCF, 0xCF);
const QColor kDividerDark(0x66, 0x66, 0x66);

// The pointer is over the rows, not the heading band, from this far down the list.
constexpr int kBelowHeading = 26;

}  // namespace

void TrafficEditorPage::connectGridHandlers() {
  FlightTimesBox->setCheckboxColumn(kCheckColumn);
  FlightTimesBox->setColumnAlignment(kDayColumn, Qt::AlignRight | Qt::AlignVCenter);
  FlightTimesBox->setItemDelegate(new FlightTimesDelegate(FlightTimesBox, this));
  new FlightTimesEvents(FlightTimesBox, this);
  fillCheckButtonMenus();

  // A heading sorts by the grid's own compare (days, times and programs by their tags),
  // never by the view's compare of texts.
  FlightTimesBox->setSortingEnabled(false);
  QHeaderView* header = FlightTimesBox->header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { SortFlightTimes(); });

  connect(FlightTimesBox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { FlightTimesBox_Change(); });
  connect(CheckAllButton, &QToolButton::clicked, this, [this] { CheckAllButton_Action(); });
  connect(UncheckAllButton, &QToolButton::clicked, this, [this] { UncheckAllButton_Action(); });
}

void TrafficEditorPage::fillCheckButtonMenus() {
  // "-" is a separator row, so each menu index stands where Check All reads it.
  CheckButtonDaysMenu->addRows({QStringLiteral("All Days"), QStringLiteral("Weekdays"),
                                QStringLiteral("Weekends"), QStringLiteral("-")});
  CheckButtonDaysMenu->addRows(Module1::WeekArray);
  CheckButtonDaysMenu->setListIndex(0);
  CheckButtonHoursMenu->addRows({QStringLiteral("All Times"), QStringLiteral("-")});
  CheckButtonHoursMenu->addRows(Module1::HourArray.mid(0, kHalfHours));
  CheckButtonHoursMenu->setListIndex(0);
}

void TrafficEditorPage::HideFlightTimes() {
  const QModelIndex top = FlightTimesBox->indexAt(QPoint(0, 0));
  flightTimesTopRow_ = top.isValid() ? top.row() : 0;
  FlightTimesBox->hide();
}

void TrafficEditorPage::SetFlightTimesRows(const std::vector<WeekGrid::FlightTimesRow>& rows) {
  // Every week refresh writes the rows again, mostly unchanged. With as many rows as before
  // they are written over the items there, only where a value differs; the result is what
  // a list made anew holds (texts, tags, fonts, no ticks). Else it is made anew in one reset.
  if (FlightTimesBox->listCount() == static_cast<int>(rows.size())) {
    QStandardItemModel* items = FlightTimesBox->items();
    for (int r = 0; r < FlightTimesBox->listCount(); ++r) {
      const WeekGrid::FlightTimesRow& row = rows[static_cast<size_t>(r)];
      for (int c = 0; c < static_cast<int>(row.texts.size()); ++c) {
        QStandardItem* item = items->item(r, c);
        if (item && item->text() != row.texts[static_cast<size_t>(c)])
          item->setText(row.texts[static_cast<size_t>(c)]);
      }
      if (FlightTimesBox->cellCheck(r, kCheckColumn))
        FlightTimesBox->setCellCheck(r, kCheckColumn, false);
      decorateFlightTimesRow(r, row);
    }
    return;
  }
  FlightTimesBox->rebuildRows([&] {
    FlightTimesBox->deleteAllRows();
    for (const WeekGrid::FlightTimesRow& row : rows) {
      FlightTimesBox->addRow(QStringList(row.texts.begin(), row.texts.end()));
      decorateFlightTimesRow(FlightTimesBox->listCount() - 1, row);
    }
  });
}

// A row's tags and the italic program name of a program not displayed, each written only
// where it differs.
void TrafficEditorPage::decorateFlightTimesRow(int r, const WeekGrid::FlightTimesRow& row) {
  const auto tag = [&](int column, int value) {
    if (FlightTimesBox->cellTag(r, column) != QVariant(value))
      FlightTimesBox->setCellTag(r, column, value);
  };
  tag(kDayColumn, row.dayTag);
  tag(kTimeColumn, row.slotTag);
  tag(kSegmentColumn, row.programTag);
  QStandardItem* segment = FlightTimesBox->items()->item(r, kSegmentColumn);
  if (!segment) return;
  const QVariant font = segment->data(Qt::FontRole);
  if (row.italic) {
    QFont italic = FlightTimesBox->font();
    italic.setItalic(true);
    if (font != QVariant(italic)) segment->setFont(italic);
  } else if (font.isValid()) {
    segment->setData(QVariant(), Qt::FontRole);
  }
}

void TrafficEditorPage::ShowFlightTimes(bool restoreScroll) {
  // A rebuild comes in the built order; the user's sort holds across it.
  SortFlightTimes();
  FlightTimesBox->show();
  if (!restoreScroll) return;
  if (FlightTimesBox->listCount() - kRowsKeepingScroll < flightTimesTopRow_) {
    FlightTimesBox->scrollToTop();
    return;
  }
  FlightTimesBox->scrollTo(FlightTimesBox->items()->index(flightTimesTopRow_, 0),
                           QAbstractItemView::PositionAtTop);
}

void TrafficEditorPage::TickFlightTimes(const QStringList& keys) {
  for (int r = 0; r < FlightTimesBox->listCount(); ++r)
    FlightTimesBox->setCellCheck(r, kCheckColumn,
                                 keys.contains(FlightTimesBox->cell(r, kKeyColumn)));
}

std::vector<TrafficModule::FlightTimeRow> TrafficEditorPage::flightTimeRows() const {
  std::vector<TrafficModule::FlightTimeRow> rows;
  rows.reserve(static_cast<size_t>(FlightTimesBox->listCount()));
  for (int r = 0; r < FlightTimesBox->listCount(); ++r) {
    TrafficModule::FlightTimeRow row;
    row.key = FlightTimesBox->cell(r, kKeyColumn);
    row.weekday = FlightTimesBox->cellTag(r, kDayColumn).toInt();
    row.slot = FlightTimesBox->cellTag(r, kTimeColumn).toInt();
    row.programIndex = FlightTimesBox->cellTag(r, kSegmentColumn).toInt();
    row.programName = FlightTimesBox->cell(r, kSegmentColumn);
    row.spots = FlightTimesBox->cell(r, kSpotsColumn);
    row.ticked = FlightTimesBox->cellCheck(r, kCheckColumn);
    rows.push_back(std::move(row));
  }
  return rows;
}

void TrafficEditorPage::SortFlightTimes() {
  const QHeaderView* header = FlightTimesBox->header();
  const int column = header->sortIndicatorSection();
  const int count = FlightTimesBox->listCount();
  if (column < 0 || column >= kKeyColumn || count < 2) return;
  const std::vector<TrafficModule::FlightTimeRow> rows = flightTimeRows();
  // Days, times, programs and ticks by the grid's compare; the other columns by text.
  const auto compare = [&](int a, int b) {
    if (const std::optional<int> c = TrafficModule::CompareFlightTimeRows(rows[a], rows[b], column))
      return *c;
    return FlightTimesBox->cell(a, column).compare(FlightTimesBox->cell(b, column));
  };
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  const bool descending = header->sortIndicatorOrder() == Qt::DescendingOrder;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return descending ? compare(b, a) < 0 : compare(a, b) < 0;
  });

  // The model moves its own rows, so cell(row, …) stays the row shown.
  QStandardItemModel* model = FlightTimesBox->items();
  {
    const QSignalBlocker placesOnly(model);
    for (int place = 0; place < count; ++place)
      if (QStandardItem* item = model->item(order[static_cast<size_t>(place)], kCheckColumn))
        item->setData(place, kSortPlaceRole);
  }
  model->setSortRole(kSortPlaceRole);
  model->sort(kCheckColumn, Qt::AscendingOrder);
}

void TrafficEditorPage::FlightTimesBox_CellAction(int row, int column) {
  if (host().trafficInterfaceIsChanging()) return;
  if (column != kCheckColumn || row < 0 || row >= FlightTimesBox->listCount()) return;
  TrafficFlight* flight = CurrentFlight();
  if (!flight) return;
  TrafficModule::ToggleFlightTime(*flight, FlightTimesBox->cell(row, kKeyColumn),
                                  FlightTimesBox->cellCheck(row, kCheckColumn));
  RequestTrafficRefresh();
}

bool TrafficEditorPage::FlightTimesBox_CellClick(int, int column) {
  // With the focus in the flights list the refresh this click asks for is not skipped.
  FlightsListBox->setFocus(Qt::MouseFocusReason);
  return column != kCheckColumn;
}

void TrafficEditorPage::FlightTimesBox_Change() {
  if (FlightTimesBox->selectedCount() > 0) FlightTimesBox->setListIndex(-1);
}

TrafficModule::CheckAllFilter TrafficEditorPage::checkAllFilter() const {
  TrafficModule::CheckAllFilter filter;
  filter.daysIndex = CheckButtonDaysMenu->listIndex();
  filter.hoursIndex = CheckButtonHoursMenu->listIndex();
  // The program menu holds the programs' names as they are.
  if (CheckButtonProgramsMenu->listIndex() > 0)
    filter.programName = CheckButtonProgramsMenu->currentText();
  return filter;
}

void TrafficEditorPage::CheckAllButton_Action() {
  TrafficFlight* flight = CurrentFlight();
  if (!flight) return;
  std::vector<TrafficModule::FlightTimeRow> rows = flightTimeRows();
  TrafficModule::CheckAllFlightTimes(*flight, rows, checkAllFilter());
  for (int r = 0; r < FlightTimesBox->listCount(); ++r)
    if (rows[static_cast<size_t>(r)].ticked) FlightTimesBox->setCellCheck(r, kCheckColumn, true);
  RequestTrafficRefresh();
}

void TrafficEditorPage::UncheckAllButton_Action() {
  TrafficFlight* flight = CurrentFlight();
  if (!flight) return;
  std::vector<TrafficModule::FlightTimeRow> rows = flightTimeRows();
  TrafficModule::UncheckAllFlightTimes(*flight, rows);
  TickFlightTimes({});
  RequestTrafficRefresh();
}

bool TrafficEditorPage::FlightTimesBox_CellBackgroundPaint(QPainter& g, int row, int column) const {
  const bool dark = ui::isDarkAppearance();
  TrafficModule::SpotsFill spots = TrafficModule::SpotsFill::Plain;
  if (column == kSpotsColumn && row < FlightTimesBox->listCount())
    spots = TrafficModule::SpotsFillOf(
        TrafficModule::ReadSpotsText(FlightTimesBox->cell(row, kSpotsColumn)));
  const QRect fill(0, 0, kFillWidth, kCellHeight);
  if (spots == TrafficModule::SpotsFill::Full)
    g.fillRect(fill, kFullyBooked);
  else if (spots == TrafficModule::SpotsFill::Overbooked)
    g.fillRect(fill, kOverbooked);
  else if (row % 2 == 0)
    g.fillRect(fill, dark ? kStripeDark : kStripeLight);
  // A column without a width (the key's) has its edge outside the cell.
  const int w = FlightTimesBox->isColumnHidden(column) ? 0 : FlightTimesBox->columnWidth(column);
  g.setPen(dark ? kDividerDark : kDividerLight);
  g.drawLine(w - 1, -1, w - 1, kCellHeight);
  return false;
}

void TrafficEditorPage::FlightTimesBox_MouseMove(int, int y) {
  if (y < kBelowHeading) return;
  if (QWidget* window = page_->window()) window->setCursor(Qt::ArrowCursor);
}

void TrafficEditorPage::FlightTimesBox_MouseExit() {
  if (QWidget* window = page_->window()) window->setCursor(Qt::ArrowCursor);
}
