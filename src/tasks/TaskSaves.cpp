#include "tasks/TaskSaves.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>
#include <deque>
#include <memory>
#include <utility>

namespace TasksModule {

namespace {

// One long-lived worker thread; its event queue keeps the saves in the order asked.
class TaskSaver {
 public:
  static TaskSaver& instance() {
    static TaskSaver saver;
    return saver;
  }

  // False once the application is ending (or when there is none): the caller saves itself.
  bool queue(TaskSaveJob job, TaskSaveDone done) {
    if (!start()) return false;
    {
      const QMutexLocker lock(&mutex_);
      ++running_;
    }
    QMetaObject::invokeMethod(
        worker_, [this, job = std::move(job), done = std::move(done)] { run(job, done); },
        Qt::QueuedConnection);
    return true;
  }

  void wait() {
    {
      QMutexLocker lock(&mutex_);
      while (running_ > 0) idle_.wait(&mutex_);
    }
    deliver();
  }

  // The application's end: the saves in flight finish before the process goes.
  void stop() {
    if (!worker_) return;
    // A save asked from here on (by an outcome's handler, say) runs at once, in its caller.
    stopped_ = true;
    wait();
    worker_->deleteLater();
    worker_ = nullptr;
    thread_.quit();
    thread_.wait();
  }

 private:
  bool start() {
    if (stopped_) return false;
    if (worker_) return true;
    if (!QCoreApplication::instance()) return false;
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    thread_.setObjectName(QStringLiteral("task saves"));
    thread_.start();
    qAddPostRoutine(&stopAtExit);
    return true;
  }

  // On the worker.
  void run(const TaskSaveJob& job, const TaskSaveDone& done) {
    store::FileSetResult result = job();
    {
      const QMutexLocker lock(&mutex_);
      finished_.emplace_back(done, std::move(result));
      --running_;
      idle_.wakeAll();
    }
    QMetaObject::invokeMethod(
        qApp, [this] { deliver(); }, Qt::QueuedConnection);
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

  static void stopAtExit() { instance().stop(); }

  QThread thread_;
  QObject* worker_ = nullptr;
  bool stopped_ = false;
  QMutex mutex_;
  QWaitCondition idle_;
  int running_ = 0;
  std::deque<std::pair<TaskSaveDone, store::FileSetResult>> finished_;
};

}  // namespace

void QueueTaskSave(TaskSaveJob job, TaskSaveDone done) {
  if (TaskSaver::instance().queue(job, done)) return;
  const store::FileSetResult result = job();
  if (done) done(result);
}

void WaitForTaskSaves() { TaskSaver::instance().wait(); }

}  // namespace TasksModule
