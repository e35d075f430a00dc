/*
 * Holds finished transfers' results and the current progress so that threads can share them:
 * results queue under a mutex until one call takes them all, and progress is a single atomic
 * number.
 */
#include "tasks/TransferResults.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>

#include "log/Logging.h"
#include "store/StateReset.h"

namespace FTModule {

bool Test = false;

namespace {

QMutex& resultsLock() {
  static QMutex lock;
  return lock;
}

QList<TransferResult>& waiting() {
  static QList<TransferResult> results;
  return results;
}

// Lies outside 0 to 100, so it cannot be mistaken for a real percentage.
constexpr int kNoTransfer = -1;
std::atomic<int> progress{kNoTransfer};

}  // namespace

void HandOverResult(const TransferResult& result) {
  QMutexLocker locker(&resultsLock());
  waiting().append(result);
}

QList<TransferResult> TakeResults() {
  QMutexLocker locker(&resultsLock());
  QList<TransferResult> taken;
  // Swapping under the lock empties the queue in one step, so each result is handed out once.
  taken.swap(waiting());
  return taken;
}

// Clamping turns 130 into 100 and -1 into 0, so no caller can store the no-transfer mark by
// accident.
void SetCurrentProgress(int percent) { progress.store(qBound(0, percent, 100)); }

void ClearProgress() { progress.store(kNoTransfer); }

std::optional<int> CurrentProgress() {
  const int value = progress.load();
  if (value == kNoTransfer) return std::nullopt;
  return value;
}

void LogFailedResult(const TransferResult& result) {
  if (!result.failed()) return;
  const QString task = QStringLiteral("Task \"") + result.TaskName + u'"';
  Logging::LogError(task + QStringLiteral(" File Transfer Error: ") + result.status);
  // libcurl's own words, the login already cut out by the transfer.
  if (!result.detail.isEmpty())
    Logging::LogError(task + QStringLiteral(" File Transfer detail: ") + result.detail);
}

void ResetTransferState() {
  TakeResults();
  ClearProgress();
  Test = false;
}

}  // namespace FTModule

namespace {

// Its initializer does the registering during static initialization; the value itself is not read
// here.
[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "transfers", &FTModule::ResetTransferState);

}  // namespace
