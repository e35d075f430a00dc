/*
 * Builds the Traffic page in a test harness and checks its controls, first state, fonts, anchors,
 * lists and search field. Most tests use the page alone, filled through its own methods or through
 * the view interface the traffic model calls. The last fixture adds a station, registers the page
 * with the model and lets the store read flight files into it. The page lives inside the harness
 * and is destroyed with it, so no test deletes it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "store/Module1.h"
#include "support/PageChecks.h"
#include "support/PageHarness.h"
#include "support/TestStation.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/FlightSearching.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/resources/Pictures.h"

// The Traffic page as the window builds it on page 1: its controls, their first state,
// how they follow the window, and the flights list the traffic model fills.
namespace {

namespace kinds = page_checks::kinds;
using page_checks::Control;

// Every control of the page in its order of creation.
std::vector<Control> controlsOf(const TrafficEditorPage& p) {
  // The order is that of creation, which the first test checks, so a control added to the page
  // belongs here at its own place in that order. The names also serve as keys: the test of the
  // first state looks them up in its list of enabled controls.
  return {
      {"CheckButtonProgramsMenu", p.CheckButtonProgramsMenu, kinds::PopupMenu},
      {"CheckButtonHoursMenu", p.CheckButtonHoursMenu, kinds::PopupMenu},
      {"CheckButtonDaysMenu", p.CheckButtonDaysMenu, kinds::PopupMenu},
      {"CheckAllButton", p.CheckAllButton, kinds::BevelButton},
      {"UncheckAllButton", p.UncheckAllButton, kinds::BevelButton},
      {"DeleteFlightButton", p.DeleteFlightButton, kinds::BevelButton},
      {"NewFlightButton", p.NewFlightButton, kinds::BevelButton},
      {"ShowAudioButton", p.ShowAudioButton, kinds::BevelButton},
      {"RemoveAudioButton", p.RemoveAudioButton, kinds::BevelButton},
      {"ChooseAudioButton", p.ChooseAudioButton, kinds::BevelButton},
      {"TrafficAudioStatic", p.TrafficAudioStatic, kinds::Label},
      {"TrafficStopMenu", p.TrafficStopMenu, kinds::PopupMenu},
      {"StopTimeButton", p.StopTimeButton, kinds::BevelButton},
      {"TrafficStopStatic", p.TrafficStopStatic, kinds::Label},
      {"TrafficStartMenu", p.TrafficStartMenu, kinds::PopupMenu},
      {"FlightInfoTextArea", p.FlightInfoTextArea, kinds::TextArea},
      {"FlightInfoStatic", p.FlightInfoStatic, kinds::Label},
      {"StartTimeButton", p.StartTimeButton, kinds::BevelButton},
      {"TrafficStartStatic", p.TrafficStartStatic, kinds::Label},
      {"AccountNameField", p.AccountNameField, kinds::TextField},
      {"FlightParametersStatic", p.FlightParametersStatic, kinds::Label},
      {"AccountStatic", p.AccountStatic, kinds::Label},
      {"FlightTimesBox", p.FlightTimesBox, kinds::Listbox},
      {"RunOverbookingsCheckbox", p.RunOverbookingsCheckbox, kinds::CheckBox},
      {"FlightTimesStatic", p.FlightTimesStatic, kinds::Label},
      {"TrafficAdvancedStatic", p.TrafficAdvancedStatic, kinds::Label},
      {"AudioFileStatic", p.AudioFileStatic, kinds::Label},
      {"CategoryStatic", p.CategoryStatic, kinds::Label},
      {"FlightCategoryMenu", p.FlightCategoryMenu, kinds::PopupMenu},
      {"CategoryDefineButton", p.CategoryDefineButton, kinds::BevelButton},
      {"FlightStatic", p.FlightStatic, kinds::Label},
      {"RunsProgressStatic", p.RunsProgressStatic, kinds::Label},
      {"PreflightButton", p.PreflightButton, kinds::BevelButton},
      {"ViewFlightLogButton", p.ViewFlightLogButton, kinds::BevelButton},
      {"FlightSearchField",
       p.FlightSearchField,
       {"search field host",
        [](const QWidget* w) {
          // The member is only a host widget, so it is recognised by the search field directly
          // inside it. The null check lets a control that was never made fail the check instead of
          // crashing it.
          return w && w->findChild<FlightSearching*>(QString(), Qt::FindDirectChildrenOnly);
        }}},
      {"FlightsListBox", p.FlightsListBox, kinds::Listbox},
      {"ResetActualButton", p.ResetActualButton, kinds::BevelButton},
  };
}

// The harness has to be declared before the page, because members are initialised in that order
// and the page is built on the harness's page 1.
class TrafficPage : public ::testing::Test {
 protected:
  PageHarness h;
  TrafficEditorPage* p = new TrafficEditorPage(h.page(1));
};

TEST_F(TrafficPage, hasEveryControlUnderItsNameAndKindInCreationOrder) {
  const auto controls = controlsOf(*p);
  // Later controls lie above earlier ones, as they were made.
  page_checks::expectControls(h.root(), h.page(1), controls, page_checks::Others::None);
  for (const Control& c : controls) EXPECT_TRUE(c.member->toolTip().isEmpty()) << c.name;
  // The search field is no entry of its own in controlsOf, so its place inside the host is checked
  // here.
  EXPECT_EQ(p->nSearchField->parentWidget(), p->FlightSearchField);
}

// Covers the page before any flight is chosen and before any model is attached, so the texts and
// list contents here come from the page itself.
TEST_F(TrafficPage, startsWithEmptyMenusNoneCaptionsAndOnlyTheFlightToolsEnabled) {
  for (ui::PopupMenu* m : {p->CheckButtonProgramsMenu, p->TrafficStartMenu, p->TrafficStopMenu}) {
    SCOPED_TRACE(m->objectName().toStdString());
    EXPECT_EQ(m->listCount(), 0);
    EXPECT_EQ(m->listIndex(), -1);
  }
  // The grid's day and hour filters are filled as the page opens, their first item chosen.
  EXPECT_EQ(p->CheckButtonDaysMenu->currentText(), "All Days");
  EXPECT_EQ(p->CheckButtonHoursMenu->currentText(), "All Times");
  EXPECT_EQ(p->FlightCategoryMenu->listCount(), 1);
  EXPECT_EQ(p->FlightCategoryMenu->currentText(), "None");
  EXPECT_EQ(p->StartTimeButton->text(), "None");
  EXPECT_EQ(p->StopTimeButton->text(), "None");
  EXPECT_TRUE(p->AccountNameField->text().isEmpty());
  EXPECT_TRUE(p->FlightInfoTextArea->toPlainText().isEmpty());
  EXPECT_TRUE(p->AudioFileStatic->text().isEmpty());
  EXPECT_EQ(p->FlightTimesBox->listCount(), 0);
  EXPECT_EQ(p->FlightsListBox->listCount(), 0);
  EXPECT_FALSE(p->RunOverbookingsCheckbox->isChecked());

  // The localised labels, in English without a translator, right-aligned at their buttons.
  EXPECT_EQ(p->TrafficStopStatic->text(), "Stop:");
  EXPECT_EQ(p->TrafficStartStatic->text(), "Start:");
  EXPECT_TRUE(p->TrafficStopStatic->alignment() & Qt::AlignRight);
  EXPECT_TRUE(p->TrafficStartStatic->alignment() & Qt::AlignRight);
  EXPECT_TRUE(p->TrafficAudioStatic->alignment() & Qt::AlignRight);

  // These names are the complete set: a control that is not listed is expected to be disabled,
  // which includes the whole flight editor and the grid.
  const QStringList enabled = {
      "NewFlightButton",         "CategoryDefineButton",    "FlightSearchField",
      "RunOverbookingsCheckbox", "TrafficAdvancedStatic",   "FlightStatic",
      "RunsProgressStatic",      "CheckButtonProgramsMenu", "CheckButtonHoursMenu",
      "CheckButtonDaysMenu",     "FlightsListBox"};
  std::vector<page_checks::Enabled> states;
  for (const Control& c : controlsOf(*p)) states.push_back({c.member, enabled.contains(c.name)});
  page_checks::expectEnabled(h.root(), states);
  // The field sits inside FlightSearchField and is missing from controlsOf, so it needs a check of
  // its own.
  EXPECT_TRUE(p->nSearchField->isEnabled());

  page_checks::expectFonts(
      h.root(), {
                    // The flight buttons take the standard size, bold; the rest keep the page's 11.
                    {p->NewFlightButton, 13, true},
                    {p->DeleteFlightButton, 13, true},
                    {p->FlightStatic, 11, true},
                    {p->FlightTimesStatic, 11, true},
                    {p->CheckButtonProgramsMenu, 10, false},
                    {p->CheckButtonHoursMenu, 10, false},
                    {p->CheckButtonDaysMenu, 10, false},
                    {p->FlightTimesBox, 11, false},
                    {p->PreflightButton, 11, false},
                    {p->AccountStatic, 11, false},
                });
  // The family is compared with what ui::sansFont gives rather than with a fixed name, since the
  // font may differ between machines.
  EXPECT_EQ(p->FlightTimesBox->font().family(), ui::sansFont(11).family());
  // The wastebasket stands at the leading edge of its small button.
  page_checks::expectCaptionsAtLeadingEdge(h.root(), {p->RemoveAudioButton});
}

TEST_F(TrafficPage, limitsTheAccountNameAndNotTheNotes) {
  // The field starts disabled while no flight is chosen, and a disabled widget takes no key
  // presses.
  p->AccountNameField->setEnabled(true);
  p->AccountNameField->setFocus();
  // Filling the field to 255 characters by code leaves just one key press to try the limit: the
  // "b" would be character 256 and must be refused.
  p->AccountNameField->setText(QString(255, u'a'));
  QTest::keyClicks(p->AccountNameField, "b");
  EXPECT_EQ(p->AccountNameField->text(), QString(255, u'a'));
  const QString notes(20000, u'n');
  p->FlightInfoTextArea->setPlainText(notes);
  EXPECT_EQ(p->FlightInfoTextArea->toPlainText(), notes);
}

// Both lists carry one hidden column at the end that links a row to its data: the slot key in
// column 7 of the grid and the serial in column 6 of the flights list. The visible columns are
// checked by position, because other code reads cells by index.
TEST_F(TrafficPage, setsUpTheFlightTimesGridAndTheFlightsList) {
  ui::Listbox* grid = p->FlightTimesBox;
  EXPECT_EQ(grid->columnCount(), 8);
  const std::vector<int> widths = {25, 40, 60, 130, 39, 42, 150};
  const QStringList headings = {
      QString::fromUtf8(" \u2714"), "Day", "Time", "Segment", "Mins", "Spots", "Categories"};
  for (int c = 0; c < 7; ++c) {
    EXPECT_FALSE(grid->isColumnHidden(c)) << c;
    EXPECT_EQ(grid->columnWidth(c), widths[c]) << c;
    EXPECT_EQ(grid->items()->headerData(c, Qt::Horizontal).toString(), headings[c]);
  }
  EXPECT_TRUE(grid->isColumnHidden(7));  // the slot key, read by the editor only
  EXPECT_TRUE(grid->items()->headerData(7, Qt::Horizontal).toString().isEmpty());
  EXPECT_FALSE(grid->isHeaderHidden());
  EXPECT_EQ(grid->rowHeight(), 18);
  EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection);
  // The two lists differ on purpose in what the user may do: the grid takes one selected row and
  // no dragging, while flights can be selected in numbers and moved within their list.
  EXPECT_EQ(grid->dragDropMode(), QAbstractItemView::NoDragDrop);

  ui::Listbox* flights = p->FlightsListBox;
  EXPECT_EQ(flights->columnCount(), 7);
  const std::vector<int> flightWidths = {125, 170, 170, 119, 120, 300};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(flights->columnWidth(c), flightWidths[c]) << c;
  EXPECT_TRUE(flights->isColumnHidden(6));
  EXPECT_EQ(flights->model()->headerData(3, Qt::Horizontal).toString(), "Past/Actual/Future");
  EXPECT_EQ(flights->model()->headerData(5, Qt::Horizontal).toString(), "Audio File");
  EXPECT_EQ(flights->rowHeight(), 18);
  EXPECT_EQ(flights->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(flights->dragDropMode(), QAbstractItemView::InternalMove);
  EXPECT_FALSE(flights->showDropIndicator());
  // The drop flag belongs to an item, so the list needs a row before it can be asked.
  p->AddRow({"Acme", "", "", "", "0-Default", "None", "1.001"});
  // A row dropped on another goes beside it, so the list stays flat.
  EXPECT_FALSE(flights->model()->flags(flights->model()->index(0, 0)) & Qt::ItemIsDropEnabled);
}

// Clicks the heading of a column as the user does.
void clickHeading(ui::Listbox* list, int column) {
  // Section positions are in the coordinates of the header's viewport, so the click goes to the
  // viewport and not to the header itself. An unscrolled first column 125 wide is hit at x = 62,
  // well away from the edges, where a press would start a resize.
  QHeaderView* header = list->header();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Runs the same steps on both lists: rows stay as written while no heading has been clicked, and
// the first click sorts them upwards.
TEST_F(TrafficPage, bothListsKeepTheirRowsInOrderUntilAHeadingIsClicked) {
  h.showPage(1);
  h.show();
  // The grid is enabled with a flight; its heading sorts then.
  p->FlightTimesBox->setEnabled(true);
  struct Case {
    ui::Listbox* list;
    int column;
    QStringList cells;  // column values in the order written
  };
  // The values are written out of order so that kept order and sorted order cannot be confused. "
  // 3", " 1 2", " 2" has to become " 1 2", " 2", " 3".
  const std::vector<Case> cases = {
      {p->FlightTimesBox, 6, {" 3", " 1 2", " 2"}},
      {p->FlightsListBox, 0, {"Bravo", "Charlie", "Acme"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list->objectName().toStdString());
    EXPECT_TRUE(c.list->header()->sectionsClickable());
    // A section of -1 means no column is chosen for sorting; with a column set here, added rows
    // could be sorted in at once.
    EXPECT_EQ(c.list->header()->sortIndicatorSection(), -1);
    for (const QString& text : c.cells) {
      // A full row of empty cells, so that the text lands in the tested column and the others
      // cannot influence the order.
      QStringList row(c.list->columnCount(), QString());
      row[c.column] = text;
      c.list->addRow(row);
    }
    QStringList shown;
    for (int r = 0; r < c.list->listCount(); ++r) shown << c.list->cell(r, c.column);
    EXPECT_EQ(shown, c.cells);

    clickHeading(c.list, c.column);
    EXPECT_EQ(c.list->header()->sortIndicatorSection(), c.column);
    QStringList sorted = c.cells;
    sorted.sort();
    // The same list is used for both readings, so the first has to be emptied out.
    shown.clear();
    for (int r = 0; r < c.list->listCount(); ++r) shown << c.list->cell(r, c.column);
    EXPECT_EQ(shown, sorted);
  }
}

// Performs the move on the model, without a real mouse drag. The serial must travel with the row,
// since it is what ties the row to its flight.
TEST_F(TrafficPage, rowsDraggedToANewPlaceStayFlatAndKeepTheirSerial) {
  for (const QString serial : {"1.001", "1.002", "1.003"})
    p->AddRow({"Acme " + serial, "", "", "", "0-Default", "None", serial});
  QAbstractItemModel* model = p->FlightsListBox->model();
  // What the list does for a drag of the first row to below the last: the row's data is
  // dropped there, then the original is removed.
  std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(0, 0), model->index(0, 6)}));
  // Row 3 is the place after the last of three rows, and the empty index means the top level. The
  // list holds four rows until the original is removed, which leaves 1.002, 1.003, 1.001.
  ASSERT_TRUE(model->dropMimeData(dragged.get(), Qt::MoveAction, 3, 0, QModelIndex()));
  model->removeRow(0);
  ASSERT_EQ(p->FlightsListBox->listCount(), 3);
  EXPECT_EQ(p->SerialOfRow(2), "1.001");
  EXPECT_EQ(p->RowOfSerial("1.002"), 0);
  for (int r = 0; r < 3; ++r) {
    EXPECT_FALSE(model->hasChildren(model->index(r, 0)));
    EXPECT_FALSE(model->flags(model->index(r, 0)) & Qt::ItemIsDropEnabled) << r;
  }
}

TEST_F(TrafficPage, buttonsShowTheirCaptionsAndPicturesAndTakeNoFocus) {
  EXPECT_TRUE(p->CheckAllButton->text().isEmpty());
  EXPECT_FALSE(p->CheckAllButton->icon().isNull());
  EXPECT_EQ(p->CheckAllButton->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(p->UncheckAllButton->text(), "All");
  EXPECT_FALSE(p->UncheckAllButton->icon().isNull());
  EXPECT_EQ(p->UncheckAllButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  // The wastebasket lies beyond the 16-bit range, so it is written as a UTF-32 literal and
  // converted.
  EXPECT_EQ(p->RemoveAudioButton->text(), QString::fromUcs4(U"\U0001F5D1"));
  EXPECT_EQ(p->ChooseAudioButton->text(), "Choose File/Folder...");
  EXPECT_EQ(p->PreflightButton->text(), QString::fromUtf8("Preflight\u2026"));
  EXPECT_EQ(p->ViewFlightLogButton->text(), QString::fromUtf8("Flight Report\u2026"));
  EXPECT_EQ(p->ResetActualButton->text(), QString::fromUtf8("Reset Run Log\u2026"));
  EXPECT_EQ(p->CategoryDefineButton->text(), QString::fromUtf8("Labels\u2026"));
  for (const Control& c : controlsOf(*p))
    if (auto* b = qobject_cast<const ui::BevelButton*>(c.member)) {
      // Without a focus policy a click on a button leaves the keyboard focus where it was, for
      // example in the account name field.
      EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << c.name;
      EXPECT_EQ(b->kind(), ui::BevelButton::Push) << c.name;
    }
}

// Has no page of its own, because the picture folder must be changed before the first page is
// built; the TrafficPage fixture would build one too early.
class TrafficPageWithoutPictures : public TestStation {};

TEST_F(TrafficPageWithoutPictures, showsEmptyPicturesOfTheButtonsSizeAndLogsEachOnce) {
  QTemporaryDir empty;
  Pictures::SetFolder(empty.path());
  // Pictures loaded by earlier tests would otherwise be served from the cache and nothing would be
  // missing. The log is cleared as well, so that the counts below start from zero.
  Pictures::ResetCache();
  Logging::ResetState();
  {
    PageHarness h;
    auto* p = new TrafficEditorPage(h.page(1));
    EXPECT_EQ(p->CheckAllButton->iconSize(), QSize(46, 23));
    EXPECT_FALSE(p->CheckAllButton->icon().isNull());
    EXPECT_EQ(p->UncheckAllButton->iconSize(), QSize(46, 23));
    // A second page asks for the same two pictures again; the missing ones must not be logged a
    // second time.
    PageHarness again;
    new TrafficEditorPage(again.page(1));
  }
  // Restores the shared picture state after both pages are gone, so that later tests find the
  // usual pictures.
  Pictures::SetFolder({});
  Pictures::ResetCache();
  // The text is copied out before the log is reset, because the counts below need it.
  const QString log = Logging::OnScreen().text();
  Logging::ResetState();
  // The quotes are part of the search: without them "checked" would also be found inside
  // "unchecked".
  EXPECT_EQ(log.count("\"checked\""), 1);
  EXPECT_EQ(log.count("\"unchecked\""), 1);
}

TEST_F(TrafficPage, followsTheWindowByItsAnchors) {
  h.showPage(1);
  h.show();
  // The four numbers are the shift to the right, the shift down, the added width and the added
  // height for a window that becomes 300 wider and 200 higher. The grid's 300, 0, 0, 200 therefore
  // means that it follows the right edge and grows downwards, while 0, 0, 300, 200 stretches the
  // flights list both ways.
  const std::vector<page_checks::Move> cases = {
      // The grid and its tools follow the right edge; the grid grows in height only.
      {p->FlightTimesBox, 300, 0, 0, 200},
      {p->CheckAllButton, 300, 200, 0, 0},
      {p->UncheckAllButton, 300, 200, 0, 0},
      {p->CheckButtonProgramsMenu, 300, 200, 0, 0},
      {p->CheckButtonHoursMenu, 300, 200, 0, 0},
      {p->CheckButtonDaysMenu, 300, 200, 0, 0},
      {p->FlightTimesStatic, 300, 0, 0, 0},
      {p->RunOverbookingsCheckbox, 300, 0, 0, 0},
      {p->PreflightButton, 300, 200, 0, 0},
      {p->ViewFlightLogButton, 300, 200, 0, 0},
      {p->ResetActualButton, 300, 200, 0, 0},
      // The flights list stretches both ways; the path label widens.
      {p->FlightsListBox, 0, 0, 300, 200},
      {p->AudioFileStatic, 0, 200, 300, 0},
      // The flight buttons, the search field and the editor move down.
      {p->NewFlightButton, 0, 200, 0, 0},
      {p->DeleteFlightButton, 0, 200, 0, 0},
      {p->FlightSearchField, 0, 200, 0, 0},
      {p->nSearchField, 0, 200, 0, 0},
      {p->AccountStatic, 0, 200, 0, 0},
      {p->AccountNameField, 0, 200, 0, 0},
      {p->CategoryStatic, 0, 200, 0, 0},
      {p->FlightCategoryMenu, 0, 200, 0, 0},
      {p->CategoryDefineButton, 0, 200, 0, 0},
      {p->FlightInfoStatic, 0, 200, 0, 0},
      {p->FlightInfoTextArea, 0, 200, 0, 0},
      {p->FlightParametersStatic, 0, 200, 0, 0},
      {p->TrafficStartStatic, 0, 200, 0, 0},
      {p->StartTimeButton, 0, 200, 0, 0},
      {p->TrafficStartMenu, 0, 200, 0, 0},
      {p->TrafficStopStatic, 0, 200, 0, 0},
      {p->StopTimeButton, 0, 200, 0, 0},
      {p->TrafficStopMenu, 0, 200, 0, 0},
      {p->TrafficAudioStatic, 0, 200, 0, 0},
      {p->ChooseAudioButton, 0, 200, 0, 0},
      {p->RemoveAudioButton, 0, 200, 0, 0},
      {p->ShowAudioButton, 0, 200, 0, 0},
      // The hint and "Flights:" stay.
      {p->TrafficAdvancedStatic, 0, 0, 0, 0},
      {p->FlightStatic, 0, 0, 0, 0},
  };
  // At the design size every control lies on its design rect: "Run overbookings" fits its
  // box beside its indicator.
  page_checks::expectAtDesignRects(h.root(), page_checks::controlsOf(cases), {});
  // Comes after the check of the design rects, which needs the window still at its design size.
  page_checks::expectAnchors(h, cases);
}

TEST_F(TrafficPage, writesAPictureOfThePage) {
  // The page has to be the current one and the window shown, or the visibility checks below would
  // fail.
  h.showPage(1);
  h.show();
  EXPECT_TRUE(h.grab("page-1-traffic.png"));
  // What the picture shows: no flight chosen, so only the flight tools take input, the
  // times read None and both lists are empty.
  EXPECT_EQ(p->FlightsListBox->listCount(), 0);
  EXPECT_EQ(p->FlightTimesBox->listCount(), 0);
  EXPECT_TRUE(p->FlightsListBox->isVisible());
  EXPECT_TRUE(p->FlightTimesBox->isVisible());
  EXPECT_EQ(p->StartTimeButton->text(), "None");
  EXPECT_EQ(p->StopTimeButton->text(), "None");
  EXPECT_EQ(p->CheckButtonDaysMenu->currentText(), "All Days");
  EXPECT_EQ(p->CheckButtonHoursMenu->currentText(), "All Times");
  EXPECT_EQ(p->FlightCategoryMenu->currentText(), "None");
  EXPECT_FALSE(p->RunOverbookingsCheckbox->isChecked());
  // Only a sample of the controls, enough to confirm the state in the picture; the full list is
  // checked in the test of the first state.
  page_checks::expectEnabled(h.root(), {{p->NewFlightButton, true},
                                        {p->FlightsListBox, true},
                                        {p->RunOverbookingsCheckbox, true},
                                        {p->DeleteFlightButton, false},
                                        {p->AccountNameField, false},
                                        {p->StartTimeButton, false},
                                        {p->FlightTimesBox, false},
                                        {p->ChooseAudioButton, false}});
}

TEST_F(TrafficPage, searchFieldSendsItsTextOnEveryChangeAndClears) {
  FlightSearching* field = p->nSearchField;
  EXPECT_EQ(field->placeholderText(), "Search Flights");
  EXPECT_TRUE(field->isClearButtonEnabled());
  h.showPage(1);
  h.show();
  // The field has to fill its host, so that the host's anchors decide its place and size.
  EXPECT_EQ(field->size(), p->FlightSearchField->size());
  // The spy is attached before the first key, as it records only what is sent from then on.
  QSignalSpy sent(field, &FlightSearching::searchTextChanged);
  field->setFocus();
  QTest::keyClicks(field, "Ac&");
  QTest::keyClick(field, Qt::Key_Backspace);
  QStringList texts;
  for (const QList<QVariant>& args : sent) texts << args.at(0).toString();
  // One signal for each change: three typed characters and one backspace make four. The "&"
  // arrives as an ordinary character.
  EXPECT_EQ(texts, QStringList({"A", "Ac", "Ac&", "Ac"}));

  // The clear button, as the user presses it.
  auto* clear = field->findChild<QToolButton*>();
  ASSERT_NE(clear, nullptr);
  QTest::mouseClick(clear, Qt::LeftButton);
  // Lets pending events run before the result is read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(field->text().isEmpty());
  // The clear button adds the fifth signal, which carries an empty text and so ends the search.
  ASSERT_EQ(sent.size(), 5);
  EXPECT_EQ(sent.last().at(0).toString(), "");
  // Text put in by code is no search of the user's.
  field->setText("Zed");
  // The count stays at five: code can set the text without starting a search.
  EXPECT_EQ(sent.size(), 5);
}

TEST_F(TrafficPage, listsFlightsAddedThroughTheModelsInterfaceAndFindsRowsBySerial) {
  // Goes through the interface the traffic model uses, so the calls below are the ones the model
  // can make.
  TrafficModule::FlightsListView& list = *p;
  list.AddRow(
      {"Acme & <b>Sons</b>", "2025-03-03 06:00:00 (Mon)", "", "", "0-Default", "None", "1.001"});
  list.AddRow({"Bravo", "", "", "", "0-Default", "spot.mp3", "1.002"});
  ASSERT_EQ(p->FlightsListBox->listCount(), 2);
  // Cell text shows as it is: no mnemonic or markup.
  EXPECT_EQ(p->FlightsListBox->cell(0, 0), "Acme & <b>Sons</b>");
  EXPECT_EQ(list.SerialOfRow(1), "1.002");
  // Rows outside the list give an empty serial instead of failing, both after the end and before
  // the start.
  EXPECT_EQ(list.SerialOfRow(2), "");
  EXPECT_EQ(list.SerialOfRow(-1), "");
  EXPECT_EQ(p->RowOfSerial("1.002"), 1);
  EXPECT_EQ(p->RowOfSerial("9.999"), -1);

  list.MarkEvaluating("1.002");
  // The second call must not add another ellipsis, since a flight may be marked again before its
  // runs are known.
  list.MarkEvaluating("1.002");
  EXPECT_EQ(p->FlightsListBox->cell(1, 3), QString(QChar(0x2026)));
  // The result replaces the whole cell, ellipsis included.
  list.SetRunsCell("1.002", "3/1/7");
  EXPECT_EQ(p->FlightsListBox->cell(1, 3), "3/1/7");
  EXPECT_EQ(p->FlightsListBox->cell(0, 3), "");
  list.SetRunsCell("9.999", "x");  // no such row: nothing changes
  list.MarkEvaluating("9.999");
  EXPECT_EQ(p->FlightsListBox->cell(0, 3), "");

  EXPECT_EQ(list.SelectedRowCount(), 0);
  p->FlightsListBox->setSelected(0, true);
  p->FlightsListBox->setSelected(1, true);
  EXPECT_EQ(list.SelectedRowCount(), 2);
}

// The answer follows the panel's current page and not whether a window is on screen: this test
// never calls show().
TEST_F(TrafficPage, isShownExactlyWhileThePanelShowsPageOne) {
  const TrafficModule::TrafficPage& page = *p;
  h.showPage(0);
  EXPECT_FALSE(page.TrafficPageShown());
  h.showPage(1);
  EXPECT_TRUE(page.TrafficPageShown());
  h.showPage(2);
  EXPECT_FALSE(page.TrafficPageShown());
}

// The store reading the station's flight files into the registered page.
class TrafficPageOnStation : public TestStation {
 protected:
  // The station is set up first and the model reset after it, so each test starts without flights.
  // The weekday names and the "Default" label of slot 0 are filled in by hand here.
  void SetUp() override {
    TestStation::SetUp();
    TrafficModule::ResetState();
    Module1::BuildTimeArrays();
    Module1::SpotCategories[0] = QStringLiteral("Default");
  }
  // Undoes the set-up in reverse: the model is emptied while the station still exists.
  void TearDown() override {
    TrafficModule::ResetState();
    TestStation::TearDown();
  }
};

TEST_F(TrafficPageOnStation, showsTheFlightsReadAtStartUpAndForgetsAPageThatIsGone) {
  const QString traffic = musicFolder() + "/Traffic";
  // Bravo is written first, yet Alpha is expected in row 0, so the order of writing does not
  // count. The files hold only a serial; the account names in column 0 come from the folders.
  ASSERT_TRUE(writeFile(traffic + "/Bravo/2.000", "Serial=2.000\n"));
  ASSERT_TRUE(writeFile(traffic + "/Alpha/1.001", "Serial=1.001\n"));
  {
    PageHarness h;
    auto* p = new TrafficEditorPage(h.page(1));
    // Both registrations come before the read, because the rows are added to the view that is
    // registered at that time. The one page serves as both interfaces.
    TrafficModule::SetFlightsListView(p);
    TrafficModule::SetTrafficPage(p);
    ASSERT_TRUE(Module1::ReadTrafficFiles());
    ASSERT_EQ(p->FlightsListBox->listCount(), 2);
    EXPECT_EQ(p->FlightsListBox->cell(0, 0), "Alpha");
    EXPECT_EQ(p->SerialOfRow(0), "1.001");
    EXPECT_EQ(p->RowOfSerial("2.000"), 1);
    EXPECT_EQ(p->FlightsListBox->cell(1, 0), "Bravo");
  }
  // The harness has gone and taken the page with it. Nothing was unregistered by hand, so the
  // model must have dropped both pointers by itself; otherwise its next call would reach a
  // destroyed page.
  EXPECT_EQ(TrafficModule::CurrentFlightsListView(), nullptr);
  EXPECT_EQ(TrafficModule::CurrentTrafficPage(), nullptr);
}

}  // namespace
