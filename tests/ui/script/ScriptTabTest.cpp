/*
 * Checks the script tab against one table that gives a control's name, widget, container, kind and
 * window rectangle. The tests for nesting, places, fonts, first state, tooltips and resizing loop
 * over that table, so a control added to the tab needs its row there. The others look closely at
 * single parts: heading positions, time entry, list columns and rendered pictures. Tests on
 * ScriptTabFixture start from a newly built tab, so edits made in one do not reach the next, but
 * the application palette is shared and has to be put back. The drop test runs on the real window
 * instead, with script lines loaded.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QTest>
#include <QTextDocument>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "ScriptTabFixture.h"
#include "ScriptWindow.h"
#include "support/PageChecks.h"

// The script tab's controls: kinds, nesting, first state, anchors and pictures.
namespace {

namespace kinds = page_checks::kinds;

// One row of the table. This is not page_checks::Control: it names the container by object name,
// which the first test resolves to a widget before handing the row on. Nothing here is owned; the
// strings are literals and the widget stays with its Qt parent.
struct Control {
  const char* name;
  QWidget* member;
  const char* container;
  page_checks::Kind kind;
  QRect bounds;  // window coordinates
};

// Every control of the tab in creation order, with the container it lies in.
std::vector<Control> allControls(const ScriptTab& s) {
  // Short names keep a table row on one line where possible. The container names must equal the
  // object names set in the tab, because they are looked up with findChild.
  const auto label = kinds::Label;
  const auto push = kinds::PushBevel;
  const auto toggle = kinds::ToggleBevel;
  const auto popup = kinds::PopupMenu;
  const auto combo = kinds::ComboBox;
  const auto field = kinds::TextField;
  const auto check = kinds::CheckBox;
  const auto group = kinds::GroupBox;
  const char* tab = "TabPanel1Tab2";
  const char* strip = "ProgScriptRectangle";
  const char* editor = "BuildGroupBox";
  const char* attributes = "AttributesGroupBox";
  const char* actions = "ActionsGroupBox";
  const auto rectangle = kinds::Rectangle;
  // A reference to the tab's own array of heading labels. The table reads it out of index order,
  // since creation order is what counts there.
  const auto& h = s.ProgramScriptLabel;
  // The order of rows is part of what is tested, because creation order decides which of two
  // overlapping siblings lies on top. The line buttons start at y 386 while the list reaches down
  // to 99 + 290 = 389, so the list, created after them, covers their top three pixels. The two
  // spot-count controls lie in CommandTip, a label that serves as a container.
  return {
      {"ProgScriptRectangle", s.ProgScriptRectangle, tab, rectangle, {198, 65, 833, 35}},
      {"ProgramScriptLabel(1)", h[1], strip, label, {268, 69, 53, 29}},
      {"ProgramScriptLabel(2)", h[2], strip, label, {320, 69, 53, 29}},
      {"ProgramScriptLabel(4)", h[4], strip, label, {425, 69, 58, 29}},
      {"ProgramScriptLabel(3)", h[3], strip, label, {371, 69, 53, 29}},
      {"ProgramScriptLabel(5)", h[5], strip, label, {510, 69, 109, 29}},
      {"ProgramScriptLabel(6)", h[6], strip, label, {672, 69, 111, 29}},
      {"ProgramScriptLabel(8)", h[8], strip, label, {798, 69, 114, 29}},
      {"ProgramScriptLabel(9)", h[9], strip, label, {915, 69, 100, 29}},
      {"ProgramScriptLabel(0)", h[0], strip, label, {229, 69, 29, 29}},
      {"ProgramScriptLabel(7)", h[7], strip, label, {206, 69, 15, 29}},
      {"RemoveScriptLineButton", s.RemoveScriptLineButton, tab, push, {220, 386, 23, 23}},
      {"AddScriptLineButton", s.AddScriptLineButton, tab, push, {198, 386, 23, 23}},
      {"ScriptListBox",
       s.ScriptListBox,
       tab,
       page_checks::kindOf<ListBoxScript>("ListBoxScript"),
       {198, 99, 833, 290}},
      {"BuildGroupBox", s.BuildGroupBox, tab, group, {198, 413, 833, 205}},
      {"StaticText15", s.StaticText15, editor, label, {232, 427, 71, 20}},
      {"CommandMenu", s.CommandMenu, editor, popup, {310, 427, 83, 20}},
      {"CommandTip", s.CommandTip, editor, label, {405, 424, 433, 30}},
      {"SpotSetMenu", s.SpotSetMenu, "CommandTip", popup, {680, 427, 42, 20}},
      {"spotSetStaticText", s.spotSetStaticText, "CommandTip", label, {615, 427, 64, 20}},
      {"MinimumStatic", s.MinimumStatic, editor, label, {444, 462, 32, 20}},
      {"MinimumField", s.MinimumField, editor, field, {483, 462, 50, 20}},
      {"MaximumStatic", s.MaximumStatic, editor, label, {677, 462, 35, 20}},
      {"MaximumField", s.MaximumField, editor, field, {719, 462, 50, 20}},
      {"MinimumNoneBtn", s.MinimumNoneBtn, editor, push, {540, 462, 54, 20}},
      {"MaximumNoneBtn", s.MaximumNoneBtn, editor, push, {776, 462, 54, 20}},
      {"MinimumTOTHBtn", s.MinimumTOTHBtn, editor, push, {600, 462, 54, 20}},
      {"InterruptNoneBtn", s.InterruptNoneBtn, editor, push, {366, 462, 54, 20}},
      {"InterruptField", s.InterruptField, editor, field, {309, 462, 50, 20}},
      {"InterruptStatic", s.InterruptStatic, editor, label, {232, 462, 71, 20}},
      {"Label1", s.Label1, editor, label, {264, 486, 276, 17}},
      {"PlaylistStatic", s.PlaylistStatic, editor, label, {208, 523, 96, 20}},
      {"StaticText14", s.StaticText14, editor, label, {217, 552, 87, 20}},
      {"StaticText17", s.StaticText17, editor, label, {217, 581, 87, 20}},
      {"FallbackStepsMenu", s.FallbackStepsMenu, editor, popup, {310, 580, 230, 20}},
      {"FallbackplaylistMenu", s.FallbackplaylistMenu, editor, combo, {310, 551, 230, 20}},
      {"PlaylistMenu", s.PlaylistMenu, editor, combo, {310, 522, 230, 20}},
      {"AttributesGroupBox", s.AttributesGroupBox, editor, group, {551, 495, 280, 126}},
      {"HourAvoidanceCheckbox", s.HourAvoidanceCheckbox, attributes, check, {561, 588, 136, 20}},
      {"ArtistCheckbox", s.ArtistCheckbox, attributes, check, {561, 565, 157, 20}},
      {"UniqueCheckbox", s.UniqueCheckbox, attributes, check, {561, 542, 120, 20}},
      {"RandomCheckbox", s.RandomCheckbox, attributes, check, {561, 519, 100, 20}},
      {"FailoverCheckbox", s.FailoverCheckbox, attributes, check, {718, 519, 100, 20}},
      {"DependentCheckbox", s.DependentCheckbox, attributes, check, {718, 542, 100, 20}},
      {"ContingentCheckbox", s.ContingentCheckbox, attributes, check, {718, 565, 100, 20}},
      {"noLoopCheckbox", s.noLoopCheckbox, attributes, check, {718, 588, 100, 20}},
      {"ActionsGroupBox", s.ActionsGroupBox, editor, group, {851, 412, 183, 209}},
      {"IDCheckbox", s.IDCheckbox, actions, check, {860, 424, 100, 20}},
      {"AppleScriptMenu", s.AppleScriptMenu, actions, popup, {861, 465, 158, 20}},
      {"StaticText18", s.StaticText18, actions, label, {862, 445, 87, 20}},
      {"LineInLabel", s.LineInLabel, actions, label, {861, 539, 56, 20}},
      {"LineInOffButton", s.LineInOffButton, actions, toggle, {920, 538, 50, 20}},
      {"LineInOnButton", s.LineInOnButton, actions, toggle, {969, 538, 50, 20}},
      {"StudioTimerLabel", s.StudioTimerLabel, actions, label, {862, 566, 90, 16}},
      {"StudioTimerMenu", s.StudioTimerMenu, actions, popup, {861, 586, 97, 19}},
      {"StudioTimerField", s.StudioTimerField, actions, field, {970, 585, 50, 20}},
      {"StreamMenu", s.StreamMenu, actions, popup, {861, 509, 158, 20}},
      {"Label8", s.Label8, actions, label, {862, 489, 87, 20}},
  };
}

// The texts of a box's rows from top to bottom, whatever is selected; a box without rows gives an
// empty list.
QStringList rows(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// A tooltip as the user reads it.
QString shownTip(const QWidget* w) {
  // Going through a document removes markup, resolves entities such as an escaped ampersand and
  // folds line breaks in the source, so the expected texts can be plain sentences.
  QTextDocument doc;
  doc.setHtml(w->toolTip());
  return doc.toPlainText();
}

// Turns the table into the form the shared check takes, with container names replaced by widgets.
TEST_F(ScriptTabFixture, everyControlIsFoundByNameWithItsKindInItsContainer) {
  const auto controls = allControls(*script);
  // Pins the length of the table itself: 11 rows for the strip and its labels, 3 for the line
  // buttons and the list, 44 for the editor with its contents. Adding or removing a control means
  // changing this number too.
  EXPECT_EQ(controls.size(), 58u);
  // A later control of a container was created after the earlier ones, so it lies above.
  std::vector<page_checks::Control> rows;
  for (const Control& c : controls) {
    const QString container = QString::fromUtf8(c.container);
    // findChild searches the descendants and leaves out the widget it is called on, so the tab
    // page has to be compared by name first.
    const QWidget* in =
        pages[1]->objectName() == container ? pages[1] : pages[1]->findChild<QWidget*>(container);
    // Does not stop the test, so one missing container is reported by name and the remaining rows
    // are still collected.
    EXPECT_NE(in, nullptr) << c.container;
    rows.push_back({c.name, c.member, c.kind, in});
  }
  // Called once with the whole list, not row by row, because the stacking order can be judged only
  // between rows.
  page_checks::expectControls(pages[1], rows);
  EXPECT_EQ(script->BuildGroupBox->parentWidget(), pages[1]);
}

// Compares places in window coordinates, so a control nested two or three levels deep is measured
// from the same origin as one directly on the page.
TEST_F(ScriptTabFixture, controlsLandOnTheirDesignPixels) {
  // The tab page's origin is wherever Qt puts it under the tab bar; the controls, also those
  // nested in group boxes, the help line and the heading strip, stand at their window
  // coordinates. Only a caption wider than its box widens its control, keeping the edge the
  // control is anchored or aligned to.
  // Name, and the edge it keeps: a right-aligned label its right one.
  const page_checks::Widened overflowing = {
      {"Label1", page_checks::Edge::Right},
      {"StaticText14", page_checks::Edge::Right},
      {"LineInLabel", page_checks::Edge::Left},
  };
  // Label1, for example, has the box from x 264 to 264 + 276 = 540. Its caption is wider, so its
  // left edge moves out while the right edge stays at 540, in line with the right edge of the
  // playlist menus (310 + 230).
  for (const Control& c : allControls(*script))
    page_checks::expectAtDesignRect(c.member, overflowing, page_checks::Growth::Must, c.bounds);
}

// Listing just the exceptions keeps the table short; lookOf supplies the common look for the
// remaining controls.
TEST_F(ScriptTabFixture, fontsAlignmentsAndColoursOfTheCaptions) {
  const ScriptTab& s = *script;
  // Controls not listed use "System" 11 and, for labels, left alignment.
  struct Look {
    // horizontal has an effect for labels alone. Rows for buttons and menus carry AlignLeft merely
    // to fill the field.
    QWidget* control;
    QFont font;
    Qt::Alignment horizontal;
  };
  const Look looks[] = {
      {s.AddScriptLineButton, ui::standardFont(true), Qt::AlignLeft},
      {s.RemoveScriptLineButton, ui::standardFont(true), Qt::AlignLeft},
      {s.CommandTip, ui::systemFont(10), Qt::AlignLeft},
      {s.SpotSetMenu, ui::systemFont(11), Qt::AlignLeft},
      {s.spotSetStaticText, ui::systemFont(11), Qt::AlignLeft},
      {s.Label1, ui::systemFont(11, true), Qt::AlignRight},
      {s.StaticText15, ui::systemFont(11), Qt::AlignRight},
      {s.MinimumStatic, ui::systemFont(11), Qt::AlignRight},
      {s.MaximumStatic, ui::systemFont(11), Qt::AlignRight},
      {s.InterruptStatic, ui::systemFont(11), Qt::AlignRight},
      {s.PlaylistStatic, ui::systemFont(11), Qt::AlignRight},
      {s.StaticText14, ui::systemFont(11), Qt::AlignRight},
      {s.StaticText17, ui::systemFont(11), Qt::AlignRight},
  };
  // The lookup goes from special to general: a row of the table wins, then the centred headings,
  // then the default. Headings 0 and 7 are left out of the centred set on purpose, since they
  // share column 0 and are left-aligned, so they fall through to the last line.
  const auto lookOf = [&](QWidget* w) -> Look {
    for (const Look& look : looks)
      if (look.control == w) return look;
    for (int i : {1, 2, 3, 4, 5, 6, 8, 9})
      if (s.ProgramScriptLabel[i] == w) return {w, ui::systemFont(11), Qt::AlignHCenter};
    return {w, ui::systemFont(11), Qt::AlignLeft};
  };
  for (const Control& c : allControls(s)) {
    SCOPED_TRACE(c.name);
    const Look look = lookOf(c.member);
    EXPECT_EQ(c.member->font().family(), look.font.family());
    // Sizes are compared in pixels because the design is laid out in pixels; a point size would
    // vary with the screen's resolution.
    EXPECT_EQ(c.member->font().pixelSize(), look.font.pixelSize());
    EXPECT_EQ(c.member->font().bold(), look.font.bold());
    if (auto* label = qobject_cast<QLabel*>(c.member)) {
      // The mask drops the vertical flags, which alignment() returns in the same value and which
      // would make the comparison fail.
      EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, look.horizontal);
    }
  }
  // The loop compares the buttons with standardFont itself and would still pass if that font
  // changed size, so the absolute size is pinned here.
  EXPECT_EQ(ui::standardFont(true).pixelSize(), 13);

  const QColor warning(0xFB3400);
  // Both groups are checked because a window under test may or may not be the active one, and the
  // warning colour has to show either way.
  EXPECT_EQ(s.Label1->palette().color(QPalette::Active, QPalette::WindowText), warning);
  EXPECT_EQ(s.Label1->palette().color(QPalette::Inactive, QPalette::WindowText), warning);
  EXPECT_EQ(s.ProgScriptRectangle->fillColor(), QColor(0xF6F6F6));
  EXPECT_EQ(s.ProgScriptRectangle->borderColor(), QColor(0xBABABA));
}

// The headings are separate labels above a list whose own header is hidden, so nothing in Qt ties
// them to the columns. A change to a column width or a label position has to keep the two in step.
TEST_F(ScriptTabFixture, headingsStandOverTheirColumns) {
  const ScriptTab& s = *script;
  ListBoxScript* list = s.ScriptListBox;
  const int listX = ui::windowRect(list).x();
  // Label index and the column it heads: centred over it within two pixels.
  const std::pair<int, int> heads[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4},
                                       {5, 5}, {6, 6}, {8, 7}, {9, 8}};
  // From heading 8 on the label index runs one ahead of the column, because label 7 is the "#"
  // over column 0. For heading 1 the label centre is 268 + 53 / 2 = 294.5 and the column centre
  // 198 + 72 + 51 / 2 = 295.5, one pixel apart.
  for (const auto& [index, column] : heads) {
    SCOPED_TRACE(index);
    const QRect label = ui::windowRect(s.ProgramScriptLabel[static_cast<size_t>(index)]);
    const double labelCentre = label.x() + label.width() / 2.0;
    const double columnCentre =
        listX + list->columnViewportPosition(column) + list->columnWidth(column) / 2.0;
    EXPECT_LE(std::abs(labelCentre - columnCentre), 2.0) << labelCentre << " " << columnCentre;
  }
  // Column 0 carries two: "#" over the line numbers at its left edge, "Cmd" over the
  // command, which starts 22 pixels into the column.
  const int left = listX + list->columnViewportPosition(0);
  // QRect::right() is x + width - 1, so "#" ends at 206 + 15 - 1 = 220, exactly the bound 198 +
  // 22. One pixel more would put it over the command. "Cmd" runs from 229 to 257 and so stays
  // inside the column, which ends before 270.
  const QRect number = ui::windowRect(s.ProgramScriptLabel[7]);
  const QRect command = ui::windowRect(s.ProgramScriptLabel[0]);
  EXPECT_GE(number.left(), left);
  EXPECT_LE(number.right(), left + 22);
  EXPECT_GE(command.left(), left + 22);
  EXPECT_LT(command.right(), left + list->columnWidth(0));
}

// Describes the tab before a script is loaded or a line is added, the state the other tests and
// the page start from.
TEST_F(ScriptTabFixture, rightAfterCreationNothingOfTheLineEditorCanBeUsed) {
  const ScriptTab& s = *script;
  // The list is enabled and empty; headings, both line buttons and the editor are not.
  EXPECT_TRUE(s.ScriptListBox->isEnabled());
  EXPECT_EQ(s.ScriptListBox->listCount(), 0);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    // Stops the test on a null label, because the next line dereferences it.
    ASSERT_NE(s.ProgramScriptLabel[i], nullptr);
    EXPECT_FALSE(s.ProgramScriptLabel[i]->isEnabled());
  }
  EXPECT_FALSE(s.AddScriptLineButton->isEnabled());
  EXPECT_FALSE(s.RemoveScriptLineButton->isEnabled());
  EXPECT_FALSE(s.BuildGroupBox->isEnabled());
  for (const Control& c : allControls(s)) {
    SCOPED_TRACE(c.name);
    // isAncestorOf looks through nested containers, so this also covers the check boxes and menus
    // in the inner group boxes. Qt disables children along with their parent, which is why
    // disabling the outer box is enough.
    if (s.BuildGroupBox->isAncestorOf(c.member)) {
      EXPECT_FALSE(c.member->isEnabled());
    }
    // Only the spot-count pair starts hidden.
    const bool spotPair = c.member == s.SpotSetMenu || c.member == s.spotSetStaticText;
    // isVisibleTo asks about the widgets between the control and the page, so the result does not
    // depend on whether the window itself is on screen.
    EXPECT_EQ(c.member->isVisibleTo(pages[1]), !spotPair);
  }

  EXPECT_TRUE(s.CommandTip->text().isEmpty());
  EXPECT_EQ(s.CommandMenu->currentText(), "pick");
  // The order of rows is checked as well as their texts, so a new command needs its place in this
  // list.
  EXPECT_EQ(rows(s.CommandMenu),
            QStringList({"pick", "fill", "load", "play", "time", "date", "date=", "date-1",
                         "date-2", "date+1", "date+2", "month", "twin", "intro", "outro", "combo",
                         "upnext", "podcast", "spot"}));
  EXPECT_EQ(s.SpotSetMenu->currentText(), "1");
  EXPECT_EQ(rows(s.SpotSetMenu), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(s.StudioTimerMenu->currentText(), "Off");
  EXPECT_EQ(rows(s.StudioTimerMenu), QStringList({"Off", "Time", "Length"}));
  EXPECT_EQ(rows(s.FallbackStepsMenu),
            QStringList({"None", "a off", "a then h off", "a, h, then u off"}));
  // A menu can have rows and still no choice: FallbackStepsMenu holds four entries, yet its index
  // is -1 and its text empty. "None" is a row to be picked, not the state without a selection.
  for (const ui::PopupMenu* none : {s.FallbackStepsMenu, s.AppleScriptMenu, s.StreamMenu}) {
    SCOPED_TRACE(none->objectName().toStdString());
    EXPECT_EQ(none->listIndex(), -1);
    EXPECT_TRUE(none->currentText().isEmpty());
  }
  // Editable, so a name can be typed even while the list of playlists is empty, as it is here.
  for (const ui::ComboBox* box : {s.PlaylistMenu, s.FallbackplaylistMenu}) {
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->count(), 0);
    EXPECT_TRUE(box->currentText().isEmpty());
  }
  // This caption belongs to the first state; choosing the spot command changes it to "Category:".
  EXPECT_EQ(s.PlaylistStatic->text(), "Playlist:");
  EXPECT_EQ(s.LineInLabel->text(), QString::fromUtf8("\u21E1=Line In:"));
  EXPECT_EQ(s.ArtistCheckbox->text(), "a=All separations");
  EXPECT_EQ(s.ProgramScriptLabel[5]->text(), "Playlist/Program\nDJ Voice/Category");
  // The leading line break puts "#" on the second line, level with the lower line of the two-line
  // headings.
  EXPECT_EQ(s.ProgramScriptLabel[7]->text(), "\n#");

  for (QCheckBox* box : {s.HourAvoidanceCheckbox, s.ArtistCheckbox, s.UniqueCheckbox,
                         s.RandomCheckbox, s.FailoverCheckbox, s.DependentCheckbox,
                         s.ContingentCheckbox, s.noLoopCheckbox, s.IDCheckbox})
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  // Neither half of the Off/On pair is pressed at first, so "Off" is not preselected.
  EXPECT_FALSE(s.LineInOffButton->value());
  EXPECT_FALSE(s.LineInOnButton->value());
}

// Types into the four time fields in turn to exercise the key filter and the length limit
// together.
TEST_F(ScriptTabFixture, timeFieldsTakeSixCharactersUnderTheirPlaceholder) {
  // A new pick line, selected: the editor is enabled and laid out for it.
  script->AddScriptLineButton_Action();
  // A disabled field takes no key input, so without an enabled editor the typing below would fail
  // for the wrong reason.
  ASSERT_TRUE(script->BuildGroupBox->isEnabled());
  for (ui::TextField* f : {script->InterruptField, script->MinimumField, script->MaximumField,
                           script->StudioTimerField}) {
    SCOPED_TRACE(f->objectName().toStdString());
    EXPECT_TRUE(f->text().isEmpty());
    EXPECT_EQ(f->placeholderText(), "mm:ss");
    EXPECT_TRUE(f->hasFrame());
    // The key filter adds the colon once the minutes are complete.
    QTest::keyClicks(f, "12:3456");
    // Seven characters are typed and six remain. The colon that is typed does not double the one
    // the filter adds, and the final 6 is cut off: "12:3456" becomes "12:345". The limit is thus
    // one more than the five characters of "mm:ss".
    EXPECT_EQ(f->text(), "12:345");
  }
}

// Controls missing from the map are expected to have no tooltip, so a tip added to another control
// fails here until it is listed. The keys must match names in allControls; an entry that matches
// none is not compared with anything.
TEST_F(ScriptTabFixture, onlyTheAttributeAndStationIdBoxesHaveTooltips) {
  const std::map<QString, QString> tips = {
      {"HourAvoidanceCheckbox",
       "Avoid scheduling tracks if they played the same hour of any day in the last week"},
      {"ArtistCheckbox",
       "Applies artist/composer, album, and title separation. Amounts determined on the "
       "Program Properties & Times pane."},
      {"UniqueCheckbox", "Avoid programming same track twice in this segment or in queue"},
      {"RandomCheckbox", "Shuffle. Mutually exclusive of n=No loop"},
      {"FailoverCheckbox",
       "Only execute this script line if the previous script line failed. Mutually exclusive "
       "of d=Dependent"},
      {"DependentCheckbox",
       "Only execute this script line if the previous script line succeeded. Mutually "
       "exclusive of f=Failover"},
      {"ContingentCheckbox", "Only include this script line if the next script line succeeds."},
      {"noLoopCheckbox",
       "Prevents command from looping back to the first track in the playlist. Mutually "
       "exclusive of r=Random"},
      {"IDCheckbox", "Press the Station ID reminder button when this track plays"},
  };
  for (const Control& c : allControls(*script)) {
    // Names the control in the failure message, which would otherwise show just two texts.
    SCOPED_TRACE(c.name);
    const auto tip = tips.find(QString::fromUtf8(c.name));
    if (tip == tips.end())
      EXPECT_TRUE(c.member->toolTip().isEmpty());
    else
      EXPECT_EQ(shownTip(c.member), tip->second);
  }
}

// Column count and visible columns differ by one: ten exist, and the last is kept hidden.
TEST_F(ScriptTabFixture, theScriptListShowsNineColumnsWithoutHeadingRow) {
  ListBoxScript* list = script->ScriptListBox;
  EXPECT_EQ(list->columnCount(), 10);
  EXPECT_TRUE(list->isHeaderHidden());
  // The nine widths add up to 833, the width of the list in the table of controls. With the
  // horizontal scroll bar switched off, a wider column would push the last one out of reach.
  const int widths[] = {72, 51, 51, 51, 60, 164, 164, 90, 130};
  for (int c = 0; c < 9; ++c) {
    EXPECT_FALSE(list->isColumnHidden(c)) << c;
    EXPECT_EQ(list->columnWidth(c), widths[c]) << c;
  }
  // The hidden list column never shows.
  EXPECT_TRUE(list->isColumnHidden(9));
  EXPECT_EQ(list->rowHeight(), 18);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  // InternalMove restricts dragging to rows within this list and makes a drop a move instead of a
  // copy.
  EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
  EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // Fixed sections cannot be dragged wider or narrower by the user, which keeps column 0 under its
  // two headings.
  EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Fixed);
}

// The list's drop on the real window, by a drag of the mouse (on the minimal platform,
// where a drag runs its own loop), so it passes the tab's own drop handling.
using ListBoxScriptDrop = ScriptWindowTest;

// Checks the shown rows and the stored script after a drop, since both have to follow the new
// order.
TEST_F(ListBoxScriptDrop, aRowDroppedOnAnotherLandsBesideItNeverInsideIt) {
  // When the helper reports that the test ran in a child process, the body must not run a second
  // time in this one.
  if (ranInAChildOnTheMinimalPlatform()) return;
  // Three tabs after the command leave two empty fields, so "00:30" is the fourth field and
  // appears in column 3.
  ScriptTab& s = openScript({"pick\t\t\t00:30", "fill\t\t\t00:30", "play\t\t\t00:30"});
  ListBoxScript* list = s.ScriptListBox;
  // Reads the row's place at the moment of the call, so the points for the second drag fit the
  // list as the first drag left it.
  const auto centre = [list](int row) {
    return list->visualRect(list->model()->index(row, 1)).center();
  };
  // The first row onto the second below its middle goes in after it; then back onto the
  // first row above its middle, before it: each time a row of its own, never a copy.
  const struct {
    // dy is the distance from the middle of the target row and decides the side: +2 drops after
    // it, -2 before it. The second case builds on the result of the first: from fill, pick, play,
    // row 1 goes above row 0, which restores pick, fill, play. The cases therefore cannot be
    // swapped.
    int from, onto, dy;
    QStringList shown;
  } drops[] = {{0, 1, 2, {"fill", "pick", "play"}}, {1, 0, -2, {"pick", "fill", "play"}}};
  for (const auto& d : drops) {
    SCOPED_TRACE(d.shown.join(u' ').toStdString());
    selectRows(list, {d.from});
    dragWithTheMouse(list, centre(d.from), centre(d.onto) + QPoint(0, d.dy));
    EXPECT_EQ(commands(), d.shown);
    // A drop that copied the row would give four lines and one that lost it two. Stopping here
    // also protects the indexing below.
    ASSERT_EQ(storedLines().size(), 3);
    for (int r = 0; r < list->listCount(); ++r) {
      // The tab after the command makes the match cover the whole first field, not just the
      // beginning of a longer word.
      EXPECT_TRUE(storedLines()[r].startsWith(d.shown[r] + u'\t')) << r;
      EXPECT_EQ(list->cell(r, 3), "00:30") << r;
      // The list is built on a tree, where a drop in the middle of a row could make the dragged
      // row its child; it would then be missing from the top level.
      EXPECT_FALSE(list->model()->hasChildren(list->model()->index(r, 0))) << r;
    }
  }
}

// Grows the window once and compares places before and after: first the hand-written table, then a
// rule that covers the full set of controls.
TEST_F(ScriptTabFixture, growingTheWindowStretchesTheListAndKeepsTheEditorAtTheBottom) {
  // TabPanel1 follows the window's right and bottom edges, so every control moves right with
  // it; the heading strip keeps its place at the top, the list grows taller, and the line
  // buttons and the line editor with all it holds keep their distance to the bottom.
  const std::vector<page_checks::Move> table = {
      {"ProgScriptRectangle", 300, 0, 0, 0},
      {"ProgramScriptLabel(0)", 300, 0, 0, 0},
      // Anchored right in a strip that does not widen: it stays over the line numbers.
      {"ProgramScriptLabel(7)", 300, 0, 0, 0},
      {"ProgramScriptLabel(9)", 300, 0, 0, 0},
      {"ScriptListBox", 300, 0, 0, 200},
      {"RemoveScriptLineButton", 300, 200, 0, 0},
      {"AddScriptLineButton", 300, 200, 0, 0},
      {"BuildGroupBox", 300, 200, 0, 0},
      {"CommandTip", 300, 200, 0, 0},
      {"SpotSetMenu", 300, 200, 0, 0},
      {"Label1", 300, 200, 0, 0},
      {"PlaylistMenu", 300, 200, 0, 0},
      {"AttributesGroupBox", 300, 200, 0, 0},
      {"noLoopCheckbox", 300, 200, 0, 0},
      // Anchored right and bottom in an editor that does not grow.
      {"ActionsGroupBox", 300, 200, 0, 0},
      {"IDCheckbox", 300, 200, 0, 0},
      {"StudioTimerField", 300, 200, 0, 0},
  };
  const auto controls = allControls(*script);
  std::vector<page_checks::Ref> all;
  for (const Control& c : controls) all.push_back(c.name);
  // Has to be taken before the window grows, since both comparisons below measure from these
  // places.
  const auto before = page_checks::placesNow(pages[1], all);
  harness.grow(300, 200);
  page_checks::expectMovedBy(pages[1], table, before);
  // The rest moves with its container like the table's members of it.
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    // isAncestorOf does not count a widget as its own ancestor, so the strip is named separately.
    const bool inStrip = c.member == script->ProgScriptRectangle ||
                         script->ProgScriptRectangle->isAncestorOf(c.member);
    // Controls at the top keep their y and the others go down by 200. The list is the one control
    // that takes the extra height: 198, 99, 833 x 290 becomes 498, 99, 833 x 490, while
    // BuildGroupBox moves from y 413 to 613 at its old size.
    const int dy = inStrip || c.member == script->ScriptListBox ? 0 : 200;
    const int dh = c.member == script->ScriptListBox ? 200 : 0;
    EXPECT_EQ(ui::windowRect(c.member), movedRect(before.at(c.name), 300, dy, 0, dh));
  }
}

// Renders the tab twice. The checks are that the pictures could be made and that the dark palette
// is recognised; their pixels are not compared.
TEST_F(ScriptTabFixture, picturesOfTheTabInLightAndDark) {
  EXPECT_TRUE(harness.grab(QStringLiteral("page-0-script-tab.png")));

  // Kept so that it can be restored at the end, because the palette belongs to the application and
  // outlives this test.
  const QPalette light = QApplication::palette();
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
  dark.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
  dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
  dark.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
  dark.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
  dark.setColor(QPalette::ButtonText, QColor(0xE8, 0xE8, 0xE8));
  dark.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
  // setColor without a group writes the active, inactive and disabled colours together. The
  // disabled ones must therefore come after the lines above, or they would be overwritten.
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x70));
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x70));
  dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x70, 0x70, 0x70));
  QApplication::setPalette(dark);
  EXPECT_TRUE(ui::isDarkAppearance());
  // The strip's dark fill, as the housekeeping tick sets it under a dark appearance.
  script->ProgScriptRectangle->setFillColor(QColor(0x222222));
  // Lets the widgets handle the palette change and their pending repaints before the picture is
  // taken.
  QApplication::processEvents();
  EXPECT_TRUE(harness.grab(QStringLiteral("page-0-script-tab-dark.png")));
  // The checks above use EXPECT so that a failure still reaches this line; leaving early would
  // hand the dark palette to the tests that follow.
  QApplication::setPalette(light);
}

}  // namespace
