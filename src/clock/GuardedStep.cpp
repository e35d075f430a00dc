/*
 * Runs a step inside a catch-all, so that a thrown exception becomes a log entry and a false
 * result, and the caller can go on.
 */
#include "clock/GuardedStep.h"

#include <exception>

#include "store/LogHook.h"

namespace clockjobs {

bool RunGuarded(const QString& what, const std::function<void()>& step) {
  QString reason;
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    reason = QString::fromUtf8(e.what());
  } catch (...) {
    reason = QStringLiteral("unknown error");
  }
  const QString text = what + QStringLiteral(" failed: ") + reason;
  LogHook::LogBoth(QStringLiteral("<time>") + text, text);
  return false;
}

}  // namespace clockjobs
