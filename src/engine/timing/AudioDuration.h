#pragma once

#include <QString>

namespace Module1 {

// The playing length in seconds of the audio file at the native path, counted from the
// frames its last ten seconds (441,000 frames) really deliver; when those deliver almost
// nothing, from the frames of its body. Audio that goes on past a full tail window
// counts too (the header's length was wrong; logged). A length the file cannot hold (over
// 100 hours, or far more than its bytes carry at its bit rate) is not trusted: the file
// is counted from its first frame to the end of its audio (logged). 0 when the file cannot be
// measured (logged: also a file that is not a regular file) or is no audio type (not logged).
// A file is measured once per process: while its path, size, times and inode stay the
// same, a repeat gives the kept length and logs the same lines again.
double GetDurationFromFile(const QString& path);

}  // namespace Module1
