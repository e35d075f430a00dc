// The reader of the normalisation gain in tags: the input is an audio file's bytes, read
// as each format whose tags are walked.
#include <cmath>
#include <cstdlib>

#include "FuzzSupport.h"
#include "trackprep/TagGain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  for (const char* name : {"tagged.mp3", "tagged.aiff", "tagged.caf", "tagged.m4a"}) {
    const QString path = fuzz::home() + "/Music/" + name;
    if (!fuzz::writeInput(path, data, size)) return 0;
    const MP3Info info(path);
    // A gain is a positive factor the levels are scaled by.
    if (!(info.gain > 0) || !std::isfinite(info.gain)) std::abort();
  }
  return 0;
}
