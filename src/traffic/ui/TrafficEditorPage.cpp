/*
 * Builds the controls of the Traffic page on a given widget and answers the traffic model's calls
 * about the rows of the flights list. The constructor makes the controls first, disables those
 * that need a flight, then watches the list's model and connects the handlers, so the order of
 * these steps matters. The model names a flight by its Serial; RowOfSerial turns that into a row
 * through an index that row changes mark stale and the next lookup rebuilds. Added rows share one
 * queued request to count runs. Flags and the window for sheets come from a host, the page's own
 * until setHost supplies another.
 */
#include "traffic/ui/TrafficEditorPage.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "clock/Housekeeping.h"
#include "store/LocalizedStrings.h"
#include "traffic/FlightColumns.h"
#include "traffic/FlightRuns.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficText.h"
#include "traffic/ui/FlightSearching.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/controls/PaletteKeeper.h"
#include "ui/resources/Pictures.h"

namespace FlightColumn = TrafficModule::FlightColumn;

namespace {

using ui::kLeftBottom;
using ui::kRightBottom;
using ui::kTopRight;

// One constant serves both the test and the append in MarkEvaluating, so the two cannot drift
// apart.
const QChar kEllipsis(0x2026);

// The host of a page built without its window: flags of its own, sheets on no window.
class StandAloneHost : public TrafficEditorPageHost {
 public:
  QWidget* hostWindow() override { return nullptr; }
  // Handed out by reference so that callers can set the flag as well as read it; the reference is
  // good only as long as this host lives.
  bool& trafficInterfaceIsChanging() override { return changing_; }
  bool& windowOpening() override { return opening_; }

 private:
  bool changing_ = false;
  bool opening_ = false;
};

}  // namespace

void RequestTrafficRefresh() {
  // Cleared before the request is made, so a refresh it starts already finds the flag false.
  TrafficModule::RefreshAllFlights = false;
  Module1::RequestWeekRefresh();
}

// The page widget is also the QObject parent, so this object is deleted with it. The stand-alone
// host is made up front, which means host() has something to return before setHost is called.
TrafficEditorPage::TrafficEditorPage(QWidget* page)
    : QObject(page), page_(page), standAloneHost_(std::make_unique<StandAloneHost>()) {
  createGridTools();
  createFlightButtons();
  createFlightEditor();
  createGrid();
  createHintAndAudioPath();
  createCategoryAndReports();
  createFlightsList();

  // Enabled at creation: "+", "Labels…", the search field, "Run overbookings", the hint,
  // "Flights:", the three filter menus and the flights list; the rest waits for a flight.
  for (QWidget* w : std::initializer_list<QWidget*>{
           CheckAllButton,         UncheckAllButton,  DeleteFlightButton, ShowAudioButton,
           RemoveAudioButton,      ChooseAudioButton, TrafficAudioStatic, TrafficStopMenu,
           StopTimeButton,         TrafficStopStatic, TrafficStartMenu,   FlightInfoTextArea,
           FlightInfoStatic,       StartTimeButton,   TrafficStartStatic, AccountNameField,
           FlightParametersStatic, AccountStatic,     FlightTimesBox,     FlightTimesStatic,
           AudioFileStatic,        CategoryStatic,    FlightCategoryMenu, PreflightButton,
           ViewFlightLogButton,    ResetActualButton})
    w->setEnabled(false);

  // Needs FlightsListBox and its model, so it has to follow createFlightsList.
  watchRowChanges();
  // The page coming into view counts what it shows.
  page_->installEventFilter(this);
  // Comes last: the handlers connect to controls that must exist, and the initial values set above
  // trigger none of them.
  connectHandlers();
}

TrafficEditorPage::~TrafficEditorPage() {
  // The model must not call a page that is gone.
  if (TrafficModule::CurrentFlightsListView() == this) TrafficModule::SetFlightsListView(nullptr);
  // Each registration is cleared only if it still names this page, so another page registered in
  // the meantime keeps its place.
  if (TrafficModule::CurrentTrafficPage() == this) TrafficModule::SetTrafficPage(nullptr);
  clearEditorHooks();
}

