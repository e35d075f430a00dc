#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>

class OnScreenLog;

// The scheduler log (the on-screen log and the daily file) and the error log "Errors.log".
// Both writers are best effort: they never raise and never report a failure to the caller.
// Log lines never hold a password or user name of a task: no caller may pass one.
namespace Logging {

// Writes one scheduler-log line, taking the line number from Module1::CurrentScriptLine.
void LogIt(const QString& message);
// Expands the first tag kind found, appends the line to the day's file, then to the
// on-screen log.
void LogIt1(const QString& message, int lineNumber);
// Appends one line to "Errors.log"; tags are not expanded.
void LogError(const QString& message);
void LogError1(const QString& message);

// For a step that ends quietly when it fails: one error-log line "<what> failed: <reason>",
// so a fault is never swallowed without a word.
void LogQuietFailure(const QString& what, const std::exception& error);

// Replaces the first of "<timebegin>", "<timeend>", "<time>", "<line>" found in the message
// (every occurrence of that one tag), or indents an untagged message by 12 spaces unless it
// begins with "(". "<timebegin>" and "<timeend>" update Module1::logtimecache.
QString ExpandTags(const QString& message, int lineNumber, const QDateTime& now);

// The error-log line for a message at a moment.
QString ErrorLine(const QString& message, const QDateTime& now);

// The version texts of the banners and the error line; the application passes them in.
void SetVersion(const QString& shortVersion, int nonReleaseVersion);
QString ShortVersion();
int NonReleaseVersion();

// The clock that every log call reads once; tests set their own. An empty function
// restores the system clock.
void SetClock(std::function<QDateTime()> clock);
QDateTime Now();

// $XDG_STATE_HOME/<KVFolder> (the Logs folder) and the files in it.
QString LogsFolder();
QString SchedulerFolder();
QString DailyLogPath(const QDate& date);
QString ErrorLogPath();
QString SilenceLogPath();

// The on-screen log shown by the Log page; it exists from the first line on, with or
// without a window.
OnScreenLog& OnScreen();

// Routes LogHook::LogIt / LogHook::LogError of the lower layers to these writers.
void Install();
// Empties the on-screen log and restores the clock and version texts (for tests).
void ResetState();

}  // namespace Logging

namespace Module1 {

// The moment of the last <timebegin> tag, then the seconds from it to <timeend>.
extern double logtimecache;

}  // namespace Module1
