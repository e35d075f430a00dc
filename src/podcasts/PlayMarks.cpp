// The plays Quillstone DJ reports in the podcast folder's "mark" file: one line per play,
// channel Serial TAB episode guid TAB time. The file is renamed to "mark.reading" before
// it is read, so lines that Quillstone DJ appends meanwhile land in a new "mark" and are
// read at the next pass; "mark.reading" is deleted once its channels were saved, and one
// left by a pass that did not end is read first at the next pass.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "podcasts/PodcastModule.h"
#include "store/SafeFile.h"
#include "store/TextValues.h"

namespace {

struct PlayMark {
  QString serial, guid, time;
};

// The lines of a mark file: ends CR, LF or CR LF; no extra line after a final line end;
// an empty file is one empty line.
QList<PlayMark> readMarks(const QString& path, bool* ok) {
  store::RegularFileBytes file;
  *ok = file.load(path);
  QList<PlayMark> marks;
  if (!*ok) return marks;
  const QString content = QString::fromUtf8(file.bytes());
  qsizetype start = 0;
  do {
    qsizetype end = start;
    while (end < content.size() && content[end] != u'\r' && content[end] != u'\n') ++end;
    const QList<QStringView> fields = QStringView(content).sliced(start, end - start).split(u'\t');
    PlayMark mark;
    mark.serial = fields.value(0).toString();
    mark.guid = fields.size() > 1 ? fields[1].toString() : QString();
    mark.time = fields.size() > 2 ? fields[2].toString() : QString();
    marks.append(mark);
    if (end < content.size() && content[end] == u'\r' && end + 1 < content.size() &&
        content[end + 1] == u'\n')
      ++end;
    start = end + 1;
  } while (start < content.size());
  return marks;
}

// One play: the first channel of the Serial, then its first episode of the guid, letter
// case ignored, counted in memory; the channel it counted in, or none.
PodcastChannel applyMark(const PlayMark& mark) {
  PodcastChannel channel;
  for (const auto& candidate : PodcastModule::PodcastChannels)
    if (store::sameIgnoringCase(candidate->Serial, mark.serial)) {
      channel = candidate;
      break;
    }
  if (!channel || channel->Episodes.empty()) return {};
  PodcastEpisode episode;
  for (const auto& candidate : channel->Episodes)
    if (candidate->guid.compare(mark.guid, Qt::CaseInsensitive) == 0) {
      episode = candidate;
      break;
    }
  if (!episode) return {};
  episode->playCount += 1;
  episode->lastPlayed = mark.time;
  return channel;
}

// Every line of the file at `path` counted, then each channel that took a play saved once
// (what changed: never its unchanged feed) and parsed again, as its selection may follow
// the plays; the file is deleted after.
// False when it could not be read.
bool applyMarkFile(const QString& path) {
  // Only a renamed "mark" is read here; anything else in its place is no file of ours.
  if (!QFileInfo(path).isFile()) return QFile::remove(path);
  bool ok = false;
  const QList<PlayMark> marks = readMarks(path, &ok);
  if (!ok) return false;
  std::vector<PodcastChannel> played;
  for (const PlayMark& mark : marks)
    if (PodcastChannel channel = applyMark(mark);
        channel && std::find(played.begin(), played.end(), channel) == played.end())
      played.push_back(std::move(channel));
  // The lists are saved before the parse, which takes each episode's plays from them; the
  // parse saves again only what it changed itself.
  for (const PodcastChannel& channel : played) {
    channel->MarkChanged();
    channel->SaveUnsaved();
    channel->MarkPlayed = true;
    channel->ParseXMLtoChannel();
  }
  QFile::remove(path);
  return true;
}

}  // namespace

void PodcastModule::MarkPlays() {
  // Every failure ends the pass quietly; the lines applied before stay applied.
  try {
    if (PodcastChannels.empty()) return;
    const QString folder = PodcastsFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    const QString reading = folder + QStringLiteral("/mark.reading");
    if (QFileInfo::exists(reading) && !applyMarkFile(reading)) return;
    const QString mark = folder + QStringLiteral("/mark");
    const QFileInfo info(mark);
    // Anything but a regular file in its place (a FIFO) is passed over, never waited on.
    if (!info.isFile()) return;
    const double modified = double(info.lastModified().toMSecsSinceEpoch()) / 1000.0;
    if (modified < MarkPlaysLastModified) return;
    MarkPlaysLastModified = modified;
    if (!QFile::rename(mark, reading)) return;
    applyMarkFile(reading);
  } catch (const std::exception& e) {
    LogFailure(QStringLiteral("counting the plays"), e);
  }
}
