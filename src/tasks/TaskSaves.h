#pragma once

#include <functional>

#include "store/FileSet.h"

// The Tasks folder's saves on a worker thread of their own: the disk syncs never hold the
// window's thread, the saves run one after another in the order they were asked, and each
// result comes back to the thread that asked.
namespace TasksModule {

using TaskSaveJob = std::function<store::FileSetResult()>;
using TaskSaveDone = std::function<void(const store::FileSetResult&)>;

// Runs `job` on the worker after every save asked before it; `done` then runs on the
// asking thread's event loop with its result. Without an application object (or once it
// is ending) both run at once, here.
void QueueTaskSave(TaskSaveJob job, TaskSaveDone done);

// Waits until every queued save has ended and runs their `done`s, in order. The end of
// the application waits the same way, so no save is lost on quit.
void WaitForTaskSaves();

}  // namespace TasksModule
