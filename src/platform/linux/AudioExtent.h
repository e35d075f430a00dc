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

}  // namespace platform
