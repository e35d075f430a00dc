#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Http.h"
#include "podcasts/PodcastRecords.h"

// What the feed fetching and the artwork share: the one HTTP connection of the podcasts,
// the request every feed, page and artwork fetch makes, and a channel's requests under way.

// A channel's requests under way (one feed or page request, one artwork request). It lives
// with its channel: when the channel goes, its answers are no longer listened for.
struct ChannelFetchState : QObject {
  explicit ChannelFetchState(PodcastChannelClass* owner);

  PodcastChannelClass* channel;
  quint64 feedRequest = 0;
  quint64 artworkRequest = 0;
  QString artworkFile;    // the temporary file the artwork request writes
  QString artworkTarget;  // "image.jpg" or "image.png" of the channel folder
  // The last directory page answered, kept apart from RAWfeed: it is never a feed.
  QByteArray directoryPage;

  // Takes a feed answer whose feed was made ahead, unless a newer request or the
  // channel's removal replaced its request meanwhile.
  void takeAnswer(const platform::HttpResult& result,
                  std::shared_ptr<podcasts::parse::PreparedFeed> prepared);

 private:
  // Makes the feed of a feed answer on a parse thread, then takes the answer.
  void takeFeedWhenMade(const platform::HttpResult& result);
  // Runs `take` in its turn among the answers ready for the main thread, unless this
  // object went first.
  void takeInTurn(std::function<void()> take);
  // Reads the artwork answer's file on a worker thread, then takes the answer.
  void takeArtworkWhenRead(const platform::HttpResult& result);
  // Takes the artwork answer, unless a newer request or the removal replaced it; `bytes`
  // are its file's as read on a worker thread, when they could be.
  void takeArtwork(const platform::HttpResult& result, const std::optional<QByteArray>& bytes);
};

namespace PodcastModule {

// The decoded-byte caps of the answers.
inline constexpr qint64 kFeedMaxBytes = 32LL * 1024 * 1024;
inline constexpr qint64 kPageMaxBytes = 8LL * 1024 * 1024;
inline constexpr qint64 kArtworkMaxBytes = 16LL * 1024 * 1024;

// The connection every feed, page and artwork request goes over (made on first use, a
// child of the application object).
platform::Http& PodcastHttp();

// The address a request is made of: `text` read tolerantly (a literal space or "|" is
// percent-encoded) when it is an absolute http or https address with a host; else empty.
QString WebAddress(const QString& text);

// A feed request for `url`: the seven browser headers in order, http and https only (on
// redirects too), `maxBytes` decoded, ended by the stall time-out without progress.
platform::HttpRequest FeedRequest(const QString& url, qint64 maxBytes);

// Seconds without a byte after which a request ends (60; tests make it shorter).
void SetStallSeconds(int seconds);

// The text a browser would show of a page: scripts, styles and comments dropped, tags
// removed, character references and the common entities decoded (UTF-8).
QByteArray PageText(const QByteArray& html);

// Whether a feed, page or artwork request of the channel is under way.
bool FetchUnderWay(const PodcastChannelClass& channel);

// The channel's fetch state, made on first use.
ChannelFetchState& FetchState(PodcastChannelClass& channel);

// The whole of a regular file, read on a worker thread; none when it cannot be read.
QFuture<std::optional<QByteArray>> ReadFileInBackground(const QString& path);

}  // namespace PodcastModule
