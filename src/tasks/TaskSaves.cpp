#include "tasks/TaskSaves.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <deque>
#include <memory>
#include <utility>

#include "store/SaveWorker.h"

namespace TasksModule {

namespace {

// The saves run on one long-lived worker, in the order asked; their results come back to
// the asking thread in that order.
class TaskSaver {
 public:
  static TaskSaver& instance() {
    static TaskSaver saver;
    return saver;
  }

  // False once the application is ending (or when there is none): the caller saves itself.
  bool queue(TaskSaveJob job, TaskSaveDone done) {
    return worker_.queue([this, job = std::move(job), done = std::move(done)] { run(job, done); });
  }

  void wait() {
    worker_.wait();
    deliver();
  }

 private:
  // On the worker.
  void run(const TaskSaveJob& job, const TaskSaveDone& done) {
    store::FileSetResult result = job();
    {
      const QMutexLocker lock(&mutex_);
      finished_.emplace_back(done, std::move(result));
    }
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app, [this] { deliver(); }, Qt::QueuedConnection);
  }

  // On the asking thread: the results of the saves that ended, in order.
  void deliver() {
    for (;;) {
      std::pair<TaskSaveDone, store::FileSetResult> next;
      {
        const QMutexLocker lock(&mutex_);
        if (finished_.empty()) return;
        next = std::move(finished_.front());
        finished_.pop_front();
      }
      if (next.first) next.first(next.second);
    }
  }

  QMutex mutex_;
  std::deque<std::pair<TaskSaveDone, store::FileSetResult>> finished_;
  // Last, so that it stops before the results it feeds go; the application's end
  // delivers the last results.
  store::SaveWorker worker_{QStringLiteral("task saves"), [this] { deliver(); }};
};

}  // namespace

void QueueTaskSave(TaskSaveJob job, TaskSaveDone done) {
  if (TaskSaver::instance().queue(job, done)) return;
  const store::FileSetResult result = job();
  if (done) done(result);
}

void WaitForTaskSaves() { TaskSaver::instance().wait(); }

}  // namespace TasksModule
