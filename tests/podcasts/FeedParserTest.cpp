/*
 * Checks how feed text becomes a channel's fields and episodes, with no network involved. Tests
 * build a text by hand or with rss and item, pass it to parse and compare the channel; calling
 * ParseXMLtoChannel again repeats the parse on the bytes already held. Several tests parse more
 * than once on one channel, because the digest, the new marks, the shrink verdict and the kept
 * episodes depend on what came before. The last tests make a feed ahead with PrepareFeed and check
 * when the channel accepts it.
 */
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <iterator>

#include "log/Logging.h"
#include "podcasts/FeedResults.h"
#include "podcasts/ParseSteps.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastStation.h"

namespace {

// A show as a hosting service writes it: iTunes tags beside media: and content:, CDATA
// titles and descriptions, escaped markup, and the enclosure and guid shapes seen in the
// wild (signed query, padded, single-quoted relative, two in one item, no guid).
const QByteArray kHarbourFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd" xmlns:media="http://search.yahoo.com/mrss/" xmlns:content="http://purl.org/rss/1.0/modules/content/" xmlns:atom="http://www.w3.org/2005/Atom">
<channel>
<title>Harbour Lights Radio Hour</title>
<link>https://harbour.example.net/show</link>
<atom:link href="https://harbour.example.net/feed.xml" rel="self" type="application/rss+xml"/>
<language>en-us</language>
<description><![CDATA[<p>Stories from the <b>harbour</b> and the town.</p>]]></description>
<itunes:author>Harbour Lights</itunes:author>
<itunes:image href="https://cdn.example.net/art/show.jpg?w=1400&amp;sig=ab12"/>
<pubDate>Tue, 15 Dec 2026 06:00:00 +0000</pubDate>
<item>
<title><![CDATA[Episode 12: Fog & Bells]]></title>
<itunes:summary>Fog horns, bells and a lighthouse keeper.</itunes:summary>
<description>&lt;p&gt;Tides and times&lt;br/&gt;with Ann&lt;/p&gt;</description>
<content:encoded><![CDATA[<p>Notes for <a href="https://harbour.example.net/12">episode 12</a></p>]]></content:encoded>
<pubDate>Tue, 15 Dec 2026 06:00:00 +0000</pubDate>
<guid isPermaLink="false">harbour-ep12</guid>
<media:content url="https://cdn.example.net/e/12-video.m4v" type="video/mp4"/>
<enclosure url="https://cdn.example.net/e/12.mp3?src=feed&amp;token=9f" length="48000000" type="audio/mpeg"/>
<itunes:duration>00:45:12</itunes:duration>
</item>
<item>
<title>Episode 11 &#8211; Tides</title>
<description><![CDATA[Tide tables and <i>harbour</i> news]]></description>
<pubDate>Tue, 08 Dec 2026 06:00:00 +0000</pubDate>
<guid>https://harbour.example.net/ep/11.mp3</guid>
<enclosure type="audio/mpeg" length="1000"
   url="
     https://cdn.example.net/e/11.mp3  
   "/>
<itunes:duration>3723</itunes:duration>
</item>
<item>
<title>Episode 10</title>
<enclosure url='media/ep10.mp3' length='1' type='audio/mpeg'/>
</item>
<item>
<title>Episode 9</title>
<guid isPermaLink="true"><![CDATA[https://harbour.example.net/9?part=1]]></guid>
<enclosure url="https://cdn.example.net/e/9a.m4a" type="audio/x-m4a"/>
<enclosure url="https://cdn.example.net/e/9b.mp3" type="audio/mpeg"/>
<itunes:duration>0:04:10</itunes:duration>
<pubDate>Tue, 01 Dec 2026 06:00:00 +0000</pubDate>
</item>
</channel>
</rss>
)";

// Gives the titles in episode order, so one comparison covers the number of episodes, their order
// and their titles.
QStringList titlesOf(const PodcastChannel& channel) {
  QStringList titles;
  for (const PodcastEpisode& episode : channel->Episodes) titles.append(episode->title);
  return titles;
}

}  // namespace

// Adds nothing to the station; it only gives these tests a fixture name of their own.
class FeedParserTest : public PodcastStation {};

// One realistic feed through the whole parser. The header fields are checked first; the channel
// keeps its date as written, while the episodes get a short form.
TEST_F(FeedParserTest, readsAHostedShowsFeed) {
  const PodcastChannel channel = addChannel();
  parse(channel, kHarbourFeed);

  EXPECT_EQ(channel->Title, "Harbour Lights Radio Hour");
  EXPECT_EQ(channel->Link, "https://harbour.example.net/show");
  EXPECT_EQ(channel->pubDate, "Tue, 15 Dec 2026 06:00:00 +0000");
  EXPECT_EQ(channel->Description, "Stories from the harbour and the town.");
  // The header has no summary of its own: the first item's is taken.
  EXPECT_EQ(channel->Summary, "Fog horns, bells and a lighthouse keeper.");
  // Addresses keep their query: "&amp;" is "&", never the display cleaning's "@".
  EXPECT_EQ(channel->imageURL, "https://cdn.example.net/art/show.jpg?w=1400&sig=ab12");

  // Traced by item: 00:45:12 is 45 * 60 + 12 = 2712 seconds, and 3723 is 1:02:03. A CDATA title
  // keeps its wrapper. Episode 10 has no date, duration or guid, so it shows " 0, " and "n/a", its
  // relative enclosure is completed from the channel's address, and its key comes from that
  // enclosure. Episode 9 has two enclosures and the first counts. Keys lose the scheme, slashes,
  // "?", "=" and a media ending, so ".../9?part=1" ends in "9part1".
  const struct {
    const char* title;
    const char* pubDate;
    const char* duration;
    qint64 seconds;
    const char* enclosure;
    const char* guid;
  } expected[] = {
      {"<![CDATA[Episode 12: Fog & Bells]]>", "Dec 15, 2026", "45:12", 2712,
       "https://cdn.example.net/e/12.mp3?src=feed&token=9f", "harbour-ep12"},
      {"Episode 11 - Tides", "Dec 8, 2026", "1:02:03", 3723, "https://cdn.example.net/e/11.mp3",
       "harbour.example.netep11"},
      {"Episode 10", " 0, ", "n/a", 0, "https://feeds.example.org/harbour/media/ep10.mp3",
       "feeds.example.orgharbourmediaep10"},
      {"Episode 9", "Dec 1, 2026", "4:10", 250, "https://cdn.example.net/e/9a.m4a",
       "harbour.example.net9part1"},
  };
  // The loop reads both lists by the same index, so a wrong count must stop the test here.
  ASSERT_EQ(channel->Episodes.size(), std::size(expected));
  for (size_t k = 0; k < std::size(expected); ++k) {
    const PodcastEpisodeClass& episode = *channel->Episodes[k];
    SCOPED_TRACE(expected[k].title);
    EXPECT_EQ(episode.title, QString::fromUtf8(expected[k].title));
    EXPECT_EQ(episode.pubDate, expected[k].pubDate);
    EXPECT_EQ(episode.duration, expected[k].duration);
    EXPECT_EQ(episode.DurationSeconds, expected[k].seconds);
    EXPECT_EQ(episode.enclosure, expected[k].enclosure);
    EXPECT_EQ(episode.guid, expected[k].guid);
    // idx counts from 1 in feed order, unlike the positions in EpisodeIdxsNeedingDownload, which
    // count from 0.
    EXPECT_EQ(episode.idx, qint64(k + 1));
    EXPECT_EQ(episode.Serial, "HL1");
    EXPECT_EQ(episode.ChannelName, "Harbour Lights");
  }
  // The description was escaped in the feed: its markup is decoded first and then removed, with
  // "<br/>" leaving a line break. The CDATA description of the next item goes through the same
  // removal.
  EXPECT_EQ(channel->Episodes[0]->description, "Tides and times\nwith Ann");
  EXPECT_EQ(channel->Episodes[0]->summary, "Fog horns, bells and a lighthouse keeper.");
  EXPECT_EQ(channel->Episodes[1]->description, "Tide tables and harbour news");
}

TEST_F(FeedParserTest, takesOnlyTheITunesPrefixAsWritten) {
  // The scan looks for "itunes:" exactly: a feed declaring the namespace under another
  // prefix has no durations and no summaries, yet its episodes are whole.
  const PodcastChannel channel = addChannel();
  parse(channel, R"(<rss xmlns:iTunes="http://www.itunes.com/dtds/podcast-1.0.dtd"><channel>
<title>Campus Talks</title><description>Lectures</description>
<iTunes:summary>Lectures from the hill</iTunes:summary>
<item><title>Lecture 1</title><description>Week one</description>
<iTunes:summary>First week</iTunes:summary><itunesu:duration>12:30</itunesu:duration>
<iTunes:duration>12:30</iTunes:duration><guid>lec1</guid>
<enclosure url="https://u.example.edu/l1.mp3"/></item></channel></rss>)");
  EXPECT_EQ(channel->Summary, "");
  EXPECT_EQ(channel->Description, "Lectures");
  ASSERT_EQ(channel->Episodes.size(), 1u);
  const PodcastEpisodeClass& lecture = *channel->Episodes[0];
  EXPECT_EQ(lecture.title, "Lecture 1");
  // Two spellings of the duration tag are in the item and neither is the exact prefix, so the
  // result is the same "n/a" as for an item without any duration.
  EXPECT_EQ(lecture.duration, "n/a");
  EXPECT_EQ(lecture.summary, "");
  EXPECT_EQ(lecture.description, "Week one");
  EXPECT_EQ(lecture.enclosure, "https://u.example.edu/l1.mp3");
  EXPECT_EQ(lecture.guid, "lec1");
}

// Three tables of texts for one field each. A fresh channel is made for every row, so no row can
// profit from what an earlier one left behind.
TEST_F(FeedParserTest, makesKeysDatesAndDurations) {
  const struct {
    const char* guid;  // nullptr: the item has none
    const char* key;
  } keys[] = {
      {"abc/def.MP3", "abcdef"},
      {"ep:12?x=1", "ep12x1"},
      {"https://pods.example.com/a/b.m4a", "pods.example.comab"},
      {"http://pods.example.com/ep=7", "pods.example.comep7"},
      {"<![CDATA[ tag:pods,2026:9 ]]>", " tagpods,20269 "},
      {"", "cdn.example.nete5"},
      {nullptr, "cdn.example.nete5"},
  };
  for (const auto& c : keys) {
    const QByteArray guid = c.guid ? "<guid>" + QByteArray(c.guid) + "</guid>" : QByteArray();
    const PodcastChannel channel = addChannel();
    parse(channel, rss("<item><title>T</title>" + guid +
                       "<enclosure url=\"https://cdn.example.net/e5.mp3\"/></item>"));
    ASSERT_EQ(channel->Episodes.size(), 1u);
    EXPECT_EQ(channel->Episodes[0]->guid, QString::fromUtf8(c.key)) << (c.guid ? c.guid : "none");
  }

  const struct {
    const char* text;
    const char* date;
  } dates[] = {
      {"Mon, 05 Jan 2015 10:00:00 GMT", "Jan 5, 2015"},
      {"Wed, 31 Dec 2025 23:59:59 -0500", "Dec 31, 2025"},
      {"2026-12-15T06:00:00Z", " 0, "},
      {"Tue,  8 Dec 2026", "8 0, Dec"},
  };
  // The short date is month, day and year, taken by position between single blanks. With two
  // blanks in "Tue,  8 Dec 2026" the day's place is empty and reads as 0, "8" stands where the
  // month belongs and "Dec" where the year does, giving "8 0, Dec". The ISO form has no blanks, so
  // only the 0 and the punctuation remain.
  for (const auto& c : dates) {
    const PodcastChannel channel = addChannel();
    parse(channel, rss(item("T", "g", "https://a.example/t.mp3",
                            "<pubDate>" + QByteArray(c.text) + "</pubDate>")));
    ASSERT_EQ(channel->Episodes.size(), 1u);
    EXPECT_EQ(channel->Episodes[0]->pubDate, c.date) << c.text;
  }

  const struct {
    const char* text;  // nullptr: no duration tag
    const char* duration;
    qint64 seconds;
  } durations[] = {
      {nullptr, "n/a", 0},
      {"", "n/a", 0},
      {"00:45:12", "45:12", 2712},
      {"00:05:30", "5:30", 330},
      {"01:02:03", "1:02:03", 3723},
      {"0:04:10", "4:10", 250},
      {"45:12", "45:12", 2712},
      {"0:00", "0", 0},
      {"3723", "1:02:03", 3723},
      {"90", "1:30", 90},
      {"1800.7", "30:00", 1800},
      {"soon", "0:00", 0},
      // Four fields are no clock: the number the text begins with; an empty field is 0.
      {"1:02:03:04", "1:02:03:04", 1},
      {"2:", "2:", 120},
  };
  // Clock texts lose leading zeros: "00:05:30" becomes "5:30", which is 330 seconds. A plain
  // number is taken as seconds and turned into a clock, so 90 gives "1:30", and the fraction of
  // "1800.7" is dropped. "2:" keeps its text and counts as 2 * 60 + 0 = 120. Text and seconds are
  // checked separately because an odd text can be kept while the seconds come from only part of
  // it.
  for (const auto& c : durations) {
    const QByteArray tag =
        c.text ? "<itunes:duration>" + QByteArray(c.text) + "</itunes:duration>" : QByteArray();
    const PodcastChannel channel = addChannel();
    parse(channel, rss(item("T", "g", "https://a.example/t.mp3", tag)));
    ASSERT_EQ(channel->Episodes.size(), 1u);
    EXPECT_EQ(channel->Episodes[0]->duration, c.duration) << (c.text ? c.text : "none");
    EXPECT_EQ(channel->Episodes[0]->DurationSeconds, c.seconds) << (c.text ? c.text : "none");
  }
}

// Checks how the address is cut out of the enclosure tag and completed. Each item has a guid, so
// an empty enclosure cannot disturb the key.
TEST_F(FeedParserTest, cutsEnclosuresAsPublishersWriteThem) {
  const struct {
    const char* tags;
    const char* enclosure;
  } cases[] = {
      {R"(<enclosure url="https://a.example/x.mp3?a=1&amp;b=2&amp;c=%3D"/>)",
       "https://a.example/x.mp3?a=1&b=2&c=%3D"},
      {R"(<enclosure url="https://a.example/&#120;&#x79;.mp3"/>)", "https://a.example/xy.mp3"},
      {"<enclosure url=\"\n\thttps://a.example/pad.mp3 \r\n\"/>", "https://a.example/pad.mp3"},
      {R"(<enclosure url='https://a.example/it"s.mp3'/>)", "https://a.example/it\"s.mp3"},
      {R"(<enclosure url="../media/up.mp3"/>)", "https://feeds.example.org/media/up.mp3"},
      {R"(<enclosure url="//cdn.example.org/same.mp3"/>)", "https://cdn.example.org/same.mp3"},
      {R"(<enclosure url="ftp://a.example/f.mp3"/>)", "ftp://a.example/f.mp3"},
      {R"(<enclosure type="audio/mpeg"/>)", ""},
      {R"(<enclosure url="https://a.example/cut.mp3)", ""},
      {"", ""},
  };
  // Character references are decoded, with &#120; and &#x79; giving "x" and "y", but "%3D" is left
  // as it is. The quote that opens the value is the one that ends it, so a double quote survives
  // inside single ones. Relative forms follow the channel's address: ".." climbs out of /harbour/,
  // and "//" borrows only https. A missing url and a value without its closing quote both give an
  // empty enclosure, and the episode is still made.
  for (const auto& c : cases) {
    const PodcastChannel channel = addChannel();
    parse(channel, rss("<item><title>T</title><guid>g</guid>" + QByteArray(c.tags) + "</item>"));
    ASSERT_EQ(channel->Episodes.size(), 1u);
    EXPECT_EQ(channel->Episodes[0]->enclosure, QString::fromUtf8(c.enclosure)) << c.tags;
  }
}

// The digest decides whether a parse rebuilds. For the same bytes the very same episode objects
// stay, so anything holding one remains valid; after any change they are all replaced.
TEST_F(FeedParserTest, keepsTheEpisodesOfAnUnchangedFeedAndRebuildsOnAnyChange) {
  const PodcastChannel channel = addChannel();
  parse(channel, kHarbourFeed);
  // Copies the handles, so the comparisons below are about identity: equal means the same objects,
  // not merely the same contents.
  const std::vector<PodcastEpisode> first = channel->Episodes;
  const QString digest = channel->Digest;
  ASSERT_EQ(first.size(), 4u);

  channel->ParseXMLtoChannel();
  EXPECT_EQ(channel->Episodes, first);
  EXPECT_EQ(channel->Digest, digest);

  QByteArray changed = kHarbourFeed;
  changed.replace("Episode 9", "Episode 8");
  parse(channel, changed);
  ASSERT_EQ(channel->Episodes.size(), 4u);
  // Only the last title was changed, yet the three untouched items are new objects too: a changed
  // feed is rebuilt as a whole.
  for (size_t k = 0; k < 4; ++k) EXPECT_NE(channel->Episodes[k], first[k]);
  EXPECT_NE(channel->Digest, digest);
  EXPECT_EQ(channel->Episodes[3]->title, "Episode 8");

  // A byte changed in place counts as much as a new text.
  const qsizetype at = channel->RAWfeed.indexOf("Episode 8");
  // "Episode " is eight characters long, so at + 8 is the digit. The length stays the same and the
  // array is edited in place, so only a look at the bytes can reveal the change.
  channel->RAWfeed[at + 8] = '7';
  channel->ParseXMLtoChannel();
  EXPECT_EQ(channel->Episodes[3]->title, "Episode 7");
}

// Newness is decided by comparing whole keys without regard to case, against the episodes of the
// parse before.
TEST_F(FeedParserTest, marksOnlyEpisodesWhoseKeyIsNew) {
  const PodcastChannel channel = addChannel();
  parse(channel, rss(item("Ten", "ep10", "https://a.example/10.mp3") +
                     item("Two", "ep2", "https://a.example/2.mp3")));
  // The first parse of a run takes nothing for new.
  EXPECT_TRUE(channel->EpisodeIdxsNeedingDownload.empty());

  // "ep1" is part of "ep10" but is a new episode; "EP2" is the old one in other case.
  parse(channel, rss(item("One", "ep1", "https://a.example/1.mp3") +
                     item("Ten", "ep10", "https://a.example/10.mp3") +
                     item("Two", "EP2", "https://a.example/2.mp3") +
                     item("Zero", "ep0", "https://a.example/0.mp3")));
  // These are positions from 0 with the later one first: "Zero" stands at 3 and "One" at 0. The
  // order is part of the expectation.
  EXPECT_EQ(channel->EpisodeIdxsNeedingDownload, (std::vector<qint64>{3, 0}));

  // Parsing the same text again finds nothing new and also empties the list, so the marks describe
  // only the latest parse.
  channel->ParseXMLtoChannel();
  EXPECT_TRUE(channel->EpisodeIdxsNeedingDownload.empty());
}

// The parser itself is lenient with a cut text: the open item still becomes an episode with what
// was complete, here its title and guid, and the enclosure without a closing quote is left empty.
// Refusing a cut answer is done earlier, when a fetch takes it.
TEST_F(FeedParserTest, endsAFeedCutShortInsideAnItem) {
  const PodcastChannel channel = addChannel();
  parse(channel,
        "<rss><channel><title>Cut</title>"
        "<item><title>A</title><enclosure url=\"https://x.example/a.mp3\"/></item>"
        "<item><title>B</title><guid>b</guid><enclosure url=\"https://x.example/b.mp");
  EXPECT_EQ(titlesOf(channel), (QStringList{"A", "B"}));
  EXPECT_EQ(channel->Episodes[1]->enclosure, "");
  EXPECT_EQ(channel->Episodes[1]->guid, "b");
}

// The same feed in three encodings must give the same texts. The character set comes from the
// declaration in the first and goes with a byte order mark in the other two.
TEST_F(FeedParserTest, readsFeedsInOtherEncodings) {
  // The literal is broken after the second \xe9 because the "e" that follows would otherwise be
  // read as one more hex digit. The neighbouring escapes are followed by characters that are not
  // hex digits and need no break.
  QByteArray latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><title>Caf\xe9 Stories</title>"
      "<item><title>Cr\xe8me br\xfbl\xe9"
      "e</title><guid>c1</guid>"
      "<enclosure url=\"https://x.example/c1.mp3\"/></item></channel></rss>";
  const QString utf8Text = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss><channel><title>Café Stories</title>"
      "<item><title>Crème brûlée</title><guid>c1</guid>"
      "<enclosure url=\"https://x.example/c1.mp3\"/></item></channel></rss>");
  // WriteBom puts the byte order mark in front, which tells the order of the two bytes in each
  // unit; the declaration says only UTF-16.
  QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  const QByteArray utf16 = toUtf16(utf8Text);
  // EF BB BF is the byte order mark of UTF-8. The text was written to declare UTF-16, so the
  // declaration is changed to agree with the bytes.
  QByteArray bom = "\xEF\xBB\xBF" + utf8Text.toUtf8();
  bom.replace("UTF-16", "UTF-8");

  for (const QByteArray& feed : {latin1, utf16, bom}) {
    const PodcastChannel channel = addChannel();
    parse(channel, feed);
    EXPECT_EQ(channel->Title, QStringLiteral("Café Stories"));
    ASSERT_EQ(channel->Episodes.size(), 1u);
    EXPECT_EQ(channel->Episodes[0]->title, QStringLiteral("Crème brûlée"));
    EXPECT_EQ(channel->Episodes[0]->enclosure, "https://x.example/c1.mp3");
    // The stored feed stays the bytes as received.
    EXPECT_EQ(channel->RAWfeed, feed);
  }
}

// Protects a channel with episodes from a text that has none. The three texts are a valid empty
// channel, blanks alone and a page, and after each one both the episodes and the title are the old
// ones, although the first text brings a title of its own.
TEST_F(FeedParserTest, aTextWithoutItemsTakesNothingFromAChannelWithEpisodes) {
  const PodcastChannel channel = addChannel();
  parse(channel, kHarbourFeed);
  // Holding the handles lets the loop check that the same episode objects remain after every text,
  // so a rebuild with equal contents would also fail.
  const std::vector<PodcastEpisode> held = channel->Episodes;

  for (const QByteArray& text :
       {QByteArray("<rss><channel><title>Moved</title></channel></rss>"), QByteArray(" \n\t "),
        QByteArray("<html><body>Not found</body></html>")}) {
    parse(channel, text);
    EXPECT_EQ(channel->Episodes, held);
    EXPECT_EQ(channel->Title, "Harbour Lights Radio Hour");
  }
  EXPECT_TRUE(readFile(Logging::ErrorLogPath()).contains("Podcast feed without episodes"));

  // A channel without episodes takes such a text as it is.
  const PodcastChannel fresh = addChannel(QStringLiteral("Fresh"), QStringLiteral("F1"));
  parse(fresh, "<rss><channel><title>Coming soon</title></channel></rss>");
  EXPECT_EQ(fresh->Title, "Coming soon");
  EXPECT_TRUE(fresh->Episodes.empty());
}

// A text of no bytes at all leaves the digest, the episodes and the title alone, but the marks are
// cleared, since nothing can be new in it.
TEST_F(FeedParserTest, anEmptyFeedChangesNothingButTheNewMarks) {
  const PodcastChannel channel = addChannel();
  parse(channel, kHarbourFeed);
  const std::vector<PodcastEpisode> held = channel->Episodes;
  const QString digest = channel->Digest;
  // A mark is planted by hand because the first parse sets none; otherwise the empty list at the
  // end would prove nothing.
  channel->EpisodeIdxsNeedingDownload = {1};
  parse(channel, QByteArray());
  EXPECT_EQ(channel->Episodes, held);
  EXPECT_EQ(channel->Digest, digest);
  EXPECT_EQ(channel->Title, "Harbour Lights Radio Hour");
  EXPECT_TRUE(channel->EpisodeIdxsNeedingDownload.empty());
}

// The address in the image block is padded with blanks and wrapped in quotes, and both must go
// while "&amp;" becomes "&".
TEST_F(FeedParserTest, findsArtworkInTheImageBlockOrKeepsTheAddressHeld) {
  const PodcastChannel channel = addChannel();
  parse(channel, rss(item("T", "g", "https://a.example/t.mp3"),
                     "<title>S</title><image><url> \"https://a.example/logo.png?s=1&amp;t=2\" "
                     "</url><title>S</title></image>"));
  EXPECT_EQ(channel->imageURL, "https://a.example/logo.png?s=1&t=2");

  // This feed differs from the first, so it is really parsed, but it names no artwork. The address
  // from before stays instead of being emptied.
  parse(channel, rss(item("T2", "g2", "https://a.example/t.mp3")));
  EXPECT_EQ(channel->imageURL, "https://a.example/logo.png?s=1&t=2");
}

// A feed that suddenly lists far fewer items sets FeedShrunk. The verdict compares each changed
// feed with the one just before it, not with the largest seen.
TEST_F(FeedParserTest, holdsTheSweepWhenAFeedLosesMoreThanHalfItsItems) {
  // Builds a feed with the given number of items. Titles and keys are numbered from 1, so a
  // smaller feed is a true beginning of a larger one, and the shared enclosure does not matter
  // because each item has its own guid.
  const auto items = [](int count) {
    QByteArray text;
    for (int k = 1; k <= count; ++k)
      text +=
          item("E" + QByteArray::number(k), "e" + QByteArray::number(k), "https://a.example/e.mp3");
    return rss(text);
  };
  const PodcastChannel channel = addChannel();
  const struct {
    int items;
    bool held;
  } feeds[] = {{6, false}, {3, false}, {1, true}, {2, false}};
  // 6 to 3 keeps exactly half and is not held; 3 to 1 keeps less than half and is. 1 to 2 grows,
  // which clears the flag again.
  for (const auto& feed : feeds) {
    parse(channel, items(feed.items));
    EXPECT_EQ(channel->FeedShrunk, feed.held) << feed.items;
    // The same text fetched again keeps the verdict.
    channel->ParseXMLtoChannel();
    EXPECT_EQ(channel->FeedShrunk, feed.held) << feed.items;
  }

  // At a run's first parse the stored list tells how many there were.
  parse(channel, items(4));
  // The save writes the list of four episodes that the next channel will find. Without it there
  // would be no count to compare the single item with.
  channel->Save();
  // Made with the same default name and serial, so it uses the same folder but has no episodes in
  // memory, as after a restart. One item against four stored is less than half.
  const PodcastChannel restarted = addChannel();
  parse(restarted, items(1));
  EXPECT_TRUE(restarted->FeedShrunk);
}

// A feed made ahead (as the fetching and the loading make it on a parse thread) is taken
// only for the very bytes and address it was made of.
TEST_F(FeedParserTest, takesAFeedMadeAheadOnlyForItsOwnBytesAndAddress) {
  namespace steps = podcasts::parse;
  const PodcastChannel channel = addChannel();
  const QByteArray first = rss(item("A", "a", "https://a.example/a.mp3"));
  // PrepareFeed is given the bytes and the address and no channel, so the episodes it makes cannot
  // know yet whose they are.
  const auto prepared = steps::PrepareFeed(first, channel->URL);
  ASSERT_EQ(prepared->episodes.size(), 1u);
  const PodcastEpisode made = prepared->episodes[0];
  channel->PreparedFeed = prepared;
  parse(channel, first);
  ASSERT_EQ(channel->Episodes.size(), 1u);
  // The same object is expected and not an equal one: the parse took the episodes made ahead
  // instead of making them again. It then filled in the serial and the channel name, as the next
  // two lines check.
  EXPECT_EQ(channel->Episodes[0], made);
  EXPECT_EQ(made->Serial, channel->Serial);
  EXPECT_EQ(made->ChannelName, channel->Name);
  // A feed made ahead serves one parse and is let go, so it cannot be taken a second time for
  // later bytes.
  EXPECT_FALSE(channel->PreparedFeed);

  // Made of other bytes: the parse makes its own.
  channel->PreparedFeed =
      steps::PrepareFeed(rss(item("B", "b", "https://a.example/b.mp3")), channel->URL);
  parse(channel, rss(item("C", "c", "https://a.example/c.mp3")));
  EXPECT_EQ(titlesOf(channel), QStringList{"C"});

  // Made against another address: a relative enclosure follows the channel's own.
  const QByteArray relative = rss(item("D", "d", "media/d.mp3"));
  // The bytes match this time and only the address differs. Taking this feed would complete
  // "media/d.mp3" under elsewhere.example, so the address must be part of the check.
  channel->PreparedFeed = steps::PrepareFeed(relative, "https://elsewhere.example/feed.xml");
  parse(channel, relative);
  ASSERT_EQ(channel->Episodes.size(), 1u);
  EXPECT_EQ(channel->Episodes[0]->enclosure, "https://feeds.example.org/harbour/media/d.mp3");
}

// An episode's paths under its keyed name are made with it, off the main thread, when the
// Episodes folder is known; the parse takes them only for the channel's own folder.
TEST_F(FeedParserTest, takesPathsMadeAheadOnlyInTheChannelsOwnFolder) {
  namespace steps = podcasts::parse;
  const PodcastChannel channel = addChannel();
  // A first parse without anything made ahead gives the paths that both passes below must arrive
  // at again.
  parse(channel, rss(item("A", "a", "https://a.example/a.mp3")));
  ASSERT_EQ(channel->Episodes.size(), 1u);
  const QString path = channel->Episodes[0]->downloadedFilePath;
  const QString partial = channel->Episodes[0]->enclosureFiledPath;
  ASSERT_TRUE(path.startsWith(channel->episodesFolder + u'/')) << path.toStdString();
  ASSERT_EQ(partial, path + ".download");
  ASSERT_EQ(steps::EpisodesFolderOf(*channel), channel->episodesFolder);

  // Adds one blank behind the feed in the first pass and two in the second. The item stays the
  // same, but the bytes differ from those parsed before, so the parse does not stop at an
  // unchanged digest.
  int changes = 0;
  for (const QString& folder : {channel->episodesFolder, QStringLiteral("/elsewhere/Episodes")}) {
    // Other bytes, the same item: a changed parse that takes the feed made ahead.
    const QByteArray feed =
        rss(item("A", "a", "https://a.example/a.mp3")) + QByteArray(++changes, ' ');
    const auto prepared = steps::PrepareFeed(feed, channel->URL, folder);
    ASSERT_EQ(prepared->episodes.size(), 1u);
    const PodcastEpisode made = prepared->episodes[0];
    // The path made ahead follows the folder that was handed in, even the foreign one. That it is
    // only a proposal shows below, where the episode's own paths stay in the channel's folder in
    // both passes.
    EXPECT_EQ(made->parseCache.keyedPath, folder + u'/' + made->parseCache.keyedName);
    channel->PreparedFeed = prepared;
    parse(channel, feed);
    ASSERT_EQ(channel->Episodes.size(), 1u);
    // The episode object is taken in both passes, so a wrong folder costs only the paths and not
    // the whole feed made ahead.
    EXPECT_EQ(channel->Episodes[0], made);
    EXPECT_EQ(channel->Episodes[0]->downloadedFilePath, path) << folder.toStdString();
    EXPECT_EQ(channel->Episodes[0]->enclosureFiledPath, partial) << folder.toStdString();
  }
}

// A large feed of every cleaning step's text, escaped markup and line breaks in random
// order, made on the thread pool as a fetch and a start-up make it: every field of the
// channel and its episodes as they were stored from an earlier parser (their MD5), and
// what the calling thread makes of the same bytes.
TEST_F(FeedParserTest, aLargeFeedGivesTheFieldsStoredForIt) {
  // The texts include entities, halves of entities such as "amp;" and "#39;", real and escaped
  // tags and the different line ends. Joined at random they form combinations that depend on the
  // order of the cleaning steps. The position of each piece matters, since the random numbers and
  // pieces[5] below select by index.
  static const char* const pieces[] = {"&lt;",
                                       "&gt;",
                                       "&quot;",
                                       "&amp;nbsp;",
                                       "&amp;",
                                       "&apos;",
                                       "<p>",
                                       "</p>",
                                       "<br/>",
                                       "<br>",
                                       "&nbsp;",
                                       "nbsp;",
                                       "@#39;",
                                       "&#8217;",
                                       "&#8230;",
                                       "&#039;",
                                       "\r",
                                       "\t",
                                       "\n",
                                       "\r\n",
                                       "&",
                                       "amp;",
                                       "#39;",
                                       "x",
                                       "\xc3\xa9",
                                       "&lt;/description&gt;",
                                       "&lt;item&gt;",
                                       "</span>",
                                       "&lt;title&gt;T&lt;/title&gt;"};
  // A fixed seed gives the same numbers in each run, which the stored digest needs. Adding,
  // removing or reordering a call to random changes the feed and with it the digest.
  QRandomGenerator random(26);
  QByteArray items;
  // Adds items until their text reaches 3 MiB, so the number of items follows from the seed and
  // the pieces and is not set directly.
  for (int n = 0; items.size() < 3 * 1024 * 1024; ++n) {
    QByteArray notes;
    // The upper bound is excluded, so an item gets 20 to 199 pieces. The number is drawn once at
    // the start of the loop and then counted down.
    for (int k = int(random.bounded(20, 200)); k > 0; --k)
      notes += pieces[random.bounded(int(std::size(pieces)))];
    // The summary takes the first 40 bytes of the notes, so it can end in the middle of an entity
    // or a tag. n % 9 + 1 runs from 1 to 9, which with the "0" before it makes a two-digit day.
    items +=
        item("E" + QByteArray::number(n) + pieces[random.bounded(int(std::size(pieces)))],
             "g" + QByteArray::number(n), "https://a.example/" + QByteArray::number(n) + ".mp3",
             "<description>" + notes + "</description><itunes:summary>" + notes.left(40) +
                 "</itunes:summary>\n<pubDate>Tue, 0" + QByteArray::number(n % 9 + 1) +
                 " Dec 2026 06:00:00 +0000</pubDate>\n");
  }
  const QByteArray feed = rss(items, "<title>Big &amp; Wide</title><description>" +
                                         QByteArray(pieces[5]) + "</description>");
  namespace steps = podcasts::parse;
  const QString url = QStringLiteral("https://a.example/feed.xml");
  const QByteArray fields = FeedResults(url, feed);
  // Shows that the text to be hashed really lists many episodes; a digest alone would say nothing
  // about how much it covers.
  EXPECT_GT(fields.count("\nepisode "), 1000);
  // Any difference in any listed field gives another digest, but not which field it was; the
  // comparison by episode further down names the place for differences between the two ways of
  // making the feed.
  EXPECT_EQ(QCryptographicHash::hash(fields, QCryptographicHash::Md5).toHex(),
            "a08fcb8f377f397c96457b3d2bdefc3e");
  // The feed is made once on the pool and once on this thread, with the same three inputs. The
  // wait comes before result(), so the later comparisons work on two finished feeds.
  auto made = steps::PrepareFeedInBackground(feed, url, QStringLiteral("/station/Episodes"));
  made.waitForFinished();
  const auto background = made.result();
  const auto here = steps::PrepareFeed(feed, url, QStringLiteral("/station/Episodes"));
  ASSERT_TRUE(background);
  EXPECT_EQ(background->digest, here->digest);
  EXPECT_EQ(background->header.Description, here->header.Description);
  ASSERT_EQ(background->episodes.size(), here->episodes.size());
  for (size_t k = 0; k < here->episodes.size(); ++k) {
    const PodcastEpisodeClass& a = *background->episodes[k];
    const PodcastEpisodeClass& b = *here->episodes[k];
    // The fields are put in a list so that one assertion covers them and prints both sides. It
    // stops at the first episode that differs, since a systematic difference would otherwise be
    // printed for more than a thousand of them.
    ASSERT_EQ(QStringList({a.title, a.description, a.summary, a.pubDate, a.guid, a.enclosure,
                           a.parseCache.keyedPath}),
              QStringList({b.title, b.description, b.summary, b.pubDate, b.guid, b.enclosure,
                           b.parseCache.keyedPath}))
        << k;
  }
}
