#include "podcasts/PodcastModule.h"
#include "store/Stores.h"

namespace PodcastModule {

void RegisterStore() {
  store::RegisterStore(
      QString::fromLatin1(kStoreName),
      [] {
        return store::StoreResult{Read(), {}};
      },
      [] {
        return store::StoreResult{Save(), {}};
      });
}

QString PodcastsFolder() { return {}; }
bool Read() { return true; }
bool Save() { return true; }
void SaveChanged() {}
QByteArray SettingsFileText(const PodcastChannelClass&) { return {}; }
std::optional<qint64> ApplySettingsText(PodcastChannelClass&, const QByteArray&) { return {}; }
QByteArray ListFileLine(const PodcastEpisodeClass&) { return {}; }
std::vector<PodcastEpisode> ReadListText(const QByteArray&) { return {}; }

}  // namespace PodcastModule

void PodcastChannelClass::Save() {}
void PodcastChannelClass::GetEpisodeReferences(const QString&) {}
bool PodcastChannelClass::NeedsSave() const { return changedSinceSave_; }
void PodcastChannelClass::MarkSaved() { changedSinceSave_ = false; }
