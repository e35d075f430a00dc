/*
 * Checks HasDups, which returns true when a candidate track must be turned down. It compares the
 * candidate's artist, title, album and composer with the newest entries of the program's history
 * lists, and its location with the tracks already queued and those of the past week's hour. Three
 * flags switch on separation, the unique test and the hour test, so a test can run one kind alone.
 * The history lists are parallel: one index stands for the same placed track in each, which the
 * log messages rely on.
 */
#include <gtest/gtest.h>

#include "engine/SelectionStation.h"
#include "engine/selection/Separation.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"

namespace {

class Separation : public SelectionStation {
 protected:
  // Only the artist test, against a history ending in `entries` (newest last).
  bool artistRefused(const QString& candidate, const QStringList& entries, int window = 5) {
    program->ArtistProtect = entries;
    program->artistsepmin = window;
    return program->HasDups("file:///a.mp3", candidate, "", "T", true, false, false, "");
  }
};

TEST_F(Separation, splitsArtistsAtTheFirstSeparatorInTableOrder) {
  struct Case {
    QString candidate, entry;
    bool refused;
  };
  // Several rows pin down the splitting. Red, Blue & Green is cut at the ampersand first, so Green
  // counts but Blue, still joined to Red, does not. A third name is reached, a fourth is not. With
  // an orchestra in the name, only the part before the separator counts. Brackets are dropped
  // before comparing. Double spaces shrink in two passes: 4 become 2 and then 1, but 5 become 3
  // and then 2, which no longer matches.
  const Case cases[] = {
      {"Ann & Bob", "Bob", true},
      {"Ann feat Bob", "Bob", true},
      {"Ann feat. Bob", "Bob", true},
      {"Ann ft Bob", "Bob", true},
      {"Ann ft. Bob", "Bob", true},
      {"Ann featuring Bob", "Bob", true},
      {"Ann f. Bob", "Bob", true},
      {"Ann vs. Bob", "Bob", true},
      {"Ann vs Bob", "Bob", true},
      {"Ann with Bob", "Bob", true},
      {"Ann, Bob", "Bob", true},
      {"Ann FEAT Bob", "bob", true},
      {"Ann and Bob", "Bob", false},
      {"Annfeat Bob", "Bob", false},
      {"A (feat. B)", "B", true},
      {"A (feat. B)", "B & C", true},
      {"Red, Blue", "Red, Green", true},
      {"Red, Blue & Green", "Blue", false},
      {"Red, Blue & Green", "Green", true},
      {"Red, Blue & Green", "Red, Blue", false},
      {"Ann & Bob & Cid & Dee", "Dee", false},
      {"Ann & Bob & Cid", "Cid", true},
      {"Soloist & City Symphony Orchestra", "City Symphony Orchestra", false},
      {"Soloist & City Symphony Orchestra", "Soloist", true},
      {"Soloist & City Symphony Orchestra", "Soloist & City Symphony Orchestra", true},
      {"Soloist & City ORCHESTRA", "City ORCHESTRA & Soloist", false},
      {"Ann   Lee", "Ann Lee", true},
      {"Ann    Lee", "Ann Lee", true},
      {"Ann     Lee", "Ann Lee", false},
      // Letter case is ignored beyond ASCII too, outside the basic plane included.
      {"\u00d3lafur & Bob", "\u00f3LAFUR", true},
      {"\U00010400nn", "\U00010428NN", true},
      {"Stra\u00dfe", "STRASSE", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(artistRefused(c.candidate, {c.entry}), c.refused) << c.candidate << " / " << c.entry;
}

TEST_F(Separation, artistWindowCountsTheNewestEntriesAndEmptyOnes) {
  // Proximity is counted from 0 at the newest entry, and a match is refused while it is below the
  // minimum: A & B stands at 1, within a minimum of 2.
  EXPECT_TRUE(artistRefused("B", {"A & B", "C"}, 2));
  EXPECT_TRUE(logged("proximity is 1 to artist (A & B), minimum artist separation is 2"));
  EXPECT_FALSE(artistRefused("B", {"B", "A & C", "C"}, 2));
  EXPECT_TRUE(artistRefused("B", {"B", "A & C", "C"}, 3));
  // An empty entry counts towards the window.
  EXPECT_FALSE(artistRefused("B", {"B", "C", ""}, 2));
  EXPECT_TRUE(artistRefused("B", {"C", "B", ""}, 2));
  // A minimum below 2 runs no artist test.
  EXPECT_FALSE(artistRefused("B", {"B"}, 1));
  EXPECT_FALSE(artistRefused("B", {"B"}, 0));
  EXPECT_TRUE(artistRefused("B", {"B"}, 2));
  EXPECT_TRUE(logged("proximity is 0 to artist (B)"));
}

TEST_F(Separation, examinedArtistEntriesAreStoredNormalised) {
  // The test writes the names back without their brackets, so the list itself changes even when
  // nothing is refused. With a minimum of 1 no entry is examined and the list stays as it was.
  EXPECT_FALSE(artistRefused("Y", {"Old (One)", "X (Live)"}, 5));
  EXPECT_EQ(program->ArtistProtect, QStringList({"Old One", "X Live"}));
  EXPECT_FALSE(artistRefused("Y", {"Old (One)", "X (Live)"}, 1));
  EXPECT_EQ(program->ArtistProtect, QStringList({"Old (One)", "X (Live)"}));
}

TEST_F(Separation, titleAlbumAndComposerTests) {
  program->TitleSepMin = 2;
  program->AlbumSepMin = 2;
  program->artistsepmin = 2;
  program->ArtistProtect = {"P", "Q", "R"};
  program->TitleProtect = {"Dont Stop Now", "Other", "Third"};
  program->ComposerProtect = {"Blue", "", "Green/"};
  program->AlbumProtect = {"Live", "Studio", ""};
  // Artist Z is in none of the histories, so a refusal here comes from the title, album or
  // composer.
  auto refused = [&](const QString& title, const QString& album, const QString& composer) {
    return program->HasDups("file:///x.mp3", "Z", composer, title, true, false, false, album);
  };
  // Title keys drop commas and apostrophes; the window holds the two newest titles only.
  EXPECT_FALSE(refused("Don't Stop, Now", "", ""));
  // The matching title is the oldest of three, at proximity 2, so it comes into the window only
  // now.
  program->TitleSepMin = 3;
  EXPECT_TRUE(refused("Don't Stop, Now", "", ""));
  EXPECT_TRUE(
      logged("Title (Don't Stop, Now) by (Z) proximity is 2 to same title by (P), "
             "minimum title separation is 3, trying again"));
  EXPECT_TRUE(refused("other", "", ""));
  // The leading space is kept in the key, so this is a different title.
  EXPECT_FALSE(refused(" Other", "", ""));
  // Album: the two newest; an empty entry is passed over.
  EXPECT_TRUE(refused("New", "studio", ""));
  EXPECT_TRUE(
      logged("Album (studio) proximity of title (New) is 1 to same album with title "
             "(Other), minimum album separation is 2, trying again"));
  EXPECT_FALSE(refused("New", "Live", ""));
  // The newest album entry is empty too, but two empty albums are no match.
  EXPECT_FALSE(refused("New", "", ""));
  // Composer: the artist minimum's window; pieces are trimmed, empty pieces never match.
  program->artistsepmin = 3;
  program->ArtistProtect = {"Pa", "Qa", "Ra"};
  // The candidate is cut at the slash, and Blue, trimmed, meets the oldest entry at proximity 2.
  EXPECT_TRUE(refused("New", "", "Red / Blue"));
  EXPECT_TRUE(
      logged("Composer (Red / Blue) Z-New proximity is 2 to composer (Blue) Pa-Dont "
             "Stop Now, minimum composer separation is 3, trying again"));
  EXPECT_TRUE(refused("New", "", "blue"));
  EXPECT_TRUE(logged("Composer (blue) Z-New proximity is 2 to Pa-Dont Stop Now,"));
  // A name without a slash is compared whole and untrimmed, so the space prevents the match.
  EXPECT_FALSE(refused("New", "", " Blue"));
  // Cutting at the slash leaves an empty piece here and in the entry Green/, and these must not
  // meet.
  EXPECT_FALSE(refused("New", "", "Red/"));
  EXPECT_FALSE(refused("New", "", ""));
  Module1::UseComposerSeparation = false;
  EXPECT_FALSE(refused("New", "", "Blue"));
  // The switch is static, so it is put back for whatever runs next.
  Module1::UseComposerSeparation = true;
  // Separations off: none of the four tests runs.
  EXPECT_FALSE(
      program->HasDups("file:///x.mp3", "Pa", "Blue", "Other", false, false, false, "Studio"));
}

TEST_F(Separation, uniqueAndHourTestsCompareLocationsWithAndWithoutTheHost) {
  program->AlreadyQueued = {"file:///Music/a.mp3", "file:///Music/B.mp3"};
  program->PastWeekTracksArray = {"file:///Music/hour.mp3"};
  auto refused = [&](const QString& location, bool unique, bool hour) {
    return program->HasDups(location, "A", "", "T", false, unique, hour, "");
  };
  // Letter case and a localhost host are ignored, since either form can name the same file.
  EXPECT_TRUE(refused("file://localhost/Music/a.mp3", true, false));
  EXPECT_TRUE(refused("file:///music/b.MP3", true, false));
  // Without its flag the queue is not consulted, although the track is in it.
  EXPECT_FALSE(refused("file://localhost/Music/a.mp3", false, false));
  EXPECT_FALSE(refused("file:///Music/c.mp3", true, true));
  EXPECT_TRUE(refused("file:///MUSIC/hour.mp3", false, true));
  // A library whose locations name the host meets the play logs' form.
  EXPECT_TRUE(refused("file://localhost/Music/hour.mp3", false, true));
  // The message gives the path as the candidate spells it, so the two refusals are told apart by
  // their capitals.
  EXPECT_EQ(countLogged("Hour avoidance found track in same hour in past week: /MUSIC/hour.mp3"),
            1);
  EXPECT_EQ(countLogged("Hour avoidance found track in same hour in past week: /Music/hour.mp3"),
            1);
}

// The lists change between calls in every way a build changes them: appended, shortened,
// emptied and filled again in the same storage, replaced.
TEST_F(Separation, keysFollowEveryChangeOfTheLists) {
  // HasDups may reuse comparison keys from an earlier call, so each change is followed by a call
  // that stale keys would answer wrongly.
  auto queued = [&](const QString& location) {
    return program->HasDups(location, "A", "", "T", false, true, false, "");
  };
  program->AlreadyQueued = {"file:///q/1.mp3"};
  EXPECT_TRUE(queued("file:///q/1.mp3"));
  program->AlreadyQueued.append("file:///q/2.mp3");
  EXPECT_TRUE(queued("file:///q/2.mp3"));
  program->AlreadyQueued.removeLast();
  EXPECT_FALSE(queued("file:///q/2.mp3"));
  program->AlreadyQueued.clear();
  // The list again holds one entry, as it did at the start, so its length alone does not reveal
  // the change.
  program->AlreadyQueued.append("file:///q/3.mp3");
  EXPECT_FALSE(queued("file:///q/1.mp3"));
  EXPECT_TRUE(queued("file:///q/3.mp3"));

  program->artistsepmin = 3;
  EXPECT_TRUE(artistRefused("B", {"C", "B"}, 3));
  program->ArtistProtect[1] = "D";
  // Called directly, because artistRefused would replace the whole list and hide the change made
  // to one entry.
  EXPECT_FALSE(program->HasDups("file:///x.mp3", "B", "", "T", true, false, false, ""));
  program->ArtistProtect = {"B", "C"};
  EXPECT_TRUE(program->HasDups("file:///x.mp3", "B", "", "T", true, false, false, ""));

  // A copy of the program keeps its own keys.
  FormatSegment copy = *program;
  copy.AlreadyQueued = {"file:///q/copy.mp3"};
  EXPECT_TRUE(copy.HasDups("file:///q/copy.mp3", "A", "", "T", false, true, false, ""));
  // The copy's queue must not reach back into the program it was copied from.
  EXPECT_FALSE(queued("file:///q/copy.mp3"));
}

TEST_F(Separation, aConflictStaysAConflictWhenNamingItFails) {
  // The hour entry matches but names no local file; the title entry has no artist entry.
  program->PastWeekTracksArray = {"http://host/x.mp3"};
  // The match is settled before the message is put together. If the failure to name the file
  // cleared the result, a repeated track would be let through.
  EXPECT_TRUE(program->HasDups("http://host/x.mp3", "A", "", "T", false, false, true, ""));
  EXPECT_TRUE(logged("*****A Program error occurred while doing hour avoidance"));
  program->TitleSepMin = 2;
  program->TitleProtect = {"Song"};
  EXPECT_TRUE(program->HasDups("file:///x.mp3", "A", "", "Song", true, false, false, ""));
  EXPECT_TRUE(logged("*****A Program error occurred while doing title separation"));
}

}  // namespace
