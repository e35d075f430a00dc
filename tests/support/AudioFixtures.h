#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

// Test audio made at test time: tones by sox at exact frame counts, encoded files by
// ffmpeg, and PCM files whose samples tell their own frame number.
namespace testaudio {

inline bool run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

// A 16-bit tone of exactly `frames` frames; the extension gives the format.
inline bool makeTone(const QString& path, qint64 frames, int rate = 44100, int channels = 1) {
  return run("sox",
             {"-D", "-r", QString::number(rate), "-c", QString::number(channels), "-b", "16", "-n",
              path, "synth", QString::number(frames) + "s", "sine", "440", "vol", "0.5"});
}

// An encoded stereo tone (mp3, m4a, … by the extension) of `seconds` seconds.
inline bool makeEncoded(const QString& path, double seconds, int rate = 44100) {
  return run("ffmpeg",
             {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
              QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
              "-ac", "2", path});
}

// The 16-bit sample that frame k, channel c of a counting file holds.
inline qint16 countingSample(qint64 k, int c) { return qint16((k % 16000) * (c ? -2 : 2)); }

// A 16-bit PCM WAV file whose samples count the frames (countingSample).
inline bool makeCountingWav(const QString& path, qint64 frames, int channels, int rate = 44100) {
  const quint32 dataSize = quint32(frames * channels * 2);
  QByteArray bytes;
  auto u32 = [&bytes](quint32 v) {
    v = qToLittleEndian(v);
    bytes.append(reinterpret_cast<const char*>(&v), 4);
  };
  auto u16 = [&bytes](quint16 v) {
    v = qToLittleEndian(v);
    bytes.append(reinterpret_cast<const char*>(&v), 2);
  };
  bytes += "RIFF";
  u32(36 + dataSize);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(quint16(channels));
  u32(quint32(rate));
  u32(quint32(rate * channels * 2));
  u16(quint16(channels * 2));
  u16(16);
  bytes += "data";
  u32(dataSize);
  for (qint64 k = 0; k < frames; ++k)
    for (int c = 0; c < channels; ++c) u16(quint16(countingSample(k, c)));
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Cuts a file to its first `size` bytes.
inline bool cutFile(const QString& path, qint64 size) { return QFile::resize(path, size); }

// The byte offset of the first sample of an AIFF file's sound data.
inline qint64 aiffSoundStart(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray head = file.read(4096);
  const qsizetype ssnd = head.indexOf("SSND");
  if (ssnd < 0) return -1;
  const quint32 offset = qFromBigEndian<quint32>(head.constData() + ssnd + 8);
  return ssnd + 16 + offset;
}

// Sets the frame count of the Xing or Info frame at the start of an MP3 (the length
// the file's header claims). False when the file has no such count.
inline bool patchMp3FrameCount(const QString& path, quint32 frames) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  const QByteArray head = file.read(8192);
  qsizetype tag = head.indexOf("Xing");
  if (tag < 0) tag = head.indexOf("Info");
  if (tag < 0 || tag + 12 > head.size()) return false;
  const quint32 flags = qFromBigEndian<quint32>(head.constData() + tag + 4);
  if (!(flags & 1)) return false;
  const quint32 count = qToBigEndian(frames);
  return file.seek(tag + 8) && file.write(reinterpret_cast<const char*>(&count), 4) == 4;
}

// Grows a file to `size` bytes with a hole (no disk used), as a preallocated download
// that stopped early leaves it.
inline bool growWithHole(const QString& path, qint64 size) { return QFile::resize(path, size); }

}  // namespace testaudio
