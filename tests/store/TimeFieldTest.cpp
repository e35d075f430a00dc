#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "store/TimeField.h"

namespace {

using TimeField::Edit;
using TimeField::Kind;

constexpr int kShort = 1;  // "60m (1hr)"
constexpr int kLong = 2;   // "90m (1hr 30m)"

// A line edit's own handling of a key the filter passes on: a character replaces the
// selection, Backspace removes it or the character before the insertion point, the left
// arrow moves the insertion point.
void fieldHandles(Edit& e, QChar key) {
  const int start = e.selectionStart;
  if (key == QChar(TimeField::kBackspace)) {
    if (e.selectionLength > 0) {
      e.text.remove(start, e.selectionLength);
    } else if (start > 0) {
      e.text.remove(start - 1, 1);
      e.selectionStart = start - 1;
    }
  } else if (key == QChar(TimeField::kLeftArrow)) {
    if (e.selectionLength == 0 && start > 0) e.selectionStart = start - 1;
  } else if (key == QChar(TimeField::kRightArrow)) {
    if (start < e.text.size()) e.selectionStart = start + 1;
  } else {
    e.text.replace(start, e.selectionLength, QString(key));
    e.selectionStart = start + 1;
  }
  e.selectionLength = 0;
}

Edit type(Edit e, const QString& keys, int programLengthRow) {
  for (QChar key : keys) {
    const TimeField::KeyOutcome outcome = TimeField::filterKey(e, key, programLengthRow);
    if (outcome.replaced) {
      e = *outcome.replaced;
    } else if (!outcome.consumed) {
      fieldHandles(e, key);
    }
  }
  return e;
}

QString typed(const QString& keys, int programLengthRow) {
  return type(Edit{}, keys, programLengthRow).text;
}

// Typing into an empty field and leaving it: the text shown, then what the minimum,
// maximum and interrupt fields keep, and what the studio-timer field keeps.
TEST(TimeField, typedTimesTakeTheirShapeOnLeaving) {
  const QString backspace(QChar(TimeField::kBackspace));
  const struct {
    int program;
    QString keys, shown, left, studioLeft;
  } cases[] = {
      {kShort, "1230", "12:30", "12:30", "12:30"},
      {kShort, "3:5", "3:5", "03:50", "03:5"},
      {-1, "12", "12:", "12:00", "12:00"},  // no length chosen counts as short
      {kLong, "12", "12", "120:00", "120:00"},
      {kLong, "12030", "120:30", "120:30", "120:30"},
      {kLong, "05", "05", "050:00", "050:00"},
      {kLong, "1:5", "1:5", "01:50", "01:5"},
      {kLong, "499", "499:", "495:00", "495:00"},
      {kLong, "123" + backspace, "123", "495:00", "495:00"},
      {kLong, "75", "75:", "75:00", "75:00"},
      {kShort, "75", "75:", "75:00", "75:00"},
      {kLong, "5", "5", "05:00", "05:00"},
      {kLong, "0", "0", "00:00", "00:00"},
      {kShort, ":30", "00:30", "00:30", "00:30"},
      {kLong, "12:75", "12:75", "12:75", "12:75"},
      {kShort, "12:75", "12:75", "12:75", "12:75"},
      // Letters, the space, signs, Return and Enter are dropped.
      {kShort,
       "a1 +\r\x03"
       "2",
       "12:", "12:00", "12:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.keys + " program row " + QString::number(c.program)).toStdString());
    const QString shown = typed(c.keys, c.program);
    EXPECT_EQ(shown, c.shown);
    for (Kind field : {Kind::Minimum, Kind::Maximum, Kind::Interrupt})
      EXPECT_EQ(TimeField::normalise(field, shown), c.left);
    EXPECT_EQ(TimeField::normalise(Kind::StudioTimer, shown), c.studioLeft);
  }
}

TEST(TimeField, theColonAndTheSelection) {
  // A second colon is dropped; a colon over the whole text gives "00:".
  EXPECT_EQ(type({"12:3", 4, 0}, ":", kShort).text, "12:3");
  EXPECT_EQ(type({"12:3", 0, 4}, ":", kShort).text, "00:");
  // The minutes already past 4: the digit and a colon replace the selection, wherever
  // the insertion point stands.
  EXPECT_EQ(type({"5", 0, 1}, "3", kShort).text, "3:");
  EXPECT_EQ(type({"5", 1, 0}, "3", kShort).text, "53:");
  // An arrow key moves the insertion point and adds nothing; a digit typed then is not at
  // the end, so no colon comes.
  const Edit moved = type({"3", 1, 0}, QString(QChar(TimeField::kLeftArrow)), kShort);
  EXPECT_EQ(moved.text, "3");
  EXPECT_EQ(moved.selectionStart, 0);
  EXPECT_EQ(type(moved, "1", kShort).text, "13");
  // Tab is passed on (the focus moves); the editing keys are passed on too.
  for (char16_t key : {TimeField::kTab, TimeField::kBackspace, TimeField::kEscape,
                       TimeField::kForwardDelete, TimeField::kUpArrow, TimeField::kDownArrow}) {
    const TimeField::KeyOutcome outcome = TimeField::filterKey({"12:", 3, 0}, QChar(key), kShort);
    EXPECT_FALSE(outcome.consumed) << int(key);
    EXPECT_FALSE(outcome.replaced.has_value()) << int(key);
  }
}

TEST(TimeField, leavingShapesPastedAndStoredTexts) {
  const struct {
    Kind field;
    QString text, left;
  } cases[] = {
      {Kind::Minimum, "", ""},
      {Kind::StudioTimer, "", ""},
      {Kind::Minimum, "499:5", "495:00"},
      {Kind::Interrupt, "600", "495:00"},
      {Kind::Maximum, "495:59", "495:59"},
      {Kind::Interrupt, "496:00", "495:00"},
      {Kind::Interrupt, "00000000000000000012:30", "00000000000000000012:30"},
      {Kind::Interrupt, "99999999999999999999:00", "495:00"},
      {Kind::Minimum, "TOTH", "TOTH"},
      {Kind::Minimum, "before toth after", "TOTH"},
      // A stored maximum of the top of the hour stays what a build reads.
      {Kind::Maximum, "TOTH", "TOTH"},
      // Letters are dropped before the steps: nothing is stored that a build misreads.
      {Kind::Interrupt, "TOTH", ""},
      {Kind::Maximum, "abc", ""},
      {Kind::StudioTimer, "1a2", "120:00"},
      {Kind::Minimum, "1 2:3", "12:30"},
      {Kind::Interrupt, QString::fromUtf8("\u0663:15"), ":15"},  // only ASCII digits count
      {Kind::StudioTimer, "3:", "03:00"},
      {Kind::Minimum, "12:3:4", "12:3:40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(TimeField::normalise(c.field, c.text), c.left);
  }
}

}  // namespace
