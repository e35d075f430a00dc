#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "podcasts/PodcastModule.h"

namespace {

struct TextCase {
  QByteArray in;
  QByteArray out;
};

QByteArray utf8(const char* text) { return QByteArray(text); }

// The texts the decoding steps replace, in their order.
const char* const kStepTexts[] = {
    "&lt;",    "&gt;",    "&quot;",  "&amp;nbsp;", "&amp;",   "&apos;",  "<p>",
    "</p>",    "<br />",  "<br/>",   "<br>",       "&nbsp;",  "nbsp;",   "</span>",
    "@#39;",   "@rsquo;", "@lsquo;", "&#8211;",    "&#8212;", "&#8213;", "&#8216;",
    "&#8217;", "&#8220;", "&#8221;", "&#8223;",    "&#8226;", "&#8230;", "&#039;"};

// The decoding written out as Qt's replace-all of each step's text, in the steps' order.
QByteArray stepByStep(QByteArray text) {
  static const std::pair<const char*, const char*> kSteps[] = {
      {"&lt;", "<"},         {"&gt;", ">"},         {"&quot;", "\""},
      {"&amp;nbsp;", " "},   {"&amp;", "@"},        {"&apos;", "'"},
      {"<p>", ""},           {"</p>", ""},          {"<br />", "\n"},
      {"<br/>", "\n"},       {"<br>", "\n"},        {"&nbsp;", " "},
      {"nbsp;", " "},        {"</span>", ""},       {"@#39;", "'"},
      {"@rsquo;", "\""},     {"@lsquo;", "\""},     {"&#8211;", "-"},
      {"&#8212;", "\u2014"}, {"&#8213;", "\u2015"}, {"&#8216;", "\u2018"},
      {"&#8217;", "\u2019"}, {"&#8220;", "\u201C"}, {"&#8221;", "\u201D"},
      {"&#8223;", "\u201F"}, {"&#8226;", "\u2022"}, {"&#8230;", "\u2026"},
      {"&#039;", "'"},       {"\r", "\n"},          {"\t", " "}};
  for (const auto& [from, to] : kSteps) text.replace(from, to);
  return text;
}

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
  for (const TextCase& c : cases) {
    EXPECT_EQ(PodcastChannelClass::HTMLDecode(c.in), c.out) << c.in.constData();
  }
}

// What one step makes or joins can form a later step's text, never an earlier one's.
TEST(FeedText, htmlDecodeLetsOnlyLaterStepsSeeWhatAStepMade) {
  const TextCase cases[] = {
      {"&am<p>p;", "&amp;"},  // joined after "&amp;" had its turn
      {"&l</p>t;", "&lt;"},
      {"&<p>nbsp;", " "},         // joined in time for "&nbsp;"
      {"n</span>bsp;", "nbsp;"},  // "</span>" goes after "nbsp;" had its turn
      {"n<p>bsp;", " "},
      {"<<p>/p>", ""},     // "</p>" formed when "<p>" went
      {"<</p>p>", "<p>"},  // "<p>" formed only after its turn
      {"&lt;br /&gt;", "\n"},
      {"<br&amp;nbsp;/>", "\n"},  // the space is made before "<br />" is
                                  // looked for
      {"<brnbsp;/>", "<br />"},   // ...and here only after
      {"<br\t/>", "<br />"},
      {"@#</span>39;", "'"},
      {"&amp;#</span>39;", "'"},
      {"&#82</span>11;", "-"},
      {"&amp;amp;", "@amp;"},
      {"&amp;lt;", "@lt;"},
      {"&&lt;p&gt;;", "&;"},
      {"&amp;nbsp;nbsp;", "  "},
      {"&amp;&amp;nbsp;", "@ "},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(PodcastChannelClass::HTMLDecode(c.in), c.out) << c.in.constData();
  }
}

