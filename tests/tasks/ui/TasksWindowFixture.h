#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <memory>

#include "library/PopulateMenus.h"
#include "store/SystemServices.h"
#include "support/PageHarness.h"
#include "support/ProgramsWindow.h"
#include "tasks/TaskClass.h"
#include "tasks/ui/TasksPage.h"

// The main window on a test station with tasks in memory, showing the Tasks page.
class TasksWindowTest : public ProgramsWindowTest {
 protected:
  void SetUp() override {
    ProgramsWindowTest::SetUp();
    for (const char* name : {"Backup.sh", "News.sh"})
      ASSERT_TRUE(writeFile(scripts() + "/" + name, "#!/bin/sh\n"));
  }

  QString scripts() const { return musicFolder() + "/Scripts"; }
  QString tasksFolder() const { return preferencesFolder() + "/Tasks"; }

  // A task as a test needs it, after the others.
  static std::shared_ptr<TaskClass> addTask(const QString& name) {
    auto task = std::make_shared<TaskClass>();
    task->Name = name;
    TasksModule::Tasks.push_back(task);
    return task;
  }
  // Opens the window on the Tasks page, lists the tasks and fills the script menus.
  TasksPage& openTasks() {
    openPrograms();
    Module1::RescanScripts();
    Module1::PopulateMenus();
    ProgramList::instance().ViewTasks();
    page().ShowTasks();
    return page();
  }
  static TasksPage& page() { return *ProgramList::instance().tasksPage(); }
  static void selectTask(int row) { selectRows(page().TasksListBox, {row}); }
  static QStringList rowNames() {
    QStringList names;
    for (int row = 0; row < page().TasksListBox->listCount(); ++row)
      names << page().TasksListBox->cell(row, 0);
    return names;
  }
  static QStringList taskNames() {
    QStringList names;
    for (const auto& task : TasksModule::Tasks) names << task->Name;
    return names;
  }
  static QStringList timeRows(const ui::Listbox* list) {
    QStringList rows;
    for (int row = 0; row < list->listCount(); ++row)
      rows << list->cell(row, 0).replace(QChar(0x202F), u' ') + "=" + list->cell(row, 1);
    return rows;
  }
  static bool picture(const QString& name) {
    return grabScreen(&ProgramList::instance(), "page-7-tasks-" + name + ".png");
  }
};
