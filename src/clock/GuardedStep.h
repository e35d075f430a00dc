#pragma once

#include <QString>
#include <functional>

namespace clockjobs {

// Runs one step of a clock job so that its failure cannot stop the steps after it: an
// exception is caught and logged to both logs as "<what> failed: <reason>". False when
// the step failed.
bool RunGuarded(const QString& what, const std::function<void()>& step);

}  // namespace clockjobs
