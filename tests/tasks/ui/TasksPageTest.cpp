/*
 * Pins down what a newly built TasksPage looks like, and how it answers to its surroundings, while
 * no task is loaded. GoogleTest builds a fresh fixture for each test, so an enabled group, a new
 * palette or a resize stays within the test that made it. The tests reach a control either through
 * the page's own pointers or by object name from the harness's root, and the first test ties the
 * two together. Expectations mostly stand in tables that a loop or a page_checks helper walks
 * through. Tests that read laid-out sizes or write a picture call harness.show() first; the others
 * do without it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include "support/PageChecks.h"
#include "support/PageHarness.h"
#include "tasks/ui/TasksPage.h"

// The Tasks page as the window builds it: its controls, their first state and their
// anchors, offscreen.
namespace {

namespace kinds = page_checks::kinds;

// Holds one harness and one page per test. Lookups by name start at the harness's root rather than
// at the page, so they search the whole widget tree, the members of the group box included.
class TasksPageTest : public ::testing::Test {
 protected:
  // The page is created on the harness's page 7 before that same page is brought to the front, so
  // the number must be the same in both calls. The fixture has no delete for the page it creates
  // here.
  TasksPageTest() : page(new TasksPage(harness.page(7))) { harness.showPage(7); }

  // Gives null without a complaint when no widget has the name. findChild searches through all
  // levels below the root, so a name must be unique in the window for the result to be the control
  // that is meant.
  QWidget* find(const QString& name) const { return harness.root()->findChild<QWidget*>(name); }
  // Like find(), but a missing name fails the test. EXPECT_NE does not stop the test, so null can
  // still come back and the caller has to check for it before using the widget.
  QWidget* found(const QString& name) const {
    QWidget* w = find(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  // Whether the control itself was disabled (not only through its group box).
  static bool ownEnabled(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

  // Must stay declared before page: members are initialised in the order of their declaration, and
  // the initialiser of page already calls harness.page(7).
  PageHarness harness;
  TasksPage* page;
};

// Each row ties an object name to the pointer in TasksPage and to the kind of control. The other
// tests look controls up by these names, so a renamed control has to be changed in their tables
// too. The rows follow the order in which the controls are expected to be made.
TEST_F(TasksPageTest, makesEveryControlInOrderUnderItsNameAndKind) {
  const TasksPage& p = *page;
  const std::vector<page_checks::Control> onPage = {
      {"TasksListBox", p.TasksListBox, kinds::Listbox},
      {"NewTaskButton", p.NewTaskButton, kinds::PushBevel},
      {"DeleteTaskButton", p.DeleteTaskButton, kinds::PushBevel},
      {"TaskEnabledBox", p.TaskEnabledBox, kinds::CheckBox},
      {"TaskStartDateLabel", p.TaskStartDateLabel, kinds::Label},
      {"TaskStartTimeButton", p.TaskStartTimeButton, kinds::PushBevel},
      {"TaskStopDateLabel", p.TaskStopDateLabel, kinds::Label},
      {"TaskStopTimeButton", p.TaskStopTimeButton, kinds::PushBevel},
      {"TaskRunButton", p.TaskRunButton, kinds::PushBevel},
      {"TaskHourLabel", p.TaskHourLabel, kinds::Label},
      {"TaskHourMenu", p.TaskHourMenu, kinds::PopupMenu},
      {"TaskHourAddButton", p.TaskHourAddButton, kinds::PushBevel},
      {"TaskHourRemoveButton", p.TaskHourRemoveButton, kinds::PushBevel},
      {"TaskHourList", p.TaskHourList, kinds::Listbox},
      {"TaskMinuteLabel", p.TaskMinuteLabel, kinds::Label},
      {"TaskMinuteMenu", p.TaskMinuteMenu, kinds::PopupMenu},
      {"TaskMinuteAddButton", p.TaskMinuteAddButton, kinds::PushBevel},
      {"TaskMinuteRemoveButton", p.TaskMinuteRemoveButton, kinds::PushBevel},
      {"TaskMinuteList", p.TaskMinuteList, kinds::Listbox},
      {"TaskDOTWBox(0)", p.TaskDOTWBox[0], kinds::CheckBox},
      {"TaskDOTWBox(1)", p.TaskDOTWBox[1], kinds::CheckBox},
      {"TaskDOTWBox(2)", p.TaskDOTWBox[2], kinds::CheckBox},
      {"TaskDOTWBox(3)", p.TaskDOTWBox[3], kinds::CheckBox},
      {"TaskDOTWBox(4)", p.TaskDOTWBox[4], kinds::CheckBox},
      {"TaskDOTWBox(5)", p.TaskDOTWBox[5], kinds::CheckBox},
      {"TaskDOTWBox(6)", p.TaskDOTWBox[6], kinds::CheckBox},
      {"TaskWeekdaysButton", p.TaskWeekdaysButton, kinds::PushBevel},
      {"TaskWeekendsButton", p.TaskWeekendsButton, kinds::PushBevel},
      {"TaskNoDaysButton", p.TaskNoDaysButton, kinds::PushBevel},
      {"Separator1", p.Separator1, kinds::Separator},
      {"Label5", p.Label5, kinds::Label},
      {"TaskASMenu", p.TaskASMenu, kinds::PopupMenu},
      {"TaskASEdit", p.TaskASEdit, kinds::PushBevel},
      {"TaskASNew", p.TaskASNew, kinds::PushBevel},
      {"FileTransferGroupBox", p.FileTransferGroupBox, kinds::GroupBox},
      {"Label4", p.Label4, kinds::Label},
      {"TaskShellEdit", p.TaskShellEdit, kinds::TextField},
      {"TaskShellRunButton", p.TaskShellRunButton, kinds::PushBevel},
      {"Label6", p.Label6, kinds::Label},
      {"TaskASMenu1", p.TaskASMenu1, kinds::PopupMenu},
      {"TaskASEdit1", p.TaskASEdit1, kinds::PushBevel},
      {"TaskASNew1", p.TaskASNew1, kinds::PushBevel},
  };
  // These controls have the group box as their parent, not the page, so they are listed apart and
  // checked against FileTransferGroupBox below. A control moved into or out of the group has to
  // change lists.
  const std::vector<page_checks::Control> inGroup = {
      {"TasksDownloadButton", p.TasksDownloadButton, kinds::RadioButton},
      {"TasksUploadButton", p.TasksUploadButton, kinds::RadioButton},
      {"Label7", p.Label7, kinds::Label},
      {"TasksURLPathField", p.TasksURLPathField, kinds::TextField},
      {"Label33", p.Label33, kinds::Label},
      {"Label28", p.Label28, kinds::Label},
      {"TasksUsernameField", p.TasksUsernameField, kinds::TextField},
      {"Label29", p.Label29, kinds::Label},
      {"TasksPasswordField", p.TasksPasswordField, kinds::TextField},
      {"Label30", p.Label30, kinds::Label},
      {"TasksFileTransferChooseButton", p.TasksFileTransferChooseButton, kinds::PushBevel},
      {"TasksFileTransferRemoveButton", p.TasksFileTransferRemoveButton, kinds::PushBevel},
      {"TasksFileTransferRevealButton", p.TasksFileTransferRevealButton, kinds::PushBevel},
      {"TasksFileTransferFilePathLabel", p.TasksFileTransferFilePathLabel, kinds::Label},
      {"Label31", p.Label31, kinds::Label},
      {"TasksFileTransferProgressBar", p.TasksFileTransferProgressBar, kinds::ProgressBar},
      {"Label32", p.Label32, kinds::Label},
      {"TasksFileTransferStatusLabel", p.TasksFileTransferStatusLabel, kinds::Label},
      {"TasksFileTransferRunButton", p.TasksFileTransferRunButton, kinds::PushBevel},
  };
  page_checks::expectControls(harness.root(), harness.page(7), onPage);
  page_checks::expectControls(harness.root(), page->FileTransferGroupBox, inGroup);
}

// Separates two reasons for a control being disabled: it was disabled itself, or only the group
// box around it was. Label4, Label5 and Label6 are enabled as well, but as captions they take no
// input, so the test's name still holds.
TEST_F(TasksPageTest, rightAfterCreationOnlyTheListAndItsPlusButtonTakeInput) {
  // name, enabled itself, usable (its group box enabled too).
  struct State {
    const char* name;
    // What ownEnabled() must give: false only if the control was itself disabled, whatever its
    // parents are.
    bool own;
    // What isEnabled() must give, which also depends on the parents. A control disabled itself
    // can't be usable, so false followed by true is not a possible row.
    bool usable;
  };
  // Three combinations occur. NewTaskButton is true, true: it can be used at once. Label7 is true,
  // false: only the disabled group holds it back. Label33 is false, false inside the group, so it
  // stays disabled when the group is enabled. Separator1 is the one control of the first test's
  // lists that has no row here.
  const State states[] = {
      {"TasksListBox", true, true},
      {"NewTaskButton", true, true},
      {"DeleteTaskButton", false, false},
      {"TaskEnabledBox", false, false},
      {"TaskStartDateLabel", false, false},
      {"TaskStartTimeButton", false, false},
      {"TaskStopDateLabel", false, false},
      {"TaskStopTimeButton", false, false},
      {"TaskRunButton", false, false},
      {"TaskHourLabel", false, false},
      {"TaskHourMenu", false, false},
      {"TaskHourAddButton", false, false},
      {"TaskHourRemoveButton", false, false},
      {"TaskHourList", false, false},
      {"TaskMinuteLabel", false, false},
      {"TaskMinuteMenu", false, false},
      {"TaskMinuteAddButton", false, false},
      {"TaskMinuteRemoveButton", false, false},
      {"TaskMinuteList", false, false},
      {"TaskDOTWBox(0)", false, false},
      {"TaskDOTWBox(1)", false, false},
      {"TaskDOTWBox(2)", false, false},
      {"TaskDOTWBox(3)", false, false},
      {"TaskDOTWBox(4)", false, false},
      {"TaskDOTWBox(5)", false, false},
      {"TaskDOTWBox(6)", false, false},
      {"TaskWeekdaysButton", false, false},
      {"TaskWeekendsButton", false, false},
      {"TaskNoDaysButton", false, false},
      {"Label5", true, true},
      {"TaskASMenu", false, false},
      {"TaskASEdit", false, false},
      {"TaskASNew", false, false},
      {"FileTransferGroupBox", false, false},
      {"TasksDownloadButton", true, false},
      {"TasksUploadButton", true, false},
      {"Label7", true, false},
      {"TasksURLPathField", true, false},
      {"Label33", false, false},
      {"Label28", true, false},
      {"TasksUsernameField", true, false},
      {"Label29", true, false},
      {"TasksPasswordField", true, false},
      {"Label30", true, false},
      {"TasksFileTransferChooseButton", true, false},
      {"TasksFileTransferRemoveButton", false, false},
      {"TasksFileTransferRevealButton", false, false},
      {"TasksFileTransferFilePathLabel", true, false},
      {"Label31", true, false},
      {"TasksFileTransferProgressBar", true, false},
      {"Label32", true, false},
      {"TasksFileTransferStatusLabel", true, false},
      {"TasksFileTransferRunButton", false, false},
      {"Label4", true, true},
      {"TaskShellEdit", false, false},
      {"TaskShellRunButton", false, false},
      {"Label6", true, true},
      {"TaskASMenu1", false, false},
      {"TaskASEdit1", false, false},
      {"TaskASNew1", false, false},
  };
  for (const State& s : states) {
    QWidget* w = found(QString::fromLatin1(s.name));
    // found() has already recorded the failure; skipping the row avoids using a null pointer and
    // lets the remaining rows be checked.
    if (!w) continue;
    EXPECT_EQ(ownEnabled(w), s.own) << s.name;
    EXPECT_EQ(w->isEnabled(), s.usable) << s.name;
    // isVisibleTo() asks whether the control would be seen if the root were shown, so the check
    // does not need the window to be on screen.
    EXPECT_TRUE(w->isVisibleTo(harness.root())) << s.name;
  }

  // Enabling the group (as loading a task does) frees only the members enabled of their own.
  page->FileTransferGroupBox->setEnabled(true);
  // Goes through the same table again with the group enabled, now expecting isEnabled() to equal
  // the own column. Label7 turns from false to true, while Label33 and TasksFileTransferRunButton
  // stay false, because Qt does not enable a child that was explicitly disabled.
  for (const State& s : states) {
    // Uses find() instead of found(), since a missing name was already reported in the first
    // round.
    QWidget* w = find(QString::fromLatin1(s.name));
    // Only direct children of the group are compared; the controls outside it are not affected by
    // enabling it.
    if (w && w->parentWidget() == page->FileTransferGroupBox) {
      EXPECT_EQ(w->isEnabled(), s.own) << s.name;
    }
  }
}

// Covers the texts and values of the page before any task is loaded. The date buttons read
// "Always" and "Never" here, which is how a task without a start or stop date is shown.
TEST_F(TasksPageTest, rightAfterCreationShowsNoTask) {
  // Captions with characters outside ASCII go through QString::fromUtf8. Mind the two spellings of
  // the dots: the AppleScript buttons use the single ellipsis character,
  // TasksFileTransferChooseButton three full stops.
  page_checks::expectTexts(harness.root(),
                           {
                               {"TaskEnabledBox", "Enabled"},
                               {"TaskStartDateLabel", "Start Date:"},
                               {"TaskStartTimeButton", "Always"},
                               {"TaskStopDateLabel", "Stop Date:"},
                               {"TaskStopTimeButton", "Never"},
                               {"TaskRunButton", "Run Now"},
                               {"TaskHourLabel", "Hour(s):"},
                               {"TaskMinuteLabel", "Minute(s):"},
                               {"TaskDOTWBox(0)", "Sunday"},
                               {"TaskDOTWBox(1)", "Monday"},
                               {"TaskDOTWBox(2)", "Tuesday"},
                               {"TaskDOTWBox(3)", "Wednesday"},
                               {"TaskDOTWBox(4)", "Thursday"},
                               {"TaskDOTWBox(5)", "Friday"},
                               {"TaskDOTWBox(6)", "Saturday"},
                               {"TaskWeekdaysButton", "Weekdays"},
                               {"TaskWeekendsButton", "Weekends"},
                               {"TaskNoDaysButton", "No Days"},
                               {"Label5", "AppleScript:"},
                               {"TaskASEdit", QString::fromUtf8("Edit…")},
                               {"TaskASNew", QString::fromUtf8("New…")},
                               {"FileTransferGroupBox", "File Transfer"},
                               {"TasksDownloadButton", "Download"},
                               {"TasksUploadButton", "Upload"},
                               {"Label7", "URL Path:"},
                               {"TasksURLPathField", ""},
                               {"Label33", "ftp, sftp, ftps, http, https"},
                               {"Label28", "Username:"},
                               {"TasksUsernameField", ""},
                               {"Label29", "Password:"},
                               {"TasksPasswordField", ""},
                               {"Label30", "Local File:"},
                               {"TasksFileTransferChooseButton", "Choose File/Folder..."},
                               {"TasksFileTransferRemoveButton", QString::fromUtf8("🗑")},
                               {"TasksFileTransferRevealButton", "Reveal"},
                               {"TasksFileTransferFilePathLabel", ""},
                               {"Label31", "Progress:"},
                               {"Label32", "Status:"},
                               {"TasksFileTransferStatusLabel", ""},
                               {"TasksFileTransferRunButton", "Test Run"},
                               {"Label4", "Shell Command:"},
                               {"TaskShellEdit", ""},
                               {"TaskShellRunButton", "Test Run"},
                               {"Label6", "AppleScript:"},
                               {"TaskASEdit1", QString::fromUtf8("Edit…")},
                               {"TaskASNew1", QString::fromUtf8("New…")},
                           });

  // Nothing chosen or ticked, the lists and menus empty, "Download" chosen.
  const TasksPage& p = *page;
  EXPECT_FALSE(p.TaskEnabledBox->isChecked());
  for (const QCheckBox* day : p.TaskDOTWBox) EXPECT_FALSE(day->isChecked());
  // An empty menu must also report -1, meaning that no row is chosen; 0 would point at a first row
  // that does not exist.
  for (const ui::PopupMenu* menu :
       {p.TaskHourMenu, p.TaskMinuteMenu, p.TaskASMenu, p.TaskASMenu1}) {
    EXPECT_EQ(menu->listCount(), 0) << menu->objectName().toStdString();
    EXPECT_EQ(menu->listIndex(), -1) << menu->objectName().toStdString();
  }
  for (const ui::Listbox* list : {p.TasksListBox, p.TaskHourList, p.TaskMinuteList})
    EXPECT_EQ(list->listCount(), 0) << list->objectName().toStdString();
  // One direction is chosen from the start, although the disabled group does not yet let the user
  // change it.
  EXPECT_TRUE(p.TasksDownloadButton->isChecked());
  EXPECT_FALSE(p.TasksUploadButton->isChecked());
  // The bar starts at 0 of 100 and shows no percentage text. A QProgressBar that has been reset
  // reports a value one below its minimum, so 0 is a definite value and not the reset state.
  EXPECT_EQ(p.TasksFileTransferProgressBar->value(), 0);
  EXPECT_EQ(p.TasksFileTransferProgressBar->maximum(), 100);
  EXPECT_FALSE(p.TasksFileTransferProgressBar->isTextVisible());
  page_checks::expectCaptionsAtLeadingEdge(harness.root(), {p.TasksFileTransferRemoveButton});

  // The two directions exclude each other.
  page->FileTransferGroupBox->setEnabled(true);
  // click() does nothing on a disabled button, so the group had to be enabled first. Choosing
  // "Upload" must then clear "Download" without a second click.
  p.TasksUploadButton->click();
  EXPECT_TRUE(p.TasksUploadButton->isChecked());
  EXPECT_FALSE(p.TasksDownloadButton->isChecked());
}

// Checks settings that neither the texts nor the enabled states reveal: echo modes, placeholders,
// columns, fonts, keyboard focus and alignment.
TEST_F(TasksPageTest, fieldsListsAndButtonsHaveTheirSettings) {
  // Shown first because the column widths below are compared with the width of the list's
  // viewport, which depends on the layout being done.
  harness.show();
  const TasksPage& p = *page;
  EXPECT_EQ(p.TasksPasswordField->echoMode(), QLineEdit::Password);
  EXPECT_EQ(p.TasksUsernameField->echoMode(), QLineEdit::Normal);
  // Only the beginning and the end of the placeholder are fixed: the scheme and the path to a
  // sample file. The part between them can change without touching this test.
  EXPECT_TRUE(p.TasksURLPathField->placeholderText().startsWith(QStringLiteral("ftp://")));
  EXPECT_TRUE(
      p.TasksURLPathField->placeholderText().endsWith(QStringLiteral("/files/HourlyNews.mp3")));
  EXPECT_TRUE(p.TasksUsernameField->placeholderText().isEmpty());
  EXPECT_TRUE(p.TasksFileTransferFilePathLabel->wordWrap());

  // The task list: its name column takes the whole width beside a hidden-width column.
  EXPECT_FALSE(p.TasksListBox->isHeaderHidden());
  EXPECT_EQ(p.TasksListBox->items()->headerData(0, Qt::Horizontal).toString(),
            QStringLiteral("Tasks"));
  // With column 0 as wide as the viewport and column 1 at 0, the names fill the list exactly and
  // nothing is left to scroll sideways. A column width set without regard to the viewport would
  // break this.
  EXPECT_EQ(p.TasksListBox->columnWidth(0), p.TasksListBox->viewport()->width());
  EXPECT_EQ(p.TasksListBox->columnWidth(1), 0);
  EXPECT_EQ(p.TasksListBox->rowHeight(), 18);
  EXPECT_EQ(p.TasksListBox->selectionMode(), QAbstractItemView::SingleSelection);
  // The hour and minute lists: no heading, the menu's row number in a narrow column.
  for (const auto& [list, second] :
       {std::pair{p.TaskHourList, 0}, std::pair{p.TaskMinuteList, 2}}) {
    EXPECT_TRUE(list->isHeaderHidden());
    EXPECT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->columnWidth(0), 60);
    // The second value of each pair is the one setting in which the two lists differ: column 1 is
    // 0 wide in TaskHourList and 2 wide in TaskMinuteList, while column 0 is 60 in both.
    EXPECT_EQ(list->columnWidth(1), second);
  }

  // The "+" and "-" buttons are bold at the control text size; they and the date and file
  // buttons take no keyboard focus, the others do.
  for (const ui::BevelButton* b :
       {p.NewTaskButton, p.DeleteTaskButton, p.TaskHourAddButton, p.TaskHourRemoveButton,
        p.TaskMinuteAddButton, p.TaskMinuteRemoveButton}) {
    EXPECT_TRUE(b->font().bold()) << b->objectName().toStdString();
    // pixelSize() gives -1 for a font that was sized in points, so a button given a point size
    // would not match a standard font sized in pixels.
    EXPECT_EQ(b->font().pixelSize(), ui::standardFont().pixelSize())
        << b->objectName().toStdString();
  }
  for (const ui::BevelButton* b : {p.NewTaskButton, p.TaskStartTimeButton, p.TaskHourAddButton,
                                   p.TasksFileTransferChooseButton, p.TasksFileTransferRemoveButton,
                                   p.TasksFileTransferRevealButton})
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
  // The counterpart to the loop above: any policy except Qt::NoFocus passes, so the test leaves
  // open whether focus comes by Tab, by click or by both.
  for (const ui::BevelButton* b :
       {p.TaskRunButton, p.TaskWeekdaysButton, p.TaskASEdit, p.TasksFileTransferRunButton,
        p.TaskShellRunButton, p.TaskASNew1})
    EXPECT_NE(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
  // The list names its element type because the controls are of different classes; a plain braced
  // list of them would have no common type for the loop to deduce.
  for (const QWidget* w : std::initializer_list<const QWidget*>{p.TaskEnabledBox, p.TasksListBox,
                                                                p.TaskHourList, p.TaskMinuteList})
    EXPECT_EQ(w->font().pixelSize(), ui::standardFont().pixelSize())
        << w->objectName().toStdString();
  // The date button has a fixed size of its own, 11 pixels, instead of following
  // ui::standardFont().
  EXPECT_EQ(p.TaskStartTimeButton->font().pixelSize(), 11);

  // Labels end next to the control they name; the scheme hint and the file path do not.
  for (const QLabel* l : {p.TaskStartDateLabel, p.Label7, p.Label32, p.Label4})
    EXPECT_TRUE(l->alignment() & Qt::AlignRight) << l->objectName().toStdString();
  // An alignment combines a horizontal and a vertical flag, so both loops mask out the one of
  // interest instead of comparing the whole value. AlignLeft with AlignVCenter is 0x81, for
  // example, and 0x81 & 0x01 is not zero.
  for (const QLabel* l :
       {p.Label33, p.TasksFileTransferFilePathLabel, p.TasksFileTransferStatusLabel})
    EXPECT_TRUE(l->alignment() & Qt::AlignLeft) << l->objectName().toStdString();
}

// Covers only the settings that make dragging possible; it performs no drag.
TEST_F(TasksPageTest, taskRowsAreDraggedToANewOrderWithinTheList) {
  const ui::Listbox* list = page->TasksListBox;
  // InternalMove makes the view take only drags that began in it, so rows from another list or
  // program can't be dropped among the tasks.
  EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
  // A move takes the row from its old place; with a copy as the default action the dragged task
  // could end up listed twice.
  EXPECT_EQ(list->defaultDropAction(), Qt::MoveAction);
  EXPECT_TRUE(list->dragEnabled());
  for (const ui::Listbox* times : {page->TaskHourList, page->TaskMinuteList})
    EXPECT_EQ(times->dragDropMode(), QAbstractItemView::NoDragDrop)
        << times->objectName().toStdString();
}

// Qt draws a disabled label with the Disabled colours of its palette, so a label in the group
// looks normal only if its Disabled text colour equals the Active one. The test checks this under
// the palette it starts with and again after the palette changes.
TEST_F(TasksPageTest, onlyTheSchemeHintIsDimmedInTheDisabledGroup) {
  const TasksPage& p = *page;
  // The captions in the group that must keep the normal colour. Label33 is left out because it is
  // the exception, checked on its own.
  const std::initializer_list<const QLabel*> normal = {p.Label7,  p.Label28, p.Label29,
                                                       p.Label30, p.Label31, p.Label32};
  // Takes the expected colour as an argument because it runs twice: with the root's first text
  // colour and then with blue.
  auto expectNormal = [&](const QColor& text) {
    for (const QLabel* l : normal) {
      const std::string name = l->objectName().toStdString();
      // Makes sure the label really is disabled, as only then is the Disabled colour checked below
      // the one it is drawn with.
      EXPECT_FALSE(l->isEnabled()) << name;
      EXPECT_EQ(l->palette().color(QPalette::Active, QPalette::WindowText), text) << name;
      EXPECT_EQ(l->palette().color(QPalette::Disabled, QPalette::WindowText), text) << name;
    }
  };
  const QColor text = harness.root()->palette().color(QPalette::Active, QPalette::WindowText);
  expectNormal(text);
  // Relies on the starting palette having different text colours for active and disabled widgets;
  // if they were equal, this line would fail though the page had not changed.
  EXPECT_NE(p.Label33->palette().color(QPalette::Disabled, QPalette::WindowText), text);

  // A new palette of the desktop: the labels follow its normal text colour, the hint its
  // dimmed one.
  QPalette desk = harness.root()->palette();
  // Blue and grey differ clearly, so a label that took its colour from the wrong palette group, or
  // kept the old one, is noticed.
  const QColor blue(0x20, 0x40, 0x80);
  const QColor grey(0x90, 0x90, 0x90);
  desk.setColor(QPalette::Active, QPalette::WindowText, blue);
  desk.setColor(QPalette::Inactive, QPalette::WindowText, blue);
  desk.setColor(QPalette::Disabled, QPalette::WindowText, grey);
  // Setting the palette on the root passes it down to the children, but a colour that a widget has
  // set for itself wins over the inherited one. The captions with their own Disabled colour
  // therefore have to renew it when the palette changes, or they would keep the first colour.
  harness.root()->setPalette(desk);
  expectNormal(blue);
  EXPECT_EQ(p.Label33->palette().color(QPalette::Disabled, QPalette::WindowText), grey);
  // A label outside the group, itself disabled, is dimmed in the usual way: the exception covers
  // the group's captions, not every label on the page.
  EXPECT_EQ(p.TaskStartDateLabel->palette().color(QPalette::Disabled, QPalette::WindowText), grey);
}

// The text fields must keep their own colours when the desktop's palette turns dark, instead of
// inheriting its Base and Text.
TEST_F(TasksPageTest, textFieldsAreBlackOnWhiteOnADarkDesktop) {
  QPalette dark = harness.root()->palette();
  // setColor() without a colour group sets the Active, Inactive and Disabled colours at once, so
  // the dark values reach every state checked below.
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
  harness.root()->setPalette(dark);
  const TasksPage& p = *page;
  for (const ui::TextField* f :
       {p.TasksURLPathField, p.TasksUsernameField, p.TasksPasswordField, p.TaskShellEdit}) {
    const std::string name = f->objectName().toStdString();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      EXPECT_EQ(f->palette().color(group, QPalette::Base), QColor(Qt::white)) << name;
    // Disabled is left out here, unlike for the background: a disabled field must stay white, but
    // its text may be of another colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      EXPECT_EQ(f->palette().color(group, QPalette::Text), QColor(Qt::black)) << name;
  }
  harness.show();
  EXPECT_TRUE(harness.grab(QStringLiteral("page-7-tasks-dark.png")));
}

// The four numbers of a row are the change in x, y, width and height when the window grows by 300
// across and 200 down. Separator1 with 0, 200, 300, 0 moves down 200 and gets 300 wider.
// TaskShellEdit widens by 300 while TaskShellRunButton moves right by 300, so the gap between them
// stays the same. Members of the group repeat its 200 down, so their places are measured from
// outside the group, not from its corner.
TEST_F(TasksPageTest, controlsSitAtTheirDesignRectsAndFollowTheirAnchors) {
  // Taller: the three lists stretch, Separator1 and all below it move down. Wider: the
  // separator, the group, the URL and path fields and the shell field stretch; the
  // weekday column, its buttons, the shell's Test Run and the group's status row move.
  const std::vector<page_checks::Move> moves = {
      {"TasksListBox", 0, 0, 0, 200},
      {"NewTaskButton", 0, 200, 0, 0},
      {"DeleteTaskButton", 0, 200, 0, 0},
      {"TaskEnabledBox", 0, 0, 0, 0},
      {"TaskStartDateLabel", 0, 0, 0, 0},
      {"TaskStartTimeButton", 0, 0, 0, 0},
      {"TaskStopDateLabel", 0, 0, 0, 0},
      {"TaskStopTimeButton", 0, 0, 0, 0},
      {"TaskRunButton", 0, 0, 0, 0},
      {"TaskHourLabel", 0, 0, 0, 0},
      {"TaskHourMenu", 0, 0, 0, 0},
      {"TaskHourAddButton", 0, 0, 0, 0},
      {"TaskHourRemoveButton", 0, 0, 0, 0},
      {"TaskHourList", 0, 0, 0, 200},
      {"TaskMinuteLabel", 0, 0, 0, 0},
      {"TaskMinuteMenu", 0, 0, 0, 0},
      {"TaskMinuteAddButton", 0, 0, 0, 0},
      {"TaskMinuteRemoveButton", 0, 0, 0, 0},
      {"TaskMinuteList", 0, 0, 0, 200},
      {"TaskDOTWBox(0)", 300, 0, 0, 0},
      {"TaskDOTWBox(1)", 300, 0, 0, 0},
      {"TaskDOTWBox(2)", 300, 0, 0, 0},
      {"TaskDOTWBox(3)", 300, 0, 0, 0},
      {"TaskDOTWBox(4)", 300, 0, 0, 0},
      {"TaskDOTWBox(5)", 300, 0, 0, 0},
      {"TaskDOTWBox(6)", 300, 0, 0, 0},
      {"TaskWeekdaysButton", 300, 0, 0, 0},
      {"TaskWeekendsButton", 300, 0, 0, 0},
      {"TaskNoDaysButton", 300, 0, 0, 0},
      {"Separator1", 0, 200, 300, 0},
      {"Label5", 0, 200, 0, 0},
      {"TaskASMenu", 0, 200, 0, 0},
      {"TaskASEdit", 0, 200, 0, 0},
      {"TaskASNew", 0, 200, 0, 0},
      {"FileTransferGroupBox", 0, 200, 300, 0},
      {"TasksDownloadButton", 0, 200, 0, 0},
      {"TasksUploadButton", 0, 200, 0, 0},
      {"Label7", 0, 200, 0, 0},
      {"TasksURLPathField", 0, 200, 300, 0},
      {"Label33", 0, 200, 0, 0},
      {"Label28", 0, 200, 0, 0},
      {"TasksUsernameField", 0, 200, 0, 0},
      {"Label29", 0, 200, 0, 0},
      {"TasksPasswordField", 0, 200, 0, 0},
      {"Label30", 0, 200, 0, 0},
      {"TasksFileTransferChooseButton", 0, 200, 0, 0},
      {"TasksFileTransferRemoveButton", 0, 200, 0, 0},
      {"TasksFileTransferRevealButton", 0, 200, 0, 0},
      {"TasksFileTransferFilePathLabel", 0, 200, 300, 0},
      {"Label31", 0, 200, 0, 0},
      {"TasksFileTransferProgressBar", 0, 200, 0, 0},
      {"Label32", 300, 200, 0, 0},
      {"TasksFileTransferStatusLabel", 300, 200, 0, 0},
      {"TasksFileTransferRunButton", 300, 200, 0, 0},
      {"Label4", 0, 200, 0, 0},
      {"TaskShellEdit", 0, 200, 300, 0},
      {"TaskShellRunButton", 300, 200, 0, 0},
      {"Label6", 0, 200, 0, 0},
      {"TaskASMenu1", 0, 200, 0, 0},
      {"TaskASEdit1", 0, 200, 0, 0},
      {"TaskASNew1", 0, 200, 0, 0},
  };
  // Each at its design rect: "Wednesday" and "Download" fit beside their indicators.
  harness.show();
  // The names come from the same table as the moves, so a control added there is checked for both.
  // This step goes first, because the design rects hold for the window's first size and the anchor
  // check is about a changed one.
  page_checks::expectAtDesignRects(harness.root(), page_checks::controlsOf(moves), {});
  page_checks::expectAnchors(harness, moves);
  // The name column still takes the whole width of the wider list.
  EXPECT_EQ(page->TasksListBox->columnWidth(0), page->TasksListBox->viewport()->width());
}

// Writes the picture and then checks the state it was taken in, so that a picture of a page with
// other contents does not pass as the empty one.
TEST_F(TasksPageTest, writesAPictureOfThePage) {
  harness.show();
  EXPECT_TRUE(harness.grab(QStringLiteral("page-7-tasks.png")));
  // What the picture shows: no task, so only the list and its plus button take input, the
  // times read Always and Never and no day is ticked.
  const TasksPage& p = *page;
  EXPECT_EQ(p.TasksListBox->listCount(), 0);
  page_checks::expectTexts(harness.root(), {{"TaskStartTimeButton", "Always"},
                                            {"TaskStopTimeButton", "Never"},
                                            {"TaskRunButton", "Run Now"},
                                            {"FileTransferGroupBox", "File Transfer"},
                                            {"TasksFileTransferStatusLabel", ""}});
  // A selection, not the full table: one or two controls from each part of the page are enough to
  // tell that no task is loaded.
  page_checks::expectEnabled(harness.root(), {{"TasksListBox", true},
                                              {"NewTaskButton", true},
                                              {"DeleteTaskButton", false},
                                              {"TaskEnabledBox", false},
                                              {"TaskRunButton", false},
                                              {"FileTransferGroupBox", false},
                                              {"TaskShellEdit", false}});
  EXPECT_FALSE(p.TaskEnabledBox->isChecked());
  // The index is printed on failure and names the day, from 0 for Sunday to 6 for Saturday.
  for (int d = 0; d < 7; ++d) EXPECT_FALSE(p.TaskDOTWBox[d]->isChecked()) << d;
  EXPECT_EQ(p.TaskHourList->listCount(), 0);
  EXPECT_EQ(p.TaskMinuteList->listCount(), 0);
  // Compares with the bar's own minimum, so it asks for an empty bar whatever its range is; the
  // exact range is fixed in rightAfterCreationShowsNoTask.
  EXPECT_EQ(p.TasksFileTransferProgressBar->value(), p.TasksFileTransferProgressBar->minimum());
}

}  // namespace
