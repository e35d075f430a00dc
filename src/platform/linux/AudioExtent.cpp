#include "platform/linux/AudioExtent.h"

#include <unistd.h>

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/AudioFile.h"

// The lengths FFmpeg would report and deliver for the plainest files, worked out from
// their headers and the file's size without loading FFmpeg or decoding anything. Each
// reader mirrors what FFmpeg's demuxer does with such a file and gives up (nullopt) on
// anything it does not mirror exactly; the caller then opens the file with FFmpeg.
namespace platform {

namespace {

using Extent = AudioFile::Extent;

bool readAt(int fd, qint64 offset, void* buffer, qint64 size) {
  qint64 done = 0;
  while (done < size) {
    const ssize_t n =
        ::pread(fd, static_cast<char*>(buffer) + done, size_t(size - done), off_t(offset + done));
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

quint32 le32(const unsigned char* p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const unsigned char* p) { return qFromLittleEndian<quint16>(p); }
quint32 be32(const unsigned char* p) { return qFromBigEndian<quint32>(p); }
quint16 be16(const unsigned char* p) { return qFromBigEndian<quint16>(p); }

// av_rescale's rounding (to nearest, halves away from zero) of a * b / c, all positive.
qint64 rescaleRounded(qint64 a, qint64 b, qint64 c) {
  const __int128 product = __int128(a) * b;
  return qint64((product + c / 2) / c);
}

// ---- WAV ------------------------------------------------------------------------------

// A RIFF WAVE file of integer or float PCM in a plain "fmt " chunk, and its first "data"
// chunk. FFmpeg takes the length from the data chunk's size when the chunk lies within
// the file; otherwise (a cut file, or a size of 0 or 0xFFFFFFFF) it reads to the end of
// the file and estimates the length from the file's size at the byte rate.
std::optional<Extent> wavExtent(int fd, qint64 fileSize) {
  unsigned char riff[12];
  if (!readAt(fd, 0, riff, sizeof riff)) return std::nullopt;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return std::nullopt;
  int channels = 0, rate = 0, bits = 0, blockAlign = 0;
  qint64 byteRate = 0;
  qint64 factFrames = 0;  // a "fact" chunk's frame count, 0 when none
  bool haveFormat = false;
  qint64 at = 12;
  for (;;) {
    unsigned char chunk[8];
    if (!readAt(fd, at, chunk, sizeof chunk)) return std::nullopt;
    const quint32 size = le32(chunk + 4);
    at += 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // Only the plain 16-byte form: the extensible form maps channels and formats on
      // its own terms.
      if (haveFormat || (size != 16 && size != 18)) return std::nullopt;
      unsigned char f[18];
      if (!readAt(fd, at, f, size)) return std::nullopt;
      if (size == 18 && le16(f + 16) != 0) return std::nullopt;
      const quint16 tag = le16(f);
      channels = le16(f + 2);
      rate = int(le32(f + 4));
      byteRate = le32(f + 8);
      blockAlign = le16(f + 12);
      bits = le16(f + 14);
      const bool integer = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      const bool floating = tag == 3 && (bits == 32 || bits == 64);
      if (!(integer || floating) || channels <= 0 || channels > 64 || rate <= 0)
        return std::nullopt;
      if (blockAlign != channels * bits / 8 || byteRate != qint64(rate) * blockAlign)
        return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(chunk, "fact", 4) == 0) {
      unsigned char f[4];
      if (size < 4 || !readAt(fd, at, f, sizeof f)) return std::nullopt;
      if (factFrames == 0) factFrames = le32(f);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return std::nullopt;
      const qint64 dataStart = at;
      const bool toTheEnd = size == 0 || size == 0xFFFFFFFF || dataStart + size > fileSize;
      Extent extent;
      extent.sampleRate = rate;
      extent.bitRate = byteRate * 8;
      if (toTheEnd) {
        // The "fact" count stands in for the data size; without one the length is
        // estimated from the bytes.
        const qint64 bytes = std::max<qint64>(0, fileSize - dataStart);
        extent.length =
            factFrames > 0 ? factFrames : rescaleRounded(bytes, 8LL * rate, extent.bitRate);
        extent.arriving = bytes / blockAlign;
      } else {
        extent.length = (qint64(size) * 8) / (qint64(channels) * bits);
        extent.arriving = size / blockAlign;
      }
      return extent;
    } else if (std::memcmp(chunk, "LIST", 4) != 0 && std::memcmp(chunk, "PEAK", 4) != 0 &&
               std::memcmp(chunk, "bext", 4) != 0) {
      // Chunks that FFmpeg treats on their own (cue points, ID3 tags, …).
      return std::nullopt;
    }
    at += size + (size & 1);
    if (at + 8 > fileSize) return std::nullopt;
  }
}

// ---- AIFF -----------------------------------------------------------------------------

// The 80-bit extended sample rate as FFmpeg turns it into an integer.
std::optional<int> extendedRate(const unsigned char* p) {
  const int exp = int(be16(p)) - 16383 - 63;
  const quint64 mantissa = qFromBigEndian<quint64>(p + 2);
  if (exp < -63 || exp > 63) return std::nullopt;
  const quint64 value = exp >= 0 ? mantissa << exp : (mantissa + (1ULL << (-exp - 1))) >> -exp;
  if (value == 0 || value > 0x7FFFFFFF) return std::nullopt;
  return int(value);
}

// A FORM AIFF file (not AIFF-C) of 8 to 32-bit integer samples with its COMM chunk before
// the SSND chunk. FFmpeg takes the length from COMM's frame count and reads the sound
// data up to the end of the SSND chunk or of the file, whichever comes first.
std::optional<Extent> aiffExtent(int fd, qint64 fileSize) {
  unsigned char form[12];
  if (!readAt(fd, 0, form, sizeof form)) return std::nullopt;
  if (std::memcmp(form, "FORM", 4) != 0 || std::memcmp(form + 8, "AIFF", 4) != 0)
    return std::nullopt;
  qint64 frames = -1;
  int channels = 0, bits = 0, rate = 0;
  qint64 at = 12;
  for (;;) {
    unsigned char chunk[8];
    if (!readAt(fd, at, chunk, sizeof chunk)) return std::nullopt;
    const quint32 size = be32(chunk + 4);
    at += 8;
    if (std::memcmp(chunk, "COMM", 4) == 0) {
      if (frames >= 0 || size != 18) return std::nullopt;
      unsigned char c[18];
      if (!readAt(fd, at, c, sizeof c)) return std::nullopt;
      channels = be16(c);
      frames = be32(c + 2);
      bits = be16(c + 6);
      const std::optional<int> r = extendedRate(c + 8);
      if (!r || channels <= 0 || channels > 64 || frames <= 0) return std::nullopt;
      if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
      rate = *r;
    } else if (std::memcmp(chunk, "SSND", 4) == 0) {
      if (frames < 0 || size < 8) return std::nullopt;
      unsigned char s[8];
      if (!readAt(fd, at, s, sizeof s)) return std::nullopt;
      const qint64 dataStart = at + 8 + be32(s);
      const qint64 dataEnd = std::min<qint64>(at + size, fileSize);
      const int blockAlign = channels * bits / 8;
      Extent extent;
      extent.sampleRate = rate;
      extent.bitRate = qint64(rate) * blockAlign * 8;
      extent.length = frames;
      extent.arriving = std::max<qint64>(0, dataEnd - dataStart) / blockAlign;
      return extent;
    } else if (std::memcmp(chunk, "NAME", 4) != 0 && std::memcmp(chunk, "AUTH", 4) != 0 &&
               std::memcmp(chunk, "(c) ", 4) != 0 && std::memcmp(chunk, "ANNO", 4) != 0 &&
               std::memcmp(chunk, "MARK", 4) != 0 && std::memcmp(chunk, "INST", 4) != 0 &&
               std::memcmp(chunk, "APPL", 4) != 0 && std::memcmp(chunk, "COMT", 4) != 0) {
      return std::nullopt;
    }
    at += size + (size & 1);
    if (at + 8 > fileSize) return std::nullopt;
  }
}

// ---- MP3 ------------------------------------------------------------------------------

// One MPEG audio layer III frame header, as the decoder reads it.
struct Mp3Header {
  bool mpeg1 = false;
  int rate = 0;
  int bitRate = 0;  // bits per second
  int bytes = 0;    // the frame's size
  int samples = 0;  // frames of audio it decodes to
  int channels = 0;
};

// Layer III bit rates in kb/s by the header's index: MPEG 1, then MPEG 2 and 2.5.
constexpr int kLayer3Kbps[2][15] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};

std::optional<Mp3Header> mp3Header(const unsigned char* p) {
  const quint32 h = be32(p);
  if ((h & 0xFFE00000u) != 0xFFE00000u) return std::nullopt;
  const int version = (h >> 19) & 3;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
  const int layer = (h >> 17) & 3;    // 1: layer III
  const int bitIndex = (h >> 12) & 15;
  const int rateIndex = (h >> 10) & 3;
  if (version == 1 || layer != 1 || bitIndex == 0 || bitIndex == 15 || rateIndex == 3)
    return std::nullopt;
  static const int rates[3] = {44100, 48000, 32000};
  Mp3Header header;
  header.mpeg1 = version == 3;
  header.rate = rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  header.bitRate = kLayer3Kbps[header.mpeg1 ? 0 : 1][bitIndex] * 1000;
  header.samples = header.mpeg1 ? 1152 : 576;
  header.bytes = (header.mpeg1 ? 144 : 72) * header.bitRate / header.rate + ((h >> 9) & 1);
  header.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
  return header;
}

bool sameStream(const Mp3Header& a, const Mp3Header& b) {
  return a.mpeg1 == b.mpeg1 && a.rate == b.rate && a.channels == b.channels;
}

// The bytes of the ID3v2 tags at the start (FFmpeg reads them one after another).
qint64 leadingTags(int fd) {
  qint64 at = 0;
  for (;;) {
    unsigned char head[10];
    if (!readAt(fd, at, head, sizeof head)) return at;
    if (std::memcmp(head, "ID3", 3) != 0 || head[3] == 0xFF || head[4] == 0xFF) return at;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) {
      if (head[i] & 0x80) return at;
      size = (size << 7) | head[i];
    }
    at += 10 + size + ((head[5] & 0x10) ? 10 : 0);
  }
}

// Where the audio of an MP3 ends: before a final ID3v1 tag and a track-properties trailer
// of 256 bytes in front of it or at the very end.
qint64 audioEnd(int fd, qint64 fileSize) {
  qint64 end = fileSize;
  char tag[5];
  if (end >= 128 && readAt(fd, end - 128, tag, 3) && std::memcmp(tag, "TAG", 3) == 0) end -= 128;
  if (end >= 256 && readAt(fd, end - 256, tag, 5) && std::memcmp(tag, "KVTP=", 5) == 0) end -= 256;
  return end;
}

// True when the audio ends with two whole frames of the stream, the last one ending
// exactly at `end`: the file is not cut short, and no damage or padding follows.
bool endsWithWholeFrames(int fd, qint64 end, const Mp3Header& first) {
  constexpr int kLook = 2 * 2881 + 4;
  const qint64 from = std::max<qint64>(0, end - kLook);
  unsigned char tail[kLook];
  const qint64 size = end - from;
  if (size < 8 || !readAt(fd, from, tail, size)) return false;
  const auto frameEndingAt = [&](qint64 stop, qint64 limit) -> qint64 {
    for (qint64 at = stop - 4; at >= std::max<qint64>(0, stop - 2881 - limit); --at) {
      const std::optional<Mp3Header> h = mp3Header(tail + at);
      if (h && sameStream(*h, first) && at + h->bytes == stop) return at;
    }
    return -1;
  };
  const qint64 last = frameEndingAt(size, 0);
  return last > 0 && frameEndingAt(last, 0) >= 0;
}

// The bytes of a layer III frame's side information.
int sideInfoBytes(const Mp3Header& h) {
  return h.mpeg1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17);
}

