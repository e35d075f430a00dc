#pragma once

#include <QDateTime>

namespace engine {

// The top time of a program (FormatSegment::GetTOTP) for a moment: the start slot's
// clock time today, or exactly one day later when today's run ended before `now`.
double TopTime(const QDateTime& now, int startSlot, int lengthMins);

}  // namespace engine
