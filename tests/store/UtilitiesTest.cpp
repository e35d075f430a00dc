/*
 * Checks small text helpers against tables of inputs and expected results: times, file sizes,
 * labels, URLs, patterns and file names. Each table row is compared in a loop that prints its
 * input on failure, so a failing row can be found without a test of its own. The tests don't
 * depend on each other's results; the two for file sizes share a fixture that sets the locale
 * variable, since separators follow the locale.
 */
#include <gtest/gtest.h>

#include <optional>

#include "store/PathComponent.h"
#include "store/Utilities.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

using namespace Module1;

// Zero counts as positive and gets a plus sign. Hours aren't wrapped into days: 90000 seconds are
// 25 hours, and 3725 splits into 3600 + 2 * 60 + 5.
TEST(SecsToTime, writesSignedHoursMinutesSeconds) {
  const struct {
    qint64 in;
    const char* out;
  } cases[] = {{0, "+0:00:00"},     {59, "+0:00:59"},     {3725, "+1:02:05"},   {-90, "-0:01:30"},
               {-3600, "-1:00:00"}, {90000, "+25:00:00"}, {359999, "+99:59:59"}};
  for (const auto& c : cases) EXPECT_EQ(SecsToTime(c.in), QString(c.out)) << c.in;
}

// Only an exact zero gives empty text; 0.5 still prints as 0:00:00. For -30, flooring gives hour
// -1 and minute -1; the minute wraps to 59 and the seconds to 30, hence -1:59:30.
TEST(SecsToTimeSimple, dropsFractionsAndIsEmptyForZero) {
  const struct {
    double in;
    const char* out;
  } cases[] = {{0, ""},
               {0.5, " (0:00:00)"},
               {754.9, " (0:12:34)"},
               {3600, " (1:00:00)"},
               {3599.99, " (0:59:59)"},
               {90061, " (25:01:01)"},
               {-30, " (-1:59:30)"}};  // floors towards minus infinity
  for (const auto& c : cases) EXPECT_EQ(SecsToTimeSimple(c.in), QString(c.out)) << c.in;
}

// Unlike SecsToTimeSimple, this splits the size and puts the sign in front, so -30 reads -0:00:30.
// The fraction goes before the sign is chosen: -0.5 becomes zero and shows no minus.
TEST(SecsToTimeWhole, writesZeroAndASignOnlyBeforeANegativeSize) {
  const struct {
    double in;
    const char* out;
  } cases[] = {{0, "0:00:00"},      {-0.0, "0:00:00"},     {3599.99, "0:59:59"},
               {3725.7, "1:02:05"}, {-30, "-0:00:30"},     {-394, "-0:06:34"},
               {-0.5, "0:00:00"},   {-3725.7, "-1:02:05"}, {-83579, "-23:12:59"}};
  for (const auto& c : cases) EXPECT_EQ(SecsToTimeWhole(c.in), QString(c.out)) << c.in;
}

class FileSizeDisplayTest : public ::testing::Test {
 protected:
  // The optional delays creating the guard until SetUp and lets TearDown end it explicitly.
  void SetUp() override { locale_.emplace("QUILLSTONE_LOCALE", "en_US"); }
  void TearDown() override { locale_.reset(); }
  std::optional<ScopedEnv> locale_;
};

