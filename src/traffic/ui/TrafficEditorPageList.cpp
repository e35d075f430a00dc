// The flights list: its selection, search, order and rows, New, Delete and Reset Run Log.
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/Module1.h"
#include "store/SystemServices.h"
#include "traffic/ActualRuns.h"
#include "traffic/FlightColumns.h"
#include "traffic/FlightEditor.h"
#include "traffic/FlightEdits.h"
#include "traffic/FlightSearch.h"
#include "traffic/TrafficFlight.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/FlightSearching.h"
#include "traffic/ui/FlightsListView.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/dialogs/DateTimeWindow.h"
#include "ui/dialogs/SureDialog.h"

namespace FlightColumn = TrafficModule::FlightColumn;

namespace {

constexpr int kCellHeight = 18;
// Above this the pointer is over the heading, whose cursor the list leaves alone.
constexpr int kArrowFromY = 26;

const QString kDeleteQuestion =
    QStringLiteral("Are you sure you want to remove the selected Flight Account(s)?");

// The reset's sheet on the window; true only for "Reset".
bool confirmReset(QWidget* window) {
  QMessageBox box(QMessageBox::Warning, Module1::KVDisplayName,
                  QStringLiteral("Do you really want to reset to the actual run log for this "
                                 "flight?"),
                  QMessageBox::NoButton, window);
  box.setObjectName(QStringLiteral("ResetRunLogConfirmation"));
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(QStringLiteral(
      "If you do, the actual column will be set to 0 and the flight report will be erased."));
  QPushButton* reset = box.addButton(QStringLiteral("Reset"), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(reset);
  box.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  box.exec();
  return box.clickedButton() == reset;
}

}  // namespace

void TrafficEditorPage::connectListHandlers() {
  FlightsListBox_Open();
  connect(FlightsListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { FlightsListBox_Change(); });
  connect(nSearchField, &FlightSearching::searchTextChanged, this,
          [this](const QString& text) { SearchFlights(text); });
  connect(NewFlightButton, &QAbstractButton::clicked, this, [this] { NewFlightButton_Action(); });
  connect(DeleteFlightButton, &QAbstractButton::clicked, this,
          [this] { DeleteFlightButton_Action(); });
  connect(ResetActualButton, &QAbstractButton::clicked, this,
          [this] { ResetActualButton_Action(); });
}

void TrafficEditorPage::FlightsListBox_Open() {
  FlightsListBox->setColumnAlignment(FlightColumn::Runs, Qt::AlignHCenter | Qt::AlignVCenter);
  FlightsListBox->setItemDelegate(new FlightsListDelegate(FlightsListBox, this));
  new FlightsListEvents(FlightsListBox, this);
}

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
  return index < 0 ? nullptr : TrafficModule::Flight[static_cast<size_t>(index)].get();
}

void TrafficEditorPage::SearchFlights(const QString& text) {
  flightsDragAllowed_ = text.isEmpty();
  FlightsListBox->setDragEnabled(flightsDragAllowed_);
  FlightsListBox->replaceRows(TrafficModule::SearchFlightRows(text));
  countNewRunsSoon();
  // A reset empties the selection without a signal: the editor follows here.
  FlightsListBox_Change();
}

bool TrafficEditorPage::FlightsListBox_DragReorderRows(int target) {
  const QList<int> rows = FlightsListBox->selectedRowNumbers();
  if (rows.isEmpty()) return false;

  // The same flights stay selected: the editor keeps what it shows.
  const QSignalBlocker blocker(FlightsListBox->selectionModel());
  const int at = FlightsListBox->moveRowsTo(rows, target);
  FlightsListBox->selectRowRangeQuietly(at, at + static_cast<int>(rows.size()) - 1);
  return true;
}

void TrafficEditorPage::FlightsListBox_CellBackgroundPaint(QPainter& g, int row, int column) const {
  ui::paintBandAndDivider(g, row, FlightsListBox->header()->sectionSize(column), kCellHeight);
}

void TrafficEditorPage::FlightsListBox_MouseMove(int, int y) {
  if (y < kArrowFromY) return;
  if (QWidget* window = page_->window()) window->setCursor(Qt::ArrowCursor);
}

void TrafficEditorPage::FlightsListBox_MouseExit() {
  if (QWidget* window = page_->window()) window->setCursor(Qt::ArrowCursor);
}

void TrafficEditorPage::NewFlightButton_Action() {
  const double now = platform::LocalSeconds::from(Logging::Now());
  const int row = FlightsListBox->listIndex();
  const std::shared_ptr<TrafficFlight> flight =
      row < 0 ? TrafficModule::NewFlight(now)
              : TrafficModule::DuplicateFlight(SerialOfRow(row), now);
  AddRow(TrafficModule::NewFlightRowCells(*flight));
  // Selecting the new row loads it into the editor.
  FlightsListBox->setListIndex(FlightsListBox->listCount() - 1);
  selectAccountText();
}

void TrafficEditorPage::selectAccountText() {
  AccountNameField->setFocus(Qt::OtherFocusReason);
  AccountNameField->selectAll();
}

void TrafficEditorPage::DeleteFlightButton_Action() {
  if (FlightsListBox->selectedCount() == 0) return;
  if (!SureDialog::Ask(host().hostWindow(), kDeleteQuestion)) return;
  // The selection may have changed while the sheet was open.
  const int count = FlightsListBox->selectedCount();
  if (count == 0) return;

  int removedRow = 0;
  {
    // The selection is set once the rows are gone; the editor follows that alone.
    const QSignalBlocker blocker(FlightsListBox->selectionModel());
    if (count == 1) removedRow = FlightsListBox->listIndex();
    for (int row = FlightsListBox->listCount() - 1; row >= 0; --row) {
      if (!FlightsListBox->selected(row)) continue;
      TrafficModule::RemoveFlight(SerialOfRow(row));
      FlightsListBox->removeRow(row);
    }
    FlightTimesBox->deleteAllRows();
    FlightsListBox->setListIndex(
        TrafficModule::RowToSelectAfterDelete(removedRow, count > 1, FlightsListBox->listCount()));
  }
  FlightsListBox->viewport()->update();
  FlightsListBox_Change();
  RequestTrafficRefresh();
}

void TrafficEditorPage::ResetActualButton_Action() {
  if (!confirmReset(host().hostWindow())) return;
  const int row = FlightsListBox->listIndex();
  const QString serial = SerialOfRow(row);
  if (row < 0 || TrafficModule::GetFlightIndexFromSerial(serial) < 0) return;
  const QString failure = TrafficModule::ResetActualRuns(serial);
  if (!failure.isEmpty()) {
    Module1::Alert(QStringLiteral("The run log could not be reset."), failure, 0);
    return;
  }
  FlightsListBox->setCell(
      row, FlightColumn::Runs,
      TrafficModule::RunsCellWithoutActual(FlightsListBox->cell(row, FlightColumn::Runs)));
}
