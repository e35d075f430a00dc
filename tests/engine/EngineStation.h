#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <ctime>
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
  QStringList schedulerLines() const {
    return Logging::OnScreen().text().split('\r', Qt::SkipEmptyParts);
  }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }

 public:
  // The id of a process that has just ended (a pid no live process holds), for names of
  // work entries whose owner is gone.
  static qint64 idOfAnEndedProcess() {
    QProcess process;
    process.start(QStringLiteral("true"), {});
    if (!process.waitForStarted(60000)) ADD_FAILURE() << "true did not start";
    const qint64 pid = process.processId();
    if (!process.waitForFinished(60000)) ADD_FAILURE() << "true did not end";
    return pid;
  }

  // Sets the time of the last change of the entry itself (a folder too) `seconds` back.
  static bool changedAgo(const QString& path, qint64 seconds) {
    const timespec when{std::time(nullptr) - time_t(seconds), 0};
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
  }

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
