// The channel list's edits: a new channel, a renamed channel folder, a removed channel.
#include <time.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/Calendar.h"
#include "podcasts/PodcastModule.h"
#include "store/PathComponent.h"

namespace {

// Ticks (1/60 s) since the machine started: one clock for every process, so two
// processes never count from the same start.
qint64 ticksSinceBoot() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return qint64(now.tv_sec) * 60 + qint64(now.tv_nsec) * 60 / 1000000000;
}

// The moment's number (its seconds, then the ticks) in Base64 without padding.
QString serialOf(qint64 seconds, qint64 ticks) {
  const QString moment = QString::number(seconds) + QString::number(ticks);
  return QString::fromLatin1(moment.toLatin1().toBase64()).remove(u'=');
}

// Whether a listed channel or a folder in the podcasts folder has the serial already.
bool serialTaken(const QString& serial, const QStringList& folders) {
  for (const PodcastChannel& channel : PodcastModule::PodcastChannels)
    if (channel && channel->Serial == serial) return true;
  const QString ending = QStringLiteral(" - ") + PathComponent(serial, u'-');
  return std::any_of(folders.begin(), folders.end(),
                     [&](const QString& folder) { return folder.endsWith(ending); });
}

// A serial no channel of this station has had: the moment's, the ticks counted on while
// it is taken. The channel's folder is made at once, so a channel another process makes
// meanwhile finds it taken too.
QString newSerial(const QString& name) {
  const qint64 seconds = qint64(platform::LocalSeconds::now());
  qint64 ticks = ticksSinceBoot();
  const QString podcasts = PodcastModule::PodcastsFolder();
  const bool folderKept = !podcasts.isEmpty() && QDir().mkpath(podcasts);
  for (;; ++ticks) {
    const QString serial = serialOf(seconds, ticks);
    const QStringList folders =
        folderKept ? QDir(podcasts).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                   : QStringList();
    if (serialTaken(serial, folders)) continue;
    // Only a folder of that name already there makes the serial taken; one that cannot
    // be made at all is the save's to report.
    const QString folder = podcasts + u'/' + PodcastModule::ChannelFolderName(name, serial);
    if (!folderKept || QDir().mkdir(folder) || !QFileInfo::exists(folder)) return serial;
  }
}

}  // namespace

namespace PodcastModule {

PodcastChannel NewChannel() {
  auto c = std::make_shared<PodcastChannelClass>();
  // Made once: the last part of the folder name and the key of the play marks.
  c->Serial = newSerial(c->Name);
  PodcastChannels.insert(PodcastChannels.begin(), c);
  c->FolderName = ChannelFolderName(c->Name, c->Serial);
  c->FirstURLGet = false;
  c->NextCheckTotalSeconds = double(c->CheckEveryMinutes) * 60 + MonotonicSeconds();
  for (size_t i = 1; i < PodcastChannels.size(); ++i) PodcastChannels[i]->order = qint64(i);
  return c;
}

QString WhyChannelNameRefused(const QString& name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("a channel needs a name");
  if (name == u'.' || name == QLatin1String(".."))
    return QStringLiteral("\".\" and \"..\" cannot name a folder");
  for (const QChar c : name)
    if (c.category() == QChar::Other_Control)
      return QStringLiteral("it holds a tab, a line break or another control character");
  return {};
}

QString RenameFolder(qint64 index, const QString& newName) {
  if (index < 0 || index >= qint64(PodcastChannels.size())) return {};
  PodcastChannelClass& c = *PodcastChannels[size_t(index)];
  if (c.FolderName.isEmpty()) return {};
  if (QString why = WhyChannelNameRefused(newName); !why.isEmpty()) return why;
  const QString folderName = ChannelFolderName(newName, c.Serial);
  // Names that differ only in letter case are two folders on this file system.
  if (folderName == c.FolderName) return {};
  const QString podcasts = PodcastsFolder();
  if (podcasts.isEmpty() || !QDir().mkpath(podcasts))
    return QStringLiteral("the podcasts folder cannot be made");
  QDir folder(podcasts);
  if (!QFileInfo(folder.filePath(c.FolderName)).isDir()) return {};
  if (QFileInfo::exists(folder.filePath(folderName)))
    return QStringLiteral("the folder ") + folderName + QStringLiteral(" is there already");
  // Saves still writing into the folder end there first.
  FinishSaves();
  if (!folder.rename(c.FolderName, folderName))
    return QStringLiteral("the folder ") + c.FolderName + QStringLiteral(" cannot be renamed");
  c.Name = newName;
  c.FolderName = folderName;
  return {};
}

bool RemoveChannel(qint64 index) {
  if (index < 0 || index >= qint64(PodcastChannels.size())) return false;
  const PodcastChannel c = PodcastChannels[size_t(index)];
  // No answer to a request of this channel may write its folder again.
  c->CancelRequests();
  const QString podcasts = PodcastsFolder();
  if (!podcasts.isEmpty() && QDir().mkpath(podcasts) && !c->FolderName.isEmpty()) {
    FinishSaves();
    QString trashed;
    QFile::moveToTrash(QDir(podcasts).filePath(c->FolderName), &trashed);
  }
  PodcastChannels.erase(PodcastChannels.begin() + index);
  return true;
}

}  // namespace PodcastModule
