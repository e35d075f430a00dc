#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The store sits below the logger, so it logs through these two writers, which the
// logger installs at start-up; until then lines go to standard error. The library and
// traffic code log through them too, so their tests can capture the lines.
// Callers never pass a password or user name.
namespace LogHook {

using Writer = std::function<void(const QString&)>;

void Install(Writer schedulerLog, Writer errorLog);
void LogIt(const QString& message);
void LogError(const QString& message);
// The same event in both logs: `schedulerText` (with its tags) in the scheduler log,
// `errorText` in the error log.
void LogBoth(const QString& schedulerText, const QString& errorText);
inline void LogBoth(const QString& message) { LogBoth(message, message); }

// The logger's clock, for the lines the lower layers stamp themselves; the system clock
// until the logger installs its own.
void InstallClock(std::function<QDateTime()> clock);
QDateTime Now();

}  // namespace LogHook
