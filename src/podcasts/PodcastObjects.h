#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "podcasts/PodcastRecords.h"

// The podcast subscriptions' long-lived objects: the episode downloader, the podcast
// timer and the page viewer that reads a feed address's page as text. Core objects: none
// of them touches a widget.

// Downloads, archive, timer (pdown)

// Fetches queued episodes one at a time. Its events take the finished head off the queue
// and clear Busy; they never start the next transfer (the timer's next tick does).
class PodcastDownloader : public QObject {
 public:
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
};

// The five-second timer that drives all automatic podcast work.
class PodcastTimer : public QTimer {
 public:
  explicit PodcastTimer(QObject* parent = nullptr);
  // One tick.
  void Action();
};

// Fetching and artwork (pnet)

// Reads a feed address's page once more as text (tags removed, entities decoded) when a
// plain request gave no feed; nothing on the page runs or loads.
class PodcastHTMLViewer : public QObject {
 public:
  explicit PodcastHTMLViewer(QObject* parent = nullptr);
  PodcastChannel PodcastC;  // the channel whose page is being read
  // Starts reading `url` for `channel`.
  void Load(const PodcastChannel& channel, const QString& url);
  void Event_DocumentComplete(const QString& url);
  void Event_Error(int errorNumber, const QString& message);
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
