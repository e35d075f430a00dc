/*
 * Downloads queued podcast episodes one at a time and keeps a note beside the episode file when
 * one fails. DownloadFile takes the head of QueuedEpisodes and fetches it into a partial file; the
 * end of the transfer leads to Event_FileReceived or Event_Error. A good file is renamed into
 * place, recorded in its channel and passed to track preparation, while a bad one is deleted and
 * noted with a failure count. The head stays queued and Busy stays set until finishHead, which
 * starts nothing itself, so a further DownloadFile call is needed for the next episode.
 */
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Http.h"
#include "podcasts/ChannelFetch.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "podcasts/PodcastPageView.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/StateReset.h"
#include "store/SystemServices.h"
#include "store/TextValues.h"

namespace {

// Added to the episode's path while it is being fetched; Event_FileReceived cuts the same ending
// off again to find the final name.
const QString kPartialSuffix = QStringLiteral(".download");
const QString kFailedSuffix = QStringLiteral(".failed");
// Must fit the time text noteFailure writes. A time that does not parse makes RetryDue answer true
// at once.
const QString kNoteTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Whether the first bytes of a file are those of an audio format an episode comes in: ID3
// tags, an MPEG or ADTS frame, an MP4 box, WAVE, AIFF, Ogg, FLAC or CAF.
bool startsLikeAudio(const QByteArray& head) {
  // A head shorter than offset plus magic yields a shorter slice, which never equals the magic, so
  // short files need no length check here.
  const auto at = [&head](qsizetype offset, const char* magic) {
    return head.mid(offset, qsizetype(qstrlen(magic))) == magic;
  };
  if (at(0, "ID3") || at(0, "OggS") || at(0, "fLaC") || at(0, "caff") || at(4, "ftyp")) return true;
  // A frame starts with eleven set bits: a full 0xFF, then the top three bits of the next byte. FF
  // FB passes, since FB & E0 is E0; a JPEG's FF D8 does not, since D8 & E0 is C0.
  if (head.size() >= 2 && uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0) return true;
  if (at(0, "RIFF") && at(8, "WAVE")) return true;
  return at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"));
}

// Why an answer is not taken as the episode's audio; empty when it is.
QString rejectionOf(int status, qint64 length, const QString& file) {
  // The tests run from cheap to costly, and the first that fails names the reason; the file is
  // opened only once status and size are acceptable.
  if (status != 200) return QStringLiteral("HTTP ") + QString::number(status);
  if (length <= 0) return QStringLiteral("empty");
  if (length < kSmallestWholeEpisodeBytes) return QStringLiteral("too small");
  if (!startsLikeAudio(PodcastModule::FileStart(file, 12))) return QStringLiteral("not audio");
  return {};
}

// A failed delete is logged; a file that is not there is no failure.
void removeIfThere(const QString& path) {
  QFile file(path);
  if (file.exists() && !file.remove())
    Logging::LogError(QStringLiteral("Could not delete ") + path + QStringLiteral(": ") +
                      file.errorString());
}

// Writes the note of one more failure beside the episode's file name.
void noteFailure(const QString& finalPath, const QString& message) {
  // The count carries on from the note already there, and a negative count in it is taken as 0. A
  // note with count=2 becomes count=3; without a note the first failure writes count=1.
  const std::optional<PodcastModule::FailedDownload> before =
      PodcastModule::ReadFailedDownload(finalPath);
  const int count = (before ? std::max(before->count, 0) : 0) + 1;
  QString oneLine = message;
  // The note is read back line by line, so a line break in the message would cut it short, or let
  // its remainder pass for another key.
  oneLine.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
  const QByteArray text =
      (QStringLiteral("message=") + oneLine + QStringLiteral("\ncount=") + QString::number(count) +
       QStringLiteral("\ntime=") + platform::sqlDateTimeText(Logging::Now()) + QChar('\n'))
          .toUtf8();
  QString error;
  if (!store::writeFileSafely(finalPath + kFailedSuffix, text, &error))
    Logging::LogError(QStringLiteral("Could not write ") + finalPath + kFailedSuffix +
                      QStringLiteral(": ") + error);
}

void hideStatus() {
  PodcastPageView* view = PodcastModule::CurrentPodcastPageView();
  if (!view) return;
  // Back to 0 before hiding, so the next download does not open with the last one's bar.
  view->SetDownloadProgress(0);
  view->SetDownloadProgressVisible(false);
  view->SetDownloadLabelVisible(false);
  view->SetDownloadLabelText(QString());
}

// The status line, and "…" in the Size cell of the episode's row when its channel shows.
void showStatus(const PodcastEpisodeClass& episode) {
  PodcastPageView* view = PodcastModule::CurrentPodcastPageView();
  if (!view) return;
  view->SetDownloadProgressVisible(true);
  view->SetDownloadLabelVisible(true);
  view->SetDownloadLabelText(QStringLiteral("Downloading: ") + episode.ChannelName +
                             QStringLiteral(" - ") + episode.title);
  const PodcastChannel& shown = PodcastModule::SelectedPodcast;
  if (!shown || shown->Name.compare(episode.ChannelName, Qt::CaseInsensitive) != 0) return;
  // Rows are matched by title without regard to case, and only the first match is marked.
  for (int row = 0; row < view->EpisodeRowCount(); ++row) {
    if (view->EpisodeRowTitle(row).compare(episode.title, Qt::CaseInsensitive) == 0) {
      view->SetEpisodeSizeCell(row, QStringLiteral("…"));
      return;
    }
  }
}

// The first channel with this serial and its position; none when it was removed.
std::pair<PodcastChannel, int> channelWithSerial(const QString& serial) {
  const std::vector<PodcastChannel>& channels = PodcastModule::PodcastChannels;
  for (size_t i = 0; i < channels.size(); ++i)
    if (store::sameIgnoringCase(channels[i]->Serial, serial)) return {channels[i], int(i)};
  return {nullptr, -1};
}

void logHandlerFailure(const PodcastEpisodeClass& episode, const QString& what) {
  Logging::LogError(QStringLiteral("Podcast download of ") + episode.enclosure +
                    QStringLiteral(" could not be finished: ") + what);
}

// Runs a handler's steps; a failure is logged, so the handler still ends as it must.
template <typename Steps>
void guarded(const PodcastEpisodeClass& episode, Steps&& steps) {
  // Without this catch an exception would skip finishHead, leaving Busy set and DownloadFile
  // refusing every later episode.
  try {
    steps();
  } catch (const std::exception& e) {
    logHandlerFailure(episode, QString::fromLocal8Bit(e.what()));
  }
}

void resetDownloader() { PodcastModule::PodcastDownloader1().reset(); }

// The value itself is not used; initialising it registers the reset when the program's static
// objects are set up.
[[maybe_unused]] const bool kResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "podcast downloader", &resetDownloader);

}  // namespace

