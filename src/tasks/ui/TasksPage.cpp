/*
 * Builds the controls of the Tasks page, gives each its object name, place and starting state, and
 * then has them connected to the page's handlers. The constructor runs one create function for
 * each region, from the task list through the schedule, the first script, the transfer and the
 * shell command to the second script. The controls that edit or run a task start disabled, by
 * themselves or through their group box, because no task is selected yet. Their values and enabled
 * state come later, when ShowTasks fills the list or the selection changes and
 * TasksListBoxSelChange runs. Rectangles are in page coordinates, even for controls inside the
 * group box.
 */
#include "tasks/ui/TasksPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include "store/LocalizedStrings.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/controls/PaletteKeeper.h"

namespace {

using ui::AnchorBottom;
using ui::AnchorLeft;
using ui::AnchorRight;
using ui::AnchorTop;
using ui::place;

using ui::kLeftBottom;
using ui::kLeftTopBottom;
using ui::kLeftTopRight;
using ui::kTopRight;

// The "+" and "-" beside the lists: bold at the control text size, no keyboard focus.
ui::BevelButton* listButton(QWidget* parent, const QString& name, const QRect& rect,
                            const QString& caption, ui::Anchors anchors) {
  return ui::withFont(ui::makeBevelButton(parent, name, rect, caption, anchors),
                      ui::standardFont(true));
}

// Shared by the hour and minute lists, which differ only in name, place and column widths. The
// list starts empty and disabled, in step with the add and remove buttons beside it.
ui::Listbox* timesList(QWidget* parent, const QString& name, const QRect& rect,
                       const QString& widths) {
  auto* list = place(new ui::Listbox(parent), name, rect, kLeftTopBottom);
  list->setColumnCount(2);
  list->setHasHeading(false);
  list->setColumnWidths(widths);
  list->setFont(ui::standardFont());
  list->setEnabled(false);
  return list;
}

// The text fields are black on white whatever the desktop's colours; disabled text stays
// dimmed.
ui::TextField* whiteField(QWidget* parent, const QString& name, const QRect& rect,
                          ui::Anchors anchors = ui::kLeftTop) {
  auto* field = ui::makeField(parent, name, rect, anchors);
  ui::setBlackOnWhite(field);
  return field;
}

}  // namespace

// This object and its controls all belong to the page widget, directly or through the group box,
// so they are deleted with it and need no destructor here. Qt's default Tab order follows the
// order in which the controls are created, so moving a create call also moves its controls in the
// Tab chain. No task is read here: the list stays empty until ShowTasks.
TasksPage::TasksPage(QWidget* page) : QObject(page), page_(page) {
  createTaskList();
  createSchedule();
  createScriptBefore();
  createFileTransfer();
  createShellCommand();
  createScriptAfter();
  // Comes last because the connect functions use the control pointers, which are null until the
  // create functions have run. It also means that starting values, such as the checked Download
  // button, are set before a handler can react to them.
  connectHandlers();
}

void TasksPage::createTaskList() {
  TasksListBox = place(new ui::Listbox(page_), QStringLiteral("TasksListBox"),
                       QRect(0, 47, 209, 581), kLeftTopBottom);
  // ShowTasks puts the task's name in the first column and an empty string in the second, which
  // gets width 0. A row finds its task through the id in its row tag, not through a cell, so the
  // name can be edited without losing the link.
  TasksListBox->setColumnCount(2);
  TasksListBox->setHeadings(QStringLiteral("Tasks\t"));
  TasksListBox->setColumnWidths(QStringLiteral("*,0"));
  // The stripe drawn by TasksListBox_CellBackgroundPaint is 17 high, chosen for rows of this
  // height; a change here needs a look there.
  TasksListBox->setRowHeight(18);
  TasksListBox->setFont(ui::standardFont());
  // Rows are dragged to a new order within the list.
  TasksListBox->setDragDropMode(QAbstractItemView::InternalMove);
  // The view supplies only the drag. The drop is taken by the event filter that
  // connectListHandlers installs, which calls TasksListBox_DragReorderRows so that the task and
  // its row move together.
  TasksListBox->setDefaultDropAction(Qt::MoveAction);

  // The one-pixel overlaps let neighbours share a border: the list ends at 47 + 581 = 628 while
  // the buttons start at 627, and this button ends at 23 while the next starts at 22.
  NewTaskButton = listButton(page_, QStringLiteral("NewTaskButton"), QRect(0, 627, 23, 23),
                             QStringLiteral("+"), kLeftBottom);
  DeleteTaskButton = listButton(page_, QStringLiteral("DeleteTaskButton"), QRect(22, 627, 23, 23),
                                QStringLiteral("-"), kLeftBottom);
  // Delete needs a selected row and there is none yet. New stays enabled, since it works on an
  // empty list too.
  DeleteTaskButton->setEnabled(false);
}

