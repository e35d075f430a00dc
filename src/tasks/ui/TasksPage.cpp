#include "tasks/ui/TasksPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include "store/LocalizedStrings.h"
#include "ui/controls/AnchorLayout.h"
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
// The page's labels end next to the control they name.
QLabel* nameLabel(QWidget* parent, const QString& name, const QString& text, const QRect& rect,
                  ui::Anchors anchors = ui::kLeftTop) {
  auto* label = place(new QLabel(text, parent), name, rect, anchors);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

ui::BevelButton* button(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& rect, ui::Anchors anchors, bool takesFocus) {
  auto* b = new ui::BevelButton(parent);
  b->setText(caption);
  if (takesFocus) b->setFocusPolicy(Qt::TabFocus);
  return place(b, name, rect, anchors);
}

// The "+" and "-" beside the lists: bold at the control text size, no keyboard focus.
ui::BevelButton* listButton(QWidget* parent, const QString& name, const QString& caption,
                            const QRect& rect, ui::Anchors anchors) {
  ui::BevelButton* b = button(parent, name, caption, rect, anchors, false);
  b->setFont(ui::standardFont(true));
  return b;
}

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
  auto* field = place(new ui::TextField(parent), name, rect, anchors);
  ui::setBlackOnWhite(field);
  return field;
}

}  // namespace

TasksPage::TasksPage(QWidget* page) : QObject(page), page_(page) {
  createTaskList();
  createSchedule();
  createScriptBefore();
  createFileTransfer();
  createShellCommand();
  createScriptAfter();
  connectHandlers();
}

void TasksPage::createTaskList() {
  TasksListBox = place(new ui::Listbox(page_), QStringLiteral("TasksListBox"),
                       QRect(0, 47, 209, 581), kLeftTopBottom);
  TasksListBox->setColumnCount(2);
  TasksListBox->setHeadings(QStringLiteral("Tasks\t"));
  TasksListBox->setColumnWidths(QStringLiteral("*,0"));
  TasksListBox->setRowHeight(18);
  TasksListBox->setFont(ui::standardFont());
  // Rows are dragged to a new order within the list.
  TasksListBox->setDragDropMode(QAbstractItemView::InternalMove);
  TasksListBox->setDefaultDropAction(Qt::MoveAction);

  NewTaskButton = listButton(page_, QStringLiteral("NewTaskButton"), QStringLiteral("+"),
                             QRect(0, 627, 23, 23), kLeftBottom);
  DeleteTaskButton = listButton(page_, QStringLiteral("DeleteTaskButton"), QStringLiteral("-"),
                                QRect(22, 627, 23, 23), kLeftBottom);
  DeleteTaskButton->setEnabled(false);
}

