#pragma once

class FormatSegment;

namespace engine {

// The contingent snapshot: the item list, running length, last-track globals, the four
// separation histories, the queue list and the flights still to place as they stand
// before a contingent line's first track. Taking it sets ContingentTrigger.
void TakeContingentSnapshot(FormatSegment& program);
// Puts the state of the snapshot back (the builder does so when the line after a
// contingent run fails).
void RestoreContingentSnapshot(FormatSegment& program);

}  // namespace engine
