#include "platform/Player.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <mutex>

#include "platform/AudioFile.h"
#include "platform/linux/media/MediaModule.h"

namespace platform {
namespace {

Player::Factory& factory() {
  static Player::Factory f;
  return f;
}

// The length in seconds that the file's own audio states; 0 with the reason in `error`
// when it holds no audio that FFmpeg can open.
double statedDuration(const QString& path, QString* error) {
  auto source = std::make_unique<QFile>(path);
  if (!source->open(QIODevice::ReadOnly)) {
    *error = source->errorString();
    return 0;
  }
  const auto audio = AudioFile::open(std::move(source), error);
  if (!audio) return 0;
  return audio->sampleRate() > 0 ? double(audio->length()) / audio->sampleRate() : 0;
}

// The media module lies in lib/quillstone-scheduler beside the executable's folder, in the
// build as in an installed copy (as the resources do).
QString modulePath() {
  const QString executableFolder =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  return QDir::cleanPath(executableFolder + QStringLiteral("/../lib/quillstone-scheduler/") +
                         QStringLiteral("qs-media.so"));
}

struct Module {
  media::CreatePlayer create = nullptr;
  QString failure;  // why there is no playback, when `create` is null
};

// Loads the media module once per process, at the first player; it stays loaded.
const Module& mediaModule() {
  static Module module;
  static std::once_flag once;
  std::call_once(once, [] {
    const QString path = modulePath();
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = ::dlerror();
      module.failure = QStringLiteral("Audio playback is not available: ") +
                       (reason ? QString::fromLocal8Bit(reason) : path);
      return;
    }
    void* symbol = ::dlsym(handle, media::kCreatePlayerSymbol);
    if (!symbol) {
      module.failure = QStringLiteral("Audio playback is not available: ") + path +
                       QStringLiteral(" is of another version");
      return;
    }
    module.create = reinterpret_cast<media::CreatePlayer>(symbol);
  });
  return module;
}

// Stands in when the media module cannot be loaded: every file fails to open with the
// reason, and nothing plays.
class NoPlayback final : public Player {
 public:
  explicit NoPlayback(QString reason) : reason_(std::move(reason)) {}
  QString open(const QString&) override { return reason_; }
  double duration() const override { return 0; }
  double position() const override { return 0; }
  void setPosition(double) override {}
  bool play() override { return false; }
  void pause() override {}
  void stop() override {}
  bool isPlaying() const override { return false; }
  bool reachedEnd() const override { return false; }

 private:
  QString reason_;
};

}  // namespace

std::unique_ptr<Player> Player::create() {
  if (factory()) return factory()();
  const Module& module = mediaModule();
  if (module.create)
    if (Player* player = module.create(&statedDuration)) return std::unique_ptr<Player>(player);
  return std::make_unique<NoPlayback>(module.failure.isEmpty()
                                          ? QStringLiteral("Audio playback is not available")
                                          : module.failure);
}

void Player::setFactory(Factory f) { factory() = std::move(f); }

}  // namespace platform