// These tools sit under the grid, which ends at y 85 + 522 = 607, and are anchored right and
// bottom so they stay with its lower edge when the window grows.
void TrafficEditorPage::createGridTools() {
  CheckButtonProgramsMenu = ui::makeMenu(page_, QStringLiteral("CheckButtonProgramsMenu"),
                                         QRect(917, 608, 116, 20), {}, kRightBottom);
  CheckButtonHoursMenu = ui::makeMenu(page_, QStringLiteral("CheckButtonHoursMenu"),
                                      QRect(827, 608, 85, 20), {}, kRightBottom);
  CheckButtonDaysMenu = ui::makeMenu(page_, QStringLiteral("CheckButtonDaysMenu"),
                                     QRect(736, 608, 85, 20), {}, kRightBottom);
  for (ui::PopupMenu* m : {CheckButtonProgramsMenu, CheckButtonHoursMenu, CheckButtonDaysMenu})
    m->setFont(ui::systemFont(10));

  const QSize buttonSize(46, 23);
  // The two buttons overlap by one pixel, 639 + 46 = 685 against 684, so that their touching
  // borders look like one line. Moving one means moving the other.
  CheckAllButton = ui::makeBevelButton(page_, QStringLiteral("CheckAllButton"),
                                       QRect(684, 606, 46, 23), QString(), kRightBottom);
  const QPixmap checked =
      ui::pictureOrEmpty(Pictures::checked(), buttonSize, QStringLiteral("checked"));
  CheckAllButton->setIcon(checked);
  // The icon size follows the picture's own size, so the button does not scale it down to the
  // style's default.
  CheckAllButton->setIconSize(checked.size());
  CheckAllButton->setToolButtonStyle(Qt::ToolButtonIconOnly);

  UncheckAllButton =
      ui::makeBevelButton(page_, QStringLiteral("UncheckAllButton"), QRect(639, 606, 46, 23),
                          QStringLiteral("All"), kRightBottom);
  const QPixmap unchecked =
      ui::pictureOrEmpty(Pictures::unchecked(), buttonSize, QStringLiteral("unchecked"));
  UncheckAllButton->setIcon(unchecked);
  UncheckAllButton->setIconSize(unchecked.size());
  UncheckAllButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TrafficEditorPage::createFlightButtons() {
  DeleteFlightButton =
      ui::makeBevelButton(page_, QStringLiteral("DeleteFlightButton"), QRect(43, 352, 23, 23),
                          QStringLiteral("-"), kLeftBottom);
  // Ends at x 21 + 23 = 44, one pixel into the "-" button at 43, so the pair shares a border.
  NewFlightButton = ui::makeBevelButton(page_, QStringLiteral("NewFlightButton"),
                                        QRect(21, 352, 23, 23), QStringLiteral("+"), kLeftBottom);
  for (ui::BevelButton* b : {DeleteFlightButton, NewFlightButton})
    b->setFont(ui::standardFont(true));
}

// Everything in the editor is anchored to the left and bottom, so it keeps its size and its
// distance from the lower edge while the flights list above takes up the growth.
void TrafficEditorPage::createFlightEditor() {
  ShowAudioButton =
      ui::makeBevelButton(page_, QStringLiteral("ShowAudioButton"), QRect(475, 556, 48, 22),
                          QStringLiteral("Reveal"), kLeftBottom);
  // The symbol lies beyond the 16-bit range of a single QChar, so it is built from UTF-32 and
  // stored as a surrogate pair.
  RemoveAudioButton =
      ui::makeBevelButton(page_, QStringLiteral("RemoveAudioButton"), QRect(451, 556, 22, 22),
                          QString::fromUcs4(U"\U0001F5D1"), kLeftBottom);
  RemoveAudioButton->setCaptionAtLeadingEdge(1);
  ChooseAudioButton =
      ui::makeBevelButton(page_, QStringLiteral("ChooseAudioButton"), QRect(323, 556, 126, 22),
                          QStringLiteral("Choose File/Folder..."), kLeftBottom);
  TrafficAudioStatic =
      ui::makeLabel(page_, QStringLiteral("TrafficAudioStatic"), QRect(277, 557, 39, 20),
                    QStringLiteral("Audio:"), Qt::AlignRight | Qt::AlignVCenter, kLeftBottom);
  TrafficStopMenu = ui::makeMenu(page_, QStringLiteral("TrafficStopMenu"), QRect(322, 516, 90, 20),
                                 {}, kLeftBottom);
  StopTimeButton =
      ui::makeBevelButton(page_, QStringLiteral("StopTimeButton"), QRect(323, 482, 200, 22),
                          QStringLiteral("None"), kLeftBottom);
  TrafficStopStatic =
      ui::makeLabel(page_, QStringLiteral("TrafficStopStatic"), QRect(277, 483, 39, 20),
                    LocalizedStrings::dkStop(), Qt::AlignRight | Qt::AlignVCenter, kLeftBottom);
  TrafficStartMenu = ui::makeMenu(page_, QStringLiteral("TrafficStartMenu"),
                                  QRect(322, 441, 90, 20), {}, kLeftBottom);

  FlightInfoTextArea = ui::place(new ui::TextArea(page_), QStringLiteral("FlightInfoTextArea"),
                                 QRect(21, 491, 243, 137), kLeftBottom);
  // Text stays black while disabled too; the area starts out disabled and is still meant to be
  // readable.
  ui::setBlackOnWhite(FlightInfoTextArea, ui::DisabledText::Black);
  FlightInfoTextArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  {
    // The selection shows only while the area has the focus.
    QPalette palette = FlightInfoTextArea->palette();
    // Inactive highlight colours equal to the normal black on white make a selection invisible
    // without clearing it, so it reappears when the colours are active again.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    FlightInfoTextArea->setPalette(palette);
  }

  FlightInfoStatic =
      ui::makeLabel(page_, QStringLiteral("FlightInfoStatic"), QRect(21, 473, 100, 16),
                    QStringLiteral("Flight notes:"), Qt::AlignLeft | Qt::AlignVCenter, kLeftBottom);
  StartTimeButton =
      ui::makeBevelButton(page_, QStringLiteral("StartTimeButton"), QRect(323, 407, 200, 22),
                          QStringLiteral("None"), kLeftBottom);
  TrafficStartStatic =
      ui::makeLabel(page_, QStringLiteral("TrafficStartStatic"), QRect(277, 408, 39, 20),
                    LocalizedStrings::dkStart(), Qt::AlignRight | Qt::AlignVCenter, kLeftBottom);

  AccountNameField = ui::place(new ui::TextField(page_), QStringLiteral("AccountNameField"),
                               QRect(21, 407, 243, 22), kLeftBottom);
  ui::setBlackOnWhite(AccountNameField, ui::DisabledText::Black);
  // Longer input is cut off by the field itself, so a name typed here never exceeds 255
  // characters.
  AccountNameField->setMaxLength(255);

  FlightParametersStatic = ui::makeLabel(
      page_, QStringLiteral("FlightParametersStatic"), QRect(323, 389, 144, 16),
      QStringLiteral("Flight Parameters:"), Qt::AlignLeft | Qt::AlignVCenter, kLeftBottom);
  AccountStatic =
      ui::makeLabel(page_, QStringLiteral("AccountStatic"), QRect(22, 389, 123, 16),
                    QStringLiteral("Account Name:"), Qt::AlignLeft | Qt::AlignVCenter, kLeftBottom);
}

void TrafficEditorPage::createGrid() {
  // Anchored top, right and bottom: the grid grows in height with the window but keeps its width
  // and stays at the right edge.
  FlightTimesBox = ui::place(new ui::Listbox(page_), QStringLiteral("FlightTimesBox"),
                             QRect(639, 85, 393, 522), ui::kTopRightBottom);
  FlightTimesBox->setFont(ui::sansFont(11));
  FlightTimesBox->setColumnCount(8);
  // Seven widths for eight columns: the last column holds the slot key and is not shown.
  FlightTimesBox->setColumnWidths(QStringLiteral("25,40,60,130,39,42,150"));
  FlightTimesBox->setHeadings(
      QStringLiteral(" \u2714\tDay\tTime\tSegment\tMins\tSpots\tCategories"));
  // The headings above name only columns 0 to 6, so the slot key's column 7 is given an empty one
  // explicitly.
  FlightTimesBox->items()->setHeaderData(7, Qt::Horizontal, QString());
  FlightTimesBox->setHasHeading(true);
  FlightTimesBox->setRowHeight(18);
  FlightTimesBox->setSelectionMode(QAbstractItemView::SingleSelection);
  FlightTimesBox->setDragEnabled(false);
  FlightTimesBox->setDragDropMode(QAbstractItemView::NoDragDrop);
  // No column sorted at start; a click on a heading sorts by it.
  FlightTimesBox->header()->setSortIndicator(-1, Qt::AscendingOrder);
  // Turning sorting on sorts at once by the current indicator, so the indicator has to be set to
  // -1 first or the rows would be reordered here.
  FlightTimesBox->setSortingEnabled(true);

  RunOverbookingsCheckbox =
      ui::place(new QCheckBox(page_), QStringLiteral("RunOverbookingsCheckbox"),
                QRect(907, 63, 121, 20), ui::Anchors(ui::AnchorRight));
  RunOverbookingsCheckbox->setText(QStringLiteral("Run overbookings"));
  // Set before the handlers are connected, so this does not count as the user changing the box.
  RunOverbookingsCheckbox->setChecked(false);

  FlightTimesStatic =
      ui::makeLabel(page_, QStringLiteral("FlightTimesStatic"), QRect(640, 67, 133, 16),
                    QStringLiteral("Flight Times:"), Qt::AlignLeft | Qt::AlignVCenter, kTopRight);
  FlightTimesStatic->setFont(ui::systemFont(11, true));
}

void TrafficEditorPage::createHintAndAudioPath() {
  TrafficAdvancedStatic = ui::makeLabel(
      page_, QStringLiteral("TrafficAdvancedStatic"), QRect(21, 36, 907, 19),
      QStringLiteral("Use the 'spot' command in your program scripts to allocate the times "
                     "and number of spots that can be scheduled."));
  TrafficAdvancedStatic->setWordWrap(true);
  {
    // The hint keeps its colour while the window is inactive.
    QPalette palette = TrafficAdvancedStatic->palette();
    // Qt keeps separate colours for active and inactive windows, so the active one is copied over
    // the inactive one.
    palette.setColor(QPalette::Inactive, QPalette::WindowText,
                     palette.color(QPalette::Active, QPalette::WindowText));
    TrafficAdvancedStatic->setPalette(palette);
  }

  AudioFileStatic =
      ui::makeLabel(page_, QStringLiteral("AudioFileStatic"), QRect(322, 588, 295, 53), QString(),
                    Qt::AlignLeft | Qt::AlignVCenter, ui::kLeftRightBottom);
  AudioFileStatic->setWordWrap(true);
  // Replaces the vertical centring given at creation: a short path starts at the top of the
  // 53-pixel box, and a long one wraps downwards from there.
  AudioFileStatic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TrafficEditorPage::createCategoryAndReports() {
  CategoryStatic =
      ui::makeLabel(page_, QStringLiteral("CategoryStatic"), QRect(21, 443, 60, 16),
                    QStringLiteral("Category:"), Qt::AlignLeft | Qt::AlignVCenter, kLeftBottom);
  FlightCategoryMenu = ui::makeMenu(page_, QStringLiteral("FlightCategoryMenu"),
                                    QRect(80, 441, 112, 20), {}, kLeftBottom);
  // "None" takes position 0, so the menu position can serve directly as the category number, with
  // the first real category at 1.
  FlightCategoryMenu->addRow(QStringLiteral("None"));
  FlightCategoryMenu->setListIndex(0);
  CategoryDefineButton =
      ui::makeBevelButton(page_, QStringLiteral("CategoryDefineButton"), QRect(204, 440, 60, 22),
                          QStringLiteral("Labels\u2026"), kLeftBottom);

  FlightStatic = ui::makeLabel(page_, QStringLiteral("FlightStatic"), QRect(21, 67, 133, 16),
                               QStringLiteral("Flights:"));
  FlightStatic->setFont(ui::systemFont(11, true));
  RunsProgressStatic =
      ui::makeLabel(page_, QStringLiteral("RunsProgressStatic"), QRect(160, 67, 300, 16), QString(),
                    Qt::AlignLeft | Qt::AlignVCenter);
  // Stays hidden until ShowRunsProgress is called; HideRunsProgress returns it to this state.
  RunsProgressStatic->hide();
  // The three report buttons form a strip with shared borders: reset spans 329 to 429, preflight
  // starts at 428 and ends at 528, the flight report starts at 527.
  PreflightButton =
      ui::makeBevelButton(page_, QStringLiteral("PreflightButton"), QRect(428, 352, 100, 23),
                          QStringLiteral("Preflight\u2026"), kRightBottom);
  ViewFlightLogButton =
      ui::makeBevelButton(page_, QStringLiteral("ViewFlightLogButton"), QRect(527, 352, 100, 23),
                          QStringLiteral("Flight Report\u2026"), kRightBottom);

  // The search field fills its host and keeps the host's width and height.
  const QRect searchRect(80, 354, 236, 22);
  // The host widget is what moves with the page's lower left corner; the line edit inside is
  // anchored to all sides of the host.
  FlightSearchField =
      ui::place(new QWidget(page_), QStringLiteral("FlightSearchField"), searchRect, kLeftBottom);
  ui::makeContainer(FlightSearchField);
  nSearchField = ui::place(new FlightSearching(FlightSearchField), QStringLiteral("nSearchField"),
                           searchRect, ui::kAllSides);
}

void TrafficEditorPage::createFlightsList() {
  // Row values: the search refills up to every flight on each keystroke.
  FlightsListBox =
      ui::place(new ui::Listbox(page_, ui::Listbox::Rows::Values), QStringLiteral("FlightsListBox"),
                QRect(21, 85, 606, 268), ui::kAllSides);
  // The Serial column has to exist although it is not shown, because every lookup by RowOfSerial
  // and SerialOfRow reads it.
  FlightsListBox->setColumnCount(FlightColumn::Count);
  // Six widths for seven columns: the Serial column is never shown.
  FlightsListBox->setColumnWidths(QStringLiteral("125,170,170,119,120,300"));
  FlightsListBox->setHeadings(
      QStringLiteral("Account\tStart\tStop\tPast/Actual/Future\tCategory\tAudio File"));
  FlightsListBox->setHasHeading(true);
  FlightsListBox->setRowHeight(18);
  // No column sorted at start; a click on a heading sorts by it.
  FlightsListBox->header()->setSortIndicator(-1, Qt::AscendingOrder);
  // As with the grid, this must follow the reset of the sort indicator, since enabling sorting
  // sorts immediately.
  FlightsListBox->setSortingEnabled(true);
  // Several rows can be selected, with Shift or Ctrl, and then dragged together; SelectedRowCount
  // may therefore exceed 1.
  FlightsListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Rows reorder by dragging within the list; a row dropped on another goes beside it,
  // never into it, so the list stays flat.
  FlightsListBox->setDragEnabled(true);
  // Limits the view to drags of its own rows. Together with the move action and overwriting
  // switched off, a drag stands for a change of order and not for a copy.
  FlightsListBox->setDragDropMode(QAbstractItemView::InternalMove);
  FlightsListBox->setDefaultDropAction(Qt::MoveAction);
  FlightsListBox->setDropIndicatorShown(false);
  FlightsListBox->setDragDropOverwriteMode(false);

  ResetActualButton =
      ui::makeBevelButton(page_, QStringLiteral("ResetActualButton"), QRect(329, 352, 100, 23),
                          QStringLiteral("Reset Run Log\u2026"), kRightBottom);
}

// The host is not owned and must stay alive while it is set; passing nullptr brings the
// stand-alone host back.
void TrafficEditorPage::setHost(TrafficEditorPageHost* host) { host_ = host; }

TrafficEditorPageHost& TrafficEditorPage::host() const { return host_ ? *host_ : *standAloneHost_; }

void TrafficEditorPage::connectHandlers() {
  connectListHandlers();
  connectEditorHandlers();
  connectGridHandlers();
  connectReportHandlers();
}

// The row is in the list before a count is asked for, and the count itself runs later, so adding
// stays quick.
void TrafficEditorPage::AddRow(const QStringList& cells) {
  FlightsListBox->addRow(cells);
  countNewRunsSoon();
}

void TrafficEditorPage::countNewRunsSoon() {
  // Many rows added at once (a read, a search) ask for one count.
  if (newRunsAsked_) return;
  newRunsAsked_ = true;
  // The queued call runs when control is back in the event loop, after the whole batch of rows is
  // in. With this object as its context, it is dropped if the page is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before counting, so rows added while the count runs can ask for another one;
        // cleared afterwards, their request would be lost.
        newRunsAsked_ = false;
        TrafficModule::EvalUncountedFlightRuns();
      },
      Qt::QueuedConnection);
}

