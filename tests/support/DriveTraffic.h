#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <functional>
#include <optional>

// qs-drive's sub-commands of the Traffic page, without a window:
//   qs-drive --flights [TEXT]          the flights list's rows (columns 0 to 6, TAB-joined)
//                                      of the flights whose account holds TEXT (all)
//   qs-drive --preflight FLIGHT        the Preflight… button's report
//   qs-drive --flight-report FLIGHT    the Flight Report… button's report
// FLIGHT is a Serial, or an account name (letter case ignored; the first flight in store
// order). Nothing is saved.
namespace drive {

struct TrafficOptions {
  QCommandLineOption flights{QStringLiteral("flights"),
                             QStringLiteral("Print the flights whose account holds [TEXT].")};
  QCommandLineOption preflight{QStringLiteral("preflight"),
                               QStringLiteral("Print a flight's preflight report."),
                               QStringLiteral("FLIGHT")};
  QCommandLineOption flightReport{QStringLiteral("flight-report"),
                                  QStringLiteral("Print a flight's flight report."),
                                  QStringLiteral("FLIGHT")};

  QList<QCommandLineOption> all() const { return {flights, preflight, flightReport}; }
  // --flights takes an optional positional argument, its text.
  bool takesPositional(const QCommandLineParser& parser) const { return parser.isSet(flights); }
};

// Runs the traffic sub-command given, with startUp (the driver's start-up) called after
// the flights list and the Traffic page were registered; its exit code. nullopt when none
// of the traffic sub-commands was given.
std::optional<int> RunTraffic(const TrafficOptions& options, const QCommandLineParser& parser,
                              const std::function<void()>& startUp);

// How the sub-commands are named in the driver's usage line.
inline constexpr const char* kTrafficUsage =
    "--flights [TEXT], --preflight FLIGHT, --flight-report FLIGHT";

}  // namespace drive
