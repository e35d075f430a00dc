#pragma once

#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>

namespace app {

// Writes the lines of refused outside calls, one line of a kind a second at most: the
// calls of that kind refused within the second after a line are counted and their
// number written in one line with the last one's text, so a flood costs a line a second.
class RefusalLog {
 public:
  using Write = std::function<void(const QString&)>;

  RefusalLog();
  ~RefusalLog();
  RefusalLog(const RefusalLog&) = delete;
  RefusalLog& operator=(const RefusalLog&) = delete;

  void log(const QString& kind, const QString& line, const Write& write);

 private:
  struct Kind {
    std::chrono::steady_clock::time_point lastLine;
    int leftOut = 0;
    QString line;
    Write write;
  };
  static void writeCount(Kind& kind);
  void writeDueCounts();

  std::map<QString, Kind> kinds_;
  QTimer timer_;
};

}  // namespace app
