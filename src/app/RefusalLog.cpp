#include "app/RefusalLog.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLinePeriod = std::chrono::seconds(1);

}  // namespace

RefusalLog::RefusalLog() {
  timer_.setSingleShot(true);
  timer_.callOnTimeout([this] { writeDueCounts(); });
}

// Counts not yet written are written as the log goes, so none is lost.
RefusalLog::~RefusalLog() {
  for (auto& entry : kinds_) writeCount(entry.second);
}

void RefusalLog::log(const QString& kind, const QString& line, const Write& write) {
  const Clock::time_point now = Clock::now();
  const auto found = kinds_.find(kind);
  if (found == kinds_.end() || now - found->second.lastLine >= kLinePeriod) {
    Kind& entry = kinds_[kind];
    writeCount(entry);
    write(line);
    entry.lastLine = now;
    return;
  }
  Kind& entry = found->second;
  ++entry.leftOut;
  entry.line = line;
  entry.write = write;
  if (!timer_.isActive()) timer_.start(kLinePeriod);
}

void RefusalLog::writeCount(Kind& kind) {
  if (kind.leftOut == 0) return;
  kind.write(QStringLiteral("Refused %1 more times within a second: ").arg(kind.leftOut) +
             kind.line);
  kind.leftOut = 0;
}

// Writes the counts whose second has passed; the timer waits for the others.
void RefusalLog::writeDueCounts() {
  const Clock::time_point now = Clock::now();
  bool waiting = false;
  for (auto& [name, kind] : kinds_) {
    if (kind.leftOut == 0) continue;
    if (now - kind.lastLine >= kLinePeriod) {
      writeCount(kind);
      kind.lastLine = now;
    } else {
      waiting = true;
    }
  }
  if (waiting) timer_.start(std::chrono::milliseconds(100));
}

}  // namespace app