// Only marks the index as stale and leaves the rebuilding to the next lookup, so inserting a
// thousand rows in a row costs one rebuild and not a thousand.
void TrafficEditorPage::watchRowChanges() {
  const QAbstractItemModel* rows = FlightsListBox->model();
  const auto changed = [this] { rowsChanged_ = true; };
  connect(rows, &QAbstractItemModel::rowsInserted, this, changed);
  connect(rows, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(rows, &QAbstractItemModel::rowsMoved, this, changed);
  // Sorting moves rows without inserting or removing any; the model announces it through this
  // signal.
  connect(rows, &QAbstractItemModel::layoutChanged, this, changed);
  connect(rows, &QAbstractItemModel::modelReset, this, changed);
  // A change covers a range of columns, and only a range that includes Serial can affect the
  // index. Writing a runs cell leaves it valid, which keeps a long series of SetRunsCell calls
  // from rebuilding it each time.
  connect(rows, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex& to) {
            if (from.column() <= FlightColumn::Serial && FlightColumn::Serial <= to.column())
              rowsChanged_ = true;
          });
}

// Const for its callers, although it refreshes the cached index when that is stale. Returns -1 for
// a Serial that no row carries.
int TrafficEditorPage::RowOfSerial(const QString& serial) const {
  if (rowsChanged_) {
    // Later inserts overwrite earlier ones. With Serials 7, 9, 7 in rows 0 to 2, row 2 is entered
    // for 7 first and row 0 then replaces it, so a lookup of 7 gives 0.
    rowOfSerial_.clear();
    // Backwards, so the first row of a Serial wins.
    for (int r = FlightsListBox->listCount(); r-- > 0;)
      rowOfSerial_.insert(FlightsListBox->cell(r, FlightColumn::Serial), r);
    rowsChanged_ = false;
  }
  const int row = rowOfSerial_.value(serial, -1);
  // The cell is compared once more, so an index that has fallen out of step yields -1 and not
  // another flight's row.
  return row >= 0 && FlightsListBox->cell(row, FlightColumn::Serial) == serial ? row : -1;
}