void TasksPage::createSchedule() {
  TaskEnabledBox = place(new QCheckBox(QStringLiteral("Enabled"), page_),
                         QStringLiteral("TaskEnabledBox"), QRect(226, 50, 89, 20));
  TaskEnabledBox->setFont(ui::standardFont());
  TaskEnabledBox->setEnabled(false);

  // The labels of the schedule's fields are always drawn dimmed.
  TaskStartDateLabel = nameLabel(page_, QStringLiteral("TaskStartDateLabel"),
                                 QStringLiteral("Start Date:"), QRect(226, 83, 80, 20));
  TaskStartDateLabel->setEnabled(false);
  TaskStartTimeButton =
      button(page_, QStringLiteral("TaskStartTimeButton"), QStringLiteral("Always"),
             QRect(313, 82, 175, 22), ui::kLeftTop, false);
  TaskStartTimeButton->setEnabled(false);
  TaskStopDateLabel = nameLabel(page_, QStringLiteral("TaskStopDateLabel"),
                                QStringLiteral("Stop Date:"), QRect(212, 113, 94, 20));
  TaskStopDateLabel->setEnabled(false);
  TaskStopTimeButton = button(page_, QStringLiteral("TaskStopTimeButton"), QStringLiteral("Never"),
                              QRect(313, 112, 175, 22), ui::kLeftTop, false);
  TaskStopTimeButton->setEnabled(false);
  TaskRunButton = button(page_, QStringLiteral("TaskRunButton"), QStringLiteral("Run Now"),
                         QRect(244, 154, 68, 22), ui::kLeftTop, true);
  TaskRunButton->setEnabled(false);

  TaskHourLabel = nameLabel(page_, QStringLiteral("TaskHourLabel"), QStringLiteral("Hour(s):"),
                            QRect(506, 51, 55, 20));
  TaskHourLabel->setEnabled(false);
  TaskHourMenu =
      place(new ui::PopupMenu(page_), QStringLiteral("TaskHourMenu"), QRect(566, 51, 80, 20));
  TaskHourMenu->setEnabled(false);
  TaskHourAddButton = listButton(page_, QStringLiteral("TaskHourAddButton"), QStringLiteral("+"),
                                 QRect(522, 82, 23, 23), ui::kLeftTop);
  TaskHourAddButton->setEnabled(false);
  TaskHourRemoveButton = listButton(page_, QStringLiteral("TaskHourRemoveButton"),
                                    QStringLiteral("-"), QRect(544, 82, 23, 23), ui::kLeftTop);
  TaskHourRemoveButton->setEnabled(false);
  TaskHourList = timesList(page_, QStringLiteral("TaskHourList"), QRect(566, 82, 80, 98),
                           QStringLiteral("60,0"));

  TaskMinuteLabel = nameLabel(page_, QStringLiteral("TaskMinuteLabel"),
                              QStringLiteral("Minute(s):"), QRect(675, 51, 60, 20));
  TaskMinuteLabel->setEnabled(false);
  TaskMinuteMenu =
      place(new ui::PopupMenu(page_), QStringLiteral("TaskMinuteMenu"), QRect(740, 51, 80, 20));
  TaskMinuteMenu->setEnabled(false);
  TaskMinuteAddButton = listButton(page_, QStringLiteral("TaskMinuteAddButton"),
                                   QStringLiteral("+"), QRect(696, 82, 23, 23), ui::kLeftTop);
  TaskMinuteAddButton->setEnabled(false);
  TaskMinuteRemoveButton = listButton(page_, QStringLiteral("TaskMinuteRemoveButton"),
                                      QStringLiteral("-"), QRect(718, 82, 23, 23), ui::kLeftTop);
  TaskMinuteRemoveButton->setEnabled(false);
  TaskMinuteList = timesList(page_, QStringLiteral("TaskMinuteList"), QRect(740, 82, 80, 98),
                             QStringLiteral("60,2"));

  // Monday to Friday in the left column, Saturday above Sunday in the right one.
  const std::array<QString, 7> days = {
      LocalizedStrings::dkWeekdaySunday(),   LocalizedStrings::dkWeekdayMonday(),
      LocalizedStrings::dkWeekdayTuesday(),  LocalizedStrings::dkWeekdayWednesday(),
      LocalizedStrings::dkWeekdayThursday(), LocalizedStrings::dkWeekdayFriday(),
      LocalizedStrings::dkWeekdaySaturday()};
  const std::array<QRect, 7> dayRects = {QRect(939, 77, 78, 20),  QRect(849, 50, 78, 20),
                                         QRect(849, 77, 78, 20),  QRect(849, 104, 87, 20),
                                         QRect(849, 131, 87, 20), QRect(849, 158, 87, 20),
                                         QRect(939, 50, 78, 20)};
  for (size_t i = 0; i < days.size(); ++i) {
    TaskDOTWBox[i] = place(new QCheckBox(days[i], page_), QStringLiteral("TaskDOTWBox(%1)").arg(i),
                           dayRects[i], kTopRight);
    TaskDOTWBox[i]->setEnabled(false);
  }
  TaskWeekdaysButton = button(page_, QStringLiteral("TaskWeekdaysButton"),
                              QStringLiteral("Weekdays"), QRect(941, 104, 68, 22), kTopRight, true);
  TaskWeekdaysButton->setEnabled(false);
  TaskWeekendsButton = button(page_, QStringLiteral("TaskWeekendsButton"),
                              QStringLiteral("Weekends"), QRect(941, 129, 68, 22), kTopRight, true);
  TaskWeekendsButton->setEnabled(false);
  TaskNoDaysButton = button(page_, QStringLiteral("TaskNoDaysButton"), QStringLiteral("No Days"),
                            QRect(941, 154, 68, 22), kTopRight, true);
  TaskNoDaysButton->setEnabled(false);

  Separator1 =
      place(new ui::Shape(page_, ui::Shape::Separator), QStringLiteral("Separator1"),
            QRect(215, 188, 830, 10), ui::Anchors(AnchorLeft | AnchorRight | AnchorBottom));
}

