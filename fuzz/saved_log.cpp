// The reader of "Last Scheduler Log": the input is the file the last run saved; it is
// loaded into the on-screen log, and a line is added after it.
#include "FuzzSupport.h"
#include "log/LogMaintenance.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  if (!fuzz::writeInput(Logging::SavedLogPath(), data, size)) return 0;
  if (Logging::ReadLog()) Logging::OnScreen().appendLine(QStringLiteral("Fuzz"));
  return 0;
}