namespace PodcastModule {

PodcastDownloader& PodcastDownloader1() {
  static PodcastDownloader downloader;
  return downloader;
}

qint64 RetryWaitSeconds(int failures) {
  // The wait doubles with each failure after the first, up to the cap: with a first wait of w, one
  // failure gives w, two give 2w and four give 8w. The loop stops once the cap is reached, so a
  // huge count from a note cannot overflow the value. A count of 0 or less gives w.
  qint64 wait = kFirstRetryWaitSeconds;
  for (int i = 1; i < failures && wait < kLongestRetryWaitSeconds; ++i) wait *= 2;
  return std::min(wait, kLongestRetryWaitSeconds);
}

std::optional<FailedDownload> ReadFailedDownload(const QString& episodeFilePath) {
  if (episodeFilePath.isEmpty()) return std::nullopt;
  QFile file(episodeFilePath + kFailedSuffix);
  if (!store::openRegularFile(file)) return std::nullopt;
  FailedDownload note;
  // At most 64 KiB are read. Each line is split at its first "=", so a message such as "a=b" keeps
  // its own equals signs; lines without one and unknown keys are skipped, and a repeated key takes
  // the later value.
  for (const QByteArray& bytes : file.read(64 * 1024).split('\n')) {
    const QString line = QString::fromUtf8(bytes).remove(QChar('\r'));
    const qsizetype equals = line.indexOf(QChar('='));
    if (equals < 0) continue;
    const QStringView key = QStringView(line).left(equals);
    const QString value = line.mid(equals + 1);
    if (key.compare(u"message", Qt::CaseInsensitive) == 0)
      note.message = value;
    else if (key.compare(u"count", Qt::CaseInsensitive) == 0)
      note.count = store::leadingInteger(value);
    else if (key.compare(u"time", Qt::CaseInsensitive) == 0)
      note.time = QDateTime::fromString(value, kNoteTimeFormat);
  }
  return note;
}

// False also means that no failure is noted at all, so it does not by itself say that the episode
// must wait. A count below 1 is treated as one failure.
bool RetryDue(const PodcastEpisodeClass& episode) {
  const std::optional<FailedDownload> note = ReadFailedDownload(episode.downloadedFilePath);
  if (!note) return false;
  // A note without a readable time would hold the episode back for good.
  if (!note->time.isValid()) return true;
  return note->time.secsTo(Logging::Now()) >= RetryWaitSeconds(std::max(note->count, 1));
}

}  // namespace PodcastModule

