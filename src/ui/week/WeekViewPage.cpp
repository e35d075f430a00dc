#include "ui/week/WeekViewPage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include "clock/ClockState.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "store/LocalizedStrings.h"
#include "store/Module1.h"
#include "store/WeekDates.h"
#include "store/WeekTable.h"
#include "traffic/FlightEditor.h"
#include "traffic/FlightRuns.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficViews.h"
#include "traffic/WeekBookings.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/resources/Pictures.h"
#include "ui/week/WeekGridView.h"
#include "ui/week/WeekViewPageHost.h"

namespace {

// The window in front whose refresh would change its lists under the user.
const char* const kCategoriesWindowTitle = "Flight Category Labels";

// A program cell's left edge, the stripes of even free rows and the present half hour.
const QColor kEdgeColour(0x85, 0xB8, 0xCE);
const QColor kStripeLight(0xF3, 0xF6, 0xFA);
const QColor kStripeDark(0x22, 0x22, 0x22);
const QColor kPresentColour(0xCC, 0x33, 0x33);
// The area a cell's background fills, whatever the column's width.
const QRect kCellFill(0, 0, 500, 18);

// Cell texts that lead nowhere: the blank of a program's further cells and the marks of a
// run past midnight without the program's name.
bool isContinuationText(const QString& text) {
  return text == u" " || text == QStringLiteral(" \u2935") || text == QStringLiteral("\u2937 ");
}

// Shows the flight-times list again when the refresh ends early, unless the application
// quits.
class FlightTimesShownOnFailure {
 public:
  explicit FlightTimesShownOnFailure(WeekViewPageHost* host) : host_(host) {}
  ~FlightTimesShownOnFailure() {
    if (host_ && !Module1::IsQuitting) host_->ShowFlightTimesAfterFailure();
  }
  void dismiss() { host_ = nullptr; }
  FlightTimesShownOnFailure(const FlightTimesShownOnFailure&) = delete;
  FlightTimesShownOnFailure& operator=(const FlightTimesShownOnFailure&) = delete;

 private:
  WeekViewPageHost* host_;
};

// Holds a view's repaints until it goes out of scope, however the scope ends.
class UpdatesHeld {
 public:
  explicit UpdatesHeld(QWidget* view) : view_(view), wasEnabled_(view->updatesEnabled()) {
    view_->setUpdatesEnabled(false);
  }
  ~UpdatesHeld() { view_->setUpdatesEnabled(wasEnabled_); }
  UpdatesHeld(const UpdatesHeld&) = delete;
  UpdatesHeld& operator=(const UpdatesHeld&) = delete;

 private:
  QWidget* view_;
  bool wasEnabled_;
};

}  // namespace

WeekViewPage::WeekViewPage(QWidget* page) : QObject(page), page_(page) {
  // Time of day, then Sunday to Saturday; the week view fills its 48 half-hour rows.
  Weeklist = ui::place(new ui::Listbox(page_), QStringLiteral("Weeklist"), QRect(0, 36, 1052, 614),
                       ui::kAllSides);
  Weeklist->setColumnCount(8);
  Weeklist->setHeadings(LocalizedStrings::dkTimeWeekdays());
  Weeklist->setColumnWidths(QStringLiteral("64,13.6%,13.6%,13.6%,13.6%,13.6%,13.6%,13.6%"));
  Weeklist->setHasHeading(true);
  Weeklist->setSortingEnabled(false);
  Weeklist->setRowHeight(17);
  Weeklist->header()->setSectionResizeMode(QHeaderView::Fixed);
  Weeklist->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Weeklist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Rows can be dragged out of the grid; nothing is dropped into it.
  Weeklist->setDragEnabled(true);
  Weeklist->setDragDropMode(QAbstractItemView::DragOnly);
  Weeklist->setDefaultDropAction(Qt::CopyAction);
  Weeklist->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // No focus ring: not around the list, nor across the current row.
  Weeklist->setAttribute(Qt::WA_MacShowFocusRect, false);
  Weeklist->setAllColumnsShowFocus(false);
  connectHandlers();
}

