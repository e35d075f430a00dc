#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <functional>

namespace store {

// One long-lived thread that runs a subsystem's saves one after another, in the order
// asked. It is stopped while the application object still delivers events (a post
// routine of it): a save asked before then is written before the process ends, and a
// save asked after then, or with no application object, is refused, so the caller writes
// it on its own thread. Window's thread only, but for the saves themselves.
class SaveWorker {
 public:
  // `afterStop` runs on the window's thread once the last save has ended at the stop.
  explicit SaveWorker(QString name, std::function<void()> afterStop = {});
  ~SaveWorker();
  SaveWorker(const SaveWorker&) = delete;
  SaveWorker& operator=(const SaveWorker&) = delete;

  // Whether `save` was taken: false once stopped or when there is no application.
  bool queue(std::function<void()> save);
  // Returns once every save asked so far has ended.
  void wait();
  // Waits for the saves asked, then ends the thread; later saves are refused.
  void stop();

 private:
  bool start();
  static void stopEveryWorker();

  const QString name_;
  const std::function<void()> afterStop_;
  QThread thread_;
  QObject* worker_ = nullptr;
  bool stopped_ = false;
  QMutex mutex_;
  QWaitCondition idle_;
  int underWay_ = 0;
};

}  // namespace store
