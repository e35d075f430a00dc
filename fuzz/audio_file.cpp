// The audio file reader: the input is an audio file; it is opened, measured, and a few
// spans of it are decoded.
#include <QFile>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "engine/timing/AudioDuration.h"
#include "platform/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  const QString path = qEnvironmentVariable("QUILLSTONE_HOME") + "/Music/fuzz audio.mp3";
  if (!fuzz::writeInput(path, data, size)) return 0;
  auto source = std::make_unique<QFile>(path);
  if (!source->open(QIODevice::ReadOnly)) return 0;
  QString error;
  const auto audio = platform::AudioFile::open(std::move(source), &error);
  if (audio && audio->channels() > 0 && audio->channels() <= 64) {
    std::vector<float> buffer(size_t(audio->channels()) * 4096);
    audio->read(buffer);
    if (audio->length() > 0 && audio->seek(audio->length() / 2)) audio->read(buffer);
    audio->count(100000);
  }
  Module1::GetDurationFromFile(path);
  return 0;
}