void WeekViewPage::connectHandlers() {
  Weeklist->setItemDelegate(new WeekGridDelegate(Weeklist, this));
  new WeekGridEvents(Weeklist, this);
  connect(Weeklist->header(), &QHeaderView::sectionPressed, this,
          [this](int column) { Weeklist_HeaderPressed(column); });
}

void WeekViewPage::refreshweek() {
  if (const QWidget* front = QApplication::activeWindow();
      front &&
      front->windowTitle().compare(QLatin1String(kCategoriesWindowTitle), Qt::CaseInsensitive) == 0)
    return;
  const double weekStart = Module1::GetSunMidnight(Module1::WeekViewDate);
  const int selectedRow = Weeklist->listIndex();
  if (host_) host_->HideFlightTimes();
  FlightTimesShownOnFailure showAgain(host_);

  const WeekGrid::WeekBookings bookings = TrafficModule::EvalWeekBookings(weekStart);
  RePrintWeekDates();
  grid_ = WeekGrid::BuildWeekGrid(weekStart, Module1::FormatSet, bookings);
  writeRows();

  if (host_) {
    host_->SetFlightTimesRows(grid_.flightTimes);
    host_->ShowConflictLists(grid_.conflictLists);
    const int flightRow = host_->SelectedFlightRow();
    TrafficModule::GetCurrentFlightTimes(flightRow);
    host_->ShowFlightTimes();
    showAgain.dismiss();
    // The runs follow the bookings while the traffic page shows them: the selected flight's,
    // or with no row selected every flight's (under the full count's throttle).
    const TrafficModule::TrafficPage* traffic = TrafficModule::CurrentTrafficPage();
    TrafficModule::FlightsListView* flights = TrafficModule::CurrentFlightsListView();
    if (traffic && traffic->TrafficPageShown() && flights) {
      if (flightRow >= 0)
        TrafficModule::EvalFlightRunsPerFlight(
            TrafficModule::GetFlightIndexFromSerial(flights->SerialOfRow(flightRow)));
      else
        TrafficModule::EvalAllFlightRuns();
    }
    host_->AuditPlaylists();
  }
  BuildWeekViewTable();
  Weeklist->setListIndex(selectedRow);
}

void WeekViewPage::RePrintWeekDates() {
  const WeekDates::Texts texts = WeekDates::TextsOf(Module1::GetSunMidnight(Module1::WeekViewDate));
  if (host_) host_->ShowWeekBeginning(texts.label);
  // Heading 0 keeps the time column's heading.
  for (int c = 1; c <= 7; ++c)
    Weeklist->items()->setHeaderData(c, Qt::Horizontal, texts.headings[std::size_t(c - 1)]);
}

void WeekViewPage::writeRows() {
  const UpdatesHeld held(Weeklist);
  QScrollBar* scroll = Weeklist->verticalScrollBar();
  const int scrolled = scroll->value();
  // The list always has a row per half hour: once made, a refresh writes over its items only
  // what differs (most refreshes change nothing), leaving what a list made anew holds.
  if (Weeklist->listCount() == WeekGrid::kSlots) {
    QStandardItemModel* items = Weeklist->items();
    for (int r = 0; r < WeekGrid::kSlots; ++r) {
      const QString hour = Module1::HourArray.value(r);
      if (QStandardItem* item = items->item(r, 0); item && item->text() != hour)
        item->setText(hour);
      for (int c = 1; c < WeekGrid::kColumns; ++c) {
        QStandardItem* item = items->item(r, c);
        if (!item) continue;
        const WeekGrid::Cell& cell = grid_.at(r, c);
        if (item->text() != cell.text) item->setText(cell.text);
        decorateCell(item, cell);
      }
    }
  } else {
    Weeklist->rebuildRows([this] {
      Weeklist->deleteAllRows();
      QStandardItemModel* items = Weeklist->items();
      for (int r = 0; r < WeekGrid::kSlots; ++r) {
        QStringList texts{Module1::HourArray.value(r)};
        for (int c = 1; c < WeekGrid::kColumns; ++c) texts << grid_.at(r, c).text;
        Weeklist->addRow(texts);
        for (int c = 1; c < WeekGrid::kColumns; ++c)
          if (QStandardItem* item = items->item(r, c)) decorateCell(item, grid_.at(r, c));
      }
    });
  }
  scroll->setValue(scrolled);
}

