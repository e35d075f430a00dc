#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <chrono>
#include <functional>
#include <future>

// A FIFO where the code under test expects a file. Code that opens it with a plain open
// waits for the other end for ever; runBesideFifo ends such a wait, so a test of that
// code fails instead of hanging.
inline bool makeFifo(const QString& path) {
  return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Runs `work` on a thread. When it has not ended after a limit that fits a loaded
// machine, the FIFO is opened at both ends and closed again, so that an open waiting in
// it returns (a reader then reads an empty file). True when `work` ended by itself.
inline bool runBesideFifo(const QString& fifo, const std::function<void()>& work) {
  std::future<void> done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready) {
    done.get();
    return true;
  }
  while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  done.get();
  return false;
}
