#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <span>

class QFile;

namespace platform {

// One audio file opened for reading its samples. Positions and lengths are sample
// frames (one sample per channel); samples come out as interleaved 32-bit floats in
// the file's own rate and channel count. Only the frames asked for are decoded, so a
// long file is never read whole. Failures are results, never exceptions.
class AudioFile {
 public:
  // What one read delivered: the frames that really arrived, and the decoder's error
  // text when the read stopped on an error rather than at the end of the audio.
  struct ReadResult {
    qint64 frames = 0;
    QString error;
  };

  ~AudioFile();
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  // Reading never runs on through more than this many bytes without audio (a file of
  // zeros, a preallocated download's hole): not while the file is opened, nor while it
  // is read. A leading ID3v2 tag does not count.
  static constexpr qint64 kBytesWithoutAudio = 16 * 1024 * 1024;

  // Opens the audio of `source`, a file the caller has opened for reading, and keeps it
  // open; nullptr with the reason in `error` when the file holds no decodable audio
  // stream, or none within kBytesWithoutAudio.
  static std::unique_ptr<AudioFile> open(std::unique_ptr<QFile> source, QString* error = nullptr);

  // Starts loading FFmpeg on a thread of its own, so that the first open of a process
  // that will measure files does not wait for the libraries (well over a hundred of
  // them). An open that comes before the load is done waits for it; the libraries are
  // loaded once whatever the order. Returns at once; later calls do nothing. While the
  // libraries load, the caller's own uses of the dynamic loader (a library or plugin
  // opened, a thread_local first used) wait for them: worth it only in a process that
  // runs on long after, like the application.
  static void preload();

  // What opening a file and counting its frames would give, worked out from the header
  // and the file's size alone: no FFmpeg, nothing decoded.
  struct Extent {
    qint64 length = 0;  // as length() reports it
    int sampleRate = 0;
    qint64 bitRate = 0;   // as bitRate() reports it
    qint64 arriving = 0;  // the frames that count() from frame 0 to the end delivers
  };
  // The extent of the open regular file `fd` of `fileSize` bytes, for the files whose
  // header and size fix it exactly: PCM WAV and AIFF, and MP3 files with a Xing or Info
  // frame count and LAME tag that match the file. nullopt for any other file (open it).
  static std::optional<Extent> extentFromHeader(int fd, qint64 fileSize);

  // For an MP3 file without a frame-count header, opened and not read yet: its extent,
  // with the frames that count() from frame 0 to the end would deliver counted from the
  // frame headers instead of decoded. nullopt for other files, and for MP3 files whose
  // headers do not settle it (a damaged or odd stream: seek and count).
  std::optional<Extent> extentFromFrameHeaders() const;

  // The length the file reports, in frames (0 when it reports none).
  qint64 length() const;
  int sampleRate() const;
  int channels() const;
  // The stream's bit rate as the file states it, in bits per second; 0 when it states none.
  qint64 bitRate() const;

  // Makes the next read start exactly at `frame`. A frame within the reported length
  // that the audio does not reach (a file cut short) is a position where nothing
  // arrives. False for a negative frame, or one beyond the length that cannot be reached.
  bool seek(qint64 frame);
  // The frame the next read starts at.
  qint64 position() const;

  // Decodes up to interleaved.size() / channels() frames from the position into the
  // buffer.
  ReadResult read(std::span<float> interleaved);
  // Decodes up to `frames` frames from the position and counts those that arrive,
  // keeping no samples.
  ReadResult count(qint64 frames);

 private:
  struct Impl;
  explicit AudioFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d_;
};

}  // namespace platform
