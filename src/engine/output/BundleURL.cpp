#include "store/FormatSegment.h"

// The location of a file inside the portable program bundle being written. Until bundles
// are written, a location stays as it is.
QString FormatSegment::BundleURL(const QString& path, bool isAudio) {
  Q_UNUSED(isAudio);
  return path;
}
