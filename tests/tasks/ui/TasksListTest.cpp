#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <memory>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/Stores.h"
#include "support/FileSizeLimit.h"
#include "support/WindowManagerDisplay.h"
#include "tasks/TaskSaves.h"
#include "tasks/ui/TasksWindowFixture.h"
#include "ui/dialogs/SureDialog.h"

// The task list on the real window: New, renaming in place, Delete with its question, the
// header that never sorts, and a dragged row that renumbers the task files.
namespace {

class TasksList : public TasksWindowTest {
 protected:
  void SetUp() override {
    TasksWindowTest::SetUp();
    for (const char* name : {"A", "B", "C", "D"}) addTask(name);
    openTasks();
  }
  static void answerSure(bool ok, QString* question = nullptr) {
    answerModal<SureDialog>([ok, question](SureDialog* dialog) {
      if (question) *question = dialog->StaticText1->text();
      (ok ? dialog->PushButton1 : dialog->PushButton2)->click();
    });
  }
  // The task files once the saves started so far have ended (a drag's runs on the worker).
  QStringList files() const {
    TasksModule::WaitForTaskSaves();
    return QDir(tasksFolder()).entryList(QDir::Files, QDir::Name);
  }
  // The list's open cell editor; one closed before is deleted first, so it is never taken
  // for the new one.
  static QLineEdit* openEditor() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QLineEdit* editor : page().TasksListBox->viewport()->findChildren<QLineEdit*>())
      if (editor->isVisible()) return editor;
    return nullptr;
  }
};

TEST_F(TasksList, newPutsAnOpenRowAtTheTopWhoseTypedNameIsItsTask) {
  TasksPage& p = page();
  selectTask(2);
  QTest::mouseClick(p.NewTaskButton, Qt::LeftButton);
  EXPECT_EQ(rowNames(), QStringList({"Task Name", "A", "B", "C", "D"}));
  EXPECT_EQ(taskNames(), rowNames());
  EXPECT_EQ(p.TasksListBox->listIndex(), 0);
  EXPECT_EQ(TasksModule::SelectedTask, TasksModule::Tasks[0]);
  // The new task loads as a new task does.
  EXPECT_TRUE(p.TaskEnabledBox->isChecked());
  // Its hours start at "Every", as the hour menu shows, so the task can run.
  ASSERT_EQ(p.TaskHourList->listCount(), 1);
  EXPECT_EQ(p.TaskHourList->cell(0, 0), "Every");
  EXPECT_EQ(TasksModule::Tasks[0]->Hour, "0");
  // What it still lacks to run is said on the page, and goes as it is chosen.
  EXPECT_EQ(p.TaskNeverRunsLabel->text(),
            "This task never runs: it has nothing to do; no minute is chosen; no day is "
            "ticked.");
  QTest::keyClicks(p.TaskShellEdit, "true");
  p.TaskMinuteMenu->setListIndex(0);
  QTest::mouseClick(p.TaskMinuteAddButton, Qt::LeftButton);
  EXPECT_EQ(p.TaskNeverRunsLabel->text(), "This task never runs: no day is ticked.");
  QTest::mouseClick(p.TaskWeekdaysButton, Qt::LeftButton);
  EXPECT_EQ(p.TaskNeverRunsLabel->text(), "");
  // Its name is open for typing.
  QLineEdit* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Hourly News");
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor hands its text over on the next turn of the event loop.
  EXPECT_TRUE(serveUntil([] { return TasksModule::Tasks[0]->Name == "Hourly News"; }, 30000));
  EXPECT_EQ(p.TasksListBox->cell(0, 0), "Hourly News");
  // Nothing is written by New or a rename.
  EXPECT_TRUE(files().isEmpty());

  // A name emptied in place stays empty; the other tasks keep theirs.
  p.TasksListBox->edit(p.TasksListBox->model()->index(3, 0));
  editor = openEditor();
  ASSERT_NE(editor, nullptr);
  editor->clear();
  QTest::keyClick(editor, Qt::Key_Return);
  serveUntil([] { return TasksModule::Tasks[3]->Name.isEmpty(); }, 30000);
  EXPECT_EQ(taskNames(), QStringList({"Hourly News", "A", "B", "", "D"}));
}

