/*
 * Pins down how stored text is turned into numbers, truth values and byte positions, and how
 * numbers are turned back into text. The tests are independent tables of input and result, with no
 * shared state apart from a locale setting that one test changes for its own duration. Odd input
 * gives a fixed answer and no error: unreadable numbers are 0, numbers too large stop at the int
 * limits and a search without a match gives -1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "store/TextValues.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

// Reads a sign, digits and one decimal point, and stops at the first character that does not fit.
// There are no exponents or hex digits, so "1e5" is 1 and "0x1F" is 0, and a leading space already
// gives 0. The integer form cuts the fraction off toward zero, -3.9 becoming -3, and stops at the
// int limits.
TEST(TextValues, leadingNumberReadsTheDecimalAtTheStart) {
  const struct {
    const char* text;
    double number;
    int integer;
  } cases[] = {
      {"90", 90, 90},
      {"90.7", 90.7, 90},
      {"-3.9", -3.9, -3},
      {"+12", 12, 12},
      {"1e5", 1, 1},
      {".5", 0.5, 0},
      {"5.", 5, 5},
      {"-", 0, 0},
      {"", 0, 0},
      {"abc", 0, 0},
      {" 20", 0, 0},
      {"20 mins", 20, 20},
      {"12/34", 12, 12},
      {"0x1F", 0, 0},
      {"-0.5", -0.5, 0},
      {"007", 7, 7},
      {"99999999999", 99999999999.0, INT_MAX},
      {"-99999999999", -99999999999.0, INT_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(store::leadingNumber(QString::fromLatin1(c.text)), c.number) << c.text;
    EXPECT_DOUBLE_EQ(store::leadingNumber(QByteArrayView(c.text)), c.number) << c.text;
    EXPECT_EQ(store::leadingInteger(QString::fromLatin1(c.text)), c.integer) << c.text;
  }
  // A number of any length is read without overflow; non-Latin-1 text ends the number.
  EXPECT_EQ(store::leadingInteger(QString(400, u'9')), INT_MAX);
  // U+0664 is a digit four in another script. It ends the number, so the result is 4 and not 44.
  EXPECT_EQ(store::leadingInteger(QStringLiteral("4\u0664")), 4);
}

// Converting a double outside the int range is undefined in C++, so the limits and NaN must be
// handled before the cast.
TEST(TextValues, truncatedToIntStaysInRange) {
  EXPECT_EQ(store::truncatedToInt(2.99), 2);
  EXPECT_EQ(store::truncatedToInt(-2.99), -2);
  EXPECT_EQ(store::truncatedToInt(1e300), INT_MAX);
  EXPECT_EQ(store::truncatedToInt(-INFINITY), INT_MIN);
  EXPECT_EQ(store::truncatedToInt(NAN), 0);
}

// A 0 in the pattern forces a digit and a # shows one only if needed, so 0 is "00.0" in one
// pattern and ".0" in another, and nothing at all with only # signs. Halves round away from zero,
// 0.25 giving ".3", and a value that rounds to zero loses its minus. The German setting changes
// the grouping mark to a point but leaves the decimal point alone. Huge values stop at
// 9000000000000000000.
TEST(TextValues, numberPatternsShowDigitsAsTheyAsk) {
  const ScopedEnv germanGrouping("QUILLSTONE_LOCALE", "de_DE");
  const struct {
    double value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {1, "00000", "00001"},
      {123456, "00000", "123456"},
      {0, "00000", "00000"},
      {5, "#.0", "5.0"},
      {0, "#.0", ".0"},
      {0.25, "#.0", ".3"},
      {-1, "#.0", "-1.0"},
      {-0.04, "#.0", ".0"},
      {12.5, "#.0", "12.5"},
      {5, "00.0", "05.0"},
      {0, "00.0", "00.0"},
      {123.4, "00.0", "123.4"},
      {12.5, "##.0", "12.5"},
      {0.5, "##.0", ".5"},
      {0, "##.0", ".0"},
      {1234, "###,###,###", "1.234"},
      {0, "###,###,###", ""},
      {7, "###,###,###", "7"},
      {1234567, "#,###,###", "1.234.567"},
      {1e300, "00000", "9000000000000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(store::formatNumber(c.value, QString::fromLatin1(c.pattern)), c.text)
        << c.value << " " << c.pattern;
}

TEST(TextValues, numberTextIsWhatQStringNumberGives) {
  // Ties at the sixth digit (rounded away from zero), more digits than six, both
  // notations and their borders, zero of either sign, and what is not finite.
  const double inf = std::numeric_limits<double>::infinity();
  for (const double value :
       {0.0,      -0.0,      1.0,      -1.0,     0.1,      2.5,       10.8,
        81.0,     83.46,     176.123,  3503.125, 6021.625, -3503.125, 999999.5,
        123456.0, 1234567.0, 100000.0, 1e6,      1e-4,     1e-5,      0.00001234,
        1e21,     1e300,     5e-324,   1.0 / 3,  inf,      -inf,      std::nan("")})
    EXPECT_EQ(store::numberText(value), QString::number(value)) << value;
  // Lengths and ramps as imports store them, and any bit pattern at all.
  std::mt19937_64 random(7);
  // The fixed seed above makes the same values come up on every run, so a failure can be repeated.
  std::uniform_real_distribution<double> seconds(0, 7200);
  int differing = 0;
  for (int i = 0; i < 200000; ++i) {
    const double length = seconds(random);
    std::uint64_t bits = random();
    double any = 0;
    // Copying 64 random bits into a double also reaches NaN, infinities and the very small values
    // that a range of seconds would miss.
    std::memcpy(&any, &bits, sizeof any);
    // Eighths are exact in binary, so they produce true ties such as 3503.125 at the sixth digit.
    // The counter goes up only on a mismatch, and just the first four are printed; the total is
    // checked after the loop.
    for (const double value : {length, std::round(length * 10) / 10,
                               std::round(length * 1000) / 1000, std::round(length * 8) / 8, any})
      if (store::numberText(value) != QString::number(value) && ++differing < 5)
        ADD_FAILURE() << value << ": " << store::numberText(value).toStdString();
  }
  EXPECT_EQ(differing, 0);
}

TEST(TextValues, onlyTrueInAnyCaseIsTrue) {
  for (const char* text : {"True", "true", "TRUE", "tRuE"})
    EXPECT_TRUE(store::isTrueText(QString(text))) << text;
  // Spaces are not trimmed, and neither "1" nor "yes" counts as true.
  for (const char* text : {"False", "", "yes", "1", " true", "true ", "truth"})
    EXPECT_FALSE(store::isTrueText(QString(text))) << text;
  EXPECT_EQ(store::boolText(true), "True");
  EXPECT_EQ(store::boolText(false), "False");
}

// Forward gives the first match that starts at or after from, and a negative from counts as 0.
// Backward gives the last match that starts before the given position, even if it runs past it:
// "ab" before 7 is found at 6, but before 6 only at 3. There, -1 or a position beyond the end
// searches the whole text.
TEST(TextValues, byteSearchesForwardAndBackward) {
  const QByteArray text = "abcabcab";
  const struct {
    const char* needle;
    qsizetype from, forward;
    qsizetype before, backward;
  } cases[] = {
      {"abc", 0, 0, -1, 3}, {"abc", 1, 3, 3, 0},  {"abc", 4, -1, 0, -1},        {"ab", 7, -1, 7, 6},
      {"ab", -5, 0, 99, 6}, {"x", 0, -1, -1, -1}, {"abcabcabc", 0, -1, -1, -1}, {"b", 8, -1, 2, 1},
      {"cab", 0, 2, 5, 2},  {"", 3, 3, 3, 2},     {"cab", 3, 5, 8, 5},          {"ab", 6, 6, 6, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store::findBytes(text, c.needle, c.from), c.forward)
        << c.needle << " from " << c.from;
    EXPECT_EQ(store::findBytesBackward(text, c.needle, c.before), c.backward)
        << c.needle << " before " << c.before;
  }
  // Bytes compare exactly: no case folding, NUL bytes included.
  const QByteArray binary("a\0B\0b", 5);
  // The length is given because a plain literal would end at its NUL byte, leaving an empty
  // needle.
  EXPECT_EQ(store::findBytes(binary, QByteArrayView("\0b", 2)), 3);
  EXPECT_EQ(store::findBytesBackward(binary, QByteArrayView("\0B", 2)), 1);
  // A first byte that recurs before the match.
  EXPECT_EQ(store::findBytes("aaaab", "aab"), 2);
  // The mirror case: the last letters also begin like the needle, and the search must go on to the
  // start.
  EXPECT_EQ(store::findBytesBackward("abaaa", "aba"), 0);
}
