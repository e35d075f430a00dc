#include "app/CoreStores.h"

#include "log/LogMaintenance.h"
#include "settings/Preferences.h"
#include "silence/SilenceProfileClass.h"
#include "store/ProgramSet.h"
#include "store/Stores.h"
#include "tasks/TaskClass.h"
#include "traffic/FlightStore.h"

namespace app {

namespace {

// The readers and savers log their own failures; the store list only needs the outcome.
store::StoreStep step(bool (*call)()) {
  return [call] { return store::StoreResult{call(), {}}; };
}

}  // namespace

void RegisterCoreStores() {
  store::RegisterStore(QStringLiteral("programs"), step(&Module1::ReadFormatSegmentSettings),
                       step(&Module1::SaveSettings));
  store::RegisterStore(QStringLiteral("traffic"), step(&Module1::ReadTrafficFiles),
                       step(&Module1::SaveTraffic));
  // The task files are written on their save worker: the window never waits on their syncs.
  store::RegisterStore(QStringLiteral("tasks"), step(&Module1::ReadTasks), [] {
    return store::StoreResult{Module1::StartTaskSave(), {}};
  });
  store::RegisterStore(
      QStringLiteral("silence profiles"),
      [] {
        return store::StoreResult{Module1::ReadSilenceSensor(), {}};
      },
      step(&Module1::SaveSilenceSensor));
  store::RegisterStore(QStringLiteral("preferences"), step(&Module1::ReadPreferences),
                       step(&Module1::WritePreferences));
  store::RegisterStore(QStringLiteral("last log"), step(&Logging::ReadLog),
                       step(&Module1::SaveLog));
}

}  // namespace app
