/*
 * Drives the Tasks page through its own widgets and compares what it shows with the TaskClass
 * objects behind it, in both directions. Choosing a row makes that task TasksModule::SelectedTask
 * and loads the editor from it; typing, clicks and picked dates then go through the page's
 * handlers into the selected task. Tests therefore select a row first, and several also look at
 * the other task to see that it stayed untouched. The last test leaves editing aside and follows a
 * transfer through the page's busy and ended states, with the housekeeping tick carrying progress
 * and result to the panel.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalBlocker>
#include <QtTest/QTest>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "support/ScopedEnv.h"
#include "tasks/TaskEditorState.h"
#include "tasks/TransferResults.h"
#include "tasks/ui/TasksWindowFixture.h"
#include "ui/controls/VeriDevovFIDialog.h"
#include "ui/dialogs/DateTimeWindow.h"

// The Tasks page's editor on the real window: loading the selected task, the handlers that
// write it back, and the schedule's dates, weekdays, hours and minutes.
namespace {

using platform::LocalSeconds;

// Row 0 is a task filled in throughout and row 1 one with little more than its name, so a test can
// pick the case it needs. Both are added before the page opens, and the pointers kept here let a
// test read a task that is no longer selected.
class TasksEditor : public TasksWindowTest {
 protected:
  void SetUp() override {
    TasksWindowTest::SetUp();
    full = addTask("Fetch News");
    full->Enabled = false;
    full->StartDate = LocalSeconds::from(QDate(2026, 3, 2));
    // Hours and minutes are stored one above their clock value, because 0 stands for Every: 1 is
    // 12 AM, 14 is 1 PM and minute 56 is :55.
    full->Hour = "1,14";
    full->Minute = "56";
    // Seven flags from Sunday to Saturday, so this one means Monday and Friday.
    full->DOTW = "0100010";
    // The menu lists this script as News.sh, so the load has to match names without regard to
    // case; Gone.sh has no row there at all.
    full->ASName = "news.sh";
    full->ASName1 = "Gone.sh";
    full->ShellText = "date >> marker";
    full->Upload = true;
    full->URLPath = "ftp://127.0.0.1/news/";  // as a file may hold it: kept by the load
    full->Username = "news";
    full->Password = "secret";
    full->LocalFile = home() + "/news.mp3";
    fresh = addTask("Task Name");
    openTasks();
  }

  // The user types into a field: its text, then its edit signal.
  static void typeInto(ui::TextField* field, const QString& text) {
    {
      // The blocker silences what setText itself emits, so the page hears of the change through
      // textEdited, with the text already in the field. Its block ends before the emit, which it
      // would otherwise swallow too.
      const QSignalBlocker blocker(field);
      field->setText(text);
    }
    emit field->textEdited(text);
  }
  // The user chooses a menu row.
  static void choose(ui::PopupMenu* menu, int row) {
    menu->setListIndex(row);
    emit menu->activated(row);
  }

  std::shared_ptr<TaskClass> full;
  std::shared_ptr<TaskClass> fresh;
};

TEST_F(TasksEditor, loadShowsTheSelectedTaskAndWritesNothingBack) {
  TasksPage& p = page();
  EXPECT_EQ(rowNames(), QStringList({"Fetch News", "Task Name"}));
  selectTask(0);
  EXPECT_EQ(TasksModule::SelectedTask, full);
  EXPECT_TRUE(p.TaskEnabledBox->isEnabled());
  EXPECT_FALSE(p.TaskEnabledBox->isChecked());
  EXPECT_EQ(p.TaskStartTimeButton->text(), "Monday, March 2, 2026");
  EXPECT_EQ(p.TaskStopTimeButton->text(), "Never");
  EXPECT_EQ(timeRows(p.TaskHourList), QStringList({"12 AM=1", "1 PM=14"}));
  EXPECT_EQ(timeRows(p.TaskMinuteList), QStringList({":55=56"}));
  // The menus have their rows, row 0 chosen.
  EXPECT_EQ(p.TaskHourMenu->listCount(), 25);
  EXPECT_EQ(p.TaskMinuteMenu->listCount(), 61);
  EXPECT_EQ(p.TaskHourMenu->listIndex(), 0);
  EXPECT_FALSE(p.TaskHourRemoveButton->isEnabled());
  for (int day = 0; day < 7; ++day)
    EXPECT_EQ(p.TaskDOTWBox[day]->isChecked(), day == 1 || day == 5) << day;
  EXPECT_EQ(p.TaskASMenu->currentText(), "News.sh");
  EXPECT_TRUE(p.TaskASEdit->isEnabled());
  // A script name without a row leaves the menu with no choice and Edit off, but the name itself
  // must survive the load, which the checks on full below confirm.
  EXPECT_EQ(p.TaskASMenu1->listIndex(), -1);
  EXPECT_FALSE(p.TaskASEdit1->isEnabled());
  EXPECT_EQ(p.TaskShellEdit->text(), "date >> marker");
  EXPECT_TRUE(p.FileTransferGroupBox->isEnabled());
  EXPECT_TRUE(p.TasksUploadButton->isChecked());
  EXPECT_EQ(p.TasksURLPathField->text(), "ftp://127.0.0.1/news/");
  EXPECT_EQ(p.TasksUsernameField->text(), "news");
  EXPECT_EQ(p.TasksPasswordField->text(), "secret");
  EXPECT_EQ(p.TasksFileTransferFilePathLabel->text(), home() + "/news.mp3");
  EXPECT_TRUE(p.TasksFileTransferRemoveButton->isEnabled());
  EXPECT_TRUE(p.TasksFileTransferRevealButton->isEnabled());
  EXPECT_TRUE(p.TasksFileTransferRunButton->isEnabled());
  EXPECT_TRUE(p.DeleteTaskButton->isEnabled());
  EXPECT_FALSE(p.TasksListBoxChanging);
  EXPECT_TRUE(picture("loaded"));
  // Nothing was written back: the stored names and URL stay as they were.
  EXPECT_EQ(full->ASName, "news.sh");
  EXPECT_EQ(full->ASName1, "Gone.sh");
  EXPECT_EQ(full->URLPath, "ftp://127.0.0.1/news/");
  EXPECT_EQ(full->DOTW, "0100010");

  // A new task: enabled, nothing else set; the transfer's buttons off.
  selectTask(1);
  EXPECT_EQ(TasksModule::SelectedTask, fresh);
  EXPECT_TRUE(p.TaskEnabledBox->isChecked());
  EXPECT_EQ(p.TaskStartTimeButton->text(), "Always");
  EXPECT_EQ(p.TaskHourList->listCount(), 0);
  EXPECT_EQ(p.TaskASMenu->listIndex(), -1);
  EXPECT_TRUE(p.TasksDownloadButton->isChecked());
  EXPECT_EQ(p.TasksURLPathField->text(), "");
  EXPECT_EQ(p.TasksFileTransferFilePathLabel->text(), "");
  EXPECT_FALSE(p.TasksFileTransferRemoveButton->isEnabled());
  EXPECT_FALSE(p.TasksFileTransferRevealButton->isEnabled());
  EXPECT_FALSE(p.TasksFileTransferRunButton->isEnabled());
  for (const QCheckBox* day : p.TaskDOTWBox) EXPECT_FALSE(day->isChecked());

  // No selection: the editor is empty and off, and the handlers write nothing.
  selectRows(p.TasksListBox, {});
  EXPECT_EQ(TasksModule::SelectedTask, nullptr);
  for (QWidget* w : std::initializer_list<QWidget*>{
           p.TaskEnabledBox, p.TaskStartTimeButton, p.TaskHourMenu, p.TaskHourList,
           p.TaskHourAddButton, p.TaskMinuteMenu, p.TaskDOTWBox[3], p.TaskNoDaysButton,
           p.TaskRunButton, p.TaskASMenu, p.TaskASEdit, p.TaskASNew, p.TaskShellEdit,
           p.TaskShellRunButton, p.TaskASNew1, p.DeleteTaskButton, p.FileTransferGroupBox})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(p.TaskHourMenu->listIndex(), -1);
  EXPECT_EQ(p.TaskHourList->listCount(), 0);
  EXPECT_TRUE(p.TasksDownloadButton->isChecked());
  EXPECT_EQ(p.TaskShellEdit->text(), "");
  EXPECT_EQ(p.TasksUsernameField->text(), "");
  // Called directly, as a disabled box cannot be clicked. With SelectedTask null the handler must
  // leave both tasks as they are and not write the cleared boxes into the one selected last.
  p.TaskDayoftheWeekBoxes();
  EXPECT_EQ(full->DOTW, "0100010");
  EXPECT_EQ(fresh->DOTW, "");
}

TEST_F(TasksEditor, fieldHandlersStoreIntoTheSelectedTask) {
  TasksPage& p = page();
  selectTask(1);
  // Each case names its target in TaskClass by a pointer to member, so one loop can check four
  // different strings.
  struct Case {
    ui::TextField* field;
    QString typed;
    QString TaskClass::*stored;
    QString expected;
  };
  const Case cases[] = {
      // Slashes and blanks go at the ends only; a blank inside stays.
      {p.TasksURLPathField, " /ftp://127.0.0.1/My Files/ ", &TaskClass::URLPath,
       "ftp://127.0.0.1/My Files"},
      {p.TasksUsernameField, " news ", &TaskClass::Username, " news "},
      {p.TasksPasswordField, "pa ss", &TaskClass::Password, "pa ss"},
      // Line breaks are dropped, not turned into blanks.
      {p.TaskShellEdit, "echo a\necho b\r\n", &TaskClass::ShellText, "echo aecho b"},
  };
  // What is stored may differ from what is shown: the URL is cleaned and line breaks are dropped
  // on the way to the task, while the user name keeps its blanks.
  for (const Case& c : cases) {
    typeInto(c.field, c.typed);
    EXPECT_EQ((*fresh).*c.stored, c.expected) << c.typed.toStdString();
    EXPECT_EQ(c.field->text(), c.typed);  // the field keeps what was typed
  }
  EXPECT_EQ(full->URLPath, "ftp://127.0.0.1/news/");

  // A typed login replaces one kept from a file that did not open here.
  fresh->keptUsername = "sealed text";
  typeInto(p.TasksUsernameField, "other");
  EXPECT_EQ(fresh->keptUsername, "");

  p.TasksUploadButton->click();
  EXPECT_TRUE(fresh->Upload);
  p.TasksDownloadButton->click();
  EXPECT_FALSE(fresh->Upload);

  // Test Run needs a URL and a local file; removing the file turns it and Reveal off.
  EXPECT_FALSE(p.TasksFileTransferRunButton->isEnabled());
  selectTask(0);
  EXPECT_TRUE(p.TasksFileTransferRunButton->isEnabled());
  typeInto(p.TasksURLPathField, "");
  EXPECT_FALSE(p.TasksFileTransferRunButton->isEnabled());
  typeInto(p.TasksURLPathField, "ftp://127.0.0.1/x");
  EXPECT_TRUE(p.TasksFileTransferRunButton->isEnabled());
  p.TasksFileTransferRemoveButton->click();
  EXPECT_EQ(full->LocalFile, "");
  EXPECT_EQ(p.TasksFileTransferFilePathLabel->text(), "");
  EXPECT_FALSE(p.TasksFileTransferRevealButton->isEnabled());
  EXPECT_FALSE(p.TasksFileTransferRunButton->isEnabled());
  EXPECT_TRUE(p.TasksFileTransferRemoveButton->isEnabled());
}

TEST_F(TasksEditor, chooseTakesAFileOrFolderForTheTask) {
  TasksPage& p = page();
  selectTask(1);
  typeInto(p.TasksURLPathField, "http://127.0.0.1/news.mp3");
  const QString folder = home() + "/Downloads";
  ASSERT_TRUE(QDir().mkpath(folder));
  // The answer is set up before the click, because the click does not return until the modal
  // dialog has closed. A folder is as valid a choice here as a file.
  answerModal<VeriDevovFIDialog>([&](VeriDevovFIDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Select file or folder");
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Select");
    dialog->setDirectory(home());
    dialog->selectFile(folder);
    dialog->accept();
  });
  p.TasksFileTransferChooseButton->click();
  EXPECT_EQ(fresh->LocalFile, folder);
  EXPECT_EQ(p.TasksFileTransferFilePathLabel->text(), folder);
  EXPECT_TRUE(p.TasksFileTransferRunButton->isEnabled());

  // Cancel changes nothing.
  answerModal<VeriDevovFIDialog>([](VeriDevovFIDialog* dialog) { dialog->reject(); });
  p.TasksFileTransferChooseButton->click();
  EXPECT_EQ(fresh->LocalFile, folder);
}

TEST_F(TasksEditor, enabledBoxAndRowColours) {
  TasksPage& p = page();
  // The paint handler is called directly on a scratch image. The pen starts green, so the colour
  // read back shows what the handler chose, and green would mean that it set none.
  auto colourOf = [&](int row) {
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter g(&image);
    g.setPen(Qt::green);
    p.TasksListBox_CellTextPaint(g, row, 0);
    return g.pen().color();
  };
  // The image starts green, so a row whose background is not painted reads back as green, as row 1
  // does. The painter lives in an inner block so that it has finished with the image before the
  // pixel is read.
  auto stripeOf = [&](int row) {
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::green);
    {
      QPainter g(&image);
      p.TasksListBox_CellBackgroundPaint(g, row, 0);
    }
    return QColor(image.pixel(5, 5));
  };
  selectTask(0);
  // Disabled: grey, selected or not.
  EXPECT_EQ(colourOf(0), QColor(0x99, 0x99, 0x99));
  selectTask(1);
  EXPECT_EQ(colourOf(0), QColor(0x99, 0x99, 0x99));
  EXPECT_EQ(colourOf(1), p.TasksListBox->palette().color(QPalette::HighlightedText));
  selectTask(0);
  EXPECT_EQ(colourOf(1), QColor(Qt::black));
  EXPECT_EQ(stripeOf(0), QColor(0xF3, 0xF6, 0xFA));
  EXPECT_EQ(stripeOf(1), QColor(Qt::green));
  EXPECT_EQ(stripeOf(2), QColor(0xF3, 0xF6, 0xFA));

  p.TaskEnabledBox->click();
  EXPECT_TRUE(full->Enabled);
  EXPECT_EQ(colourOf(0), p.TasksListBox->palette().color(QPalette::HighlightedText));

  // Dark appearance: white text, dark stripes.
  const QPalette light = QApplication::palette();
  // The Window colour is the one thing changed, so the white text and the dark stripe below must
  // follow from it.
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  QApplication::setPalette(dark);
  EXPECT_EQ(colourOf(1), QColor(Qt::white));
  EXPECT_EQ(stripeOf(0), QColor(0x22, 0x22, 0x22));
  // The palette belongs to the whole application and would otherwise carry over into later tests.
  QApplication::setPalette(light);
}

TEST_F(TasksEditor, weekdayButtonsStoreAllSevenFlagsAtOnce) {
  TasksPage& p = page();
  selectTask(1);
  // The steps build on each other, so their order counts. Weekends adds its two days to the five
  // already set, 0111110 becoming 1111111, and the click on box 6 keeps box 0 from the step
  // before, giving 1000001.
  const struct {
    QAbstractButton* button;
    const char* dotw;
  } steps[] = {
      {p.TaskWeekdaysButton, "0111110"}, {p.TaskWeekendsButton, "1111111"},
      {p.TaskNoDaysButton, "0000000"},   {p.TaskDOTWBox[0], "1000000"},
      {p.TaskDOTWBox[6], "1000001"},
  };
  for (const auto& s : steps) {
    s.button->click();
    EXPECT_EQ(fresh->DOTW, s.dotw) << s.button->objectName().toStdString();
    EXPECT_FALSE(p.TasksListBoxChanging);
  }
  EXPECT_TRUE(p.TaskDOTWBox[6]->isChecked());
  EXPECT_FALSE(p.TaskDOTWBox[3]->isChecked());
}

TEST_F(TasksEditor, hoursAndMinutesAreAddedSortedAndRemoved) {
  TasksPage& p = page();
  selectTask(1);
  // A menu row's index is also the value stored for it, so row 11 puts 11 into the field, which is
  // 10 AM.
  auto add = [&](ui::PopupMenu* menu, ui::BevelButton* plus, int row) {
    menu->setListIndex(row);
    plus->click();
  };
  // 10 AM, 2 AM and 11 PM: sorted, the field "3,11,24".
  for (int row : {11, 3, 24, 3}) add(p.TaskHourMenu, p.TaskHourAddButton, row);
  EXPECT_EQ(timeRows(p.TaskHourList), QStringList({"2 AM=3", "10 AM=11", "11 PM=24"}));
  EXPECT_EQ(fresh->Hour, "3,11,24");

  // "-" is on only with a row selected; removing the first selects the new first.
  EXPECT_FALSE(p.TaskHourRemoveButton->isEnabled());
  p.TaskHourList->setListIndex(0);
  EXPECT_TRUE(p.TaskHourRemoveButton->isEnabled());
  p.TaskHourRemoveButton->click();
  EXPECT_EQ(fresh->Hour, "11,24");
  EXPECT_EQ(p.TaskHourList->listIndex(), 0);
  p.TaskHourList->setListIndex(1);
  p.TaskHourRemoveButton->click();
  EXPECT_EQ(fresh->Hour, "11");
  EXPECT_EQ(p.TaskHourList->listIndex(), 0);
  p.TaskHourRemoveButton->click();
  EXPECT_EQ(fresh->Hour, "");
  EXPECT_EQ(p.TaskHourList->listCount(), 0);

  // "Every" stands alone and gives way to a minute.
  add(p.TaskMinuteMenu, p.TaskMinuteAddButton, 31);
  add(p.TaskMinuteMenu, p.TaskMinuteAddButton, 0);
  EXPECT_EQ(timeRows(p.TaskMinuteList), QStringList({"Every=0"}));
  EXPECT_EQ(fresh->Minute, "0");
  add(p.TaskMinuteMenu, p.TaskMinuteAddButton, 16);
  EXPECT_EQ(timeRows(p.TaskMinuteList), QStringList({":15=16"}));
  EXPECT_EQ(fresh->Minute, "16");
  EXPECT_TRUE(picture("schedule"));

  // A menu with no row chosen adds nothing.
  p.TaskMinuteMenu->setListIndex(-1);
  p.TaskMinuteAddButton->click();
  EXPECT_EQ(fresh->Minute, "16");
  // The load chooses row 0 again where no row is chosen.
  selectTask(0);
  EXPECT_EQ(p.TaskMinuteMenu->listIndex(), 0);
  EXPECT_EQ(full->Minute, "56");
}

TEST_F(TasksEditor, datesArePickedAsWholeDaysAndRemoved) {
  TasksPage& p = page();
  selectTask(1);
  const QDate day(2026, 12, 16);
  // A start date is stored as the first second of the picked day and a stop date as its last, so
  // that the stop day counts as a whole. Each case points to the optional date its button sets.
  struct Case {
    ui::BevelButton* button;
    std::optional<double> TaskClass::*date;
    QTime time;
  };
  const Case cases[] = {
      {p.TaskStartTimeButton, &TaskClass::StartDate, QTime(0, 0, 0)},
      {p.TaskStopTimeButton, &TaskClass::StopDate, QTime(23, 59, 59)},
  };
  for (const Case& c : cases) {
    c.button->click();
    ASSERT_TRUE(CalModule::CalTimeChooser);
    Date_Time_Container* chooser = CalModule::CalTimeChooser->Date_Time_Container1;
    EXPECT_EQ(chooser->ProgTrafTask, 2);
    EXPECT_EQ(chooser->isStart, c.button == p.TaskStartTimeButton);
    chooser->Calendar_Container1_SelectedDate(day);
    EXPECT_EQ((*fresh).*c.date, LocalSeconds::from(day, c.time));
    EXPECT_EQ(c.button->text(), "Wednesday, December 16, 2026");
    // The chooser may go away from the event loop and not inside the call, so the test waits for
    // that before the next button opens a new one.
    EXPECT_TRUE(serveUntil([] { return !CalModule::CalTimeChooser; }, 5000));
  }
  // The chooser opens on the task's date.
  p.TaskStopTimeButton->click();
  ASSERT_TRUE(CalModule::CalTimeChooser);
  EXPECT_EQ(CalModule::CalTimeChooser->Date_Time_Container1->Calendar1->selectedDate(), day);
  // None empties the optional, and an empty date reads Never for the stop and Always for the
  // start.
  CalModule::CalTimeChooser->Date_Time_Container1->NoneButton_Action();
  EXPECT_FALSE(fresh->StopDate);
  EXPECT_EQ(p.TaskStopTimeButton->text(), "Never");
  p.TaskStartTimeButton->click();
  ASSERT_TRUE(CalModule::CalTimeChooser);
  CalModule::CalTimeChooser->Date_Time_Container1->NoneButton_Action();
  EXPECT_FALSE(fresh->StartDate);
  EXPECT_EQ(p.TaskStartTimeButton->text(), "Always");

  // A late answer, after the selection moved to another task, is ignored.
  p.TaskStartTimeButton->click();
  ASSERT_TRUE(CalModule::CalTimeChooser);
  selectTask(0);
  // The chooser was opened for the new task, but the first is selected when the answers arrive.
  // Storing them there would overwrite its date of 2 March and then clear it; dropping them leaves
  // both tasks as they were.
  p.DateChosen(true, day);
  p.DateRemoved(true);
  EXPECT_EQ(full->StartDate, LocalSeconds::from(QDate(2026, 3, 2)));
  EXPECT_EQ(p.TaskStartTimeButton->text(), "Monday, March 2, 2026");
  EXPECT_FALSE(fresh->StartDate);
  if (CalModule::CalTimeChooser) CalModule::CalTimeChooser->close();
}

}  // namespace

namespace {

TEST_F(TasksEditor, aFollowedTransferHoldsTheListAndPanelUntilItsEnd) {
  TasksPage& p = page();
  selectTask(0);
  // The page's method is called directly, so no transfer runs; the test plays the transfer's part
  // through the progress and the result it hands over.
  p.ShowTransferBusy(true, 0);
  EXPECT_EQ(p.TasksFileTransferStatusLabel->text(), "Uploading");
  EXPECT_EQ(p.TasksFileTransferRunButton->text(), "Cancel");
  EXPECT_TRUE(p.TasksFileTransferRunButton->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{
           p.TasksListBox, p.NewTaskButton, p.DeleteTaskButton, p.TasksDownloadButton,
           p.TasksUploadButton, p.TasksURLPathField, p.TasksUsernameField, p.TasksPasswordField,
           p.TasksFileTransferChooseButton, p.TasksFileTransferRevealButton,
           p.TasksFileTransferRemoveButton})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

  // The housekeeping tick shows the progress, then the end, and logs the failure once.
  FTModule::Test = true;
  // With Test raised, the tick treats a followed transfer as under way and copies this value to
  // the bar. Once it has taken the result, it lowers the flag and sets the bar back to 0.
  FTModule::SetCurrentProgress(40);
  EXPECT_TRUE(serveUntil([&] { return p.TasksFileTransferProgressBar->value() == 40; }, 10000));
  FTModule::HandOverResult({"Fetch News", true, "Login denied (67)"});
  EXPECT_TRUE(serveUntil(
      [&] { return p.TasksFileTransferStatusLabel->text() == "Login denied (67)"; }, 10000));
  EXPECT_FALSE(FTModule::Test);
  EXPECT_EQ(p.TasksFileTransferProgressBar->value(), 0);
  EXPECT_EQ(p.TasksFileTransferRunButton->text(), "Test Run");
  for (QWidget* w : std::initializer_list<QWidget*>{
           p.TasksListBox, p.NewTaskButton, p.DeleteTaskButton, p.TasksURLPathField,
           p.TasksFileTransferRevealButton, p.TasksFileTransferRemoveButton,
           p.TasksFileTransferRunButton})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  const QString errors = QString::fromUtf8(readFile(Logging::ErrorLogPath()));
  EXPECT_EQ(errors.count("Task \"Fetch News\" File Transfer Error: Login denied (67)"), 1);
  EXPECT_FALSE(errors.contains("secret"));

  // Without a local file the released panel keeps Test Run off.
  selectTask(1);
  // Both states are set by direct calls here, without the tick. The release has to look at the
  // selected task again and not just switch everything on, since this one has neither a URL nor a
  // local file.
  p.ShowTransferBusy(false, 0);
  EXPECT_EQ(p.TasksFileTransferStatusLabel->text(), "Downloading");
  p.ShowTransferEnded({"Task Name", true, "Success!"});
  EXPECT_EQ(p.TasksFileTransferStatusLabel->text(), "Success!");
  EXPECT_FALSE(p.TasksFileTransferRunButton->isEnabled());
  EXPECT_FALSE(p.TasksFileTransferRevealButton->isEnabled());
  EXPECT_TRUE(p.DeleteTaskButton->isEnabled());
}

}  // namespace