// The Xing or Info frame that stands first in an MP3, as encoders write it: a frame
// count, the stream's size, a table of contents and a LAME tag.
struct Mp3InfoFrame {
  qint64 start = 0;  // where the frame begins, after the leading tags
  Mp3Header first;
  bool cbr = false;  // an Info frame: a constant bit rate
  qint64 count = 0;  // audio frames after this one
  qint64 streamBytes = 0;
  qint64 startPad = 0, endPad = 0;  // the encoder's delay and padding, in sample frames
  bool intact = false;              // the LAME tag's checksum matches the frame's bytes
};

// CRC-16 with the polynomial 0x8005, bits reflected, as the LAME tag's checksum.
quint16 crc16(const unsigned char* p, qint64 size) {
  quint16 crc = 0;
  for (qint64 i = 0; i < size; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

std::optional<Mp3InfoFrame> mp3InfoFrame(int fd) {
  Mp3InfoFrame info;
  info.start = leadingTags(fd);
  unsigned char head[4 + 32 + 8 + 8 + 100 + 4 + 36];
  if (!readAt(fd, info.start, head, sizeof head)) return std::nullopt;
  const std::optional<Mp3Header> first = mp3Header(head);
  if (!first) return std::nullopt;
  info.first = *first;
  const unsigned char* tag = head + 4 + sideInfoBytes(*first);
  info.cbr = std::memcmp(tag, "Info", 4) == 0;
  if (!info.cbr && std::memcmp(tag, "Xing", 4) != 0) return std::nullopt;
  const quint32 flags = be32(tag + 4);
  // Frame count, stream size and table of contents; the quality field is optional.
  if ((flags & 7) != 7) return std::nullopt;
  info.count = be32(tag + 8);
  info.streamBytes = be32(tag + 12);
  const unsigned char* lame = tag + 16 + 100 + ((flags & 8) ? 4 : 0);
  if (std::memcmp(lame, "LAME", 4) != 0 && std::memcmp(lame, "Lavf", 4) != 0 &&
      std::memcmp(lame, "Lavc", 4) != 0)
    return std::nullopt;
  const quint32 delays = (quint32(lame[21]) << 16) | (quint32(lame[22]) << 8) | lame[23];
  info.startPad = delays >> 12;
  info.endPad = delays & 4095;
  // The checksum covers the frame up to itself.
  info.intact = crc16(head, lame + 34 - head) == be16(lame + 34);
  if (info.count <= 0) return std::nullopt;
  return info;
}

// An MP3 whose first frame carries a Xing or Info frame count and stream size and a LAME
// tag with the encoder's delay and padding, as encoders write it: FFmpeg then takes the
// length from the count and trims the delay and padding from what it decodes. Taken only
// when the stream size matches the file, the audio ends in whole frames and, for a
// constant bit rate, the count fits the size.
std::optional<Extent> mp3Extent(int fd, qint64 fileSize) {
  const std::optional<Mp3InfoFrame> info = mp3InfoFrame(fd);
  if (!info) return std::nullopt;
  const qint64 start = info->start;
  const Mp3Header& first = info->first;
  const qint64 count = info->count;
  const qint64 streamBytes = info->streamBytes;

  const qint64 end = audioEnd(fd, fileSize);
  if (streamBytes != end - start && streamBytes != end) return std::nullopt;
  if (!endsWithWholeFrames(fd, end, first)) return std::nullopt;
  // The tag's frame may be smaller than the audio's; the audio's frames follow it.
  unsigned char next[4];
  if (!readAt(fd, start + first.bytes, next, sizeof next)) return std::nullopt;
  const std::optional<Mp3Header> audio = mp3Header(next);
  if (!audio || !sameStream(*audio, first)) return std::nullopt;
  if (info->cbr) {
    // Every frame of a constant bit rate has one size, or one byte more where padded.
    const qint64 smallest = (audio->mpeg1 ? 144 : 72) * qint64(audio->bitRate) / audio->rate;
    const qint64 audioBytes = end - start - first.bytes;
    if (count * smallest > audioBytes || count * (smallest + 1) < audioBytes) return std::nullopt;
  }

  // The decoder skips the delay and the decoder's own 529 frames at the start, and drops
  // what lies past the padding at the end.
  const qint64 total = count * first.samples;
  const qint64 skipped = info->startPad + 528 + 1;
  const qint64 lastKept = std::min(total, total - info->endPad + 528 + 1);
  if (lastKept <= skipped) return std::nullopt;
  Extent extent;
  extent.sampleRate = first.rate;
  extent.length = total;
  extent.arriving = lastKept - skipped;
  // The stream's average rate for a variable bit rate, as FFmpeg gives it from the
  // header; the frames' own rate for a constant one.
  extent.bitRate =
      info->cbr ? audio->bitRate : rescaleRounded(streamBytes, 8LL * first.rate, total);
  return extent;
}

// True when the frame carries a Xing, Info or VBRI tag where the demuxer looks for one.
bool carriesFrameCountTag(const unsigned char* frame, const Mp3Header& h) {
  const unsigned char* xing = frame + 4 + sideInfoBytes(h);
  return std::memcmp(xing, "Xing", 4) == 0 || std::memcmp(xing, "Info", 4) == 0 ||
         std::memcmp(frame + 4 + 32, "VBRI", 4) == 0;
}

// True when the bytes from `at` to `end` are all zero (at most `limit` of them): no
// frame can be found there.
bool onlyZeros(int fd, qint64 at, qint64 end, qint64 limit) {
  if (end - at > limit) return false;
  unsigned char buffer[16384];
  while (at < end) {
    const qint64 size = std::min<qint64>(sizeof buffer, end - at);
    if (!readAt(fd, at, buffer, size)) return false;
    for (qint64 i = 0; i < size; ++i)
      if (buffer[i] != 0) return false;
    at += size;
  }
  return true;
}

}  // namespace

std::optional<Mp3FrameWalk> walkMp3Frames(int fd, qint64 fileSize) {
  if (fd < 0 || fileSize <= 0) return std::nullopt;
  const qint64 start = leadingTags(fd);
  unsigned char head[4 + 32 + 4];
  if (!readAt(fd, start, head, sizeof head)) return std::nullopt;
  const std::optional<Mp3Header> first = mp3Header(head);
  if (!first || carriesFrameCountTag(head, *first)) return std::nullopt;
  // The first frame takes nothing from frames before it (its main data begins in
  // itself), so it decodes whole: the file was not cut at its front.
  const int sideStart = (head[1] & 1) ? 4 : 6;
  const int mainDataBegin =
      first->mpeg1 ? (head[sideStart] << 1) | (head[sideStart + 1] >> 7) : head[sideStart];
  if (mainDataBegin != 0) return std::nullopt;

  const qint64 end = audioEnd(fd, fileSize);
  qint64 frames = 0;
  qint64 at = start;
  // The audio is read in large pieces: a read per header would cost a system call per
  // frame, a file's size in bytes costs less.
  constexpr qint64 kPiece = 256 * 1024;
  std::vector<unsigned char> piece(kPiece);
  qint64 pieceStart = 0, pieceEnd = 0;  // the file's bytes that `piece` holds
  while (at + 4 <= end) {
    if (at + 4 > pieceEnd) {
      pieceStart = at;
      pieceEnd = std::min(end, at + kPiece);
      if (!readAt(fd, pieceStart, piece.data(), pieceEnd - pieceStart)) return std::nullopt;
    }
    const unsigned char* bytes = piece.data() + (at - pieceStart);
    const std::optional<Mp3Header> h = mp3Header(bytes);
    if (!h || !sameStream(*h, *first)) break;
    if (at + h->bytes > end) {
      // The file ends inside this frame: a frame that keeps its side information is
      // decoded (the missing bytes count as silence); a shorter stub is not settled here.
      if (end - at < 4 + ((bytes[1] & 1) ? 0 : 2) + sideInfoBytes(*h)) return std::nullopt;
      ++frames;
      at = end;
      break;
    }
    ++frames;
    at += h->bytes;
  }
  // After the last frame only zeros may follow (a padded download): anything else might
  // hold a frame the decoder finds by searching.
  if (at < end && !onlyZeros(fd, at, end, 1 << 20)) return std::nullopt;
  if (frames == 0) return std::nullopt;
  return Mp3FrameWalk{first->rate, frames * first->samples};
}

std::optional<Mp3FramePlace> mp3FrameHolding(int fd, qint64 fileSize, qint64 sample) {
  if (fd < 0 || fileSize <= 0 || sample < 0) return std::nullopt;
  const std::optional<Mp3InfoFrame> info = mp3InfoFrame(fd);
  // The count is taken only as the encoder wrote it: a count changed afterwards (or a
  // damaged frame) would put every frame found under another number.
  if (!info || !info->intact) return std::nullopt;
  const Mp3Header& stream = info->first;
  const qint64 audioStart = info->start + stream.bytes;
  const qint64 end = audioEnd(fd, fileSize);
  if (info->streamBytes != end - info->start && info->streamBytes != end) return std::nullopt;
  const qint64 wanted = sample / stream.samples;
  const qint64 back = info->count - wanted;  // the frames from the wanted one to the end
  if (wanted <= 0 || back <= 0 || back > kMostFramesBack) return std::nullopt;

  // The sizes a frame of this stream can have: one per bit rate, with and without padding.
  std::vector<qint64> sizes;
  const int* kbps = kLayer3Kbps[stream.mpeg1 ? 0 : 1];
  for (int i = 1; i < 15; ++i) {
    const qint64 bytes = (stream.mpeg1 ? 144 : 72) * qint64(kbps[i]) * 1000 / stream.rate;
    sizes.push_back(bytes);
    sizes.push_back(bytes + 1);
  }
  const qint64 largest = *std::max_element(sizes.begin(), sizes.end());

  // Each step finds the one frame that ends where the frame after it begins; a step with
  // no such frame, or more than one, leaves the question to the decoder.
  constexpr qint64 kPiece = 256 * 1024;
  std::vector<unsigned char> piece;
  qint64 pieceStart = end;  // `piece` holds the file's bytes from here up to pieceEnd
  qint64 stop = end;
  for (qint64 step = 0; step < back; ++step) {
    if (stop - largest < pieceStart && pieceStart > audioStart) {
      const qint64 pieceEnd = stop;
      pieceStart = std::max(audioStart, stop - kPiece);
      piece.resize(size_t(pieceEnd - pieceStart));
      if (!readAt(fd, pieceStart, piece.data(), pieceEnd - pieceStart)) return std::nullopt;
    }
    qint64 found = -1;
    for (const qint64 size : sizes) {
      const qint64 at = stop - size;
      if (at < audioStart || at == found) continue;
      const std::optional<Mp3Header> h = mp3Header(piece.data() + (at - pieceStart));
      if (!h || !sameStream(*h, stream) || h->bytes != size) continue;
      if (found >= 0) return std::nullopt;
      found = at;
    }
    if (found < 0) return std::nullopt;
    stop = found;
  }
  return Mp3FramePlace{wanted * stream.samples, stop, audioStart};
}

std::optional<AudioFile::Extent> AudioFile::extentFromHeader(int fd, qint64 fileSize) {
  if (fd < 0 || fileSize <= 0) return std::nullopt;
  if (std::optional<Extent> e = wavExtent(fd, fileSize)) return e;
  if (std::optional<Extent> e = aiffExtent(fd, fileSize)) return e;
  return mp3Extent(fd, fileSize);
}

}  // namespace platform