TEST_F(TasksList, deleteAsksThenMovesTheSelectionUp) {
  TasksPage& p = page();
  QString question;
  // Cancel changes nothing.
  selectTask(3);
  answerSure(false, &question);
  QTest::mouseClick(p.DeleteTaskButton, Qt::LeftButton);
  EXPECT_EQ(question, "Are you sure you want to remove the selected Task?");
  EXPECT_EQ(taskNames(), QStringList({"A", "B", "C", "D"}));
  EXPECT_EQ(p.TasksListBox->listIndex(), 3);

  struct Case {
    int row;
    QStringList left;
    int selected;
  };
  const Case cases[] = {
      {3, {"A", "B", "C"}, 2},
      {0, {"B", "C"}, 0},
      {1, {"B"}, 0},
      {0, {}, -1},
  };
  for (const Case& c : cases) {
    selectTask(c.row);
    answerSure(true);
    QTest::mouseClick(p.DeleteTaskButton, Qt::LeftButton);
    EXPECT_EQ(taskNames(), c.left) << c.row;
    EXPECT_EQ(rowNames(), c.left) << c.row;
    EXPECT_EQ(p.TasksListBox->listIndex(), c.selected) << c.row;
    EXPECT_EQ(TasksModule::SelectedTask != nullptr, c.selected >= 0) << c.row;
  }
  EXPECT_FALSE(p.DeleteTaskButton->isEnabled());
  EXPECT_FALSE(p.FileTransferGroupBox->isEnabled());
}

