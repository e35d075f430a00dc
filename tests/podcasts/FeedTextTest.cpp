#include <gtest/gtest.h>

#include "podcasts/PodcastModule.h"

namespace {

struct TextCase {
  QByteArray in;
  QByteArray out;
};

QByteArray utf8(const char* text) { return QByteArray(text); }

}  // namespace

TEST(FeedText, htmlDecodeAppliesItsStepsInOrder) {
  const TextCase cases[] = {
      {"Tom &amp; Jerry", "Tom @ Jerry"},
      // Doubly escaped entities pass "@" on to the later steps.
      {"It&amp;#39;s", "It's"},
      {"&amp;rsquo;Hi&amp;lsquo;", "\"Hi\""},
      {"&amp;quot;", "@quot;"},
      // Escaped markup is decoded first, then removed or turned into line feeds.
      {"&lt;b&gt;Bold&lt;/b&gt;", "<b>Bold</b>"},
      {"&lt;p&gt;One&lt;/p&gt;&lt;br&gt;Two", "One\nTwo"},
      {"a<br />b<br/>c<br>d", "a\nb\nc\nd"},
      {"a&nbsp;b", "a b"},
      {"a&amp;nbsp;b", "a b"},
      {"anbsp;b", "a b"},
      {"x</span>y", "xy"},
      {"&quot;q&quot; &apos;a&apos;", "\"q\" 'a'"},
      {"&#8211; &#8212; &#8213;", utf8("- \u2014 \u2015")},
      {"&#8216;&#8217;&#8220;&#8221;&#8223;&#8226;&#8230;",
       utf8("\u2018\u2019\u201C\u201D\u201F\u2022\u2026")},
      {"&#039;", "'"},
      {"a\r\nb\tc", "a\n\nb c"},
      // Left as they stand: other entities, capital letters, numeric forms not listed.
      {"&#39; &rsquo; &lsquo; &#8222; &copy; &AMP; &LT;",
       "&#39; &rsquo; &lsquo; &#8222; &copy; &AMP; &LT;"},
      {"", ""},
      // Multi-byte characters pass through whole.
      {utf8("Caf\u00E9 &amp; \u6771\u4EAC"), utf8("Caf\u00E9 @ \u6771\u4EAC")},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(PodcastChannelClass::HTMLDecode(c.in), c.out) << c.in.constData();
}

TEST(FeedText, htmlTagRemoveDropsEveryCompleteTag) {
  const TextCase cases[] = {
      {"<p class=a>Hi</p>", "Hi"},
      {"a < b", "a < b"},
      {"one<br\n/>two", "onetwo"},
      {"<a<b>c", "c"},  // the first ">" ends the tag that began at the first "<"
      {"x<b>y</b>z <unclosed rest", "xyz <unclosed rest"},
      {"<>", ""},
      {"no tags", "no tags"},
      {"", ""},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(PodcastChannelClass::HTMLTagRemove(c.in), c.out) << c.in.constData();
}

TEST(FeedText, removeCDATATrimsAndStripsItsMarkers) {
  const TextCase cases[] = {
      {"  <![CDATA[ News ]]>  ", " News "},
      {"<![cdata[abc]]>", "abc"},
      {"<![CDATA[abc", "abc"},
      {"<![CDATA[]]>", ""},
      {"<![CDATA[]]", "]]"},
      {"plain ]]>", "plain ]]>"},
      {"\t\n plain \r\n", "plain"},
      {"", ""},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(PodcastChannelClass::RemoveCDATA(c.in), c.out) << c.in.constData();
}

TEST(FeedText, secsToMinsIntGivesMinutesOrHours) {
  const struct {
    qint64 seconds;
    const char* text;
  } cases[] = {
      {0, "0:00"},
      {59, "0:59"},
      {61, "1:01"},
      {3599, "59:59"},
      {3600, "1:00:00"},
      {3725, "1:02:05"},
      {90061, "25:01:01"},
      {-61, "-1:01"},
      {-3725, "-1:02:05"},
      {360000, "100:00:00"},
      {std::numeric_limits<qint64>::min(), "-2562047788015215:30:08"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PodcastModule::SecsToMinsInt(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(FeedText, namesBecomeOneFileNameThatFitsWithItsWorkEndings) {
  EXPECT_EQ(PodcastModule::EpisodeFileName("Ep 1: Intro/Outro", "", ".mp3"),
            "Ep 1- Intro-Outro.mp3");
  EXPECT_EQ(PodcastModule::EpisodeFileName("Tab\there\nnow", " [0a1b2c3d]", ".m4a"),
            "Tabherenow [0a1b2c3d].m4a");
  EXPECT_EQ(PodcastModule::ChannelFolderName("Talk/Back: Live", "AbC/9"),
            "Talk-Back: Live - AbC-9");

  // A long title loses the end of its stem, never a character's half, and the name with
  // ".download" after it still fits 255 bytes.
  const QString longTitle = QString(200, u'a') + QString(100, QChar(0x00E9));
  const QString name = PodcastModule::EpisodeFileName(longTitle, " [0a1b2c3d]", ".mp3");
  EXPECT_TRUE(name.endsWith(" [0a1b2c3d].mp3"));
  EXPECT_LE((name + ".download").toUtf8().size(), 255);
  EXPECT_GE((name + ".download").toUtf8().size(), 254);
  EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);

  const QString folder = PodcastModule::ChannelFolderName(QString(300, u'n'), "Serial9");
  EXPECT_EQ(folder.toUtf8().size(), 255);
  EXPECT_TRUE(folder.endsWith(" - Serial9"));
}