PodcastDownloader::PodcastDownloader(QObject* parent)
    : QObject(parent), http_(std::make_unique<platform::Http>(this)) {
  // transfer_ is the id of the transfer under way, 0 for none. Signals with another id, such as a
  // late one from a transfer that reset() cancelled, are dropped here and cannot touch the present
  // head.
  connect(http_.get(), &platform::Http::finished, this, [this](const platform::HttpResult& result) {
    if (transfer_ != 0 && result.id == transfer_) transferEnded(result);
  });
  connect(http_.get(), &platform::Http::progress, this,
          [this](quint64 id, qint64 received, qint64 total) {
            if (transfer_ != 0 && id == transfer_) Event_ReceivingProgressed(received, total);
          });
}

PodcastDownloader::~PodcastDownloader() = default;

void PodcastDownloader::setTimeoutSeconds(int seconds) {
  // Zero or a negative number brings back the default.
  timeoutSeconds_ = seconds > 0 ? seconds : kTimeoutSeconds;
}

void PodcastDownloader::setTotalLimitSeconds(int seconds) {
  totalLimitSeconds_ = seconds > 0 ? seconds : kTotalLimitSeconds;
}

void PodcastDownloader::reset() {
  // Cancelled before the id is forgotten, as the id is needed for it. Clearing Busy and the queue
  // also disarms an address error still waiting in the event loop.
  if (transfer_ != 0) http_->cancel(transfer_);
  transfer_ = 0;
  QueuedEpisodes.clear();
  Busy = false;
  UserInitiated = false;
  timeoutSeconds_ = kTimeoutSeconds;
  totalLimitSeconds_ = kTotalLimitSeconds;
}

void PodcastDownloader::DownloadFile() {
  if (QueuedEpisodes.empty() || Busy) return;
  const PodcastEpisode head = QueuedEpisodes.front();
  if (head->downloadedFilePath.isEmpty()) {
    // Nowhere to write it (no parse has placed it in a folder): it leaves the queue.
    QueuedEpisodes.erase(QueuedEpisodes.begin());
    hideStatus();
    return;
  }
  // Set before the address is checked, so a bad address holds the queue as well until its error
  // has been handled.
  Busy = true;
  showStatus(*head);
  const QString address = PodcastModule::WebAddress(head->enclosure);
  if (address.isEmpty()) {
    // Ends as a failed transfer does, from the event loop, unless the queue moved on.
    QMetaObject::invokeMethod(
        this,
        [this, head] {
          if (Busy && transfer_ == 0 && !QueuedEpisodes.empty() && QueuedEpisodes.front() == head)
            Event_Error(QStringLiteral("not an http(s) address"));
        },
        Qt::QueuedConnection);
    return;
  }
  platform::HttpRequest request;
  request.url = address;
  // The feed requests' user agent, and no other header.
  request.userAgent = PodcastModule::FeedUserAgent().toUtf8();
  // The partial file lies in the same folder as the final one, so the later rename stays within
  // one file system.
  request.toFile = head->downloadedFilePath + kPartialSuffix;
  request.maxBytes = kMaxEpisodeBytes;
  // One setting serves both the connection and the low-speed limit; the limit on the whole
  // transfer is set separately.
  request.connectTimeoutMs = timeoutSeconds_ * 1000;
  request.lowSpeedSeconds = timeoutSeconds_;
  request.totalTimeoutMs = totalLimitSeconds_ * 1000;
  request.reportProgress = true;
  transfer_ = http_->start(request);
}

void PodcastDownloader::transferEnded(const platform::HttpResult& result) {
  transfer_ = 0;
  // An answer without error text goes on whatever its HTTP status; rejectionOf then refuses
  // anything but 200.
  if (!result.error.isEmpty())
    Event_Error(result.error);
  else
    Event_FileReceived(result.url, result.status, result.file);
}

void PodcastDownloader::Event_ReceivingProgressed(qint64 bytesReceived, qint64 totalBytes) {
  // Without a total the bar stays where it is.
  if (totalBytes <= 0) return;
  // The bar's scale runs to 200: 5 MB of 20 MB gives 50, and the whole file gives 200.
  if (PodcastPageView* view = PodcastModule::CurrentPodcastPageView())
    view->SetDownloadProgress(int(double(bytesReceived) / double(totalBytes) * 200.0));
}

