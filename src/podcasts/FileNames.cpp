#include "podcasts/PodcastModule.h"

namespace PodcastModule {

QString FileNamePart(const QString& text) { return text; }
QString ChannelFolderName(const QString& name, const QString& serial) {
  return name + QStringLiteral(" - ") + serial;
}
QString EpisodeFileName(const QString& title, const QString& suffix, const QString& extension) {
  return title + suffix + extension;
}

}  // namespace PodcastModule
