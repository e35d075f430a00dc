#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

// Operations whose subsystems are not built yet. Each says in both logs what is missing
// for which line and places nothing, so a script that uses them still builds.
namespace {

void logMissing(const QString& what) {
  const QString message = what + QStringLiteral(" (") + Module1::CurrentScriptLineText + u')';
  Logging::LogIt(QStringLiteral("<line>*****") + message);
  Logging::LogError(message);
}

}  // namespace

void FormatSegment::GetPodcast(const QString& a, const QString& b, const QString& c) {
  Q_UNUSED(a);
  Q_UNUSED(b);
  Q_UNUSED(c);
  logMissing(QStringLiteral("Podcasts are not available yet, the line places nothing"));
  previouslinefailed = true;
}
