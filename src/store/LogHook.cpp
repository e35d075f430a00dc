/*
 * Passes log lines to two replaceable writers and time requests to a replaceable clock, falling
 * back to standard error and the system clock. Install replaces both writers together, and an
 * empty function brings the fallback back.
 */
#include "store/LogHook.h"

#include <cstdio>

namespace LogHook {

namespace {

// A function-local static is built on first use, so a line logged while other globals are still
// being built finds a valid, empty writer.
Writer& schedulerWriter() {
  static Writer writer;
  return writer;
}

Writer& errorWriter() {
  static Writer writer;
  return writer;
}

std::function<QDateTime()>& clockFunction() {
  static std::function<QDateTime()> clock;
  return clock;
}

void toStandardError(const char* kind, const QString& message) {
  std::fprintf(stderr, "%s: %s\n", kind, message.toLocal8Bit().constData());
}

}  // namespace

void Install(Writer schedulerLog, Writer errorLog) {
  schedulerWriter() = std::move(schedulerLog);
  errorWriter() = std::move(errorLog);
}

void LogIt(const QString& message) {
  if (schedulerWriter())
    schedulerWriter()(message);
  else
    toStandardError("log", message);
}

void LogError(const QString& message) {
  if (errorWriter())
    errorWriter()(message);
  else
    toStandardError("error", message);
}

void LogBoth(const QString& schedulerText, const QString& errorText) {
  LogIt(schedulerText);
  LogError(errorText);
}

void InstallClock(std::function<QDateTime()> clock) { clockFunction() = std::move(clock); }

QDateTime Now() { return clockFunction() ? clockFunction()() : QDateTime::currentDateTime(); }

}  // namespace LogHook
