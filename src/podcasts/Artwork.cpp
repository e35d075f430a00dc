#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>

#include "log/Logging.h"
#include "podcasts/ChannelFetch.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastPageView.h"
#include "store/SafeFile.h"
#include "store/WorkLeftovers.h"

namespace {

bool endsWith(const QString& text, const char* ending) {
  return text.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}

bool isJpegName(const QString& name) { return endsWith(name, ".jpg") || endsWith(name, ".jpeg"); }

PodcastArtwork::Kind kindOfBytes(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xD8\xFF")) return PodcastArtwork::Kind::Jpeg;
  if (bytes.startsWith("\x89PNG\r\n\x1A\n")) return PodcastArtwork::Kind::Png;
  return PodcastArtwork::Kind::None;
}

// The first bytes of a file, enough for its signature.
// Whether the channel's row is the one selected on the page.
bool isShownChannel(const PodcastPageView& view, const QString& serial) {
  const int row = view.SelectedChannelRow();
  return row >= 0 && size_t(row) < PodcastModule::PodcastChannels.size() &&
         PodcastModule::PodcastChannels[size_t(row)]->Serial == serial;
}

}  // namespace

void PodcastChannelClass::DownloadImage() {
  // 1–2.
  if (imageURL.isEmpty()) return;
  const QString path = imageURL.section(u'?', 0, 0);
  // 4. The kind of file by the address's ending; any other ending fetches nothing.
  QString target;
  if (isJpegName(path))
    target = QStringLiteral("image.jpg");
  else if (endsWith(path, ".png"))
    target = QStringLiteral("image.png");
  else
    return;
  // 3.
  const QString folder = PodcastModule::PodcastsFolder() + u'/' + FolderName;
  if (!QDir().mkpath(folder)) {
    Logging::LogError(QStringLiteral("The podcast folder could not be made: ") + folder);
    return;
  }
  // 5–6. Into a file of its own: the artwork in place is replaced only by a picture.
  // The process id in the name tells a later start whose work file it is.
  QTemporaryFile file(folder + QStringLiteral("/.image-") + store::WorkOwnerMark() +
                      QStringLiteral("-XXXXXX.download"));
  file.setAutoRemove(false);
  if (!file.open()) {
    Logging::LogError(QStringLiteral("The podcast artwork could not be fetched into: ") + folder);
    return;
  }
  ChannelFetchState& state = PodcastModule::FetchState(*this);
  if (state.artworkRequest) {
    PodcastModule::PodcastHttp().cancel(state.artworkRequest);
    QFile::remove(state.artworkFile);
  }
  state.artworkFile = file.fileName();
  state.artworkTarget = folder + u'/' + target;
  file.close();
  platform::HttpRequest request =
      PodcastModule::FeedRequest(imageURL, PodcastModule::kArtworkMaxBytes);
  request.toFile = state.artworkFile;
  state.artworkRequest = PodcastModule::PodcastHttp().start(request);
}

namespace {

// The picture of the artwork file `path` from its bytes.
void takeImage(PodcastChannelClass& channel, const QString& path, const QByteArray& bytes) {
  // 1. An empty file leaves the picture as it was.
  if (bytes.isEmpty()) return;
  const PodcastArtwork::Kind kind = kindOfBytes(bytes);
  if (isJpegName(path)) {
    // 2. What is no JPEG gives no picture.
    channel.image =
        kind == PodcastArtwork::Kind::Jpeg ? PodcastArtwork{kind, bytes} : PodcastArtwork{};
  } else if (endsWith(path, ".png")) {
    // 3. What is no PNG keeps the picture there was.
    if (kind == PodcastArtwork::Kind::Png) channel.image = PodcastArtwork{kind, bytes};
  } else {
    // 4.
    channel.image = PodcastArtwork{};
  }
}

// The artwork answer in `path`; `bytes` are the file's when it was read already.
void receiveArtwork(PodcastChannelClass& channel, int httpStatus, const QString& path,
                    const QByteArray* bytes) {
  // 1. Only a picture answered with 200 replaces the stored artwork.
  if (httpStatus != 200 || path.isEmpty() || !QFile::exists(path)) return;
  if (kindOfBytes(bytes ? *bytes : PodcastModule::FileStart(path, 8)) == PodcastArtwork::Kind::None)
    return;
  const QString target = channel.fetch ? channel.fetch->artworkTarget : QString();
  if (target.isEmpty()) return;
  if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) !=
      0) {
    Logging::LogError(QStringLiteral("The podcast artwork could not be stored: ") + target);
    return;
  }
  const QString other =
      isJpegName(target) ? QStringLiteral("image.png") : QStringLiteral("image.jpg");
  QFile::remove(QFileInfo(target).dir().filePath(other));
  // 2–3.
  if (bytes)
    takeImage(channel, target, *bytes);
  else
    channel.OpenImageFile(target);
  if (PodcastPageView* view = PodcastModule::CurrentPodcastPageView();
      view && isShownChannel(*view, channel.Serial))
    view->RedrawArtwork();
}

}  // namespace

void PodcastChannelClass::Event_FileReceived(const QString&, int httpStatus, const QString& path) {
  receiveArtwork(*this, httpStatus, path, nullptr);
}

void PodcastChannelClass::Event_FileReceived(const QString&, int httpStatus, const QString& path,
                                             const QByteArray& bytes) {
  receiveArtwork(*this, httpStatus, path, &bytes);
}

void PodcastChannelClass::OpenImageFile(const QString& path) {
  QFile file(path);
  if (!store::openRegularFile(file)) return;
  takeImage(*this, path, file.readAll());
}

QFuture<std::optional<QByteArray>> PodcastModule::ReadFileInBackground(const QString& path) {
  return QtConcurrent::run(QThreadPool::globalInstance(), [path] {
    std::optional<QByteArray> bytes;
    QFile file(path);
    if (store::openRegularFile(file)) bytes = file.readAll();
    return bytes;
  });
}
