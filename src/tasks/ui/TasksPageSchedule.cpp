// The schedule: enabled, start and stop dates, weekdays, hours and minutes.
#include <QCheckBox>
#include <QPointer>
#include <QSignalBlocker>

#include "platform/Calendar.h"
#include "store/ScopedFlag.h"
#include "tasks/TaskClass.h"
#include "tasks/TaskEditorState.h"
#include "tasks/ui/TasksPage.h"
#include "ui/controls/RowStripes.h"
#include "ui/dialogs/DateTimeWindow.h"

using platform::LocalSeconds;

namespace {

// The date chooser answers the Tasks page under this value.
constexpr int kTaskDates = 2;

// The page as the date chooser's target for task dates.
class TaskDatesTarget : public QObject, public DateChooserTarget {
 public:
  // The page is the QObject parent and deletes this target with itself, which is why a plain page
  // pointer is enough.
  explicit TaskDatesTarget(TasksPage* page) : QObject(page), page_(page) {
    // openDateChooser() finds the target by this name. The class has no Q_OBJECT, so findChild()
    // cannot tell it from the page's other children by type.
    setObjectName(QStringLiteral("TaskDatesTarget"));
    Date_Time_Container::registerTarget(kTaskDates, this);
  }
  ~TaskDatesTarget() override {
    // Unregisters only itself: if another target has taken over the value since, that one must
    // stay registered.
    if (Date_Time_Container::target(kTaskDates) == this)
      Date_Time_Container::registerTarget(kTaskDates, nullptr);
  }
  void DateChosen(bool isStart, const QDate& day) override { page_->DateChosen(isStart, day); }
  void DateRemoved(bool isStart) override { page_->DateRemoved(isStart); }

 private:
  TasksPage* page_;
};

// The hour and minute lists' cells: rows 0, 2, 4 … striped 60 wide, also below the last
// entry.
class TimesDelegate : public ui::HandledCellsDelegate {
 public:
  TimesDelegate(ui::Listbox* list, TasksPage* page) : ui::HandledCellsDelegate(list), page_(page) {}

 protected:
  bool hasPage() const override { return page_; }
  void paintBackground(QPainter& g, int row, int) const override {
    page_->TimesList_CellBackgroundPaint(g, row);
  }
  void paintText(QPainter&, int, int, int) const override {}

 private:
  // The list owns the delegate, not the page, so the pointer is one that turns null when the page
  // goes; hasPage() reports that.
  QPointer<TasksPage> page_;
};

// Carries the stripes on below the last entry, where there are no cells for the delegate to paint.
// It watches the viewport, as that is the widget that receives the list's paint events.
class TimesEmptyRows : public QObject {
 public:
  TimesEmptyRows(ui::Listbox* list, TasksPage* page) : QObject(list), list_(list), page_(page) {
    list_->viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && page_) {
      // 17 is also the stripe height in TimesList_CellBackgroundPaint(). Change both together, or
      // the stripes below the entries no longer line up with those behind them.
      ui::paintEmptyRows(*list_, 17, [this](QPainter& g, int row, int) {
        page_->TimesList_CellBackgroundPaint(g, row);
      });
    }
    // The event goes on to the list, which still has its own entries to paint; returning true
    // would swallow them.
    return false;
  }

 private:
  ui::Listbox* list_;
  QPointer<TasksPage> page_;
};

}  // namespace

// To be called once, after the controls exist: a second call would connect each handler again and
// run it twice per click.
void TasksPage::connectScheduleHandlers() {
  new TaskDatesTarget(this);
  // clicked comes from the user's action and not from setChecked(), so a load that sets the box
  // does not reach the handler.
  connect(TaskEnabledBox, &QCheckBox::clicked, this, &TasksPage::TaskEnabledBox_Action);
  connect(TaskStartTimeButton, &QAbstractButton::clicked, this,
          &TasksPage::TaskStartTimeButton_Action);
  connect(TaskStopTimeButton, &QAbstractButton::clicked, this,
          &TasksPage::TaskStopTimeButton_Action);
  for (size_t i = 0; i < TaskDOTWBox.size(); ++i)
    connect(TaskDOTWBox[i], &QCheckBox::clicked, this, [this, i] { TaskDOTWBox_Action(int(i)); });
  connect(TaskNoDaysButton, &QAbstractButton::clicked, this, &TasksPage::TaskNoDaysButton_Action);
  connect(TaskWeekdaysButton, &QAbstractButton::clicked, this,
          &TasksPage::TaskWeekdaysButton_Action);
  connect(TaskWeekendsButton, &QAbstractButton::clicked, this,
          &TasksPage::TaskWeekendsButton_Action);
  for (ui::Listbox* list : {TaskHourList, TaskMinuteList}) {
    list->setColumnAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    list->setItemDelegate(new TimesDelegate(list, this));
    new TimesEmptyRows(list, this);
  }
  // The connection is to the selection model the list has now. Giving the list another model later
  // would bring a new selection model, and the handler would go quiet.
  connect(TaskHourList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TasksPage::TaskHourList_Change);
  connect(TaskMinuteList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TasksPage::TaskMinuteList_Change);
  connect(TaskHourAddButton, &QAbstractButton::clicked, this, &TasksPage::TaskHourAddButton_Action);
  connect(TaskMinuteAddButton, &QAbstractButton::clicked, this,
          &TasksPage::TaskMinuteAddButton_Action);
  connect(TaskHourRemoveButton, &QAbstractButton::clicked, this,
          &TasksPage::TaskHourRemoveButton_Action);
  connect(TaskMinuteRemoveButton, &QAbstractButton::clicked, this,
          &TasksPage::TaskMinuteRemoveButton_Action);
}

