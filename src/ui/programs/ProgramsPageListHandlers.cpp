// The program list: its rows, paint, drag reorder and selection.
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QStandardItem>
#include <algorithm>

#include "clock/ClockState.h"
#include "clock/Housekeeping.h"
#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "ui/controls/RowStripes.h"
#include "ui/menu/Menu.h"
#include "ui/programs/ProgramListView.h"
#include "ui/programs/ProgramRows.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/resources/Pictures.h"

namespace {

// Runs the program list on the rule that row n is entry n of Module1::FormatSet. A selection
// change passes through ProgramListBox_Change to ProgramListBoxSelChange, which loads the editor;
// the paint methods read the program straight from the set for each cell. Code that reorders the
// set must keep rows and entries in step and carry Module1::CurrentFormatSet along, since that is
// an index and not a pointer; OnAirProgram does the latter. The bold font of the first column
// marks the program on air, and other code reads it back through BoldMark.
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kGrey(0x88, 0x88, 0x88);
// The fills are wider than any cell; the cell clips them.
constexpr int kFillWidth = 4000;
// Equals the row height that createProgramList sets.
constexpr int kCellHeight = 17;
// The program's colour tab: from the list's width less this, 400 wide, 16 × 16 corners.
constexpr int kTabFromRight = 38;
// The tab starts 38 pixels from the list's right edge and is 400 wide, so its right-hand corners
// lie outside the list and only the left ones can show as round.
constexpr int kTabWidth = 400;
constexpr qreal kTabCorner = 8;
constexpr int kCautionFromRight = 40;
constexpr int kCautionFromColumnEnd = 22;
constexpr int kCautionNarrowBy = 18;
constexpr int kTimesOffset = 10;

// Gives null for a row outside the set, and also for an empty entry within it. The pointer is
// borrowed: the set keeps the ownership.
const FormatSegment* programAt(int row) {
  if (row < 0 || row >= static_cast<int>(Module1::FormatSet.size())) return nullptr;
  return Module1::FormatSet[static_cast<size_t>(row)].get();
}

// A stored colour may hold values outside 0 to 255 (a hand-edited file).
QColor colourOf(const FormatSegment& program) {
  // QColor is invalid when a component is out of range, so 300 becomes 255 and -5 becomes 0 first.
  const RGBColor& c = program.colorLabel;
  return QColor(std::clamp(c.red, 0, 255), std::clamp(c.green, 0, 255), std::clamp(c.blue, 0, 255));
}

bool hasText(const QVariant& tag) { return tag.isValid() && !tag.toString().isEmpty(); }

}  // namespace

void ProgramsPage::connectListHandlers() {
  ProgramListBox_Open();
  // The connection is to the selection model the list has now. Giving the list another model would
  // replace that selection model and leave this connection on the old one.
  connect(ProgramListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ProgramListBox_Change(); });
  connect(ProgramListBox->header(), &QHeaderView::sectionPressed, this,
          [this](int column) { ProgramListBox_HeaderPressed(column); });
  connect(ProgramButtonNext, &QAbstractButton::clicked, this,
          [this] { ProgramButtonNext_Action(); });
  connect(ProgramButtonNext1, &QAbstractButton::clicked, this,
          [this] { ProgramButtonNext1_Action(); });
  connect(ProgramButtonCurrent, &QAbstractButton::clicked, this,
          [this] { ProgramButtonCurrent_Action(); });
  connect(DeleteProgramButton, &QAbstractButton::clicked, this,
          [this] { DeleteProgramButton_Action(); });
  // The restores belong to the window: they answer wherever the focus is in it.
  QWidget* window = page_->window();
  // window() gives the top-level widget at the time of the call, so the page must already sit in
  // its window when this runs.
  Menu::registerHandler(window, QStringLiteral("FileRestoreAllProgramsfromBackup"),
                        [this] { FileRestoreAllProgramsfromBackup(); });
  Menu::registerHandler(window, QStringLiteral("FileRestoreSelectedProgramfromBackup"),
                        [this] { FileRestoreSelectedProgramfromBackup(); });
}

