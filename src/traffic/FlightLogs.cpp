/*
 * Names the flight logs, makes their folder and counts runs by line ends. The counter carries two
 * flags from block to block, so a log read in pieces counts the same as one read whole. The notes
 * of what was already logged are shared state that keeps a lasting failure from filling the error
 * log; the registered reset empties them.
 */
#include "traffic/FlightLogs.h"

#include <QIODevice>
#include <QSet>
#include <vector>

#include "platform/Folders.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/StateReset.h"

namespace TrafficModule {

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;

QSet<QString> refusedSerialsLogged;
bool folderFailureLogged = false;

void resetLogNotes() {
  refusedSerialsLogged.clear();
  folderFailureLogged = false;
}

}  // namespace

// The blocks "a CR" and "LF b" give one line end and one open line, so lines() returns 2.
void RunLineCounter::add(QByteArrayView block) {
  if (block.isEmpty()) return;
  const char* at = block.data();
  const char* const end = at + block.size();
  // An LF right after a CR ends no further line, even when the CR closed the last block.
  if (afterCr_ && *at == '\n') ++at;
  afterCr_ = false;
  // The block was only the LF of a split CR LF; open_ is still false from the CR before it.
  if (at == end) return;
  qint64 ends = 0;
  for (const char* p = at; p < end; ++p) {
    if (*p == '\r') {
      ++ends;
      if (p + 1 < end && p[1] == '\n') ++p;
    } else if (*p == '\n') {
      ++ends;
    }
  }
  ends_ += ends;
  const char last = end[-1];
  afterCr_ = last == '\r';
  open_ = last != '\r' && last != '\n';
}

qint64 CountRunLines(QByteArrayView text) {
  RunLineCounter counter;
  counter.add(text);
  return counter.lines();
}

std::optional<qint64> CountRunLines(QIODevice& device) {
  RunLineCounter counter;
  std::vector<char> block(kBlockBytes);
  for (;;) {
    const qint64 got = device.read(block.data(), kBlockBytes);
    // The partial count is dropped, so a caller cannot take it for the whole log's.
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    counter.add(QByteArrayView(block.data(), got));
  }
  return counter.lines();
}

QString FlightLogFolder() {
  return platform::Folders::data(platform::SpecialFolder::Logs, Module1::KVFolder) +
         QStringLiteral("/Traffic");
}

bool EnsureFlightLogFolder() {
  const QString folder = FlightLogFolder();
  if (platform::Folders::ensure(folder)) {
    // Success clears the note, so a later failure is logged again.
    folderFailureLogged = false;
    return true;
  }
  if (!folderFailureLogged)
    LogHook::LogError(QStringLiteral("Could not create the flight log folder ") + folder);
  folderFailureLogged = true;
  return false;
}

QString FlightLogPath(const QString& serial) {
  const QString name = PathComponent(serial);
  // A serial that PathComponent alters is refused, not used in its altered form, which might be
  // the name of another flight's log.
  if (name.isEmpty() || name != serial) {
    if (!refusedSerialsLogged.contains(serial))
      LogHook::LogError(
          QStringLiteral("Traffic flight serial \"%1\" is no file name; the flight has no log")
              .arg(serial));
    refusedSerialsLogged.insert(serial);
    return {};
  }
  return FlightLogFolder() + '/' + name + QStringLiteral(".log");
}

}  // namespace TrafficModule

namespace {

// The value is not read; initialising it is what makes the registration call.
[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "traffic logs", &TrafficModule::resetLogNotes);

}  // namespace
