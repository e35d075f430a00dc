#pragma once

#include <QtGlobal>
#include <optional>

namespace platform {

// What decoding an MP3 file without a frame-count header from its first frame to its
// end delivers, counted from the MPEG frame headers alone: the frames follow one
// another from the first to the end of the audio (a last frame cut short, zeros after
// the last one), the first frame decodes on its own, and no Xing, Info or VBRI frame
// stands first. nullopt for any other file.
struct Mp3FrameWalk {
  int sampleRate = 0;
  qint64 arriving = 0;  // sample frames
};
std::optional<Mp3FrameWalk> walkMp3Frames(int fd, qint64 fileSize);

// Where the MPEG audio frame that holds stream sample `sample` begins, in an MP3 whose
// first frame carries a Xing or Info frame count with an intact LAME tag: the stream's
// samples are counted from the first audio frame after that one, before the decoder trims
// the encoder's delay. The frames are counted back from the end of the audio by their
// headers, so only the bytes after the frame are read. nullopt for the first frame, for a
// frame more than kMostFramesBack frames before the end, and for any file whose frames do
// not settle it (seek by decoding).
struct Mp3FramePlace {
  qint64 firstSample = 0;  // the stream sample the frame begins with
  qint64 offset = 0;       // the frame's first byte in the file
  qint64 firstOffset = 0;  // the first audio frame's first byte
};
constexpr qint64 kMostFramesBack = 8192;
std::optional<Mp3FramePlace> mp3FrameHolding(int fd, qint64 fileSize, qint64 sample);

}  // namespace platform