// Units are decimal and chosen from the byte count before rounding, so 999999 stays in KB and
// reads 1,000 KB. Sizes up to and including 16384 give only blanks, -1 gives an ellipsis, and
// 10^15 is past the last unit and gives empty text.
TEST_F(FileSizeDisplayTest, followsTheThresholdTable) {
  const struct {
    qint64 in;
    const char* out;
  } cases[] = {
      {-1, "…"},
      {0, " "},
      {-5, "  "},
      {1, "  "},
      {16383, "  "},
      {16384, "  "},
      {16385, "16 KB"},
      {999999, "1,000 KB"},  // rounds to a whole number
      {1000000, "1 MB"},
      {1500000, "1.5 MB"},
      {3000000, "3 MB"},
      {10000000, "10 MB"},
      {12500000, "12.5 MB"},
      {999999999, "1,000 MB"},
      {2000000000, "2 GB"},
      {1234567890123, "1.2 TB"},
      {999999999999999, "1,000 TB"},
      {1000000000000000, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileSizeDisplay(c.in), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(FileSizeDisplayTest, removesOnlyAWholeNumbersDecimal) {
  // The variable changes after SetUp, so a locale cached by an earlier test in the same process
  // would fail here. German groups thousands with a dot, so blindly removing ".0" would damage
  // "1.000".
  qputenv("QUILLSTONE_LOCALE", "de_DE");
  EXPECT_EQ(FileSizeDisplay(999999999), QString("1.000 MB"));
  EXPECT_EQ(FileSizeDisplay(1500000), QString("1,5 MB"));
}

// Qt labels take a single ampersand as a shortcut marker. Existing pairs are doubled too, so the
// conversion must run just once on a text.
TEST(CleanforLabel, doublesAmpersands) {
  EXPECT_EQ(CleanforLabel("Rock & Roll && more"), QString("Rock && Roll &&&& more"));
  EXPECT_EQ(CleanforLabel("plain"), QString("plain"));
}

// One character outside '!' to '~' empties the whole result instead of being dropped. A space must
// therefore arrive as %20.
TEST(CleanURLPath, passesOnlyPrintableAscii) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"file:///Users/dj/Music/My%20Song.mp3", "file:///Users/dj/Music/My%20Song.mp3"},
      {"file:///Users/dj/Music/My Song.mp3", ""},
      {"file:///Users/dj/Music/Caf\xc3\xa9.mp3", ""},
      {"file:///a\tb", ""},
      {"!~", "!~"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CleanURLPath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The ampersand entity has to be replaced first: "&#38;#60;" becomes "&#60;" and then "<". In
// another order the last step would leave "&#60;" standing.
TEST(ConvertWebChars, decodesThreeEntitiesInOrder) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Tom &#38; Jerry &#60;live&#62;", "Tom & Jerry <live>"},
      {"No entities here", "No entities here"},
      {"&#38;#60;b&#38;#62;", "<b>"},  // an encoded ampersand before "#60;" decodes twice
      {"&amp; &#39; &#x26;", "&amp; &#39; &#x26;"},
      {"&#38;&#38;&#38;", "&&&"},
      {"Caf\xc3\xa9 &#60;&#62;&#38;", "Caf\xc3\xa9 <>&"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertWebChars(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // The bytes' version, which the library load uses, gives the same text.
    EXPECT_EQ(ConvertWebCharsUtf8(c.in), std::string(c.out)) << c.in;
  }
}

// A pattern that doesn't compile counts as a match, as does an empty one.
TEST(RegExMatch, searchesOnceAndLetsBrokenPatternsThrough) {
  EXPECT_TRUE(RegExMatch("Rock Hour", "^Rock"));
  EXPECT_TRUE(RegExMatch("Rock Hour", "Hour"));
  EXPECT_FALSE(RegExMatch("Rock Hour", "^Hour"));
  EXPECT_FALSE(RegExMatch("Rock Hour", "rock"));  // default options keep letter case
  EXPECT_TRUE(RegExMatch("anything", "[unclosed"));
  EXPECT_TRUE(RegExMatch("", "(oops"));
  EXPECT_TRUE(RegExMatch("anything", ""));
}

// The text after the last dot is looked up as a fragment of the list of audio types, so a
// part of a type ("m4", "a") and an empty extension pass as well as whole types.
TEST(isValidAudioType, findsTheExtensionWithinTheListOfTypes) {
  // Without a dot the whole name is looked up, so "mp3" passes and "song" fails. "x.3 m" passes
  // because the fragment may span the space between two neighbouring types. An empty name is
  // refused although an empty extension isn't.
  const struct {
    const char* in;
    bool out;
  } cases[] = {
      {"song.mp3", true},
      {"SONG.MP3", true},
      {"a.b.m4a", true},
      {"x.aif", true},
      {"x.AIFF", true},
      {"x.wav", true},
      {"x.mp4", true},
      {"x.m4v", true},
      {"mp3", true},
      {"x.m4", true},
      {"x.a", true},
      {"x.", true},
      {"a", true},
      {"x.mp3 ", true},
      {"x.3 m", true},
      {"x.mp3 mp4", true},
      {"song.flac", false},
      {"song.ogg", false},
      {"x.mp3x", false},
      {"song", false},
      {"", false},
      {"http://host/song.mp3", false},
      {"HTTPS://host/a.mp3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidAudioType(c.in), c.out) << c.in;
}

// Only an absolute path with no host or localhost is accepted, and percent escapes are decoded as
// UTF-8.
TEST(PathFromURL, givesTheLocalPathOfFileUrls) {
  EXPECT_EQ(Logging::PathFromURL("file:///Users/dj/My%20Song.mp3"),
            std::optional<QString>("/Users/dj/My Song.mp3"));
  EXPECT_EQ(Logging::PathFromURL("file://localhost/tmp/a%C3%A9.mp3"),
            std::optional<QString>(QString::fromUtf8("/tmp/a\xc3\xa9.mp3")));
  EXPECT_EQ(Logging::PathFromURL("http://example.com/a.mp3"), std::nullopt);
  EXPECT_EQ(Logging::PathFromURL("file://server/share/a.mp3"), std::nullopt);
  EXPECT_EQ(Logging::PathFromURL("file:relative.mp3"), std::nullopt);
  EXPECT_EQ(Logging::PathFromURL(""), std::nullopt);
  EXPECT_EQ(Logging::PathFromURL("/plain/path.mp3"), std::nullopt);
}

TEST(PathComponent, keepsANameOneComponentInsideItsFolder) {
  // The literal is split after \x01 because a hex escape would otherwise swallow the following
  // "b"; the null character is appended separately because it would end the C string.
  const struct {
    QString in;
    QChar slash;
    QString out;
  } cases[] = {
      {"Rock/Pop", '-', "Rock-Pop"},
      {"Rock/Pop", ':', "Rock:Pop"},
      {"../../etc/passwd", '-', "..-..-etc-passwd"},
      {QString::fromUtf8("a\x01"
                         "b\tc\nd") +
           QChar(0) + "e\x7f",
       '-', "abcde"},
      {".", '-', ""},
      {"..", '-', ""},
      {"\x01..", '-', ""},  // refused after cleaning too
      {"...", '-', "..."},
      {"", '-', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PathComponent(c.in, c.slash), c.out) << c.in;
}

TEST(PathComponent, cutsTo255BytesWithoutSplittingACharacter) {
  const QString accented = QString(200, QChar(0xe9));  // 2 bytes each in UTF-8
  const QString cut = PathComponent(accented);
  EXPECT_EQ(cut.toUtf8().size(), 254);
  EXPECT_EQ(cut, QString(127, QChar(0xe9)));

  // 63 whole characters fit, 252 bytes. Each takes two QChars, so a careless cut could leave half
  // a pair at the end.
  const QString emoji = QString::fromUtf8("\xf0\x9f\x8e\xb5").repeated(70);  // 4 bytes each
  const QString cutEmoji = PathComponent(emoji);
  EXPECT_EQ(cutEmoji.toUtf8().size(), 252);
  EXPECT_FALSE(cutEmoji.back().isHighSurrogate());

  const QString ascii = QString(300, 'a');
  EXPECT_EQ(PathComponent(ascii).size(), 255);
}

// The control character adds no bytes: 127 pairs of "a:" make 254, and one more "a" reaches 255.
// U+2215 takes 3 bytes, so 85 of them fill the limit exactly.
TEST(PathComponent, aHugeNameIsCutInOnePass) {
  // A megabyte of name: cut at 255 bytes, slashes and dropped characters counted as written.
  const QString huge = QString("a/\x01").repeated(350000);
  const QString cut = PathComponent(huge, ':');
  EXPECT_EQ(cut.toUtf8().size(), 255);
  EXPECT_TRUE(cut.startsWith("a:a:a:"));
  // A multi-byte slash replacement counts its own bytes.
  EXPECT_EQ(PathComponent(QString(300, '/'), QChar(0x2215)).toUtf8().size(), 255);
}
