// The task list: its rows, painting, renaming in place, reordering by drag, and the New,
// Delete and Run Now commands.
#include <QAbstractItemModel>
#include <QDropEvent>
#include <QPointer>
#include <QSignalBlocker>

#include "store/Stores.h"
#include "tasks/TaskClass.h"
#include "tasks/ui/TasksPage.h"
#include "ui/controls/RowStripes.h"
#include "ui/dialogs/DateTimeWindow.h"
#include "ui/dialogs/SureDialog.h"

namespace {

const QColor kDisabledTask(0x99, 0x99, 0x99);

// The task list's cells, painted by the page; an edited name reaches the page once the
// editor hands it to the row.
class TaskListDelegate : public ui::HandledCellsDelegate {
 public:
  TaskListDelegate(ui::Listbox* list, TasksPage* page)
      : ui::HandledCellsDelegate(list), page_(page) {}

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    ui::HandledCellsDelegate::setModelData(editor, model, index);
    if (page_) page_->TasksListBox_CellTextChange(index.row(), index.column());
  }

 protected:
  bool hasPage() const override { return page_; }
  void paintBackground(QPainter& g, int row, int column) const override {
    page_->TasksListBox_CellBackgroundPaint(g, row, column);
  }
  void paintText(QPainter& g, int row, int column, int) const override {
    page_->TasksListBox_CellTextPaint(g, row, column);
  }

 private:
  QPointer<TasksPage> page_;
};

// The drop of the list's own dragged row, which the page moves itself together with its
// task (Qt would insert a copy and remove the original, out of step with the tasks). Drags
// from elsewhere are refused.
class TaskListEvents : public QObject {
 public:
  TaskListEvents(ui::Listbox* list, TasksPage* page) : QObject(list), list_(list), page_(page) {
    list_->viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        if (page_ && ui::ownRowsDrag(*list_, *move)) return false;
        move->ignore();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        bool moved = false;
        if (page_ && ui::ownRowsDrag(*list_, *drop)) {
          const int before = ui::dropRow(*list_, drop->position().toPoint());
          moved = page_->TasksListBox_DragReorderRows(
              ui::moveTarget(before, list_->selectedRowNumbers()));
        }
        ui::endOwnDrop(*list_, drop, moved);
        return true;
      }
      default: return false;
    }
  }

 private:
  ui::Listbox* list_;
  QPointer<TasksPage> page_;
};

// The row of a task: its name, the empty second column, the task's id as the tag; the
// name can be edited in place.
void setTaskRow(ui::Listbox* list, int row, const TaskClass& task) {
  list->setRowTag(row, task.id);
  if (QStandardItem* name = list->items()->item(row, 0))
    name->setFlags(name->flags() | Qt::ItemIsEditable);
}

}  // namespace

void TasksPage::connectListHandlers() {
  TasksListBox->setItemDelegate(new TaskListDelegate(TasksListBox, this));
  new TaskListEvents(TasksListBox, this);
  // The name is edited in place on the selected row.
  TasksListBox->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed);
  // The row order is the task order: the header never sorts.
  TasksListBox->setSortingEnabled(false);
  connect(TasksListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TasksPage::TasksListBox_Change);
  connect(NewTaskButton, &QAbstractButton::clicked, this, &TasksPage::NewTaskButton_Action);
  connect(DeleteTaskButton, &QAbstractButton::clicked, this, &TasksPage::DeleteTaskButton_Action);
  connect(TaskRunButton, &QAbstractButton::clicked, this, &TasksPage::TaskRunButton_Action);
}

TaskClass* TasksPage::taskOfRow(int row) const {
  if (row < 0 || row >= TasksListBox->listCount()) return nullptr;
  return TasksModule::TaskWithId(TasksListBox->rowTag(row).toInt()).get();
}

TaskClass* TasksPage::editedTask() const {
  if (TasksListBoxChanging || TasksListBox->selectedCount() != 1) return nullptr;
  return TasksModule::SelectedTask.get();
}