void TasksPage::fillTimeMenus() {
  // The hour menu stands for both, since the two are filled together. From the second call on
  // nothing happens, so the rows the user picked in the menus stay.
  if (TaskHourMenu->listCount() > 0) return;
  for (const auto& [menu, rows] : {std::pair{TaskHourMenu, TaskEditor::HourMenuRows()},
                                   std::pair{TaskMinuteMenu, TaskEditor::MinuteMenuRows()}}) {
    const QSignalBlocker blocker(menu);
    menu->addRows(rows);
    // Row 0 is preselected, so the Add buttons have a row to work with before the user has opened
    // a menu.
    menu->setListIndex(0);
  }
}

void TasksPage::TaskEnabledBox_Action() {
  TaskClass* task = editedTask();
  if (!task) return;
  task->Enabled = TaskEnabledBox->isChecked();
  // The reason depends on Enabled: switching the task off clears the label, switching it on may
  // bring the reason back.
  showWhetherItRuns();
  // The row's text colour follows at once.
  TasksListBox->viewport()->update();
}

void TasksPage::TaskStartTimeButton_Action() { openDateChooser(true); }

void TasksPage::TaskStopTimeButton_Action() { openDateChooser(false); }

void TasksPage::openDateChooser(bool isStart) {
  const TaskClass* task = editedTask();
  if (!task) return;
  const std::optional<double>& date = isStart ? task->StartDate : task->StopDate;
  // A task without this date hands the chooser a null QDate.
  const QDate shown = date ? LocalSeconds::date(*date) : QDate();
  // Registered anew at each opening, as another target may have been put under the same value
  // since the page was built.
  if (auto* target = findChild<TaskDatesTarget*>(QStringLiteral("TaskDatesTarget")))
    Date_Time_Container::registerTarget(kTaskDates, target);
  // The answer comes later, through DateChosen() or DateRemoved(), and the selection may have
  // moved by then. Opened for task 7 and answered while task 9 is shown, the ids differ and the
  // answer is dropped.
  chooserTask_ = task->id;
  ui::BevelButton* button = isStart ? TaskStartTimeButton : TaskStopTimeButton;
  DateTimeWindow::OpenBeside(page_->window(), button, shown, isStart, kTaskDates);
}

// With 5 March chosen, a start is stored as 5 March 00:00:00 and a stop as 5 March 23:59:59. The
// same day picked for both therefore spans that whole day and not a single moment.
void TasksPage::DateChosen(bool isStart, const QDate& day) {
  TaskClass* task = editedTask();
  if (!task || task->id != chooserTask_) return;
  // A start counts from the day's first second, a stop up to its last.
  const QTime time = isStart ? QTime(0, 0, 0) : QTime(23, 59, 59);
  (isStart ? task->StartDate : task->StopDate) = LocalSeconds::from(day, time);
  ui::BevelButton* button = isStart ? TaskStartTimeButton : TaskStopTimeButton;
  // Only this button's caption is renewed; the rest of the editor does not depend on the date,
  // apart from the label set next.
  button->setText(TaskEditor::DateCaption(LocalSeconds::from(day), isStart));
  showWhetherItRuns();
}

void TasksPage::DateRemoved(bool isStart) {
  TaskClass* task = editedTask();
  if (!task || task->id != chooserTask_) return;
  (isStart ? task->StartDate : task->StopDate).reset();
  ui::BevelButton* button = isStart ? TaskStartTimeButton : TaskStopTimeButton;
  // An empty date gives the caption for "no date", so the button matches the field just reset.
  button->setText(TaskEditor::DateCaption(std::nullopt, isStart));
  showWhetherItRuns();
}

// The index is not needed, as the flags are gathered from all the boxes.
void TasksPage::TaskDOTWBox_Action(int) { TaskDayoftheWeekBoxes(); }

// Sets all the boxes silently first and stores the result once, so the task never holds a
// half-changed week.
void TasksPage::setWeekdayBoxes(const std::array<bool, 7>& days) {
  {
    // The inner block matters: the flag has to be released before TaskDayoftheWeekBoxes() runs.
    // Were it still set, editedTask() would give none and the new days would show in the boxes but
    // not reach the task.
    const ScopedFlag changing(TasksListBoxChanging);
    for (size_t i = 0; i < TaskDOTWBox.size(); ++i) {
      const QSignalBlocker blocker(TaskDOTWBox[i]);
      TaskDOTWBox[i]->setChecked(days[i]);
    }
  }
  // One update with all seven flags.
  TaskDayoftheWeekBoxes();
}