void TasksPage::createSchedule() {
  TaskEnabledBox = place(new QCheckBox(QStringLiteral("Enabled"), page_),
                         QStringLiteral("TaskEnabledBox"), QRect(226, 50, 89, 20));
  TaskEnabledBox->setFont(ui::standardFont());
  TaskEnabledBox->setEnabled(false);

  // The labels of the schedule's fields are always drawn dimmed.
  TaskStartDateLabel =
      ui::makeLabel(page_, QStringLiteral("TaskStartDateLabel"), QRect(226, 83, 80, 20),
                    QStringLiteral("Start Date:"), Qt::AlignRight | Qt::AlignVCenter);
  TaskStartDateLabel->setEnabled(false);
  TaskStartTimeButton = ui::makeBevelButton(page_, QStringLiteral("TaskStartTimeButton"),
                                            QRect(313, 82, 175, 22), QStringLiteral("Always"));
  TaskStartTimeButton->setEnabled(false);
  TaskStopDateLabel =
      ui::makeLabel(page_, QStringLiteral("TaskStopDateLabel"), QRect(212, 113, 94, 20),
                    QStringLiteral("Stop Date:"), Qt::AlignRight | Qt::AlignVCenter);
  TaskStopDateLabel->setEnabled(false);
  TaskStopTimeButton = ui::makeBevelButton(page_, QStringLiteral("TaskStopTimeButton"),
                                           QRect(313, 112, 175, 22), QStringLiteral("Never"));
  TaskStopTimeButton->setEnabled(false);
  // Tab focus is granted button by button: this one gets it, while the two date buttons above are
  // built without it. The button is independent of the Enabled box, since TaskRunButton_Action
  // runs the selected task whatever its schedule says.
  TaskRunButton =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("TaskRunButton"),
                                        QRect(244, 154, 68, 22), QStringLiteral("Run Now")),
                    Qt::TabFocus);
  TaskRunButton->setEnabled(false);

  // Stays enabled, unlike the labels around it, so that a reason shown here is not dimmed. It sits
  // at the foot of the page, level with the list's "+" and "-" buttons.
  TaskNeverRunsLabel =
      ui::makeLabel(page_, QStringLiteral("TaskNeverRunsLabel"), QRect(226, 627, 807, 20),
                    QString(), Qt::AlignLeft | Qt::AlignVCenter, kLeftBottom);

  TaskHourLabel = ui::makeLabel(page_, QStringLiteral("TaskHourLabel"), QRect(506, 51, 55, 20),
                                QStringLiteral("Hour(s):"), Qt::AlignRight | Qt::AlignVCenter);
  TaskHourLabel->setEnabled(false);
  // The menu has no rows yet, so a row can be chosen in it only after fillTimeMenus has run. The
  // same holds for the minute menu.
  TaskHourMenu =
      place(new ui::PopupMenu(page_), QStringLiteral("TaskHourMenu"), QRect(566, 51, 80, 20));
  TaskHourMenu->setEnabled(false);
  TaskHourAddButton = listButton(page_, QStringLiteral("TaskHourAddButton"), QRect(522, 82, 23, 23),
                                 QStringLiteral("+"), ui::kLeftTop);
  TaskHourAddButton->setEnabled(false);
  TaskHourRemoveButton = listButton(page_, QStringLiteral("TaskHourRemoveButton"),
                                    QRect(544, 82, 23, 23), QStringLiteral("-"), ui::kLeftTop);
  TaskHourRemoveButton->setEnabled(false);
  TaskHourList = timesList(page_, QStringLiteral("TaskHourList"), QRect(566, 82, 80, 98),
                           QStringLiteral("60,0"));

  TaskMinuteLabel = ui::makeLabel(page_, QStringLiteral("TaskMinuteLabel"), QRect(675, 51, 60, 20),
                                  QStringLiteral("Minute(s):"), Qt::AlignRight | Qt::AlignVCenter);
  TaskMinuteLabel->setEnabled(false);
  TaskMinuteMenu =
      place(new ui::PopupMenu(page_), QStringLiteral("TaskMinuteMenu"), QRect(740, 51, 80, 20));
  TaskMinuteMenu->setEnabled(false);
  TaskMinuteAddButton = listButton(page_, QStringLiteral("TaskMinuteAddButton"),
                                   QRect(696, 82, 23, 23), QStringLiteral("+"), ui::kLeftTop);
  TaskMinuteAddButton->setEnabled(false);
  TaskMinuteRemoveButton = listButton(page_, QStringLiteral("TaskMinuteRemoveButton"),
                                      QRect(718, 82, 23, 23), QStringLiteral("-"), ui::kLeftTop);
  TaskMinuteRemoveButton->setEnabled(false);
  TaskMinuteList = timesList(page_, QStringLiteral("TaskMinuteList"), QRect(740, 82, 80, 98),
                             QStringLiteral("60,2"));

  // Monday to Friday in the left column, Saturday above Sunday in the right one.
  const std::array<QString, 7> days = {
      LocalizedStrings::dkWeekdaySunday(),   LocalizedStrings::dkWeekdayMonday(),
      LocalizedStrings::dkWeekdayTuesday(),  LocalizedStrings::dkWeekdayWednesday(),
      LocalizedStrings::dkWeekdayThursday(), LocalizedStrings::dkWeekdayFriday(),
      LocalizedStrings::dkWeekdaySaturday()};
  // Uses the same index as the names above, so both arrays must keep the order Sunday to Saturday.
  // Index 0, Sunday, goes to (939, 77), just below index 6, Saturday, at (939, 50); reordering one
  // array alone would put a day's name in another day's place.
  const std::array<QRect, 7> dayRects = {QRect(939, 77, 78, 20),  QRect(849, 50, 78, 20),
                                         QRect(849, 77, 78, 20),  QRect(849, 104, 87, 20),
                                         QRect(849, 131, 87, 20), QRect(849, 158, 87, 20),
                                         QRect(939, 50, 78, 20)};
  // The index is the weekday in the object name as well: TaskDOTWBox(0) is Sunday and
  // TaskDOTWBox(6) is Saturday.
  for (size_t i = 0; i < days.size(); ++i) {
    TaskDOTWBox[i] = place(new QCheckBox(days[i], page_), QStringLiteral("TaskDOTWBox(%1)").arg(i),
                           dayRects[i], kTopRight);
    TaskDOTWBox[i]->setEnabled(false);
  }
  // These three buttons share the top right anchor of the weekday boxes, so the whole block keeps
  // its shape when the page gets wider. Another anchor here would let them drift over the boxes.
  TaskWeekdaysButton = ui::withFocus(
      ui::makeBevelButton(page_, QStringLiteral("TaskWeekdaysButton"), QRect(941, 104, 68, 22),
                          QStringLiteral("Weekdays"), kTopRight),
      Qt::TabFocus);
  TaskWeekdaysButton->setEnabled(false);
  TaskWeekendsButton = ui::withFocus(
      ui::makeBevelButton(page_, QStringLiteral("TaskWeekendsButton"), QRect(941, 129, 68, 22),
                          QStringLiteral("Weekends"), kTopRight),
      Qt::TabFocus);
  TaskWeekendsButton->setEnabled(false);
  TaskNoDaysButton = ui::withFocus(
      ui::makeBevelButton(page_, QStringLiteral("TaskNoDaysButton"), QRect(941, 154, 68, 22),
                          QStringLiteral("No Days"), kTopRight),
      Qt::TabFocus);
  TaskNoDaysButton->setEnabled(false);

  // The schedule above is anchored to the top, while this line and everything below it is anchored
  // to the bottom. Extra page height therefore opens up between the two, starting from the 8
  // pixels between the time lists' end at 180 and this line at 188.
  Separator1 = place(new ui::Shape(page_, ui::Shape::Separator), QStringLiteral("Separator1"),
                     QRect(215, 188, 830, 10), ui::kLeftRightBottom);
}

