#include "podcasts/PodcastModule.h"

namespace PodcastModule {

PodcastChannel NewChannel() { return std::make_shared<PodcastChannelClass>(); }
void RenameFolder(qint64, const QString&) {}

}  // namespace PodcastModule
