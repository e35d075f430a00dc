#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "podcasts/ParseSteps.h"
#include "podcasts/PodcastModule.h"

// Every feed the podcast tests parse, the demo station's feed and a benchmark-shaped feed,
// kept in data/feeds.txt, against what the cleaning and the parse made of each of them
// (data/feed-results.txt): any change to a decoded byte or an episode field shows here.
namespace {

struct StoredFeed {
  QString url;
  QByteArray bytes;
};

QString dataFolder() { return QStringLiteral(QS_PODCAST_DATA); }

QByteArray readData(const QString& name) {
  QFile file(dataFolder() + '/' + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Records of an address line, a length line and that many bytes, then a line feed.
std::vector<StoredFeed> storedFeeds() {
  const QByteArray all = readData("feeds.txt");
  std::vector<StoredFeed> feeds;
  qsizetype at = 0;
  while (at < all.size()) {
    const qsizetype urlEnd = all.indexOf('\n', at);
    const qsizetype sizeEnd = urlEnd < 0 ? -1 : all.indexOf('\n', urlEnd + 1);
    if (sizeEnd < 0) break;
    const qsizetype size = all.mid(urlEnd + 1, sizeEnd - urlEnd - 1).toLongLong();
    feeds.push_back({QString::fromUtf8(all.mid(at, urlEnd - at)), all.mid(sizeEnd + 1, size)});
    at = sizeEnd + 1 + size + 1;
  }
  return feeds;
}

// One field on one line: backslashes, line breaks and control bytes escaped.
QByteArray line(const char* name, const QString& value) {
  QByteArray out = QByteArray(name) + ' ';
  for (const char c : value.toUtf8()) {
    if (c == '\\')
      out += "\\\\";
    else if (quint8(c) < 0x20)
      out += "\\x" + QByteArray::number(quint8(c), 16).rightJustified(2, '0');
    else
      out += c;
  }
  return out + '\n';
}

QByteArray resultsOf(const StoredFeed& stored) {
  namespace steps = podcasts::parse;
  QByteArray out = line("feed", stored.url);
  out += line("decoded", QString::fromLatin1(
                             QCryptographicHash::hash(PodcastChannelClass::HTMLDecode(stored.bytes),
                                                      QCryptographicHash::Md5)
                                 .toHex()));
  const auto prepared =
      steps::PrepareFeed(stored.bytes, stored.url, false, QStringLiteral("/station/Episodes"));
  out += line("digest", prepared->digest);
  const steps::ChannelHeader& header = prepared->header;
  out += line("title", header.Title) + line("link", header.Link);
  out += line("summary", header.Summary) + line("description", header.Description);
  out += line("pubDate", header.pubDate) + line("imageBlock", header.imageBlock);
  out += line("itunesImage", header.itunesImage.value_or(QStringLiteral("(none)")));
  for (const PodcastEpisode& episode : prepared->episodes) {
    out += line("episode", QString::number(episode->idx));
    out += line(" title", episode->title) + line(" pubDate", episode->pubDate);
    out += line(" duration", episode->duration) + line(" description", episode->description);
    out += line(" summary", episode->summary) + line(" enclosure", episode->enclosure);
    out += line(" guid", episode->guid) + line(" key", episode->parseCache.folded);
    out += line(" plainName", episode->parseCache.plainName);
    out += line(" keyedName", episode->parseCache.keyedName);
    out += line(" keyedPath", episode->parseCache.keyedPath);
    out += line(" keyedDownloadPath", episode->parseCache.keyedDownloadPath);
  }
  return out;
}

}  // namespace

TEST(FeedResults, everyStoredFeedGivesTheStoredFieldsByteForByte) {
  const std::vector<StoredFeed> feeds = storedFeeds();
  ASSERT_GT(feeds.size(), 100u);
  QList<QByteArray> expected = readData("feed-results.txt").split('\x1e');
  ASSERT_EQ(expected.size(), qsizetype(feeds.size()));
  int episodes = 0;
  for (size_t k = 0; k < feeds.size(); ++k) {
    const QByteArray actual = resultsOf(feeds[k]);
    episodes += int(actual.count("\nepisode "));
    EXPECT_EQ(actual.toStdString(), expected[qsizetype(k)].toStdString()) << "feed " << k;
  }
  // The stored feeds must hold episodes for the fields to be compared.
  EXPECT_GT(episodes, 150);
}
