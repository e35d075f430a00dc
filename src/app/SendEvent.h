#pragma once

#include <QString>

namespace app {

// `quillstone-scheduler --send CODE [ARG]`: sends one event ("rapp", "tprp", "cssm",
// "Bpgm", any letter case) to this instance's running application and prints its reply:
// "true", "false" or the text. Returns 0; 1 with the error on standard error (no bus,
// no running instance, an error reply); 2 for an unknown code. "Bpgm" waits up to an
// hour, the build's own length.
int RunSend(const QString& code, const QString& arg);

// Ends a process that has only talked to the bus as a client (--send, a second start)
// with `code`, once its output is flushed. The bus library's thread may still be reading
// the bus's last messages while static objects are destroyed, which prints stray
// warnings, so the process ends at once.
[[noreturn]] void EndBusClient(int code);

}  // namespace app
