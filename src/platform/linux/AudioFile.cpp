#include "platform/AudioFile.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <type_traits>

#include "platform/linux/AudioExtent.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

namespace platform {

namespace {

// FFmpeg and its own dependencies are well over a hundred shared libraries, so they are
// loaded when the first audio file is opened rather than with the program. The headers
// give only types and macros; every function is called through this table.
#define QS_FFMPEG_FUNCTIONS(X)            \
  X(util, av_strerror)                    \
  X(util, av_log_set_level)               \
  X(util, av_malloc)                      \
  X(util, av_free)                        \
  X(util, av_freep)                       \
  X(util, av_rescale)                     \
  X(util, av_rescale_q)                   \
  X(util, av_sample_fmt_is_planar)        \
  X(util, av_get_packed_sample_fmt)       \
  X(util, av_frame_alloc)                 \
  X(util, av_frame_unref)                 \
  X(util, av_frame_free)                  \
  X(codec, av_packet_alloc)               \
  X(codec, av_packet_unref)               \
  X(codec, av_packet_free)                \
  X(codec, avcodec_alloc_context3)        \
  X(codec, avcodec_parameters_to_context) \
  X(codec, avcodec_open2)                 \
  X(codec, avcodec_send_packet)           \
  X(codec, avcodec_receive_frame)         \
  X(codec, avcodec_flush_buffers)         \
  X(codec, avcodec_free_context)          \
  X(format, avio_alloc_context)           \
  X(format, avio_context_free)            \
  X(format, avformat_alloc_context)       \
  X(format, avformat_open_input)          \
  X(format, avformat_find_stream_info)    \
  X(format, av_find_best_stream)          \
  X(format, av_read_frame)                \
  X(format, av_seek_frame)                \
  X(format, av_add_index_entry)           \
  X(format, avformat_seek_file)           \
  X(format, avformat_close_input)

struct FFmpeg {
#define QS_FFMPEG_MEMBER(lib, name) decltype(&::name) name = nullptr;
  QS_FFMPEG_FUNCTIONS(QS_FFMPEG_MEMBER)
#undef QS_FFMPEG_MEMBER
};

FFmpeg ff;

#define QS_SONAME_TEXT(major) #major
#define QS_SONAME(lib, major) "lib" lib ".so." QS_SONAME_TEXT(major)

// The one load of the libraries in this process, and the thread that may start it
// early. A process that ends while the thread is still loading waits for it here, before
// anything the load writes to is destroyed.
struct Loader {
  std::once_flag once;
  QString failure;  // empty when FFmpeg is usable, else the reason it is not
  std::mutex lock;
  bool started = false;
  std::unique_ptr<QThread> early;
  ~Loader() {
    if (early) early->wait();
  }
};

Loader loader;

// Loads the libraries and resolves the table, once per process; a caller that comes
// while another thread loads waits for that load. Empty when FFmpeg is usable, else the
// reason it is not.
const QString& loadFFmpeg() {
  QString& failure = loader.failure;
  std::call_once(loader.once, [&failure] {
    struct Library {
      const char* soname;
      void* handle = nullptr;
    };
    // In the order of their dependencies; the handles stay open for the process.
    Library util{QS_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR)};
    Library codec{QS_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR)};
    Library format{QS_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
    for (Library* library : {&util, &codec, &format}) {
      library->handle = ::dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
      if (!library->handle) {
        const char* reason = ::dlerror();
        failure = QStringLiteral("FFmpeg is not available: %1")
                      .arg(reason ? QString::fromLocal8Bit(reason)
                                  : QString::fromLatin1(library->soname));
        return;
      }
    }
    FFmpeg table;
    const auto resolve = [&failure](Library& library, const char* name, auto& function) {
      void* symbol = ::dlsym(library.handle, name);
      if (!symbol) {
        failure = QStringLiteral("FFmpeg is not available: %1 has no function %2")
                      .arg(QString::fromLatin1(library.soname), QString::fromLatin1(name));
        return false;
      }
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
      return true;
    };
#define QS_FFMPEG_RESOLVE(lib, name) \
  if (!resolve(lib, #name, table.name)) return;
    QS_FFMPEG_FUNCTIONS(QS_FFMPEG_RESOLVE)
#undef QS_FFMPEG_RESOLVE
    ff = table;
    ff.av_log_set_level(AV_LOG_QUIET);
  });
  return failure;
}

// Uncompressed sample formats decode each frame on its own.
bool isPcm(AVCodecID id) { return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT; }

QString noAudio() {
  return QStringLiteral("no audio found in the first %1 MB")
      .arg(AudioFile::kBytesWithoutAudio >> 20);
}

QString errorText(int code) {
  char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
  ff.av_strerror(code, buffer, sizeof buffer);
  return QString::fromUtf8(buffer);
}

template <typename T>
float toFloat(T value);
template <>
float toFloat(uint8_t v) {
  return (int(v) - 128) / 128.0f;
}
template <>
float toFloat(int16_t v) {
  return v / 32768.0f;
}
template <>
float toFloat(int32_t v) {
  return float(v / 2147483648.0);
}
template <>
float toFloat(int64_t v) {
  return float(double(v) / 9223372036854775808.0);
}
template <>
float toFloat(float v) {
  return v;
}
template <>
float toFloat(double v) {
  return float(v);
}

// Copies `count` frames from frame offset `from` of a decoded frame into interleaved
// floats, `outChannels` per frame.
template <typename T>
void copySamples(const AVFrame* frame, bool planar, int from, int count, int outChannels,
                 float* out) {
  const int inChannels = frame->ch_layout.nb_channels;
  const int shared = std::min(inChannels, outChannels);
  for (int i = 0; i < count; ++i) {
    float* target = out + qint64(i) * outChannels;
    for (int c = 0; c < shared; ++c) {
      const T* plane = planar ? reinterpret_cast<const T*>(frame->extended_data[c])
                              : reinterpret_cast<const T*>(frame->extended_data[0]);
      const qint64 index = planar ? qint64(from + i) : qint64(from + i) * inChannels + c;
      target[c] = toFloat(plane[index]);
    }
    for (int c = shared; c < outChannels; ++c) target[c] = 0.0f;
  }
}

bool copyFrame(const AVFrame* frame, int from, int count, int outChannels, float* out) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const bool planar = ff.av_sample_fmt_is_planar(format);
  switch (ff.av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
      copySamples<uint8_t>(frame, planar, from, count, outChannels, out);
      break;
    case AV_SAMPLE_FMT_S16:
      copySamples<int16_t>(frame, planar, from, count, outChannels, out);
      break;
    case AV_SAMPLE_FMT_S32:
      copySamples<int32_t>(frame, planar, from, count, outChannels, out);
      break;
    case AV_SAMPLE_FMT_S64:
      copySamples<int64_t>(frame, planar, from, count, outChannels, out);
      break;
    case AV_SAMPLE_FMT_FLT: copySamples<float>(frame, planar, from, count, outChannels, out); break;
    case AV_SAMPLE_FMT_DBL:
      copySamples<double>(frame, planar, from, count, outChannels, out);
      break;
    default: return false;
  }
  return true;
}

}  // namespace

struct AudioFile::Impl {
  std::unique_ptr<QFile> source;
  AVIOContext* io = nullptr;
  qint64 bytesRead = 0;
  qint64 bytesAtAudio = 0;   // bytesRead when audio last arrived (or reading was restarted)
  bool budgetSpent = false;  // kBytesWithoutAudio were read without any audio
  bool seeking = false;      // the container is searching for a seek's target

  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  AVRational timeBase{1, 1};
  int64_t startPts = 0;
  qint64 length = 0;
  qint64 bitRate = 0;
  int rate = 0;
  int channels = 0;

