#pragma once

#include <QString>

namespace Logging {

// Text from outside the station (another program's event, a peer's answer) as it may go
// into a log: line breaks, ESC and other control characters and the bidirectional
// overrides are written as escapes ("\n", "\e", "\x07", "\u202E"), so the text can
// neither forge a line nor hide or reorder what follows it.
QString VisibleText(const QString& text);

}  // namespace Logging
