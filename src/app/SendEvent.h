#pragma once

#include <QString>

namespace app {

// `quillstone-scheduler --send CODE [ARG]`: sends one event ("rapp", "tprp", "cssm",
// "Bpgm", any letter case) to this instance's running application and prints its reply:
// "true", "false" or the text. Returns 0; 1 with the error on standard error (no bus,
// no running instance, an error reply); 2 for an unknown code. "Bpgm" waits up to an
// hour, the build's own length.
int RunSend(const QString& code, const QString& arg);

}  // namespace app
