#pragma once

#include <QList>
#include <QString>
#include <optional>

// What the file transfers of tasks hand to the main window's housekeeping tick. Each
// ended transfer becomes one result of its own, so a second transfer can neither empty
// nor rename the result of the first before the tick has taken it. The transfer thread
// writes, the main thread takes; both sides may call from any thread.
namespace FTModule {

// The status of a transfer that worked; every other status is an error.
inline constexpr char kSuccessStatus[] = "Success!";

struct TransferResult {
  QString TaskName;
  // Started from the Tasks page, which shows its progress and result.
  bool followed = false;
  QString status;

  bool failed() const { return !status.isEmpty() && status != QLatin1String(kSuccessStatus); }
};

// True while a transfer started from the Tasks page runs; the tick shows its progress.
extern bool Test;

// Hands one ended transfer over; results wait in the order they ended.
void HandOverResult(const TransferResult& result);
// Takes every waiting result, each once, oldest first.
QList<TransferResult> TakeResults();

// The running transfer's progress, a whole percentage 0..100; nullopt when no transfer
// object exists (before the first transfer, or after ClearProgress).
void SetCurrentProgress(int percent);
void ClearProgress();
std::optional<int> CurrentProgress();

// Forgets waiting results, the progress and Test (for tests).
void ResetTransferState();

}  // namespace FTModule
