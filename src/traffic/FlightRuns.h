#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// Runs per flight: past runs, runs logged by Quillstone DJ, and runs to come.
namespace TrafficModule {

// Past and future counts stop at this many runs; the cell then shows ">9,999". The scan
// also ends 200 years after now (and begins no earlier than 200 years before it), so no
// dates can make it walk for ever; a Start or Stop that is no number counts no runs.
inline constexpr qint64 kRunsCap = 10000;

// The flights list's runs cell: past/actual/future with grouped digits, e.g. "12/10/40".
QString RunsCellText(qint64 past, qint64 completed, qint64 future);

// One entry of FutureFlightTimes: "2025-03-03 06:00 (Mon) Morning_Show 60m".
QString FutureRunEntry(double moment, const QString& programName, qint64 lengthMins);

// Counts the runs of the flight at index, rebuilds its FutureFlightTimes and
// CountedRuns and writes its runs cell. While RefreshAllFlights is set it evaluates every
// flight instead, throttled as EvalAllFlightRuns is. An index that names no flight (such
// as the -1 of a serial that no flight carries) does nothing at all. Yields to the event
// loop now and then, and stops early when RedoRefreshWeek is set meanwhile; a flight
// deleted meanwhile gets nothing written, and one that a count begun meanwhile (by a
// handler) has counted keeps that newer count. Every count takes the present time as now
// (SetRunsClock's, when set).
void EvalFlightRunsPerFlight(int index);

// Evaluates every flight as above. Does nothing while the Traffic page is hidden, and
// goes through only once in 99 calls (the first call after start-up goes through); the
// other calls evaluate the flights never counted, so no flight on show lacks its runs.
void EvalAllFlightRuns();

// Evaluates the flights never counted (read at start-up, new or copied) at once, without
// the throttle. Does nothing while the Traffic page is hidden.
void EvalUncountedFlightRuns();

// Evaluates the flight of a Serial now, whatever the flags; nothing for a Serial that no
// flight carries. Yields as above: look the flight up again afterwards.
void EvalFlightRuns(const QString& serial);

// Tests set it: the evaluation gives the event loop a turn every 32 steps.
extern bool FlightRunsTurnOften;

// Replaces the present time the runs are counted against (tests and benchmarks: a fixed
// moment); an empty function restores the real clock.
void SetRunsClock(std::function<double()> clock);

}  // namespace TrafficModule