// The page says why a selected task never runs: the menus' last entries and a stop on
// the day it starts still run; an entry past them, a passed stop, a stop before the start
// do not.
TEST_F(TasksList, theNeverRunsLineNamesOnlyWhatKeepsTheTaskFromRunning) {
  TasksPage& p = page();
  const double nextYear =
      platform::LocalSeconds::from(QDate(QDate::currentDate().year() + 1, 6, 1));
  const struct {
    const char* what;
    std::function<void(TaskClass&)> change;
    QString shown;
  } cases[] = {
      {"every hour and minute", [](TaskClass&) {}, ""},
      {"the last hour", [](TaskClass& t) { t.Hour = "24"; }, ""},
      {"past the last hour", [](TaskClass& t) { t.Hour = "25"; },
       "This task never runs: no hour is chosen."},
      {"the last minute", [](TaskClass& t) { t.Minute = "60"; }, ""},
      {"past the last minute", [](TaskClass& t) { t.Minute = "61"; },
       "This task never runs: no minute is chosen."},
      {"a stop yesterday",
       [](TaskClass& t) {
         t.StopDate = platform::LocalSeconds::from(QDate::currentDate().addDays(-1));
       },
       "This task never runs: its stop date has passed."},
      {"a stop at its start", [nextYear](TaskClass& t) { t.StartDate = t.StopDate = nextYear; },
       ""},
      {"a stop before its start",
       [nextYear](TaskClass& t) {
         t.StartDate = nextYear;
         t.StopDate = nextYear - 60;
       },
       "This task never runs: it stops before it starts."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TaskClass& task = *TasksModule::Tasks[0];
    task.Enabled = true;
    task.ShellText = "true";
    task.Hour = task.Minute = "0";
    task.DOTW = "1111111";
    task.StartDate.reset();
    task.StopDate.reset();
    c.change(task);
    selectTask(1);
    selectTask(0);
    EXPECT_EQ(p.TaskNeverRunsLabel->text(), c.shown);
  }
}

TEST_F(TasksList, theHeaderNeverSortsTheRows) {
  TasksPage& p = page();
  std::swap(TasksModule::Tasks[0], TasksModule::Tasks[3]);
  p.ShowTasks();
  const QStringList order = {"D", "B", "C", "A"};
  ASSERT_EQ(rowNames(), order);
  QHeaderView* header = p.TasksListBox->header();
  for (int i = 0; i < 2; ++i)
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
  EXPECT_EQ(rowNames(), order);
  EXPECT_EQ(taskNames(), order);
}

TEST_F(TasksList, aDraggedRowMovesItsTaskAndRenumbersTheFiles) {
  TasksPage& p = page();
  selectTask(3);
  // D dropped before the first row.
  EXPECT_TRUE(p.TasksListBox_DragReorderRows(0));
  EXPECT_EQ(rowNames(), QStringList({"D", "A", "B", "C"}));
  EXPECT_EQ(taskNames(), rowNames());
  EXPECT_EQ(p.TasksListBox->listIndex(), 0);
  EXPECT_EQ(TasksModule::SelectedTask->Name, "D");
  EXPECT_EQ(files(), QStringList({"001 - D", "002 - A", "003 - B", "004 - C"}));
  // A dropped where it stands moves nothing.
  selectTask(1);
  EXPECT_FALSE(p.TasksListBox_DragReorderRows(1));
  EXPECT_TRUE(p.TasksListBox_DragReorderRows(3));
  EXPECT_EQ(files(), QStringList({"001 - D", "002 - B", "003 - C", "004 - A"}));

  // A drag from elsewhere (no source in this list) is refused and moves nothing.
  QMimeData data;
  data.setText("B");
  const QPoint at = p.TasksListBox->visualRect(p.TasksListBox->model()->index(0, 0)).center();
  QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(p.TasksListBox->viewport(), &drop);
  EXPECT_EQ(rowNames(), QStringList({"D", "B", "C", "A"}));
}

// The list's own drag, as the page receives it: the drop comes to the list's viewport
// while the drag is under way (on a real display, where a drag runs until it ends), and
// moves the task through the list's events. The drag then ends by Escape.
TEST_F(TasksList, aRowDroppedOnTheListWhileItsDragRunsMovesItsTask) {
  if (WindowManagerDisplay::runsInAChildUnderAWindowManager()) return;
  TasksPage& p = page();
  ui::Listbox* list = p.TasksListBox;
  QWidget* window = list->window();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 30000));
  selectTask(3);
  const auto rows = [list] {
    return list->model()->mimeData(list->selectionModel()->selectedIndexes());
  };

  bool dropped = false, accepted = false;
  QTimer drop;
  drop.setInterval(0);
  QObject::connect(&drop, &QTimer::timeout, list, [&] {
    if (!dropped) {
      dropped = true;
      // D on the upper half of the first row.
      const QRect first = list->visualRect(list->model()->index(0, 0));
      const QPoint at(first.center().x(), first.top() + 2);
      const std::unique_ptr<QMimeData> data(rows());
      QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
      QApplication::sendEvent(list->viewport(), &enter);
      QDropEvent event(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, {});
      QApplication::sendEvent(list->viewport(), &event);
      accepted = event.isAccepted();
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
    QApplication::sendEvent(window->windowHandle(), &escape);
  });
  drop.start();
  auto* drag = new QDrag(list);
  drag->setMimeData(rows());
  drag->exec(Qt::MoveAction);
  drop.stop();
  ASSERT_TRUE(dropped);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(rowNames(), QStringList({"D", "A", "B", "C"}));
  EXPECT_EQ(taskNames(), rowNames());
  EXPECT_EQ(TasksModule::SelectedTask->Name, "D");
  EXPECT_EQ(files(), QStringList({"001 - D", "002 - A", "003 - B", "004 - C"}));
}

