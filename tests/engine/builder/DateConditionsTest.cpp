/*
 * Pins down the SQL text built for finding tracks by day, full date and month, and then proves
 * what that text selects. The first tests compare condition strings and the date arithmetic behind
 * them, without a database. The fixture tests fill the `library` table, join a condition to a
 * query that already ends in `title like `, and compare the titles found with those expected. The
 * table is emptied before each list of titles, so lists do not affect one another.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QSet>
#include <stdexcept>

#include "engine/SelectionStation.h"
#include "engine/builder/DateConditions.h"
#include "library/SchedulingDatabase.h"
#include "platform/Calendar.h"
#include "store/Module1.h"

using namespace engine::builder;
using platform::LocalSeconds;

namespace {

// Starts with a bare pattern because the caller supplies the first `title like `. SQL binds AND
// tighter than OR, so a run of `not like` limits only the alternative directly before it. The
// exclusions reject a further digit after the day and, in the last group, a digit before the
// month, so `203-05-21` does not count as `03-05-21`.
const char* const kDate =
    "'__0305%'or title like '%__0305' or title like '%____-03-05%'"
    " or title like '%March 5%' and title not like '%March 50%'"
    " and title not like '%March 51%' and title not like '%March 52%'"
    " and title not like '%March 53%' and title not like '%March 54%'"
    " and title not like '%March 55%' and title not like '%March 56%'"
    " and title not like '%March 57%' and title not like '%March 58%'"
    " and title not like '%March 59%' or title like '%Mar 5%' and title not like '%Mar 50%'"
    " and title not like '%Mar 51%' and title not like '%Mar 52%'"
    " and title not like '%Mar 53%' and title not like '%Mar 54%'"
    " and title not like '%Mar 55%' and title not like '%Mar 56%'"
    " and title not like '%Mar 57%' and title not like '%Mar 58%'"
    " and title not like '%Mar 59%' or title like '%03-05-__%'"
    " and title not like '%003-05-__%' and title not like '%103-05-__%'"
    " and title not like '%203-05-__%' and title not like '%303-05-__%'"
    " and title not like '%403-05-__%' and title not like '%503-05-__%'"
    " and title not like '%603-05-__%' and title not like '%703-05-__%'"
    " and title not like '%803-05-__%' and title not like '%903-05-__%'";

// Needs no exclusions, since each pattern holds a complete date. The same five patterns are tried
// on title and comment.
const char* const kFullDate =
    "'%240305%' or title like '%2024-03-05%' or title like '%March 5, 2024%'"
    " or title like '%Mar 5, 2024%' or title like '%03-05-24%' or comment like '%240305%'"
    " or comment like '%2024-03-05%' or comment like '%March 5, 2024%'"
    " or comment like '%Mar 5, 2024%' or comment like '%03-05-24%'";

// The digits excluded after the month name come from the day, here 5, although the condition is
// for the whole month: `March 51` is dropped by its alternative, while `March 15` stays.
const char* const kMonth =
    "'__03__%' or title like '%__03__' or title like '%____-03-__%' or title like '%March%'"
    " and title not like '%March 50%' and title not like '%March 51%'"
    " and title not like '%March 52%' and title not like '%March 53%'"
    " and title not like '%March 54%' and title not like '%March 55%'"
    " and title not like '%March 56%' and title not like '%March 57%'"
    " and title not like '%March 58%' and title not like '%March 59%' or title like '%Mar%'"
    " and title not like '%Mar 50%' and title not like '%Mar 51%'"
    " and title not like '%Mar 52%' and title not like '%Mar 53%'"
    " and title not like '%Mar 54%' and title not like '%Mar 55%'"
    " and title not like '%Mar 56%' and title not like '%Mar 57%'"
    " and title not like '%Mar 58%' and title not like '%Mar 59%'"
    " or title like '%03-__-__%' and title not like '%003-__-__%'"
    " and title not like '%103-__-__%' and title not like '%203-__-__%'"
    " and title not like '%303-__-__%' and title not like '%403-__-__%'"
    " and title not like '%503-__-__%' and title not like '%603-__-__%'"
    " and title not like '%703-__-__%' and title not like '%803-__-__%'"
    " and title not like '%903-__-__%'";

}  // namespace

TEST(DateConditions, areTheWholeTextsForFiveMarch2024) {
  const QDate day(2024, 3, 5);
  EXPECT_EQ(DateSearchCondition(day), kDate);
  EXPECT_EQ(FullDateCondition(day), kFullDate);
  EXPECT_EQ(MonthCondition(day), kMonth);
  EXPECT_EQ(DateSearchCondition(day).count(" like "), 36 - 1);  // the first like is the caller's
  EXPECT_EQ(MonthCondition(day).count(" like "), 36 - 1);
  // A day that cannot be made is an error of the build, not an empty condition.
  EXPECT_THROW(DateSearchCondition(QDate()), std::invalid_argument);
  EXPECT_THROW(FullDateCondition(QDate()), std::invalid_argument);
  EXPECT_THROW(MonthCondition(QDate()), std::invalid_argument);
}

TEST(DateConditions, searchDateMovesTheProgramsDayByWholeDays) {
  struct Case {
    QDate start;
    int offset;
    QDate expected;
  } cases[] = {
      {{2024, 3, 5}, 0, {2024, 3, 5}},
      {{2024, 3, 5}, -1, {2024, 3, 4}},
      {{2024, 3, 5}, -2, {2024, 3, 3}},
      {{2024, 3, 5}, 1, {2024, 3, 6}},
      {{2024, 3, 5}, 2, {2024, 3, 7}},
      {{2024, 3, 1}, -1, {2024, 2, 29}},
      {{2023, 3, 1}, -1, {2023, 2, 28}},
      {{2024, 12, 31}, 1, {2025, 1, 1}},
      // The spring-forward day is 23 hours long on the clock, one day in total seconds.
      {{2026, 3, 8}, 1, {2026, 3, 9}},
      {{2026, 3, 9}, -1, {2026, 3, 8}},
  };
  // The times lie close to midnight, where an hour's shift would change the day. From 9 March 2026
  // at 0:30, going back 24 elapsed hours would land on 7 March at 23:30 instead of on 8 March.
  for (const Case& c : cases)
    for (const QTime time : {QTime(0, 0), QTime(0, 30), QTime(23, 30)})
      EXPECT_EQ(SearchDate(LocalSeconds::from(c.start, time), c.offset), c.expected)
          << c.start.toString(Qt::ISODate).toStdString() << " " << c.offset;
  const QString newYear = DateSearchCondition(SearchDate(LocalSeconds::from({2024, 12, 31}), 1));
  EXPECT_TRUE(newYear.startsWith("'__0101%'or title like '%__0101'"));
  EXPECT_TRUE(newYear.contains("'%January 1%'") && newYear.contains("'%Jan 1%'"));
  EXPECT_TRUE(
      FullDateCondition({2005, 7, 9}).startsWith("'%050709%' or title like '%2005-07-09%'"));
}

// The conditions run as the track chooser runs them, on a real `library` table.
class DateConditionsOnLibrary : public SelectionStation {
 protected:
  struct Title {
    const char* title;
    bool selected;
    const char* comment = "";
  };

  // The titles of the rows the condition selects, among the given ones.
  QSet<QString> selected(const QString& condition, const std::vector<Title>& titles) {
    // A test may call this several times, and rows from an earlier list would otherwise appear in
    // the result.
    Module1::db->exec("DELETE FROM library");
    int n = 0;
    for (const Title& t : titles)
      add(CacheTrack(QString("t%1").arg(++n), "Artist", t.title, 180, {"Dated"}, {}, {}, t.comment,
                     {}, {}, false));
    SQLite::Statement query(
        *Module1::db, ("SELECT title FROM library WHERE title like " + condition).toStdString());
    // A set drops duplicates, so the titles within one list must differ for the comparison to tell
    // rows apart.
    QSet<QString> found;
    while (query.executeStep())
      found.insert(QString::fromStdString(query.getColumn(0).getString()));
    return found;
  }

  void check(const QString& condition, const std::vector<Title>& titles) {
    const QSet<QString> found = selected(condition, titles);
    for (const Title& t : titles) EXPECT_EQ(found.contains(t.title), t.selected) << t.title;
  }
};

TEST_F(DateConditionsOnLibrary, dateSelectsTheWorkedExampleTitles) {
  // `0305 News` fails because two characters must stand before `0305`, and `News 210305 part 2`
  // because the six digits must open or close the title. `Ep 1203-05-21` contains `03-05-21` but
  // also the excluded `203-05-21`. The capitals match because SQLite's LIKE ignores case for ASCII
  // letters.
  check(DateSearchCondition({2024, 3, 5}), {
                                               {"210305 News", true},
                                               {"News 210305", true},
                                               {"Concert 2021-03-05 live", true},
                                               {"March 5th special", true},
                                               {"Mar 5 update", true},
                                               {"03-05-21 Morning", true},
                                               {"March 15 special", false},
                                               {"Mar 05 update", false},
                                               {"0305 News", false},
                                               {"News 210305 part 2", false},
                                               {"Ep 1203-05-21", false},
                                               {"1999-03-05 archive", true},
                                               {"2031-03-05 archive", true},
                                               {"MARCH 5", true},
                                               {"march 5", true},
                                           });
  // Exclusions look at the whole title: `March 12` is excluded for day 1, so the correct `March 1`
  // beside it cannot help.
  check(DateSearchCondition({2024, 3, 1}), {{"March 1 and March 12", false}, {"March 1", true}});
}

TEST_F(DateConditionsOnLibrary, fullDateSelectsTheWorkedExampleTitlesAndComments) {
  // `Take 1240305` counts because `%240305%` has no guard against a digit before it. The comma is
  // part of the pattern, which rules out `March 5 2024`. `Interview` is found through its comment
  // alone.
  check(FullDateCondition({2024, 3, 5}), {
                                             {"News 240305", true},
                                             {"Take 1240305", true},
                                             {"Concert 2024-03-05 live", true},
                                             {"March 5, 2024 special", true},
                                             {"MAR 5, 2024 UPDATE", true},
                                             {"03-05-24 Morning", true},
                                             {"Interview", true, "recorded 2024-03-05"},
                                             {"Concert 2023-03-05 live", false},
                                             {"March 5 special", false},
                                             {"March 5 2024 special", false},
                                             {"March 05, 2024 special", false},
                                             {"March 15, 2024 special", false},
                                         });
}

TEST_F(DateConditionsOnLibrary, monthSelectsTheWorkedExampleTitles) {
  // `2003-05-07 Live` is selected because `__03__%` reads `20`, `03` and `-0` from the start of
  // the title. With `Live` in front that no longer fits, and the `003-` exclusion blocks the last
  // group.
  check(MonthCondition({2024, 3, 5}), {
                                          {"240315 News", true},
                                          {"News 990322", true},
                                          {"Concert 2019-03-22 live", true},
                                          {"March Madness", true},
                                          {"Mark and Summary", true},
                                          {"Show 03-22-19", true},
                                          {"News 240315 part 2", false},
                                          {"Live 2003-05-07", false},
                                          {"2003-05-07 Live", true},
                                          {"Mar 15 special", true},
                                          {"1999-03-14 archive", true},
                                          {"2031-03-30 archive", true},
                                      });
  // Day 1 excludes `Mar 10` to `Mar 19`, so `Mar 15` is lost. `March 15` fails the `%March%`
  // alternative but comes back through `%Mar%`, whose exclusions want a space right after `Mar`.
  check(MonthCondition({2024, 3, 1}), {{"Mar 15 special", false}, {"March 15 special", true}});
  // Here the year trips the exclusion: for day 2, `Mar 2024` contains `Mar 20`.
  check(MonthCondition({2024, 3, 2}), {{"Mar 2024 review", false}, {"March 2024 review", true}});
  // The full and short names of May are the same, so no second alternative rescues `May 20` as
  // `%Mar%` did for `March 15`.
  check(MonthCondition({2024, 5, 2}), {{"May 20 special", false}, {"Maybe", true}});
  check(MonthCondition({2024, 5, 4}), {{"May 20 special", true}});
  check(MonthCondition({2024, 10, 4}), {{"Octopus", true}});
}
