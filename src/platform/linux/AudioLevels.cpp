/*
 * Sums the squares of interleaved samples per channel in add() and turns their mean into decibels
 * in take(), which then starts a new period.
 */
#include <cmath>

#include "platform/AudioInput.h"

namespace platform {

void ChannelLevels::reset(int channels) {
  sums_.assign(size_t(std::max(channels, 0)), 0.0);
  frames_ = 0;
  last_.clear();
}

void ChannelLevels::add(std::span<const float> interleaved) {
  const size_t n = sums_.size();
  if (n == 0) return;
  const size_t frames = interleaved.size() / n;
  const float* x = interleaved.data();
  for (size_t f = 0; f < frames; ++f, x += n)
    for (size_t c = 0; c < n; ++c) sums_[c] += double(x[c]) * double(x[c]);
  frames_ += qint64(frames);
}

AudioReading ChannelLevels::take() {
  // With no new frames the last levels are repeated, and the 0 tells the caller so.
  if (frames_ == 0) return AudioReading{last_, 0};
  AudioReading reading;
  reading.frames = frames_;
  reading.channelDb.reserve(sums_.size());
  for (double& sum : sums_) {
    const double mean = sum / double(frames_);
    // A mean square of 0.25 gives about -6 dB; zero has no logarithm and takes the floor.
    reading.channelDb.push_back(mean > 0 ? std::max(10.0 * std::log10(mean), kSilenceFloorDb)
                                         : kSilenceFloorDb);
    sum = 0;
  }
  frames_ = 0;
  last_ = reading.channelDb;
  return reading;
}

}  // namespace platform