namespace {

TaskEditor::Days daysOf(const std::array<QCheckBox*, 7>& boxes) {
  TaskEditor::Days days{};
  for (size_t i = 0; i < boxes.size(); ++i) days[i] = boxes[i]->isChecked();
  return days;
}

// Rebuilds the rows from the cells, so the list itself is the source for each edit. The number
// comes from cell 1; a cell that holds no number would count as 0.
TaskEditor::TimeRows rowsOf(const ui::Listbox* list) {
  TaskEditor::TimeRows rows;
  for (int row = 0; row < list->listCount(); ++row)
    rows.push_back({list->cell(row, 0), list->cell(row, 1).toInt()});
  return rows;
}

}  // namespace

void TasksPage::TaskNoDaysButton_Action() { setWeekdayBoxes(TaskEditor::NoDays()); }

void TasksPage::TaskWeekdaysButton_Action() {
  // The boxes as they stand go in, so the result can build on days already ticked, whereas
  // NoDays() takes no input.
  setWeekdayBoxes(TaskEditor::WithWeekdays(daysOf(TaskDOTWBox)));
}

void TasksPage::TaskWeekendsButton_Action() {
  setWeekdayBoxes(TaskEditor::WithWeekends(daysOf(TaskDOTWBox)));
}

void TasksPage::TaskHourList_Change() { timesListChange(true); }

void TasksPage::TaskMinuteList_Change() { timesListChange(false); }

void TasksPage::TaskHourAddButton_Action() { addTime(true); }

void TasksPage::TaskMinuteAddButton_Action() { addTime(false); }

void TasksPage::TaskHourRemoveButton_Action() { removeTime(true); }

void TasksPage::TaskMinuteRemoveButton_Action() { removeTime(false); }

namespace {

// What differs between the hour and the minute side. The member pointer lets addTime(),
// removeTime() and timesListChange() write Hour or Minute with the same code.
struct Times {
  ui::PopupMenu* menu;
  ui::Listbox* list;
  ui::BevelButton* remove;
  QString TaskClass::*field;
};

Times timesOf(const TasksPage& page, bool hours) {
  if (hours)
    return {page.TaskHourMenu, page.TaskHourList, page.TaskHourRemoveButton, &TaskClass::Hour};
  return {page.TaskMinuteMenu, page.TaskMinuteList, page.TaskMinuteRemoveButton,
          &TaskClass::Minute};
}

// The list shows the edit's rows; its selection handler then follows the selected row.
void showEdit(const Times& times, const TaskEditor::TimesEdit& edit) {
  std::vector<QStringList> rows;
  for (const TaskEditor::TimeRow& row : edit.rows)
    rows.push_back({row.text, QString::number(row.value)});
  // Not blocked, unlike setTimes() in a load: this is the user's edit, and the selection handler
  // may store the rows again. The rows go in before the selection because edit.selected counts in
  // the new rows.
  times.list->replaceRows(std::move(rows));
  // Off first; selecting a row below runs timesListChange(), which switches it on again. With
  // edit.selected at -1 nothing is selected and the button stays off.
  times.remove->setEnabled(false);
  if (edit.selected >= 0) times.list->setListIndex(edit.selected);
}

}  // namespace

void TasksPage::addTime(bool hours) {
  TaskClass* task = editedTask();
  if (!task) return;
  const Times times = timesOf(*this, hours);
  const int row = times.menu->listIndex();
  // A menu without a selection passes row -1 and an empty text. When no edit comes back, neither
  // the task nor the list is touched.
  const auto edit = TaskEditor::AddTimeRow(rowsOf(times.list), row,
                                           row >= 0 ? times.menu->rowText(row) : QString());
  if (!edit) return;
  // Stored here and not left to the selection handler, which runs only if the selection really
  // changes.
  task->*times.field = edit->field;
  showEdit(times, *edit);
  showWhetherItRuns();
}

void TasksPage::removeTime(bool hours) {
  TaskClass* task = editedTask();
  if (!task) return;
  const Times times = timesOf(*this, hours);
  // The selected row may be -1; as in addTime(), no edit back means nothing to do.
  const auto edit = TaskEditor::RemoveTimeRow(rowsOf(times.list), times.list->listIndex());
  if (!edit) return;
  task->*times.field = edit->field;
  showEdit(times, *edit);
  showWhetherItRuns();
}

void TasksPage::timesListChange(bool hours) {
  TaskClass* task = editedTask();
  if (!task) return;
  const Times times = timesOf(*this, hours);
  times.remove->setEnabled(times.list->listIndex() >= 0);
  // A change of selection also stores the list's values, not just the button's state. The rows
  // must therefore be complete whenever a selection signal can get through.
  task->*times.field = TaskEditor::JoinedValues(rowsOf(times.list));
  showWhetherItRuns();
}

void TasksPage::TimesList_CellBackgroundPaint(QPainter& g, int row) const {
  // The rectangle starts at 0, 0, so the painter must already be moved to the row. The row number
  // only decides the stripe.
  ui::paintRowStripe(g, row, QRect(0, 0, 60, 17), ui::isDarkAppearance());
}
