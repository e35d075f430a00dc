/*
 * Keeps one unowned pointer to the registered page, null until set, so callers must check it.
 */
#include "tasks/TasksView.h"

namespace TasksModule {

namespace {

TasksView*& view() {
  static TasksView* registered = nullptr;
  return registered;
}

}  // namespace

void SetTasksView(TasksView* registered) { view() = registered; }

TasksView* CurrentTasksView() { return view(); }

}  // namespace TasksModule
