#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include "podcasts/PodcastModule.h"
#include "support/TestStation.h"

// A station with podcast channels in memory and their folders under its podcasts folder.
class PodcastStation : public TestStation {
 protected:
  // A file as the channel saves left it: the saves asked so far end first (they run on
  // their own thread).
  static QByteArray readFile(const QString& path) {
    PodcastModule::FinishSaves();
    return TestStation::readFile(path);
  }
  // A channel at the end of the list, with the folder name its Name and Serial give.
  PodcastChannel addChannel(const QString& name = QStringLiteral("Harbour Lights"),
                            const QString& serial = QStringLiteral("HL1")) {
    auto channel = std::make_shared<PodcastChannelClass>();
    channel->Name = name;
    channel->Serial = serial;
    channel->FolderName = name + QStringLiteral(" - ") + serial;
    channel->URL = QStringLiteral("https://feeds.example.org/harbour/feed.xml");
    PodcastModule::PodcastChannels.push_back(channel);
    return channel;
  }

  static void parse(const PodcastChannel& channel, const QByteArray& feed) {
    channel->RAWfeed = feed;
    channel->ParseXMLtoChannel();
  }

  // ~/Music/<data folder>/Podcasts and a channel's Episodes folder in it.
  QString podcastsFolder() const { return musicFolder() + QStringLiteral("/Podcasts"); }
  QString episodesFolder(const PodcastChannel& channel) const {
    return podcastsFolder() + u'/' + channel->FolderName + QStringLiteral("/Episodes");
  }

  // A file of `size` bytes in the channel's Episodes folder.
  bool putFile(const PodcastChannel& channel, const QString& name, qsizetype size) {
    QDir().mkpath(episodesFolder(channel));
    return writeFile(episodesFolder(channel) + u'/' + name, QByteArray(size, 'x'));
  }

  // An RSS document around the items.
  static QByteArray rss(const QByteArray& items, const QByteArray& header = "<title>Show</title>") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n<channel>\n" +
           header + "\n" + items + "</channel>\n</rss>\n";
  }

  // One item with a title, a guid and an enclosure.
  static QByteArray item(const QByteArray& title, const QByteArray& guid,
                         const QByteArray& enclosure, const QByteArray& more = {}) {
    return "<item><title>" + title + "</title><guid>" + guid + "</guid><enclosure url=\"" +
           enclosure + "\" type=\"audio/mpeg\"/>" + more + "</item>\n";
  }
};
