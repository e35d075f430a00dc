/*
 * Checks a minutes:seconds text field: reading it as seconds, writing seconds as text, tidying it
 * on focus loss, and filtering keys before they reach it. Tables pair each input with the expected
 * result, and a failure prints the input.
 */
#include <gtest/gtest.h>

#include "podcasts/DurationField.h"
#include "support/QtPrinters.h"

using namespace PodcastModule;

namespace {

// The field's text after typing `keys` one by one at the end, as the filter lets them in.
QString typed(const QString& keys) {
  QString text;
  for (QChar key : keys) {
    // The caret stands at the end with nothing selected. A non-empty insert replaces the key, an
    // empty one with consumed set drops it, and otherwise the key goes in as typed.
    const DurationKey answer = DurationFieldKey(text, int(text.size()), 0, key);
    if (!answer.insert.isEmpty())
      text += answer.insert;
    else if (!answer.consumed)
      text += key;
  }
  return text;
}

}  // namespace

TEST(DurationField, readsMinutesAndSeconds) {
  // Parts after the second are ignored and unreadable minutes count as 0: "2:30:99" gives 2 * 60 +
  // 30 = 150, "x:10" gives 10.
  const std::pair<const char*, qint64> cases[] = {
      {"05:30", 330}, {"495:00", 29700}, {"0:00", 0},  {"", 0},    {"90", 90},
      {"1:5", 65},    {"2:30:99", 150},  {"x:10", 10}, {"7.9", 7}, {":45", 45},
  };
  for (const auto& [text, seconds] : cases)
    EXPECT_EQ(DurationFieldSeconds(QString::fromUtf8(text)), seconds) << text;
}

TEST(DurationField, showsWholeMinutesAndTwoDigitSeconds) {
  const std::pair<qint64, const char*> cases[] = {
      {0, "0:00"}, {95, "1:35"}, {3605, "60:05"}, {29700, "495:00"}, {59, "0:59"}};
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(DurationFieldText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(DurationField, tidiesTheTextOnFocusLoss) {
  // A single digit after the colon is the tens digit, so "5:3" becomes "05:30". Minutes stop at
  // 495.
  const std::pair<const char*, const char*> cases[] = {
      {"", "0:00"},         {"5", "0:05"},        {"45", "0:45"},       {"5:3", "05:30"},
      {"5:", "05:00"},      {"0:00", "00:00"},    {"500:00", "495:00"}, {"499:", "495:00"},
      {"495:00", "495:00"}, {"123:45", "123:45"}, {"600", "495:00"},    {"0123", "0123"},
  };
  for (const auto& [text, tidy] : cases)
    EXPECT_EQ(NormalizedDurationField(QString::fromUtf8(text)), QString::fromUtf8(tidy)) << text;
}

TEST(DurationField, keyFilterPlacesTheColon) {
  // After "12" a third digit joins the minutes, giving "123:45"; after "53" it starts the seconds,
  // giving "53:00".
  const std::pair<const char*, const char*> cases[] = {
      {"5300", "53:00"}, {"12345", "123:45"}, {"04530", "045:30"}, {":30", "00:30"},
      {"499", "499:"},   {"1:2:3", "1:23"},   {"a5 b\r", "5"},     {"12:3x4", "12:34"},
  };
  for (const auto& [keys, text] : cases)
    EXPECT_EQ(typed(QString::fromUtf8(keys)), QString::fromUtf8(text)) << keys;
}

TEST(DurationField, keyFilterPassesEditingKeysAndReplacesAWholeSelection) {
  for (char16_t key :
       {u'\t', char16_t(8), char16_t(27), char16_t(127), char16_t(28), char16_t(31)}) {
    const DurationKey answer = DurationFieldKey(QStringLiteral("12:34"), 2, 0, QChar(key));
    EXPECT_FALSE(answer.consumed) << int(key);
    EXPECT_TRUE(answer.insert.isEmpty()) << int(key);
  }
  // With everything selected the colon acts as if typed into an empty field, so "00" goes in front
  // of it.
  const DurationKey all = DurationFieldKey(QStringLiteral("12:34"), 0, 5, QChar(u':'));
  EXPECT_TRUE(all.consumed);
  EXPECT_EQ(all.insert, QStringLiteral("00:"));
  // A third minute digit only at the end of two small ones, not between them.
  EXPECT_EQ(DurationFieldKey(QStringLiteral("04"), 1, 0, QChar(u'3')).insert, QString());
}