// The counterpart of createScriptAfter: the same controls at the same x positions, at y 210
// instead of 588 and without the suffix 1 in their names. scriptMenuChange and newScript serve
// both sets and tell them apart by their argument, so a change to one set usually belongs in the
// other too.
void TasksPage::createScriptBefore() {
  Label5 =
      ui::makeLabel(page_, QStringLiteral("Label5"), QRect(212, 210, 94, 20),
                    QStringLiteral("AppleScript:"), Qt::AlignRight | Qt::AlignVCenter, kLeftBottom);
  TaskASMenu = place(new ui::PopupMenu(page_), QStringLiteral("TaskASMenu"),
                     QRect(313, 210, 230, 20), kLeftBottom);
  TaskASMenu->setEnabled(false);
  TaskASEdit = ui::withFocus(
      ui::makeBevelButton(page_, QStringLiteral("TaskASEdit"), QRect(560, 210, 60, 22),
                          QStringLiteral("Edit…"), kLeftBottom),
      Qt::TabFocus);
  TaskASEdit->setEnabled(false);
  TaskASNew =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("TaskASNew"), QRect(632, 210, 60, 22),
                                        QStringLiteral("New…"), kLeftBottom),
                    Qt::TabFocus);
  TaskASNew->setEnabled(false);
}