// Random mixes of the steps' texts, pieces of them cut anywhere, CDATA markers and
// multi-byte characters: the decoding gives the steps' result byte for byte.
TEST(FeedText, htmlDecodeEqualsItsStepsOnGeneratedTexts) {
  std::vector<const char*> whole(std::begin(kStepTexts), std::end(kStepTexts));
  whole.insert(whole.end(),
               {"\r", "\t", "&", ";", "<", ">", "@", " ", "x", "\n", "<![CDATA[", "]]>", "\xc3\xa9",
                "\xe2\x80\x94", "&#39;", "&rsquo;", "&AMP;", "&copy;"});
  const int kinds = int(whole.size());
  std::mt19937 random(20261218);
  const auto below = [&](int n) { return int(random() % unsigned(n)); };
  int changed = 0;
  for (int n = 0; n < 20000; ++n) {
    QByteArray text;
    const int pieces = 1 + below(24);
    for (int k = 0; k < pieces; ++k) {
      const QByteArray piece = whole[below(kinds)];
      if (below(3) == 0) {  // a piece of a text: its head, its tail or its middle
        const int from = below(int(piece.size()));
        text += piece.mid(from, 1 + below(int(piece.size()) - from));
      } else {
        text += piece;
      }
    }
    const QByteArray expected = stepByStep(text);
    ASSERT_EQ(PodcastChannelClass::HTMLDecode(text), expected)
        << text.toPercentEncoding(" ").constData();
    changed += expected != text;
  }
  // The mixes must have given the steps work to do (a fixture that changes nothing
  // proves nothing).
  EXPECT_GT(changed, 15000);
}

// Replacements that take part in a later step's text: at either end of a text, several in
// one text, one after long runs of other replacements.
TEST(FeedText, htmlDecodeLetsReplacementsMeetAcrossLongRuns) {
  const QByteArray twentyAmps = QByteArray("&amp;amp;").repeated(20);
  const QByteArray fortyAmps = QByteArray("&amp;amp;").repeated(40);
  const TextCase cases[] = {
      {"&lt;p&gt;Hello &lt;/p&gt;", "Hello "},
      {"e&amp;e&lt;br&gt;e&amp;amp;e&lt;a&gt;", "e@e\ne@amp;e<a>"},
      {"&lt;&lt;p>br>", "\n"},  // "<br>" only once "<p>" has gone
      {"&lt;\rp>", "<\np>"},    // CR parts the run, and is turned last
      {"&lt;\xc3\xa9p>", "<\xc3\xa9p>"},
      {"x</p>&gt;", "x>"},
      {"<b</p>r>", "\n"},
      {"&amp;&lt;/span>#39;", "'"},  // "</span>" made, removed, then "@#39;"
      {twentyAmps + "&lt;p&gt;" + twentyAmps, QByteArray("@amp;").repeated(40)},
      {fortyAmps + "&lt;p&gt;", QByteArray("@amp;").repeated(40)},
      {fortyAmps + "e&lt;p&gt;", QByteArray("@amp;").repeated(40) + "e"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(PodcastChannelClass::HTMLDecode(c.in), c.out) << c.in.constData();
  }
}

// Step texts cut anywhere with texts that make or remove bytes put into the cut ("&lt;",
// "&amp;", "</p>" …), a byte or a piece of a text beside them: the shapes in which what
// one step makes or joins may form a later step's text.
TEST(FeedText, htmlDecodeEqualsItsStepsWhereStepsMakeTextsForLaterOnes) {
  static const char* const makers[] = {"&lt;", "&gt;", "&amp;nbsp;", "&amp;",
                                       "<p>",  "</p>", "</span>"};
  const QByteArray bytes = "&;<>/@# \r\tabglmnopqrstu0123456789e\n";
  std::mt19937 random(7);
  const auto below = [&](int n) { return int(random() % unsigned(n)); };
  const auto any = [&](const auto& list) { return QByteArray(list[below(int(std::size(list)))]); };
  int changed = 0;
  for (int n = 0; n < 20000; ++n) {
    QByteArray text;
    for (int k = 1 + below(4); k > 0; --k) {
      const QByteArray into = any(kStepTexts);
      const int cut = below(int(into.size()) + 1);
      QByteArray middle;
      for (int m = below(3); m >= 0; --m) {
        const int kind = below(4);
        middle += kind < 2    ? any(makers)
                  : kind == 2 ? QByteArray(1, bytes[below(int(bytes.size()))])
                              : any(kStepTexts).left(1 + below(3));
      }
      text += into.left(cut) + middle + into.mid(cut);
    }
    const QByteArray expected = stepByStep(text);
    ASSERT_EQ(PodcastChannelClass::HTMLDecode(text), expected)
        << text.toPercentEncoding(" ").constData();
    changed += expected != text;
  }
  EXPECT_GT(changed, 15000);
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