void PodcastDownloader::Event_FileReceived(const QString& url, int httpStatus,
                                           const QString& path) {
  hideStatus();
  if (QueuedEpisodes.empty()) {
    Busy = false;
    return;
  }
  const PodcastEpisode head = QueuedEpisodes.front();
  // Track preparation, when the file goes to it, ends the handler once it has run.
  bool handedOn = false;
  guarded(*head, [&] {
    // The final name comes from the file that was written: "a.mp3.download" becomes "a.mp3". The
    // episode's own path serves only when the ending is missing.
    const QString finalPath = path.endsWith(kPartialSuffix, Qt::CaseInsensitive)
                                  ? path.chopped(kPartialSuffix.size())
                                  : head->downloadedFilePath;
    // This is the size on disk, not one the server stated; a missing file counts as 0 and is
    // refused as "empty".
    const qint64 length = QFileInfo(path).size();
    QString reason = rejectionOf(httpStatus, length, path);
    // The rename replaces an older file of the name in one step.
    if (reason.isEmpty() && std::rename(QFile::encodeName(path).constData(),
                                        QFile::encodeName(finalPath).constData()) != 0)
      reason = QStringLiteral("not put in place: ") + QString::fromLocal8Bit(std::strerror(errno));
    if (!reason.isEmpty()) {
      refuse(*head, url, path, finalPath, reason);
      return;
    }
    const PodcastChannel channel = accept(*head, finalPath, length);
    // The channel was removed during the download. The file stays in place without track
    // preparation, and as handedOn is still false, saveAndFinish runs below.
    if (!channel) return;
    handedOn = true;
    channel->DoTrackPrep(finalPath, [this, head] { saveAndFinish(head); });
  });
  if (!handedOn) saveAndFinish(head);
}

void PodcastDownloader::refuse(PodcastEpisodeClass& episode, const QString& url,
                               const QString& partial, const QString& finalPath,
                               const QString& reason) {
  // Only the partial file goes; an older episode file under the final name is left as it was.
  removeIfThere(partial);
  const QString message = QStringLiteral("No file or file too small for: ") + url +
                          QStringLiteral(" (") + reason + QStringLiteral(")");
  Logging::LogError(message);
  if (UserInitiated) Module1::Alert(message, QString(), 0);
  // Set to 1 here and in Event_Error, where accept stores the file's length.
  episode.downloaded = 1;
  noteFailure(finalPath, message);
}

PodcastChannel PodcastDownloader::accept(PodcastEpisodeClass& episode, const QString& finalPath,
                                         qint64 length) {
  episode.downloaded = length;
  // Success drops the note, so a later failure counts from 1 again.
  removeIfThere(finalPath + kFailedSuffix);
  const auto [channel, position] = channelWithSerial(episode.Serial);
  if (!channel) return nullptr;
  channel->LatestDownload = episode.title;
  channel->LastDownloaded = platform::sqlDateTimeText(Logging::Now());
  channel->MarkChanged();
  PodcastPageView* view = PodcastModule::CurrentPodcastPageView();
  // Rows of the channel list follow the order of PodcastChannels, so a position in one can be
  // compared with the other.
  if (view && view->SelectedChannelRow() == position) {
    view->SetLastDownloadedText(QStringLiteral("Received: ") + channel->LastDownloaded);
    view->SetLatestDownloadText(channel->LatestDownload);
  }
  return channel;
}

// Saves the channels that changed, shows the page afresh and lets the head go.
void PodcastDownloader::saveAndFinish(const PodcastEpisode& head) {
  guarded(*head, [] {
    PodcastModule::SaveChanged();
    PodcastModule::PodcastListboxChange();
  });
  finishHead(head);
}

void PodcastDownloader::finishHead(const PodcastEpisode& head) {
  // Looked up rather than taken from the front, because track preparation may end after the queue
  // has changed or been cleared. Busy is released only here, so no other download starts while the
  // file is being prepared.
  const auto found = std::find(QueuedEpisodes.begin(), QueuedEpisodes.end(), head);
  if (found != QueuedEpisodes.end()) QueuedEpisodes.erase(found);
  Busy = false;
}

void PodcastDownloader::Event_Error(const QString& message) {
  hideStatus();
  if (QueuedEpisodes.empty()) {
    Busy = false;
    return;
  }
  const PodcastEpisode head = QueuedEpisodes.front();
  guarded(*head, [&] {
    const QString text = QStringLiteral("Podcast download error for Channel: ") +
                         head->ChannelName + QStringLiteral(" for Enclosure: ") + head->enclosure +
                         QStringLiteral(" : ") + message;
    // With an empty path there is no episode file to put a note beside, and the suffix alone would
    // become the file name.
    if (const QString finalPath = head->downloadedFilePath; !finalPath.isEmpty()) {
      removeIfThere(finalPath + kPartialSuffix);
      noteFailure(finalPath, text);
    }
    if (UserInitiated) Module1::Alert(text, QString(), 0);
    Logging::LogError(text);
    head->downloaded = 1;
    PodcastModule::SaveChanged();
  });
  // Outside the guarded steps, so the head leaves the queue even when noting or saving the failure
  // throws.
  finishHead(head);
}