void TasksPage::createScriptBefore() {
  Label5 = nameLabel(page_, QStringLiteral("Label5"), QStringLiteral("AppleScript:"),
                     QRect(212, 210, 94, 20), kLeftBottom);
  TaskASMenu = place(new ui::PopupMenu(page_), QStringLiteral("TaskASMenu"),
                     QRect(313, 210, 230, 20), kLeftBottom);
  TaskASMenu->setEnabled(false);
  TaskASEdit = button(page_, QStringLiteral("TaskASEdit"), QStringLiteral("Edit…"),
                      QRect(560, 210, 60, 22), kLeftBottom, true);
  TaskASEdit->setEnabled(false);
  TaskASNew = button(page_, QStringLiteral("TaskASNew"), QStringLiteral("New…"),
                     QRect(632, 210, 60, 22), kLeftBottom, true);
  TaskASNew->setEnabled(false);
}

void TasksPage::createFileTransfer() {
  // The members keep their own enabled state; the disabled group disables them all.
  FileTransferGroupBox = place(new QGroupBox(QStringLiteral("File Transfer"), page_),
                               QStringLiteral("FileTransferGroupBox"), QRect(226, 249, 807, 240),
                               ui::Anchors(AnchorLeft | AnchorRight | AnchorBottom));
  FileTransferGroupBox->setEnabled(false);
  ui::makeContainer(FileTransferGroupBox);
  QWidget* group = FileTransferGroupBox;

  TasksDownloadButton = place(new QRadioButton(QStringLiteral("Download"), group),
                              QStringLiteral("TasksDownloadButton"), QRect(313, 276, 78, 20));
  TasksDownloadButton->setChecked(true);
  // Radio buttons of one group box exclude each other.
  TasksUploadButton = place(new QRadioButton(QStringLiteral("Upload"), group),
                            QStringLiteral("TasksUploadButton"), QRect(398, 276, 73, 20));

  Label7 = nameLabel(group, QStringLiteral("Label7"), QStringLiteral("URL Path:"),
                     QRect(237, 310, 69, 20));
  TasksURLPathField = whiteField(group, QStringLiteral("TasksURLPathField"),
                                 QRect(313, 308, 696, 22), kLeftTopRight);
  TasksURLPathField->setPlaceholderText(
      QStringLiteral("ftp://ftp.example.com/files/HourlyNews.mp3"));
  Label33 = place(new QLabel(QStringLiteral("ftp, sftp, ftps, http, https"), group),
                  QStringLiteral("Label33"), QRect(323, 330, 518, 20));
  Label33->setEnabled(false);

  Label28 = nameLabel(group, QStringLiteral("Label28"), QStringLiteral("Username:"),
                      QRect(237, 361, 69, 20));
  TasksUsernameField =
      whiteField(group, QStringLiteral("TasksUsernameField"), QRect(313, 359, 225, 22));
  Label29 = nameLabel(group, QStringLiteral("Label29"), QStringLiteral("Password:"),
                      QRect(550, 361, 69, 20));
  TasksPasswordField =
      whiteField(group, QStringLiteral("TasksPasswordField"), QRect(626, 359, 225, 22));
  TasksPasswordField->setEchoMode(QLineEdit::Password);

  Label30 = nameLabel(group, QStringLiteral("Label30"), QStringLiteral("Local File:"),
                      QRect(237, 394, 69, 20));
  TasksFileTransferChooseButton = button(group, QStringLiteral("TasksFileTransferChooseButton"),
                                         QStringLiteral("Choose File/Folder..."),
                                         QRect(313, 393, 151, 22), ui::kLeftTop, false);
  TasksFileTransferRemoveButton =
      button(group, QStringLiteral("TasksFileTransferRemoveButton"), QStringLiteral("🗑"),
             QRect(466, 393, 22, 22), ui::kLeftTop, false);
  TasksFileTransferRemoveButton->setCaptionAtLeadingEdge(1);
  TasksFileTransferRemoveButton->setEnabled(false);
  TasksFileTransferRevealButton =
      button(group, QStringLiteral("TasksFileTransferRevealButton"), QStringLiteral("Reveal"),
             QRect(490, 393, 48, 22), ui::kLeftTop, false);
  TasksFileTransferRevealButton->setEnabled(false);
  TasksFileTransferFilePathLabel =
      place(new QLabel(group), QStringLiteral("TasksFileTransferFilePathLabel"),
            QRect(313, 422, 696, 32), kLeftTopRight);
  TasksFileTransferFilePathLabel->setWordWrap(true);
  TasksFileTransferFilePathLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Label31 = nameLabel(group, QStringLiteral("Label31"), QStringLiteral("Progress:"),
                      QRect(237, 459, 69, 20));
  TasksFileTransferProgressBar =
      place(new QProgressBar(group), QStringLiteral("TasksFileTransferProgressBar"),
            QRect(314, 459, 350, 20));
  TasksFileTransferProgressBar->setRange(0, 100);
  TasksFileTransferProgressBar->setValue(0);
  TasksFileTransferProgressBar->setTextVisible(false);
  Label32 = nameLabel(group, QStringLiteral("Label32"), QStringLiteral("Status:"),
                      QRect(708, 459, 69, 20), kTopRight);
  TasksFileTransferStatusLabel =
      place(new QLabel(group), QStringLiteral("TasksFileTransferStatusLabel"),
            QRect(784, 459, 144, 20), kTopRight);
  TasksFileTransferRunButton =
      button(group, QStringLiteral("TasksFileTransferRunButton"), QStringLiteral("Test Run"),
             QRect(941, 457, 68, 22), kTopRight, true);
  TasksFileTransferRunButton->setEnabled(false);

  // Only the scheme hint is drawn dimmed while the group is disabled.
  for (QLabel* label : {Label7, Label28, Label29, Label30, Label31, Label32})
    ui::keepTextColourWhenDisabled(label);
}