void TrafficEditorPage::ShowRunsProgress(int done, int total) {
  // With 1500 of 12000 done, the label reads "Counting runs: 1,500 of 12,000". Both values go into
  // one arg call, which fills the two places in a single pass.
  RunsProgressStatic->setText(
      QStringLiteral("Counting runs: %1 of %2")
          .arg(TrafficModule::GroupedDigits(done), TrafficModule::GroupedDigits(total)));
  RunsProgressStatic->show();
}

void TrafficEditorPage::HideRunsProgress() { RunsProgressStatic->hide(); }

void TrafficEditorPage::MarkEvaluating(const QString& serial) {
  const int row = RowOfSerial(serial);
  if (row < 0) return;
  const QString runs = FlightsListBox->cell(row, FlightColumn::Runs);
  // The old count stays readable while the new one is worked out: "12" becomes "12…", and a second
  // call leaves it at that.
  if (!runs.endsWith(kEllipsis)) FlightsListBox->setCell(row, FlightColumn::Runs, runs + kEllipsis);
}

void TrafficEditorPage::SetRunsCell(const QString& serial, const QString& text) {
  const int row = RowOfSerial(serial);
  // The whole cell is replaced, so an ellipsis added by MarkEvaluating disappears with the old
  // text. A flight filtered out of the list has no row and is skipped.
  if (row >= 0) FlightsListBox->setCell(row, FlightColumn::Runs, text);
}

