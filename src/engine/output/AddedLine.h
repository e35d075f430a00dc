#pragma once

#include <QString>

class FormatSegment;

namespace engine {

// The log line of an item placed from a file: "(" and the clock time at which the item
// list now ends (the top time plus the running length, its AM/PM part dropped, a
// one-digit hour written with a leading "0"), ")  Added " and `what`.
QString AddedLine(const FormatSegment& program, const QString& what);

}  // namespace engine
