/*
 * Writes one boolean into another application's settings domain and turns a failed write into a
 * log line, since the caller gets no result.
 */
#include "app/DJDefaults.h"

#include <QString>

#include "log/Logging.h"
#include "platform/Defaults.h"

namespace app {

void KeepDJFromRestoringWindows() {
  QString error;
  if (!platform::Defaults::writeBool(QLatin1String(kDJDefaultsDomain),
                                     QStringLiteral("NSQuitAlwaysKeepsWindows"), false, &error))
    Logging::LogError(QStringLiteral("Quillstone DJ's window setting was not written: ") + error);
}

}  // namespace app