  qint64 position = 0;     // frame index of the next frame delivered
  qint64 nextStart = 0;    // frame index of the next decoded frame when it has no time stamp
  bool frameHeld = false;  // `frame` holds samples not yet delivered
  int frameOffset = 0;     // first undelivered sample of the held frame
  bool draining = false;   // the demuxer is done; the decoder is being emptied
  bool finished = false;
  bool afterSeek = false;  // frames before `position` are still to be dropped
  bool touched = false;    // the file has been sought or read since opening

  ~Impl() {
    ff.av_frame_free(&frame);
    ff.av_packet_free(&packet);
    ff.avcodec_free_context(&codec);
    ff.avformat_close_input(&format);
    if (io) ff.av_freep(&io->buffer);
    ff.avio_context_free(&io);
  }

  bool overBudget() {
    if (seeking) return false;
    if (bytesRead - bytesAtAudio > kBytesWithoutAudio) budgetSpent = true;
    return budgetSpent;
  }

  // The file is read through our own I/O: FFmpeg never opens a path itself, every byte
  // it reads is counted, and reading stops once the budget is spent.
  static int readBytes(void* opaque, uint8_t* buffer, int size) {
    auto* d = static_cast<Impl*>(opaque);
    if (d->overBudget()) return AVERROR_EXIT;
    ssize_t n;
    do n = ::read(d->source->handle(), buffer, size_t(size));
    while (n < 0 && errno == EINTR);
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    d->bytesRead += n;
    return int(n);
  }

