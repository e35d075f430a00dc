#include "store/SaveWorker.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <algorithm>
#include <utility>
#include <vector>

namespace store {

namespace {

// The workers whose threads run, stopped together at the application's end.
std::vector<SaveWorker*>& runningWorkers() {
  static std::vector<SaveWorker*> workers;
  return workers;
}

}  // namespace

SaveWorker::SaveWorker(QString name, std::function<void()> afterStop)
    : name_(std::move(name)), afterStop_(std::move(afterStop)) {}

SaveWorker::~SaveWorker() { stop(); }

bool SaveWorker::start() {
  if (stopped_) return false;
  if (worker_) return true;
  if (!QCoreApplication::instance()) return false;
  worker_ = new QObject;
  worker_->moveToThread(&thread_);
  thread_.setObjectName(name_);
  thread_.start();
  // Once the application object is gone its events reach no thread's objects, so a save
  // still queued then would never run: the worker stops before that.
  if (runningWorkers().empty()) qAddPostRoutine(&stopEveryWorker);
  runningWorkers().push_back(this);
  return true;
}

bool SaveWorker::queue(std::function<void()> save) {
  if (!start()) return false;
  {
    const QMutexLocker locked(&mutex_);
    ++underWay_;
  }
  QMetaObject::invokeMethod(
      worker_,
      [this, save = std::move(save)] {
        save();
        const QMutexLocker locked(&mutex_);
        --underWay_;
        idle_.wakeAll();
      },
      Qt::QueuedConnection);
  return true;
}

void SaveWorker::wait() {
  QMutexLocker locked(&mutex_);
  while (underWay_ > 0) idle_.wait(&mutex_);
}

void SaveWorker::stop() {
  if (stopped_) return;
  stopped_ = true;
  if (!worker_) return;
  wait();
  worker_->deleteLater();
  worker_ = nullptr;
  thread_.quit();
  thread_.wait();
  auto& workers = runningWorkers();
  workers.erase(std::remove(workers.begin(), workers.end(), this), workers.end());
  if (afterStop_) afterStop_();
}

void SaveWorker::stopEveryWorker() {
  // A copy: each stop takes its worker off the list.
  const std::vector<SaveWorker*> workers = runningWorkers();
  for (SaveWorker* worker : workers) worker->stop();
}

}  // namespace store
