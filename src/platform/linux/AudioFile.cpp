#include "platform/AudioFile.h"

#include <QFile>
#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

namespace platform {

namespace {

QString errorText(int code) {
  char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buffer, sizeof buffer);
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
  const bool planar = av_sample_fmt_is_planar(format);
  switch (av_get_packed_sample_fmt(format)) {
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
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  AVRational timeBase{1, 1};
  int64_t startPts = 0;
  qint64 length = 0;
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
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  // The frame index at which a decoded frame starts.
  qint64 startOf(const AVFrame* f) const {
    const int64_t pts =
        f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    if (pts == AV_NOPTS_VALUE) return nextStart;
    return av_rescale_q(pts - startPts, timeBase, AVRational{1, rate});
  }

  // Decodes the next frame into `frame`. False at the end of the audio, or on an
  // error of the file, whose text goes to `error`.
  bool decodeNext(QString* error) {
    while (!finished) {
      int result = avcodec_receive_frame(codec, frame);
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
      result = av_read_frame(format, packet);
      if (result < 0) {
        if (result != AVERROR_EOF) *error = errorText(result);
        avcodec_send_packet(codec, nullptr);
        draining = true;
        continue;
      }
      if (packet->stream_index == stream) {
        result = avcodec_send_packet(codec, packet);
        // A damaged packet delivers nothing; decoding goes on with the next one.
        if (result < 0 && result != AVERROR(EAGAIN)) *error = errorText(result);
      }
      av_packet_unref(packet);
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
        const qint64 start = startOf(frame);
        nextStart = start + frame->nb_samples;
        frameOffset = 0;
        if (afterSeek) {
          // Drop what lies before the frame that was asked for.
          if (start + frame->nb_samples <= position) {
            av_frame_unref(frame);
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
        av_frame_unref(frame);
      }
    }
    if (result.frames == wanted) result.error.clear();
    return result;
  }
};

AudioFile::AudioFile(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
AudioFile::~AudioFile() = default;

std::unique_ptr<AudioFile> AudioFile::open(const QString& path, QString* error) {
  auto fail = [error](const QString& text) {
    if (error) *error = text;
    return nullptr;
  };
  av_log_set_level(AV_LOG_QUIET);
  auto d = std::make_unique<Impl>();
  const QByteArray name = QFile::encodeName(path);
  int result = avformat_open_input(&d->format, name.constData(), nullptr, nullptr);
  if (result < 0) return fail(errorText(result));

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
    result = avformat_find_stream_info(d->format, nullptr);
    if (result < 0) return fail(errorText(result));
  }

  const AVCodec* decoder = nullptr;
  d->stream = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (d->stream < 0 || !decoder) return fail(QStringLiteral("no audio stream"));
  AVStream* stream = d->format->streams[d->stream];
  for (unsigned i = 0; i < d->format->nb_streams; ++i)
    if (int(i) != d->stream) d->format->streams[i]->discard = AVDISCARD_ALL;

  d->codec = avcodec_alloc_context3(decoder);
  if (!d->codec) return fail(QStringLiteral("out of memory"));
  result = avcodec_parameters_to_context(d->codec, stream->codecpar);
  if (result >= 0) result = avcodec_open2(d->codec, decoder, nullptr);
  if (result < 0) return fail(errorText(result));
  d->packet = av_packet_alloc();
  d->frame = av_frame_alloc();
  if (!d->packet || !d->frame) return fail(QStringLiteral("out of memory"));

  d->rate = d->codec->sample_rate > 0 ? d->codec->sample_rate : stream->codecpar->sample_rate;
  d->channels = d->codec->ch_layout.nb_channels;
  if (d->rate <= 0 || d->channels <= 0) return fail(QStringLiteral("no audio format"));
  d->timeBase = stream->time_base;
  d->startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    d->length = av_rescale_q(stream->duration, stream->time_base, AVRational{1, d->rate});
  else if (d->format->duration != AV_NOPTS_VALUE && d->format->duration > 0)
    d->length = av_rescale(d->format->duration, d->rate, AV_TIME_BASE);
  return std::unique_ptr<AudioFile>(new AudioFile(std::move(d)));
}

qint64 AudioFile::length() const { return d_->length; }
int AudioFile::sampleRate() const { return d_->rate; }
int AudioFile::channels() const { return d_->channels; }
qint64 AudioFile::position() const { return d_->position; }

bool AudioFile::seek(qint64 frame) {
  if (frame < 0) return false;
  // A freshly opened file already stands at its first frame.
  if (frame == 0 && !d_->touched) return true;
  const int64_t target = d_->startPts + av_rescale_q(frame, AVRational{1, d_->rate}, d_->timeBase);
  int result = av_seek_frame(d_->format, d_->stream, target, AVSEEK_FLAG_BACKWARD);
  if (result < 0) result = avformat_seek_file(d_->format, d_->stream, INT64_MIN, target, target, 0);
  // A frame within the reported length that the container cannot reach lies past the
  // audio that is really there (a file cut short): nothing arrives from it.
  if (result < 0 && frame > d_->length) return false;
  avcodec_flush_buffers(d_->codec);
  av_frame_unref(d_->frame);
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
