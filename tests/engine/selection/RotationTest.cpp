#include <gtest/gtest.h>

#include "store/FormatSegment.h"

namespace {

QList<int> calls(FormatSegment& program, const QString& key, int count, bool noLoop, int n) {
  QList<int> positions;
  for (int i = 0; i < n; ++i) positions.append(program.FindRotationPoint(key, count, noLoop));
  return positions;
}

TEST(FindRotationPoint, loopsOrStopsAtTheEnd) {
  FormatSegment program;
  EXPECT_EQ(calls(program, "Rock", 3, false, 7), QList<int>({0, 1, 2, 0, 1, 2, 0}));
  FormatSegment other;
  EXPECT_EQ(calls(other, "Rock", 3, true, 6), QList<int>({0, 1, 2, -1, -1, -1}));
  FormatSegment single;
  EXPECT_EQ(calls(single, "One", 1, false, 3), QList<int>({0, 0, 0}));
  EXPECT_EQ(calls(single, "Two", 1, true, 3), QList<int>({0, -1, -1}));
  EXPECT_EQ(calls(single, "None", 0, false, 3), QList<int>({0, 0, 0}));
  EXPECT_EQ(calls(single, "Empty", 0, true, 2), QList<int>({0, -1}));
}

TEST(FindRotationPoint, keysShareAnEntryWithoutRegardToCase) {
  FormatSegment program;
  EXPECT_EQ(calls(program, "Rock", 10, false, 5), QList<int>({0, 1, 2, 3, 4}));
  // A later count does not change the entry; the date key keeps a rotation of its own.
  EXPECT_EQ(program.FindRotationPoint("ROCK", 2, false), 5);
  EXPECT_EQ(program.FindRotationPoint("Rock'title' like '%12/25%'", 3, false), 0);
  EXPECT_EQ(program.FindRotationPoint("rock", 99, false), 6);
  EXPECT_EQ(program.playlistrotationName.size(), 2);
  EXPECT_EQ(program.playlistrotationTotal, QList<int>({9, 2}));
  // The builder empties the rotations for a new build, which starts at 0 again.
  program.playlistrotationName.clear();
  program.playlistrotationCurrent.clear();
  program.playlistrotationTotal.clear();
  EXPECT_EQ(program.FindRotationPoint("Rock", 10, false), 0);
}

}  // namespace
