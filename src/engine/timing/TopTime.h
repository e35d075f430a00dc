#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace engine {

// The top time of a program (FormatSegment::GetTOTP) for a moment: the start slot's
// clock time today, or exactly one day later when today's run ended before `now`.
double TopTime(const QDateTime& now, int startSlot, int lengthMins);

// Seconds of an "m:ss" text (FormatSegment::GetTimeinSecs).
int TimeInSecs(const QString& text);

// The top-of-hour point a "TOTH" line aims at (FormatSegment::WhichTOTH), for the script
// lines first..last, the running length and the program's start slot.
int TopOfHourSecs(const QStringList& segs, int first, int last, double totaltime, int slot);

}  // namespace engine