void TasksPage::createShellCommand() {
  Label4 = nameLabel(page_, QStringLiteral("Label4"), QStringLiteral("Shell Command:"),
                     QRect(212, 506, 94, 65), kLeftBottom);
  TaskShellEdit = whiteField(page_, QStringLiteral("TaskShellEdit"), QRect(313, 506, 616, 65),
                             ui::Anchors(AnchorLeft | AnchorRight | AnchorBottom));
  TaskShellEdit->setEnabled(false);
  TaskShellRunButton =
      button(page_, QStringLiteral("TaskShellRunButton"), QStringLiteral("Test Run"),
             QRect(941, 526, 68, 22), ui::Anchors(AnchorRight | AnchorBottom), true);
  TaskShellRunButton->setEnabled(false);
}

void TasksPage::createScriptAfter() {
  Label6 = nameLabel(page_, QStringLiteral("Label6"), QStringLiteral("AppleScript:"),
                     QRect(212, 588, 94, 20), kLeftBottom);
  TaskASMenu1 = place(new ui::PopupMenu(page_), QStringLiteral("TaskASMenu1"),
                      QRect(313, 588, 230, 20), kLeftBottom);
  TaskASMenu1->setEnabled(false);
  TaskASEdit1 = button(page_, QStringLiteral("TaskASEdit1"), QStringLiteral("Edit…"),
                       QRect(560, 588, 60, 22), kLeftBottom, true);
  TaskASEdit1->setEnabled(false);
  TaskASNew1 = button(page_, QStringLiteral("TaskASNew1"), QStringLiteral("New…"),
                      QRect(632, 588, 60, 22), kLeftBottom, true);
  TaskASNew1->setEnabled(false);
}

// Connects the controls to the page's handlers.
void TasksPage::connectHandlers() {}