// A program cell's tag and centring, each written only where it differs.
void WeekViewPage::decorateCell(QStandardItem* item, const WeekGrid::Cell& cell) {
  const QVariant tag = item->data(ui::kTagRole);
  if (cell.tag >= 0) {
    if (tag != QVariant(cell.tag)) item->setData(cell.tag, ui::kTagRole);
  } else if (tag.isValid()) {
    item->setData(QVariant(), ui::kTagRole);
  }
  const QVariant alignment = item->data(Qt::TextAlignmentRole);
  if (cell.centred) {
    if (!alignment.isValid() || item->textAlignment() != Qt::AlignCenter)
      item->setTextAlignment(Qt::AlignCenter);
  } else if (alignment.isValid()) {
    item->setData(QVariant(), Qt::TextAlignmentRole);
  }
}

void WeekViewPage::BuildWeekViewTable() {
  // The table's cache is the window's: a page on its own writes none.
  if (!host_) return;
  QStringList headings;
  for (int c = 0; c < Weeklist->columnCount(); ++c)
    headings << Weeklist->items()->headerData(c, Qt::Horizontal).toString();
  WeekTable::Write(WeekTable::Text(grid_, headings, Module1::HourArray), host_->weekTableCache());
}

bool WeekViewPage::Weeklist_CellBackgroundPaint(QPainter& g, int row, int column) {
  const bool programCell = row < Weeklist->listCount() && row < WeekGrid::kSlots && column >= 1 &&
                           column < WeekGrid::kColumns && !grid_.at(row, column).text.isEmpty();
  if (programCell) {
    const RGBColor colour = grid_.at(row, column).color;
    g.fillRect(kCellFill, QColor(colour.red, colour.green, colour.blue));
    g.setPen(kEdgeColour);
    g.drawLine(0, -1, 0, 18);
    return false;
  }
  if (row > 47 || row % 2 == 1) return false;
  g.fillRect(kCellFill, ui::isDarkAppearance() ? kStripeDark : kStripeLight);
  return false;
}

bool WeekViewPage::Weeklist_CellTextPaint(QPainter& g, int row, int column, int, int) {
  if (row < 0 || row >= WeekGrid::kSlots || column < 0 || column >= WeekGrid::kColumns)
    return false;
  const WeekGrid::Cell& cell = grid_.at(row, column);
  if (cell.conflict) g.drawPixmap(0, 0, Pictures::cautionicon());
  if (cell.tag >= 0 && cell.text != u" ") g.drawPixmap(3, 3, Pictures::return_icon());
  if (row != Weeklist->listIndex() && column != 0 && ui::isDarkAppearance()) g.setPen(Qt::black);
  if (row == Module1::CurrentWeekViewRow && column == Module1::CurrentWeekViewColumn &&
      Module1::GetSunMidnight(platform::LocalSeconds::from(Logging::Now())) ==
          Module1::WeekViewDate) {
    g.setPen(QPen(kPresentColour, 2));
    // Corners of arcs 8 wide and 8 high.
    g.drawRoundedRect(QRect(0, 0, Weeklist->columnWidth(column) - 3, Weeklist->rowHeight()), 4, 4);
    g.setPen(Qt::black);
  }
  return false;
}

bool WeekViewPage::Weeklist_HeaderPressed(int) {
  Weeklist->header()->setSortIndicator(-1, Qt::AscendingOrder);
  return true;
}

bool WeekViewPage::Weeklist_CellClick(int row, int column, int x, int y) {
  if (row < 0 || row >= WeekGrid::kSlots || column < 0 || column >= WeekGrid::kColumns)
    return false;
  const WeekGrid::Cell& cell = grid_.at(row, column);
  if (isContinuationText(Weeklist->cell(row, column))) return false;
  // Only the return icon's place acts.
  if (x < 2 || x > 12 || y < 6 || y > 16) return false;
  if (cell.tag < 0 || !host_) return false;
  // A program deleted or replaced since the rebuild is not opened in its place.
  if (cell.owner.index != cell.tag || !WeekGrid::OwnerProgram(cell.owner, Module1::FormatSet))
    return false;
  host_->viewPrograms();
  return host_->ShowStartTime(cell.tag, row, column);
}
