#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"

PodcastDownloader::PodcastDownloader(QObject* parent) : QObject(parent) {}
PodcastDownloader::~PodcastDownloader() = default;
void PodcastDownloader::DownloadFile() {}
void PodcastDownloader::Event_Error(const QString&) {}
void PodcastDownloader::Event_FileReceived(const QString&, int, const QString&) {}
void PodcastDownloader::Event_ReceivingProgressed(qint64, qint64) {}

namespace PodcastModule {

PodcastDownloader& PodcastDownloader1() {
  static PodcastDownloader downloader;
  return downloader;
}

}  // namespace PodcastModule