  static int64_t seekBytes(void* opaque, int64_t offset, int whence) {
    auto* d = static_cast<Impl*>(opaque);
    const int fd = d->source->handle();
    if (whence & AVSEEK_SIZE) {
      struct stat info {};
      return ::fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
  }

  static int interrupted(void* opaque) { return static_cast<Impl*>(opaque)->overBudget(); }

  bool isMp3() const {
    return std::strcmp(format->iformat->name, "mp3") == 0 && codec->codec_id == AV_CODEC_ID_MP3;
  }

  // The demuxer finds a time in an MP3 by reading every frame from the start (or from the
  // last one it indexed): tens of megabytes to the end of an hour-long file. Where the
  // frame headers settle which frame holds `target`, that frame goes into the index, and
  // the search starts there and moves `target` to it: the frame's time stamp is then exact
  // as if the frames before it had been read. The first audio frame goes in with it, so
  // that a later search for an earlier time finds where to start.
  void indexMp3FrameAt(int64_t& target) {
    const int fd = source->handle();
    struct stat info {};
    if (::fstat(fd, &info) != 0) return;
    const qint64 sample = ff.av_rescale_q(target, timeBase, AVRational{1, rate});
    const std::optional<Mp3FramePlace> place = mp3FrameHolding(fd, qint64(info.st_size), sample);
    if (!place) return;
    AVStream* s = format->streams[stream];
    const int64_t at = ff.av_rescale_q(place->firstSample, AVRational{1, rate}, timeBase);
    if (ff.av_add_index_entry(s, place->firstOffset, 0, 0, 0, AVINDEX_KEYFRAME) >= 0 &&
        ff.av_add_index_entry(s, place->offset, at, 0, 0, AVINDEX_KEYFRAME) >= 0)
      target = at;
  }

  // The bytes of an ID3v2 tag at the start of the file (cover art can be large): they
  // are no part of the search for audio.
  qint64 leadingTagBytes() const {
    unsigned char head[10];
    if (::pread(source->handle(), head, sizeof head, 0) != qint64(sizeof head)) return 0;
    if (head[0] != 'I' || head[1] != 'D' || head[2] != '3') return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (head[i] & 0x7f);
    return 10 + size + ((head[5] & 0x10) ? 10 : 0);
  }

  // The frame index at which a decoded frame starts.
  qint64 startOf(const AVFrame* f) const {
    const int64_t pts =
        f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    if (pts == AV_NOPTS_VALUE) return nextStart;
    return ff.av_rescale_q(pts - startPts, timeBase, AVRational{1, rate});
  }

  // Decodes the next frame into `frame`. False at the end of the audio, or on an
  // error of the file, whose text goes to `error`.
  bool decodeNext(QString* error) {
    while (!finished) {
      int result = ff.avcodec_receive_frame(codec, frame);
      if (result == 0) return true;
      if (result == AVERROR_EOF) {
        finished = true;
        break;
      }
      if (result != AVERROR(EAGAIN) || draining) {
        if (result != AVERROR(EAGAIN)) *error = errorText(result);
        finished = true;
        break;
      }
      result = ff.av_read_frame(format, packet);
      if (result < 0) {
        if (result != AVERROR_EOF) *error = errorText(result);
        ff.avcodec_send_packet(codec, nullptr);
        draining = true;
        continue;
      }
      if (packet->stream_index == stream) {
        result = ff.avcodec_send_packet(codec, packet);
        // A damaged packet delivers nothing; decoding goes on with the next one.
        if (result < 0 && result != AVERROR(EAGAIN)) *error = errorText(result);
      }
      ff.av_packet_unref(packet);
    }
    return false;
  }

  // Delivers up to `wanted` frames, into `out` when it is given.
  ReadResult deliver(qint64 wanted, float* out) {
    ReadResult result;
    touched = true;
    while (result.frames < wanted) {
      if (!frameHeld) {
        if (!decodeNext(&result.error)) break;
        bytesAtAudio = bytesRead;
        const qint64 start = startOf(frame);
        nextStart = start + frame->nb_samples;
        frameOffset = 0;
        if (afterSeek) {
          // Drop what lies before the frame that was asked for.
          if (start + frame->nb_samples <= position) {
            ff.av_frame_unref(frame);
            continue;
          }
          frameOffset = int(std::max<qint64>(0, position - start));
          afterSeek = false;
        }
        frameHeld = true;
      }
      const qint64 take = std::min<qint64>(frame->nb_samples - frameOffset, wanted - result.frames);
      if (out &&
          !copyFrame(frame, frameOffset, int(take), channels, out + result.frames * channels)) {
        result.error = QStringLiteral("unsupported sample format");
        break;
      }
      frameOffset += int(take);
      result.frames += take;
      position += take;
      if (frameOffset >= frame->nb_samples) {
        frameHeld = false;
        ff.av_frame_unref(frame);
      }
    }
    if (result.frames == wanted)
      result.error.clear();
    else if (budgetSpent)
      result.error = noAudio();
    return result;
  }
};

void AudioFile::preload() {
  const std::lock_guard<std::mutex> hold(loader.lock);
  if (loader.started) return;
  loader.started = true;
  loader.early.reset(QThread::create([] { loadFFmpeg(); }));
  loader.early->start();
}

AudioFile::AudioFile(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
AudioFile::~AudioFile() = default;

std::unique_ptr<AudioFile> AudioFile::open(std::unique_ptr<QFile> source, QString* error) {
  auto fail = [error](const QString& text) {
    if (error) *error = text;
    return nullptr;
  };
  if (!source || !source->isOpen() || source->handle() < 0)
    return fail(source ? source->errorString() : QStringLiteral("no file"));
  if (const QString& failure = loadFFmpeg(); !failure.isEmpty()) return fail(failure);
  auto d = std::make_unique<Impl>();
  d->source = std::move(source);
  d->bytesAtAudio = d->leadingTagBytes();

  constexpr int kBufferSize = 64 * 1024;
  auto* buffer = static_cast<unsigned char*>(ff.av_malloc(kBufferSize));
  if (buffer)
    d->io = ff.avio_alloc_context(buffer, kBufferSize, 0, d.get(), Impl::readBytes, nullptr,
                                  Impl::seekBytes);
  if (!d->io) {
    ff.av_free(buffer);
    return fail(QStringLiteral("out of memory"));
  }
  d->format = ff.avformat_alloc_context();
  if (!d->format) return fail(QStringLiteral("out of memory"));
  d->format->pb = d->io;
  d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  d->format->interrupt_callback = {Impl::interrupted, d.get()};
  // What the probe may read and analyse before it must name the audio format.
  d->format->probesize = 4 * 1024 * 1024;
  d->format->max_analyze_duration = 5 * AV_TIME_BASE;
  const QByteArray name = QFile::encodeName(d->source->fileName());
  int result = ff.avformat_open_input(&d->format, name.constData(), nullptr, nullptr);
  if (result < 0) return fail(d->budgetSpent ? noAudio() : errorText(result));

  // Containers that state their audio format and length in the header need no probing
  // reads.
  const auto complete = [&d] {
    for (unsigned i = 0; i < d->format->nb_streams; ++i) {
      const AVStream* s = d->format->streams[i];
      const AVCodecParameters* p = s->codecpar;
      if (p->codec_type == AVMEDIA_TYPE_AUDIO &&
          (p->sample_rate <= 0 || p->ch_layout.nb_channels <= 0 ||
           p->codec_id == AV_CODEC_ID_NONE || s->duration == AV_NOPTS_VALUE))
        return false;
    }
    return true;
  };
  if (d->format->nb_streams == 0 || !complete()) {
    result = ff.avformat_find_stream_info(d->format, nullptr);
    if (d->budgetSpent) return fail(noAudio());
    if (result < 0) return fail(errorText(result));
  }

  const AVCodec* decoder = nullptr;
  d->stream = ff.av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (d->stream < 0 || !decoder) return fail(QStringLiteral("no audio stream"));
  AVStream* stream = d->format->streams[d->stream];
  for (unsigned i = 0; i < d->format->nb_streams; ++i)
    if (int(i) != d->stream) d->format->streams[i]->discard = AVDISCARD_ALL;

  d->codec = ff.avcodec_alloc_context3(decoder);
  if (!d->codec) return fail(QStringLiteral("out of memory"));
  result = ff.avcodec_parameters_to_context(d->codec, stream->codecpar);
  if (result >= 0) result = ff.avcodec_open2(d->codec, decoder, nullptr);
  if (result < 0) return fail(errorText(result));
  d->packet = ff.av_packet_alloc();
  d->frame = ff.av_frame_alloc();
  if (!d->packet || !d->frame) return fail(QStringLiteral("out of memory"));

  d->rate = d->codec->sample_rate > 0 ? d->codec->sample_rate : stream->codecpar->sample_rate;
  d->channels = d->codec->ch_layout.nb_channels;
  if (d->rate <= 0 || d->channels <= 0) return fail(QStringLiteral("no audio format"));
  d->timeBase = stream->time_base;
  d->startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    d->length = ff.av_rescale_q(stream->duration, stream->time_base, AVRational{1, d->rate});
  else if (d->format->duration != AV_NOPTS_VALUE && d->format->duration > 0)
    d->length = ff.av_rescale(d->format->duration, d->rate, AV_TIME_BASE);
  // After a seek into PCM the demuxer probes the stream's codec again, adding each packet
  // read to its probe data up to the probe size (seconds per seek at 4 MB); the open's
  // probing is done, so a small size serves.
  d->format->probesize = 32 * 1024;
  d->bitRate = stream->codecpar->bit_rate > 0 ? stream->codecpar->bit_rate
                                              : std::max<int64_t>(d->format->bit_rate, 0);
  return std::unique_ptr<AudioFile>(new AudioFile(std::move(d)));
}

std::optional<AudioFile::Extent> AudioFile::extentFromFrameHeaders() const {
  if (d_->touched || d_->length <= 0 || !d_->isMp3()) return std::nullopt;
  const int fd = d_->source->handle();
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  const std::optional<Mp3FrameWalk> walk = walkMp3Frames(fd, qint64(info.st_size));
  if (!walk || walk->sampleRate != d_->rate) return std::nullopt;
  return Extent{d_->length, d_->rate, d_->bitRate, walk->arriving};
}

qint64 AudioFile::length() const { return d_->length; }
int AudioFile::sampleRate() const { return d_->rate; }
int AudioFile::channels() const { return d_->channels; }
qint64 AudioFile::bitRate() const { return d_->bitRate; }
qint64 AudioFile::position() const { return d_->position; }

bool AudioFile::seek(qint64 frame) {
  if (frame < 0) return false;
  // A freshly opened file already stands at its first frame.
  if (frame == 0 && !d_->touched) return true;
  // A compressed stream's decoder needs the frames before the one asked for (an MP3's bit
  // reservoir): it starts a second earlier and the frames up to `frame` are dropped.
  const qint64 leadIn = isPcm(d_->codec->codec_id) ? 0 : d_->rate;
  int64_t target = d_->startPts + ff.av_rescale_q(std::max<qint64>(0, frame - leadIn),
                                                  AVRational{1, d_->rate}, d_->timeBase);
  if (d_->isMp3()) d_->indexMp3FrameAt(target);
  // The container's own search for the target is no search for audio: a VBR MP3 without
  // an index reads its frames from the start, tens of megabytes into an hour-long file.
  d_->seeking = true;
  int result = ff.av_seek_frame(d_->format, d_->stream, target, AVSEEK_FLAG_BACKWARD);
  if (result < 0)
    result = ff.avformat_seek_file(d_->format, d_->stream, INT64_MIN, target, target, 0);
  d_->seeking = false;
  // A seek starts a new search for audio.
  d_->bytesAtAudio = d_->bytesRead;
  d_->budgetSpent = false;
  // A frame within the reported length that the container cannot reach lies past the
  // audio that is really there (a file cut short): nothing arrives from it.
  if (result < 0 && frame > d_->length) return false;
  ff.avcodec_flush_buffers(d_->codec);
  ff.av_frame_unref(d_->frame);
  d_->frameHeld = false;
  d_->draining = false;
  d_->finished = result < 0;
  d_->position = d_->nextStart = frame;
  d_->afterSeek = true;
  d_->touched = true;
  return true;
}

AudioFile::ReadResult AudioFile::read(std::span<float> interleaved) {
  return d_->deliver(qint64(interleaved.size()) / d_->channels, interleaved.data());
}

AudioFile::ReadResult AudioFile::count(qint64 frames) { return d_->deliver(frames, nullptr); }

}  // namespace platform
