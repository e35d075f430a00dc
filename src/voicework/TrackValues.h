#pragma once

#include <QString>

struct TrackProperties;

namespace Voicework {

// What an import takes of a track's block, kept apart from the selected track's values:
// the ramp after the start point as ReadTrackProperties gives it, and the trims.
struct BlockTimes {
  QString ramp = QStringLiteral("0");
  int start = 0;
  int stop = 0;
};
BlockTimes TimesOfBlock(const TrackProperties& values);

}  // namespace Voicework