void ProgramsPage::ProgramListBox_Open() {
  auto* delegate = new ProgramListDelegate(ProgramListBox, this);
  delegate->setColumnOffset(1, kTimesOffset);
  delegate->setColumnOffset(2, kTimesOffset);
  ProgramListBox->setItemDelegate(delegate);
  new ProgramListEvents(ProgramListBox, this);
  // No column is the sort column and no heading shows an indicator.
  ProgramListBox->setSortingEnabled(false);
  ProgramListBox->header()->setSortIndicatorShown(false);
  // Sorting is already off here; with it on, a change of the indicator would sort the rows away
  // from the order of FormatSet.
  ProgramListBox->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void ProgramsPage::ProgramListBox_Change() {
  // selectProgramRowAfterChange compares this counter to learn whether the selection signal
  // reached this handler.
  ++programListChanges_;
  // The text is the last index of the set, not its size: 12 entries read 11.
  ProgramCountLabel->setText(QString::number(static_cast<int>(Module1::FormatSet.size()) - 1));
  ProgramListBoxSelChange();
}

bool ProgramsPage::ProgramListBox_HeaderPressed(int) {
  // Rows are FormatSet in its order: a heading never sorts them.
  return true;
}

// Moves the selected rows, and their programs, to newPosition, which counts the rows left after
// the selected ones are taken out. With A B C D E, rows 1 and 3 selected and newPosition 2, D and
// then B are taken, leaving A C E; D goes in at 2, then B at 2, which gives A C B D E. A false
// return means nothing was moved.
bool ProgramsPage::ProgramListBox_DragReorderRows(int newPosition) {
  if (RefusedDuringBuild(QStringLiteral("reordering programs"))) return false;
  auto& set = Module1::FormatSet;
  QStandardItemModel* model = ProgramListBox->items();
  const int count = ProgramListBox->listCount();
  // If rows and programs are not one to one, a row number could pick the wrong program, so nothing
  // is moved.
  if (count != static_cast<int>(set.size())) return false;
  QList<int> rows;
  for (int row = 0; row < count; ++row)
    if (ProgramListBox->selected(row)) rows.append(row);
  if (rows.isEmpty()) return false;

  // Taken before the set changes, because it looks the program up by the index that is valid now.
  const OnAirProgram onAir;
  QItemSelectionModel* selection = ProgramListBox->selectionModel();
  // Taking rows out changes the selection, which would load the editor from a half-moved set. The
  // blocker lasts to the end, so the final selection does not reload the editor either; the
  // program shown is still the same one.
  const QSignalBlocker blocker(selection);
  // From the last selected row up: the programs and their rows in descending order.
  std::vector<std::shared_ptr<FormatSegment>> programs;
  QList<QList<QStandardItem*>> items;
  for (auto n = rows.crbegin(); n != rows.crend(); ++n) {
    programs.push_back(set[static_cast<size_t>(*n)]);
    // Working from the highest row down leaves the lower row numbers in `rows` valid after each
    // removal.
    set.erase(set.begin() + *n);
    // takeRow hands the items over without deleting them; insertRow below gives them back to the
    // model, with their fonts and other data.
    items.append(model->takeRow(*n));
  }
  // Each inserted at the same place, which gives back their order.
  const int at = std::clamp(newPosition, 0, static_cast<int>(set.size()));
  for (size_t i = 0; i < programs.size(); ++i) {
    set.insert(set.begin() + at, programs[i]);
    model->insertRow(at, items[static_cast<qsizetype>(i)]);
  }
  Module1::RenumberMyIndex();
  onAir.follow();

  const int last = at + static_cast<int>(programs.size()) - 1;
  // NoUpdate moves only the current index; the select that follows marks the whole moved block.
  selection->setCurrentIndex(model->index(at, 0), QItemSelectionModel::NoUpdate);
  selection->select(
      QItemSelection(model->index(at, 0), model->index(last, model->columnCount() - 1)),
      QItemSelectionModel::ClearAndSelect);
  // The view did not hear of the new selection through the blocked signals, so it is repainted by
  // hand.
  ProgramListBox->viewport()->update();
  return true;
}

bool ProgramsPage::ProgramListBox_CellBackgroundPaint(QPainter& g, int row, int column) {
  const bool dark = ui::isDarkAppearance();
  const QRect fill(0, 0, kFillWidth, kCellHeight);
  // A row past the end of the list has no program and gets the plain stripe, as the first column
  // does.
  const FormatSegment* program = row < ProgramListBox->listCount() ? programAt(row) : nullptr;
  if (program && column != 0)
    g.fillRect(fill, colourOf(*program));
  else
    ui::paintRowStripe(g, row, fill, dark);
  ui::paintColumnRule(g, ProgramListBox->header()->sectionSize(column), kCellHeight + 1, dark);
  return false;
}

bool ProgramsPage::ProgramListBox_CellTextPaint(QPainter& g, int row, int column, int, int) {
  if (column != 0) {
    // These cells lie on the program's own colour, so the dark appearance plays no part in the
    // choice, unlike in the first column.
    g.setPen(row == ProgramListBox->listIndex() ? kWhite : kBlack);
    return false;
  }
  if (row >= ProgramListBox->listCount()) return false;
  const FormatSegment* program = programAt(row);
  const int listWidth = ProgramListBox->width();
  if (program) {
    g.setPen(Qt::NoPen);
    g.setBrush(colourOf(*program));
    g.setRenderHint(QPainter::Antialiasing);
    g.drawRoundedRect(QRect(listWidth - kTabFromRight, 0, kTabWidth, kCellHeight), kTabCorner,
                      kTabCorner);
    // Antialiasing and brush are reset so that they do not carry over into what is drawn next with
    // this painter.
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setBrush(Qt::NoBrush);
  }
  QColor text = ProgramListBox->selected(row) || ui::isDarkAppearance() ? kWhite : kBlack;
  if (hasText(ProgramListBox->rowTag(row)) || hasText(ProgramListBox->cellTag(row, 0))) {
    const int first = ProgramListBox->header()->sectionSize(0);
    // Keeps the picture in view at either width. A list 185 wide with a first column of 175 is
    // below 193, so x is 145; at 400 wide it is 153, just inside the column's end.
    const int x = listWidth < first + kCautionNarrowBy ? listWidth - kCautionFromRight
                                                       : first - kCautionFromColumnEnd;
    g.drawPixmap(
        x, 0,
        ui::pictureOrEmpty(Pictures::cautionicon(), QSize(16, 16), QStringLiteral("cautionicon")));
  }
  // Comes after the selection colour, so a disabled program stays grey even when selected.
  if (program && !program->enabled) text = kGrey;
  g.setPen(text);
  return false;
}

void ProgramsPage::ProgramListBox_MouseMove(int, int y) {
  if (y < 26) return;
  if (QWidget* window = page_->window()) window->setCursor(Qt::ArrowCursor);
}

void ProgramsPage::ProgramListBox_MouseExit() {
  if (QWidget* window = page_->window()) window->setCursor(Qt::ArrowCursor);
}

void ProgramsPage::ResetCheckButtonProgramsMenu() {
  QStringList names;
  names.reserve(static_cast<qsizetype>(Module1::FormatSet.size()));
  // An empty entry still adds an empty name, so that a position in the menu stays an index into
  // FormatSet.
  for (const auto& program : Module1::FormatSet) names.append(program ? program->name : QString());
  host().ShowProgramNames(names);
}

// Rebuilds the row's Times cell from the stored strings, so callers store starttime and
// daysoftheweek first, as DayoftheWeekBoxes does. Without a selected program the week refresh is
// not requested either.
void ProgramsPage::UpdateProgramListWithTimes() {
  const int row = selectedIndex();
  const FormatSegment* program = selectedProgram();
  if (!program || row >= ProgramListBox->listCount()) return;
  ProgramListBox->setCell(
      row, 2,
      ProgramRows::StartTimeList(program->starttime, program->daysoftheweek, Module1::HourArray));
  Module1::RequestWeekRefresh();
}

bool ProgramsPage::BoldMark(const ui::Listbox& list, int row) {
  const QStandardItem* item = list.items()->item(row, 0);
  const QVariant font = item ? item->data(Qt::FontRole) : QVariant();
  return font.isValid() && font.value<QFont>().bold();
}

// Keeps a shared pointer, so the program stays alive and recognisable even if it leaves the set
// before follow() is called. With no valid index program_ stays null and follow() changes nothing.
ProgramsPage::OnAirProgram::OnAirProgram() {
  const int index = Module1::CurrentFormatSet;
  if (index >= 0 && index < static_cast<int>(Module1::FormatSet.size()))
    program_ = Module1::FormatSet[static_cast<size_t>(index)];
}

void ProgramsPage::OnAirProgram::follow() const {
  if (!program_) return;
  const auto& set = Module1::FormatSet;
  const auto found = std::find(set.begin(), set.end(), program_);
  // A program no longer in the set leaves -1, meaning none is on air.
  Module1::CurrentFormatSet = found == set.end() ? -1 : static_cast<int>(found - set.begin());
}

// Brings the bold marks in line with CurrentFormatSet. ShowCurrentTimeRows reads these marks, so
// it should run after this when the program on air has changed.
void ProgramsPage::ApplyOnAirMark() {
  const int onAir = Module1::CurrentFormatSet;
  const int count = ProgramListBox->listCount();
  for (int row = 0; row < count; ++row) {
    QStandardItem* name = ProgramListBox->items()->item(row, 0);
    if (!name) continue;
    const bool bold = row == onAir;
    // Rows already right are skipped, since each setData tells the model's listeners of a change.
    if (BoldMark(*ProgramListBox, row) == bold) continue;
    const QVariant set = name->data(Qt::FontRole);
    QFont font = set.isValid() ? set.value<QFont>() : ProgramListBox->font();
    font.setBold(bold);
    name->setData(font, Qt::FontRole);
  }
}

void ProgramsPage::applyBuildLock(bool building) {
  const int selected = ProgramListBox->selectedCount();
  // New is allowed with no row or one row selected, Delete with one or more.
  NewProgramButton->setEnabled(!building && selected < 2);
  DeleteProgramButton->setEnabled(!building && selected >= 1);
  ProgramListBox->setDragEnabled(!building);
  // Test Play would set the build's program fields; on again only with one program.
  PlayiTunesPlaylistTestButton->setEnabled(!building && selected == 1 && selectedProgram());
}

void ProgramsPage::BuildStateChanged(bool building) { applyBuildLock(building); }

void ProgramsPage::selectProgramRowAfterChange(int row) {
  const int before = programListChanges_;
  ProgramListBox->setListIndex(row);
  // Selecting a row that is already selected emits no signal. The handler is then called directly,
  // so the editor is loaded again even if a different program now stands in the same row.
  if (programListChanges_ == before) ProgramListBox_Change();
}