void TasksPage::createFileTransfer() {
  // The members keep their own enabled state; the disabled group disables them all.
  FileTransferGroupBox = place(new QGroupBox(QStringLiteral("File Transfer"), page_),
                               QStringLiteral("FileTransferGroupBox"), QRect(226, 249, 807, 240),
                               ui::kLeftRightBottom);
  FileTransferGroupBox->setEnabled(false);
  // The controls below have the group as parent but are still placed in page coordinates. Test Run
  // at (941, 457), for example, lies 715 across and 208 down from the group's corner at (226,
  // 249), inside its 807 by 240.
  ui::makeContainer(FileTransferGroupBox);
  QWidget* group = FileTransferGroupBox;

  TasksDownloadButton = place(new QRadioButton(QStringLiteral("Download"), group),
                              QStringLiteral("TasksDownloadButton"), QRect(313, 276, 78, 20));
  // Gives the pair a choice from the start. Since a click can only move the choice to the other
  // button, one direction is then always selected.
  TasksDownloadButton->setChecked(true);
  // Radio buttons of one group box exclude each other.
  TasksUploadButton = place(new QRadioButton(QStringLiteral("Upload"), group),
                            QStringLiteral("TasksUploadButton"), QRect(398, 276, 73, 20));

  Label7 = ui::makeLabel(group, QStringLiteral("Label7"), QRect(237, 310, 69, 20),
                         QStringLiteral("URL Path:"), Qt::AlignRight | Qt::AlignVCenter);
  // Ends at 313 + 696 = 1009, the same right edge as Test Run at 941 + 68, and stretches with the
  // group so that the two stay aligned.
  TasksURLPathField = whiteField(group, QStringLiteral("TasksURLPathField"),
                                 QRect(313, 308, 696, 22), kLeftTopRight);
  // A placeholder is drawn only while the field is empty and is not part of its text, so this
  // example cannot be taken for a task's URL.
  TasksURLPathField->setPlaceholderText(
      QStringLiteral("ftp://ftp.example.com/files/HourlyNews.mp3"));
  Label33 = place(new QLabel(QStringLiteral("ftp, sftp, ftps, http, https"), group),
                  QStringLiteral("Label33"), QRect(323, 330, 518, 20));
  // Disabled in its own right, so it stays dimmed when the group is enabled, and it is left out of
  // the loop at the end of this function.
  Label33->setEnabled(false);

  Label28 = ui::makeLabel(group, QStringLiteral("Label28"), QRect(237, 361, 69, 20),
                          QStringLiteral("Username:"), Qt::AlignRight | Qt::AlignVCenter);
  TasksUsernameField =
      whiteField(group, QStringLiteral("TasksUsernameField"), QRect(313, 359, 225, 22));
  Label29 = ui::makeLabel(group, QStringLiteral("Label29"), QRect(550, 361, 69, 20),
                          QStringLiteral("Password:"), Qt::AlignRight | Qt::AlignVCenter);
  TasksPasswordField =
      whiteField(group, QStringLiteral("TasksPasswordField"), QRect(626, 359, 225, 22));
  // Hides only what is drawn; the field's text() still returns the characters as typed.
  TasksPasswordField->setEchoMode(QLineEdit::Password);

  Label30 = ui::makeLabel(group, QStringLiteral("Label30"), QRect(237, 394, 69, 20),
                          QStringLiteral("Local File:"), Qt::AlignRight | Qt::AlignVCenter);
  // Choose has no disabled state of its own and becomes usable as soon as the group is enabled.
  // Remove and Reveal act on a file already chosen, so they start disabled and stay so until the
  // page enables them itself.
  TasksFileTransferChooseButton =
      ui::makeBevelButton(group, QStringLiteral("TasksFileTransferChooseButton"),
                          QRect(313, 393, 151, 22), QStringLiteral("Choose File/Folder..."));
  TasksFileTransferRemoveButton =
      ui::makeBevelButton(group, QStringLiteral("TasksFileTransferRemoveButton"),
                          QRect(466, 393, 22, 22), QStringLiteral("🗑"));
  TasksFileTransferRemoveButton->setCaptionAtLeadingEdge(1);
  TasksFileTransferRemoveButton->setEnabled(false);
  TasksFileTransferRevealButton =
      ui::makeBevelButton(group, QStringLiteral("TasksFileTransferRevealButton"),
                          QRect(490, 393, 48, 22), QStringLiteral("Reveal"));
  TasksFileTransferRevealButton->setEnabled(false);
  // More than a display: Test Run is enabled by what this label and the URL field hold, so text
  // put here for another purpose would affect that button.
  TasksFileTransferFilePathLabel =
      place(new QLabel(group), QStringLiteral("TasksFileTransferFilePathLabel"),
            QRect(313, 422, 696, 32), kLeftTopRight);
  // A long path wraps into the 32 pixels of height, and the top alignment keeps a short one close
  // under the buttons instead of centring it.
  TasksFileTransferFilePathLabel->setWordWrap(true);
  TasksFileTransferFilePathLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Label31 = ui::makeLabel(group, QStringLiteral("Label31"), QRect(237, 459, 69, 20),
                          QStringLiteral("Progress:"), Qt::AlignRight | Qt::AlignVCenter);
  TasksFileTransferProgressBar =
      place(new QProgressBar(group), QStringLiteral("TasksFileTransferProgressBar"),
            QRect(314, 459, 350, 20));
  // The same scale as the transfer's whole percentage, so ShowProgress needs no conversion. The
  // bar cannot express "no transfer", which CurrentProgress reports as nullopt; between transfers
  // it rests at 0.
  TasksFileTransferProgressBar->setRange(0, 100);
  // A new QProgressBar has no valid value yet, so 0 is set explicitly; it is also the value the
  // bar returns to when a transfer ends.
  TasksFileTransferProgressBar->setValue(0);
  TasksFileTransferProgressBar->setTextVisible(false);
  Label32 = ui::makeLabel(group, QStringLiteral("Label32"), QRect(708, 459, 69, 20),
                          QStringLiteral("Status:"), Qt::AlignRight | Qt::AlignVCenter, kTopRight);
  // Anchored to the right together with its caption and Test Run, so the three move as one while
  // the progress bar stays at the left. The label ends at 784 + 144 = 928, 13 pixels before the
  // button.
  TasksFileTransferStatusLabel =
      place(new QLabel(group), QStringLiteral("TasksFileTransferStatusLabel"),
            QRect(784, 459, 144, 20), kTopRight);
  TasksFileTransferRunButton = ui::withFocus(
      ui::makeBevelButton(group, QStringLiteral("TasksFileTransferRunButton"),
                          QRect(941, 457, 68, 22), QStringLiteral("Test Run"), kTopRight),
      Qt::TabFocus);
  // The URL field and the path label are both empty at this point, so there is nothing to test.
  // While a followed transfer runs, this same button is its Cancel; disabling the whole group
  // during a transfer would therefore take away the means to stop it.
  TasksFileTransferRunButton->setEnabled(false);

  // Only the scheme hint is drawn dimmed while the group is disabled.
  for (QLabel* label : {Label7, Label28, Label29, Label30, Label31, Label32})
    ui::keepTextColourWhenDisabled(label);
}

