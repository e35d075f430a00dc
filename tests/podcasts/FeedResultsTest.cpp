#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <vector>

#include "podcasts/FeedResults.h"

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

}  // namespace

TEST(FeedResults, everyStoredFeedGivesTheStoredFieldsByteForByte) {
  const std::vector<StoredFeed> feeds = storedFeeds();
  ASSERT_GT(feeds.size(), 100u);
  QList<QByteArray> expected = readData("feed-results.txt").split('\x1e');
  ASSERT_EQ(expected.size(), qsizetype(feeds.size()));
  int episodes = 0;
  for (size_t k = 0; k < feeds.size(); ++k) {
    const QByteArray actual = FeedResults(feeds[k].url, feeds[k].bytes);
    episodes += int(actual.count("\nepisode "));
    EXPECT_EQ(actual.toStdString(), expected[qsizetype(k)].toStdString()) << "feed " << k;
  }
  // The stored feeds must hold episodes for the fields to be compared.
  EXPECT_GT(episodes, 150);
}
