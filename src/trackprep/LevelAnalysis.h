#pragma once

#include <QString>

struct TrackProperties;

// Level analysis of an audio file's head and tail: GetWave reads one span of the file
// into ProcessOverlaps' sample blocks, the two searches turn the levels of that span into
// the overlap, end trim and fade-out, or the start trim and fade-in.
namespace ProcessOverlaps {

// The Track Prep page's settings that the searches read, as a run copies them.
struct AnalysisSettings {
  int threshold = 18;   // end threshold, dB below full scale
  int addSeconds = -3;  // tenths taken off the quiet tail (negative lengthens it)
  int maxOverlap = 50;  // largest overlap, tenths
  int fadeTime = 20;    // fade-out when the ending is cut, tenths
  int startTrim = 36;   // start threshold, dB below full scale (49: off)
};

// Reads the first `seconds` seconds of the file (seconds >= 1) or its last |seconds|
// seconds (seconds <= 0) into memFloatL and memFloatR, in the file's own rate, and sets
// ChunkLenthInTenths from the frames that arrived and duration from the file's length (an
// MP3 without a frame count: the frames its headers give).
// False, with the blocks empty, for a path that names no audio type, a file that cannot
// be opened (logged), or a span where nothing arrives.
bool GetWave(const QString& path, int seconds);

// The tail search on the blocks read last: sets chain, stop and fade. False, with the
// values untouched, when the span holds 18 frames or fewer.
bool FindThreshold(double gain, const AnalysisSettings& settings, TrackProperties& values);

// The head search on the blocks read last: sets start and fadein. False, with the values
// untouched, when the span holds fewer than 146 frames.
bool FindFrontThreshold(double gain, const AnalysisSettings& settings, TrackProperties& values);

// The highest sample level of the blocks read last, in dB of full scale; minus infinity
// for silence or no blocks.
double PeakLevel();

}  // namespace ProcessOverlaps
