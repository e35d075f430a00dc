#include "podcasts/PodcastModule.h"

QByteArray PodcastChannelClass::HTMLDecode(const QByteArray& text) { return text; }
QByteArray PodcastChannelClass::HTMLTagRemove(const QByteArray& text) { return text; }
QByteArray PodcastChannelClass::RemoveCDATA(const QByteArray& text) { return text; }

namespace PodcastModule {

QString SecsToMinsInt(qint64) { return {}; }

}  // namespace PodcastModule
