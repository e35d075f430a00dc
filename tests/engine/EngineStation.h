#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/timing/TrackTiming.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "support/TestStation.h"

// A test data root with the logs emptied: the scheduler log and the error log that the
// timing code writes can be read back.
class EngineStation : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Logging::ResetState();
    engine::ResetTrackTiming();
  }
  void TearDown() override {
    Logging::ResetState();
    TestStation::TearDown();
  }

  QStringList schedulerLines() const {
    return Logging::OnScreen().text().split('\r', Qt::SkipEmptyParts);
  }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }

 public:
  // Makes a FIFO at `path` and runs `call`, which is to meet it in place of a file. A call
  // that waits on the FIFO is freed after a few seconds by opening the FIFO's other end,
  // so that the test fails instead of hanging. True when the call returned by itself.
  static bool returnsBesideFifo(const QString& path, const std::function<void()>& call) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkfifo(native.constData(), 0600) != 0) {
      ADD_FAILURE() << "mkfifo " << native.constData();
      return false;
    }
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool freed = false;
    std::thread watchdog([&] {
      std::unique_lock lock(mutex);
      if (returned.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) return;
      // A reader blocked in open() lets a writer in; closing it again ends the reader's
      // reads at once.
      while (!done) {
        const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          ::close(fd);
          freed = true;
        }
        returned.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
      }
    });
    call();
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    returned.notify_all();
    watchdog.join();
    return !freed;
  }
};