void TasksPage::ShowTasks() {
  std::vector<QStringList> rows;
  rows.reserve(TasksModule::Tasks.size());
  for (const auto& task : TasksModule::Tasks) rows.push_back({task->Name, QString()});
  TasksListBox->replaceRows(std::move(rows));
  for (int row = 0; row < int(TasksModule::Tasks.size()); ++row)
    setTaskRow(TasksListBox, row, *TasksModule::Tasks[row]);
  TasksListBoxSelChange();
}

void TasksPage::TasksListBox_Change() {
  // A chooser opened for the task selected before closes with the change.
  DateTimeWindow::CloseFrontmost();
  TasksListBoxSelChange();
}

void TasksPage::TasksListBox_CellTextChange(int row, int column) {
  if (column != 0) return;
  // The edited row's own task, selected or not.
  if (TaskClass* task = taskOfRow(row)) task->Name = TasksListBox->cell(row, 0);
}

void TasksPage::TasksListBox_CellBackgroundPaint(QPainter& g, int row, int) const {
  ui::paintRowStripe(g, row, QRect(0, 0, 4000, 17), ui::isDarkAppearance());
}

void TasksPage::TasksListBox_CellTextPaint(QPainter& g, int row, int) const {
  const TaskClass* task = taskOfRow(row);
  if (!task) return;
  if (!task->Enabled) {
    g.setPen(kDisabledTask);
  } else if (TasksListBox->selected(row)) {
    g.setPen(TasksListBox->palette().color(QPalette::HighlightedText));
  } else {
    g.setPen(ui::isDarkAppearance() ? Qt::white : Qt::black);
  }
}

bool TasksPage::TasksListBox_DragReorderRows(int target) {
  const int row = TasksListBox->listIndex();
  const int count = int(TasksModule::Tasks.size());
  if (row < 0 || row >= count || TasksListBox->listCount() != count) return false;
  const int to = std::clamp(target, 0, count - 1);
  if (to == row) return false;
  // The task and its row move in one step.
  std::shared_ptr<TaskClass> task = TasksModule::Tasks[row];
  TasksModule::Tasks.erase(TasksModule::Tasks.begin() + row);
  TasksModule::Tasks.insert(TasksModule::Tasks.begin() + to, task);
  {
    // The same task stays selected: no load while its row moves.
    const QSignalBlocker blocker(TasksListBox->selectionModel());
    const int landed = TasksListBox->moveRowsTo({row}, to);
    TasksListBox->selectRowRangeQuietly(landed, landed);
  }
  // The files are renumbered in the new order at once.
  const QString store = QStringLiteral("tasks");
  if (store::StoreRegistered(store))
    store::SaveStores({store});
  else
    Module1::StartTaskSave();
  return true;
}

void TasksPage::NewTaskButton_Action() {
  auto task = std::make_shared<TaskClass>();
  // Its hours start at "Every", the hour menu's first row, so that choosing minutes and
  // days is enough for it to run.
  task->Hour = QStringLiteral("0");
  TasksModule::Tasks.insert(TasksModule::Tasks.begin(), task);
  TasksListBox->insertRow(0, {task->Name, QString()});
  setTaskRow(TasksListBox, 0, *task);
  // The new task is selected and its name opened for typing.
  TasksListBox->setListIndex(0);
  TasksListBox->edit(TasksListBox->model()->index(0, 0));
}

void TasksPage::DeleteTaskButton_Action() {
  const int row = TasksListBox->listIndex();
  if (row < 0) return;
  if (!SureDialog::Ask(page_->window(),
                       QStringLiteral("Are you sure you want to remove the selected Task?")))
    return;
  // The selection may have gone while the question was open.
  const TaskClass* task = taskOfRow(row);
  if (!task || TasksListBox->listIndex() != row) return;
  const int id = task->id;
  std::erase_if(TasksModule::Tasks, [id](const auto& t) { return t->id == id; });
  TasksListBox->removeRow(row);
  if (TasksListBox->listCount() > 0)
    TasksListBox->setListIndex(std::max(0, row - 1));
  else
    TasksListBoxSelChange();
}

void TasksPage::TaskRunButton_Action() {
  // Neither the schedule nor Enabled is asked: the task runs once, now.
  if (TasksListBox->listIndex() < 0 || !TasksModule::SelectedTask) return;
  TasksModule::SelectedTask->ExecuteTask(true);
}