int TrafficEditorPage::SelectedRowCount() const { return FlightsListBox->selectedCount(); }

QString TrafficEditorPage::SerialOfRow(int row) const {
  // A row of -1, meaning no selection, and a row past the end both give an empty Serial, so
  // callers need no check of their own.
  if (row < 0 || row >= FlightsListBox->listCount()) return {};
  return FlightsListBox->cell(row, FlightColumn::Serial);
}

bool TrafficEditorPage::TrafficPageShown() const {
  // The page counts as shown when it is the current one of the stack it sits in, whether or not
  // the window is visible. On any other parent, or none, the answer is false.
  const auto* panel = qobject_cast<const QStackedWidget*>(page_->parentWidget());
  return panel && panel->currentWidget() == page_;
}

void TrafficEditorPage::SetProgramNames(const QStringList& names) {
  // Clearing, filling and selecting would each signal a change of the menu; blocked until the
  // function returns, the refill is not mistaken for a choice by the user.
  const QSignalBlocker blocker(CheckButtonProgramsMenu);
  CheckButtonProgramsMenu->clear();
  CheckButtonProgramsMenu->addItem(QStringLiteral("All Programs"));
  CheckButtonProgramsMenu->addItems(names);
  // The selection always goes back to "All Programs", whatever was chosen before. A program's menu
  // position is its place in names plus one, so names[0] is at 1.
  CheckButtonProgramsMenu->setCurrentIndex(0);
}

void TrafficEditorPage::SetFlightsColumnWidths(const QString& widths) {
  // Takes the same comma-separated form as in createFlightsList, one width for each column from
  // the left; a seventh width would concern the Serial column, which is meant to stay out of
  // sight.
  FlightsListBox->setColumnWidths(widths);
}