void TasksPage::createShellCommand() {
  // As tall as the field beside it, 65, so the vertical centring puts the caption level with the
  // field's middle, where Test Run sits as well.
  Label4 = ui::makeLabel(page_, QStringLiteral("Label4"), QRect(212, 506, 94, 65),
                         QStringLiteral("Shell Command:"), Qt::AlignRight | Qt::AlignVCenter,
                         kLeftBottom);
  TaskShellEdit = whiteField(page_, QStringLiteral("TaskShellEdit"), QRect(313, 506, 616, 65),
                             ui::kLeftRightBottom);
  TaskShellEdit->setEnabled(false);
  // Keeps to the right edge while the field stretches, so the 12 pixels between the field's end at
  // 929 and this button at 941 remain at any width.
  TaskShellRunButton = ui::withFocus(
      ui::makeBevelButton(page_, QStringLiteral("TaskShellRunButton"), QRect(941, 526, 68, 22),
                          QStringLiteral("Test Run"), ui::kRightBottom),
      Qt::TabFocus);
  TaskShellRunButton->setEnabled(false);
}

// These controls end at 588 + 22 = 610, clear of TaskNeverRunsLabel at 627. Both are anchored to
// the bottom, so that gap does not change with the page's height.
void TasksPage::createScriptAfter() {
  Label6 =
      ui::makeLabel(page_, QStringLiteral("Label6"), QRect(212, 588, 94, 20),
                    QStringLiteral("AppleScript:"), Qt::AlignRight | Qt::AlignVCenter, kLeftBottom);
  TaskASMenu1 = place(new ui::PopupMenu(page_), QStringLiteral("TaskASMenu1"),
                      QRect(313, 588, 230, 20), kLeftBottom);
  TaskASMenu1->setEnabled(false);
  TaskASEdit1 = ui::withFocus(
      ui::makeBevelButton(page_, QStringLiteral("TaskASEdit1"), QRect(560, 588, 60, 22),
                          QStringLiteral("Edit…"), kLeftBottom),
      Qt::TabFocus);
  TaskASEdit1->setEnabled(false);
  TaskASNew1 = ui::withFocus(
      ui::makeBevelButton(page_, QStringLiteral("TaskASNew1"), QRect(632, 588, 60, 22),
                          QStringLiteral("New…"), kLeftBottom),
      Qt::TabFocus);
  TaskASNew1->setEnabled(false);
}

// Connects the controls to the page's handlers.
void TasksPage::connectHandlers() {
  // Besides the signals, this installs the list's delegate and its drop filter. The selection
  // handler is connected to the selection model the list has now; giving the list another model
  // later would replace that selection model and leave TasksListBox_Change uncalled.
  connectListHandlers();
  connectScheduleHandlers();
  connectScriptHandlers();
  connectTransferHandlers();
}