// A drag saves at once, a rename at File > Save: on a full disk, or with a folder where a new
// file goes, every old task file stays as it was and the log names the file and why.
TEST_F(TasksList, aSaveThatCannotBeWrittenAfterADragOrARenameKeepsEveryTaskFile) {
  store::RegisterStore(
      QStringLiteral("tasks"),
      [] {
        return store::StoreResult{Module1::ReadTasks(), {}};
      },
      [] {
        return store::StoreResult{Module1::SaveTasks(), {}};
      });
  const QString tasks = tasksFolder();
  // Each file is larger than the full disk's limit; the log stays below it.
  for (const auto& task : TasksModule::Tasks) task->ShellText = "echo " + QString(6000, u'x');
  const auto contents = [&tasks] {
    QMap<QString, QByteArray> files;
    for (const QString& name :
         QDir(tasks).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
      files[name] = QFileInfo(tasks + "/" + name).isDir() ? QByteArray("<folder>")
                                                          : readFile(tasks + "/" + name);
    return files;
  };
  struct Case {
    const char* what;
    bool drag;
    bool fullDisk;
    const char* inTheWay;  // a folder made where the save's new file goes
    QStringList newFiles;
  };
  const Case cases[] = {
      {"a drag on a full disk", true, true, nullptr, {"001 - D", "002 - A", "003 - B", "004 - C"}},
      {"a drag onto a folder",
       true,
       false,
       "001 - D",
       {"001 - D", "002 - A", "003 - B", "004 - C"}},
      {"a rename on a full disk",
       false,
       true,
       nullptr,
       {"001 - A", "002 - Bee", "003 - C", "004 - D"}},
      {"a rename onto a folder",
       false,
       false,
       "002 - Bee",
       {"001 - A", "002 - Bee", "003 - C", "004 - D"}},
  };
  TasksPage& p = page();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The four tasks in their first order, saved.
    std::sort(TasksModule::Tasks.begin(), TasksModule::Tasks.end(),
              [](const auto& a, const auto& b) { return a->Name.left(1) < b->Name.left(1); });
    TasksModule::Tasks[1]->Name = "B";
    p.ShowTasks();
    ASSERT_TRUE(Module1::SaveTasks());
    ASSERT_TRUE(QFile::resize(Logging::ErrorLogPath(), 0) ||
                !QFileInfo::exists(Logging::ErrorLogPath()));
    if (c.inTheWay) ASSERT_TRUE(QDir().mkpath(tasks + "/" + c.inTheWay));
    const QMap<QString, QByteArray> before = contents();
    if (c.drag) {
      selectTask(3);
      std::optional<FileSizeLimit> limit;
      if (c.fullDisk) limit.emplace(4096);
      EXPECT_TRUE(p.TasksListBox_DragReorderRows(0));
    } else {
      selectTask(1);
      p.TasksListBox->edit(p.TasksListBox->model()->index(1, 0));
      QLineEdit* editor = openEditor();
      ASSERT_NE(editor, nullptr);
      editor->selectAll();
      QTest::keyClicks(editor, "Bee");
      QTest::keyClick(editor, Qt::Key_Return);
      ASSERT_TRUE(serveUntil([] { return TasksModule::Tasks[1]->Name == "Bee"; }, 30000));
      std::optional<FileSizeLimit> limit;
      if (c.fullDisk) limit.emplace(4096);
      saveFromMenu();
    }
    EXPECT_EQ(contents(), before);
    const QString log = QString::fromUtf8(readFile(Logging::ErrorLogPath()));
    EXPECT_TRUE(log.contains(c.newFiles[c.drag ? 0 : 1]) && log.contains("not saved"))
        << log.toStdString();

    // Once the way is clear, the next save leaves exactly the new set.
    if (c.inTheWay) ASSERT_TRUE(QDir(tasks + "/" + c.inTheWay).removeRecursively());
    ASSERT_TRUE(saveFromMenu());
    EXPECT_EQ(contents().keys(), c.newFiles);
  }
}

}  // namespace
