#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "podcasts/PodcastRecords.h"

namespace platform {
class Http;
struct HttpResult;
}  // namespace platform

// The podcast subscriptions' long-lived objects: the episode downloader, the podcast
// timer and the page viewer that reads a feed address's page as text. Core objects: none
// of them touches a widget.

// Downloads, archive, timer (pdown)

// Fetches queued episodes one at a time. Its events take the finished head off the queue
// and clear Busy; they never start the next transfer (the timer's next tick does). The
// body goes to "<file>.download" and takes the episode's file name only when it is a whole
// audio file (status 200, at least kSmallestWholeEpisodeBytes, audio first bytes); else
// it is deleted and "<file>.failed" notes the failure for the timer's back-off.
class PodcastDownloader : public QObject {
 public:
  static constexpr qint64 kMaxEpisodeBytes = 4LL * 1024 * 1024 * 1024;
  // Connecting, and a transfer without progress, give up after this.
  static constexpr int kTimeoutSeconds = 60;
  // A transfer that still drips after this gives up, so the channel is not held for ever.
  static constexpr int kTotalLimitSeconds = 3 * 60 * 60;

  explicit PodcastDownloader(QObject* parent = nullptr);
  ~PodcastDownloader() override;

  std::vector<PodcastEpisode> QueuedEpisodes;  // the head is the one being fetched
  bool Busy = false;
  bool UserInitiated = false;

  // Starts the transfer of the head of the queue; returns at once, and starts nothing
  // while Busy is set or the queue is empty.
  void DownloadFile();
  void Event_Error(const QString& message);
  // The transfer ended with an answer; `path` is the ".download" file.
  void Event_FileReceived(const QString& url, int httpStatus, const QString& path);
  void Event_ReceivingProgressed(qint64 bytesReceived, qint64 totalBytes);

  // Shorter time-outs (tests); 0 restores kTimeoutSeconds.
  void setTimeoutSeconds(int seconds);
  // A shorter limit on a whole transfer (tests); 0 restores kTotalLimitSeconds.
  void setTotalLimitSeconds(int seconds);
  // Back to the state at start (tests): the queue, the flags, a transfer under way dropped.
  void reset();

 private:
  void transferEnded(const platform::HttpResult& result);
  void refuse(PodcastEpisodeClass& episode, const QString& url, const QString& partial,
              const QString& finalPath, const QString& reason);
  PodcastChannel accept(PodcastEpisodeClass& episode, const QString& finalPath, qint64 length);
  void saveAndFinish(const PodcastEpisode& head);
  void finishHead(const PodcastEpisode& head);

  std::unique_ptr<platform::Http> http_;
  quint64 transfer_ = 0;  // the id of the transfer under way, 0 for none
  int timeoutSeconds_ = kTimeoutSeconds;
  int totalLimitSeconds_ = kTotalLimitSeconds;
};

// The five-second timer that drives all automatic podcast work. A tick that finds an
// earlier tick still running (paused in a parse that serves the event loop) does nothing.
class PodcastTimer : public QTimer {
 public:
  static constexpr int kPeriodMs = 5000;

  explicit PodcastTimer(QObject* parent = nullptr);
  // One tick.
  void Action();
  bool Ticking() const { return ticking_; }

 private:
  bool ticking_ = false;
};

// Fetching and artwork (pnet)

// Reads a feed address's page once more as text (tags removed, entities decoded) when a
// plain request gave no feed; nothing on the page runs or loads. One page at a time: a
// new Load replaces the one under way, whose channel then gets nothing.
class PodcastHTMLViewer : public QObject {
 public:
  explicit PodcastHTMLViewer(QObject* parent = nullptr);
  ~PodcastHTMLViewer() override;
  PodcastChannel PodcastC;  // the channel whose page is being read
  // Starts reading `url` for `channel`.
  void Load(const PodcastChannel& channel, const QString& url);
  // Stops the page under way, if any, and forgets its channel.
  void Stop();
  // The page is being read, or the feed it gave is being made.
  bool Loading() const { return request_ != 0 || preparing_; }
  void Event_DocumentComplete(const QString& url);
  void Event_Error(int errorNumber, const QString& message);

 private:
  // A page that is a feed is made on the thread pool first; the rest completes at once.
  void completeWhenMade(const QString& url);

  quint64 request_ = 0;
  QByteArray text_;  // the text of the page last read
  bool preparing_ = false;
  quint64 turn_ = 0;  // counts Stop(): a feed made for an earlier page is dropped
};

// The never-shown holder of the page viewer; made on first use, closed by the timer.
class GetterWindow {
 public:
  static GetterWindow& instance();
  static bool exists();
  static void close();
  PodcastHTMLViewer& PodcastHTMLViewer1();

 private:
  std::unique_ptr<PodcastHTMLViewer> viewer_;
};
