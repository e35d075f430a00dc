// The channel list's edits: a new channel, a renamed channel folder, a removed channel.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/builder/BuildWait.h"
#include "platform/Calendar.h"
#include "podcasts/PodcastModule.h"

namespace PodcastModule {

PodcastChannel NewChannel() {
  auto c = std::make_shared<PodcastChannelClass>();
  PodcastChannels.insert(PodcastChannels.begin(), c);
  // The moment's seconds and the tick count, in Base64 without padding: made once, the
  // last part of the folder name and the key of the play marks.
  const QString moment = QString::number(qint64(platform::LocalSeconds::now())) +
                         QString::number(qint64(engine::builder::Ticks()));
  c->Serial = QString::fromLatin1(moment.toLatin1().toBase64()).remove(u'=');
  c->FolderName = ChannelFolderName(c->Name, c->Serial);
  c->FirstURLGet = false;
  c->NextCheckTotalSeconds = double(c->CheckEveryMinutes) * 60 + MonotonicSeconds();
  for (size_t i = 1; i < PodcastChannels.size(); ++i) PodcastChannels[i]->order = qint64(i);
  return c;
}

void RenameFolder(qint64 index, const QString& newName) {
  if (index < 0 || index >= qint64(PodcastChannels.size())) return;
  PodcastChannelClass& c = *PodcastChannels[size_t(index)];
  if (c.FolderName.isEmpty()) return;
  const QString folderName = ChannelFolderName(newName, c.Serial);
  // Names that differ only in letter case are two folders on this file system.
  if (folderName == c.FolderName) return;
  const QString podcasts = PodcastsFolder();
  if (podcasts.isEmpty() || !QDir().mkpath(podcasts)) return;
  QDir folder(podcasts);
  if (!QFileInfo(folder.filePath(c.FolderName)).isDir()) return;
  if (!folder.rename(c.FolderName, folderName)) return;
  c.Name = newName;
  c.FolderName = folderName;
}

bool RemoveChannel(qint64 index) {
  if (index < 0 || index >= qint64(PodcastChannels.size())) return false;
  const PodcastChannel c = PodcastChannels[size_t(index)];
  // No answer to a request of this channel may write its folder again.
  c->CancelRequests();
  const QString podcasts = PodcastsFolder();
  if (!podcasts.isEmpty() && QDir().mkpath(podcasts) && !c->FolderName.isEmpty()) {
    QString trashed;
    QFile::moveToTrash(QDir(podcasts).filePath(c->FolderName), &trashed);
  }
  PodcastChannels.erase(PodcastChannels.begin() + index);
  return true;
}

}  // namespace PodcastModule
