#pragma once

#include <QString>

namespace Module1 {

// Makes sure Quillstone DJ runs: "skipped" when `run` is false, "running" when its
// executable (the DJCommand setting, else KVDJName) has a live process, "launched" when
// it was started now, "not found" when it could not be started.
QString SendAEtoDJ(bool run);

}  // namespace Module1
