/*
 * Checks how the spot lines of a script share out the booked flights and what each placed spot
 * adds to the program. SpotPrePass fills Module1::QualifiedFlights with indexes into
 * TrafficModule::Flight and sets the run's counters; PlaceSpots then works through them line by
 * line, so the pre-pass must come first unless a test sets that state by hand. PlaceSpot is also
 * called directly with a single flight, to test rotation and failures. Results are read from
 * outprogram, totaltime, previouslinefailed and the scheduler log.
 */
#include <QDir>
#include <memory>
#include <vector>

#include "engine/EngineStation.h"
#include "engine/builder/BuildPhases.h"
#include "engine/builder/Interpreter.h"
#include "engine/output/ItemLine.h"
#include "engine/selection/RandomSource.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/Utilities.h"
#include "support/AudioFixtures.h"
#include "traffic/TrafficModule.h"

using engine::builder::BuildRun;
using platform::LocalSeconds;

namespace {

// Tuesday 5 March 2024, 06:00: slot 12, flight key "212".
double top() { return LocalSeconds::from(QDate(2024, 3, 5), QTime(6, 0)); }

// What a table case says about one flight. The defaults describe a category 1 flight whose audio
// exists, so {} is enough for an ordinary one and {2} changes only the category.
struct FlightSpec {
  int category = 1;
  bool audio = true;  // false: its audio file is missing
  int multiple = 0;
};

}  // namespace

// Holds a program due at the slot that the added flights are booked for, so that they qualify
// unless a test says otherwise. The flights live in TrafficModule, not here, and a test that needs
// a second set has to reset that module first.
class Spots : public EngineStation {
 protected:
  void SetUp() override {
    EngineStation::SetUp();
    // The half-hour names are shared by the whole process, so they are built only if nothing has
    // done so yet. The item checks compare against entry 12.
    if (Module1::HourArray.isEmpty()) Module1::BuildTimeArrays();
    // A fixed seed gives the same shuffles in each run of the test, so a failure can be repeated.
    engine::SetRandomSource(std::make_unique<engine::SeededRandom>(7));
    program = std::make_shared<FormatSegment>();
    program->name = "Morning";
    // Slot 12 and the 06:00 of TOTP describe the same half hour; change one and the other must
    // follow, along with the "212" in addFlight.
    program->currentStarttime = 12;
    program->TOTP = top();
    program->preferenceset = "Set A";
    QDir().mkpath(spotFolder());
  }
  void TearDown() override {
    engine::SetRandomSource(nullptr);
    program.reset();
    EngineStation::TearDown();
  }

  QString spotFolder() const { return home() + "/Spots"; }

  // A spot of the given length made by sox.
  QString spotFile(const QString& name, double seconds) {
    // A file is made once per name and then reused. Asking for the same name with another length
    // returns the first file unchanged, so different lengths need different names.
    const QString path = spotFolder() + "/" + name;
    if (!QFileInfo::exists(path)) {
      EXPECT_TRUE(testaudio::makeTone(path, qint64(seconds * 44100))) << path.toStdString();
    }
    return path;
  }

  // A flight booked for the build's weekday and half hour.
  TrafficFlight& addFlight(const FlightSpec& spec, const QString& audio = {}) {
    auto flight = std::make_shared<TrafficFlight>();
    // Numbering follows the list length, so the first flight after a reset is S1 and "Account 1"
    // again. Index 0 in QualifiedFlights is therefore S1.
    const int n = int(TrafficModule::Flight.size()) + 1;
    flight->Serial = QString("S%1").arg(n);
    flight->AccountName = QString("Account %1").arg(n);
    flight->category = spec.category;
    flight->MultiplePerSegment = spec.multiple;
    // A path passed in wins over spec.audio. Otherwise the flight gets the shared 2.5 second file,
    // or a path at which no file is created.
    flight->AudioFile = !audio.isEmpty() ? audio
                        : spec.audio     ? spotFile("spot.wav", 2.5)
                                         : spotFolder() + "/gone.wav";
    flight->Start = top() - LocalSeconds::kDay;
    flight->Stop = top() + LocalSeconds::kDay;
    flight->FlightTimes = {"212"};
    TrafficModule::Flight.push_back(flight);
    // The reference is to the very object in the shared list, so a test can watch or change its
    // rotation after a spot has been placed. It must not be used once the list has let go of the
    // flight.
    return *flight;
  }

  // Runs the pre-pass over the script, then each spot line as the interpreter hands it
  // over. Returns the spots each spot line placed.
  QList<int> runSpotLines(BuildRun& run) {
    engine::builder::SpotPrePass(run);
    QList<int> placed;
    for (const QString& text : program->segs) {
      const engine::builder::ScriptLine line(text);
      if (line.command.compare("spot", Qt::CaseInsensitive) != 0) continue;
      // PlaceSpots takes the wanted category from the program and the count from the letters of
      // the line, so both have to be set anew for each line.
      program->playlist = line.playlist;
      engine::builder::LineValues values;
      values.command = line.command;
      values.letters = line.letters;
      // Each item ends in one carriage return, so the difference between the two counts is the
      // number of spots this line placed.
      const int before = int(program->outprogram.count('\r'));
      engine::builder::PlaceSpots(run, values);
      placed << int(program->outprogram.count('\r')) - before;
      // Kept in step with placed, one entry per spot line. The list is not emptied here, so a test
      // that runs several scripts clears it in between.
      failed << program->previouslinefailed;
    }
    return placed;
  }

  // The count is the fifth field, where other commands have their letters, and the category is the
  // sixth. Thirteen tabs close thirteen fields.
  static QString spotLine(const QString& count, const QString& category = "1-News") {
    return "spot\t\t\t\t" + count + "\t" + category + "\t\t\t\t\t\t\t\t";
  }

  // Returns field n of each item in the order the items were placed.
  QStringList itemFields(int n) const {
    QStringList values;
    for (const QString& item : program->outprogram.split('\r', Qt::SkipEmptyParts))
      values << ItemLine::field(item, n);
    return values;
  }

  // Counts log lines, not occurrences: a line holding the text twice counts once.
  int countLines(const QString& part) const {
    int n = 0;
    for (const QString& line : schedulerLines()) n += line.contains(part) ? 1 : 0;
    return n;
  }

  std::shared_ptr<FormatSegment> program;
  QList<bool> failed;
};

// The ratio is the qualifying flights divided by the spots asked for, and each line gets its count
// times that ratio, rounded down. Six flights for 3 and 1 give 6 / 4 = 1.5, hence 4 and 1. A ratio
// above 1 raises a line beyond its count only with overbookings on. With nothing asked for the
// ratio is 0. The shortfall is what was asked beyond what qualifies, as in 10 - 4 = 6.
TEST_F(Spots, quotasShareTheQualifyingFlightsAmongTheLines) {
  struct Case {
    const char* name;
    QStringList lines;
    std::vector<FlightSpec> flights;
    bool overbookings;
    const char* prePassLine;
    QList<int> placed;
    int shortfallAfter;
  } cases[] = {
      {"no spot line",
       {"pick\t\t\t\t\tHits\t"},
       {{}, {}},
       true,
       "Actual spots=2 Zize Distribution Ratio=0",
       {},
       0},
      {"3 and 1 with six flights",
       {spotLine("3"), spotLine("1")},
       std::vector<FlightSpec>(6),
       true,
       "Actual spots=6 Zize Distribution Ratio=1.5",
       {4, 1},
       0},
      {"10 with four flights",
       {spotLine("10")},
       std::vector<FlightSpec>(4),
       true,
       "Actual spots=4 Zize Distribution Ratio=0.4",
       {4},
       6},
      {"2.5 and 2.5 ask for 4",
       {spotLine("2.5"), spotLine("2.5")},
       std::vector<FlightSpec>(2),
       false,
       "Actual spots=2 Zize Distribution Ratio=0.5",
       {1, 1},
       2},
      {"capitals make a spot line",
       {"SPOT\t\t\t\t2\t1-News\t"},
       std::vector<FlightSpec>(2),
       false,
       "Actual spots=2 Zize Distribution Ratio=1",
       {2},
       0},
      {"7 flights for 10 asked give 7",
       {spotLine("10")},
       std::vector<FlightSpec>(7),
       false,
       "Actual spots=7 Zize Distribution Ratio=0.7",
       {7},
       3},
      {"2 and 2 with two flights",
       {spotLine("2"), spotLine("2")},
       std::vector<FlightSpec>(2),
       false,
       "Actual spots=2 Zize Distribution Ratio=0.5",
       {1, 1},
       2},
      {"3 with six flights, overbookings on",
       {spotLine("3")},
       std::vector<FlightSpec>(6),
       true,
       "Actual spots=6 Zize Distribution Ratio=2",
       {6},
       0},
      {"3 with six flights, overbookings off",
       {spotLine("3")},
       std::vector<FlightSpec>(6),
       false,
       "Actual spots=6 Zize Distribution Ratio=2",
       {3},
       0},
      {"empty count, overbookings on",
       {spotLine("")},
       std::vector<FlightSpec>(2),
       true,
       "Actual spots=2 Zize Distribution Ratio=0",
       {1},
       0},
      {"empty count, overbookings off",
       {spotLine("")},
       std::vector<FlightSpec>(2),
       false,
       "Actual spots=2 Zize Distribution Ratio=0",
       {0},
       0},
      {"no flight qualifies",
       {spotLine("2")},
       {},
       true,
       "Actual spots=0 Zize Distribution Ratio=0",
       {0},
       2},
      // The one flight is of the second line's category: the first line leaves it, its
      // empty position using up one spot of the shortfall.
      {"shortfall keeps a flight for its own line",
       {spotLine("2", "1-News"), spotLine("2", "2-Sports")},
       {{2}},
       true,
       "Actual spots=1 Zize Distribution Ratio=0.25",
       {0, 1},
       2},
      // The last line falls back to the default category, then to any flight.
      {"last line falls back",
       {spotLine("2", "3-Weather")},
       {{0}, {2}},
       false,
       "Actual spots=2 Zize Distribution Ratio=1",
       {2},
       0},
      {"last line falls back though spots are short",
       {spotLine("3", "3-Weather")},
       {{0}},
       true,
       "Actual spots=1 Zize Distribution Ratio=0.3333333",
       {1},
       2},
      {"a flight that may run more than once fills the line",
       {spotLine("9")},
       {{1, true, 1}, {2}, {2}},
       false,
       "Actual spots=3 Zize Distribution Ratio=0.3333333",
       {3},
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Flights, log and output would otherwise carry over: old flights would raise the available
    // count, and an old log line could satisfy the check on the pre-pass line.
    TrafficModule::ResetState();
    Logging::ResetState();
    program->outprogram.clear();
    program->totaltime = 0;
    failed.clear();
    Module1::RunOverbookings = c.overbookings;
    for (const FlightSpec& spec : c.flights) addFlight(spec);
    program->segs = c.lines;
    BuildRun run(*program);
    const QList<int> placed = runSpotLines(run);
    EXPECT_EQ(placed, c.placed);
    // The list is searched for a whole line, indent included, so an expected ratio of 0 is not met
    // by a line that ends in 0.4.
    EXPECT_TRUE(schedulerLines().contains(QString(12, ' ') + c.prePassLine))
        << schedulerLines().join("\n").toStdString();
    EXPECT_EQ(run.spotShortfall, c.shortfallAfter);
    EXPECT_EQ(run.spotLinesToCome, 0);
    // A line counts as failed exactly when it placed nothing, even if no flight was there to be
    // had.
    for (qsizetype k = 0; k < placed.size(); ++k) EXPECT_EQ(failed[k], placed[k] == 0) << k;
  }
}

// A spot line that does not run still counted among the lines to come, so the last
// line that runs keeps to its own category while spots are short.
TEST_F(Spots, aSkippedSpotLineStillCountsAmongTheLinesToCome) {
  addFlight({2});
  // The "d" keeps the first line from running after a failed line, and the flag set below stands
  // for that failure. The pre-pass still counts its 1: two asked, one available, a shortfall of 1.
  program->segs = {spotLine("1d"), spotLine("1")};
  program->previouslinefailed = true;
  BuildRun run(*program);
  run.startDate = program->TOTP;
  engine::builder::SpotPrePass(run);
  EXPECT_EQ(run.spotShortfall, 1);
  engine::builder::RunInterpreter(run);
  EXPECT_TRUE(program->outprogram.isEmpty());
  EXPECT_TRUE(program->previouslinefailed);
  // Two lines were counted and only one ran, so one is still to come. The line that ran was not
  // taken for the last, left the category 2 flight alone and used up the shortfall.
  EXPECT_EQ(run.spotLinesToCome, 1);
  EXPECT_EQ(run.spotShortfall, 0);
  EXPECT_EQ(Module1::QualifiedFlights.size(), 1);
}

TEST_F(Spots, theQualifyingFlightsComeShuffled) {
  for (int k = 0; k < 6; ++k) addFlight({});
  program->segs = {spotLine("6")};
  QSet<QString> orders;
  // The random source runs on from one build to the next, so five pre-passes over the same six
  // flights should not all agree. The size check also shows that each pre-pass starts the list
  // afresh instead of adding to it.
  for (int build = 0; build < 5; ++build) {
    BuildRun run(*program);
    engine::builder::SpotPrePass(run);
    QStringList order;
    for (int index : Module1::QualifiedFlights) order << QString::number(index);
    EXPECT_EQ(order.size(), 6);
    orders.insert(order.join(","));
  }
  EXPECT_GT(orders.size(), 1);
}

TEST_F(Spots, aScriptWithoutLinesCountsNothing) {
  addFlight({});
  // The program has no lines at all here, so the pre-pass leaves even a matching flight out and
  // logs no counts. A script with lines but no spot line does get its counts logged.
  BuildRun run(*program);
  engine::builder::SpotPrePass(run);
  EXPECT_TRUE(Module1::QualifiedFlights.isEmpty());
  EXPECT_FALSE(Logging::OnScreen().text().contains("Actual spots="));
}

TEST_F(Spots, aPlacedSpotAddsItsWholeSecondsAndItsItem) {
  program->overlap = 1.0;
  Module1::RunOverbookings = false;
  addFlight({}, spotFile("long.wav", 3.75));  // 3.75 s less the 1 s overlap: 2 s
  addFlight({}, spotFile("short.wav", 0.5));  // below the overlap: counts 0 s, still placed
  program->segs = {spotLine("2")};
  program->applescript = "file:///scripts/spot.sh";
  BuildRun run(*program);
  EXPECT_EQ(runSpotLines(run), QList<int>({2}));
  // Seconds are cut to whole ones after the overlap is taken off: 3.75 - 1 = 2.75 counts 2, and
  // 0.5 - 1 is negative and counts 0, not -1.
  EXPECT_EQ(program->totaltime, 2);
  QStringList serials = itemFields(1);
  // The pre-pass shuffles the flights, so the serials are sorted before they are compared.
  serials.sort();
  EXPECT_EQ(serials, QStringList({"S1", "S2"}));
  EXPECT_EQ(itemFields(3), QStringList({"false", "false"}));
  EXPECT_EQ(itemFields(4), QStringList({"-1", "-1"}));
  // Only the first item carries the preference set in field 6; the script address in field 7 is on
  // both.
  EXPECT_EQ(itemFields(6), QStringList({"Set A", ""}));
  EXPECT_EQ(itemFields(7), QStringList(2, "file:///scripts/spot.sh"));
  EXPECT_EQ(itemFields(14), QStringList(2, "Morning " + Module1::HourArray[12]));
  // A flight that has been placed leaves the list, so a later line cannot place it again.
  EXPECT_TRUE(Module1::QualifiedFlights.isEmpty());
}

TEST_F(Spots, eachPassLogsTheFlightItOffers) {
  Module1::RunOverbookings = false;
  // "0-Default" is a category of its own: its flights match in the first pass.
  addFlight({0}, spotFile("a.wav", 1.2));
  program->segs = {spotLine("1", "0-Default")};
  BuildRun first(*program);
  EXPECT_EQ(runSpotLines(first), QList<int>({1}));
  EXPECT_EQ(countLines("Found spot category match in flight account: Account 1"), 1);
  EXPECT_EQ(countLines("Using default category for flight account: "), 0);

  // The any-flight pass logs its line after the spot has been placed.
  TrafficModule::ResetState();
  Logging::ResetState();
  addFlight({2}, spotFile("b.wav", 1.2));
  program->segs = {spotLine("1", "3-Weather")};
  BuildRun last(*program);
  EXPECT_EQ(runSpotLines(last), QList<int>({1}));
  const QStringList lines = schedulerLines();
  const auto at = [&lines](const QString& part) {
    for (qsizetype k = 0; k < lines.size(); ++k)
      if (lines[k].contains(part)) return k;
    return qsizetype(-1);
  };
  // Without this check a missing "Added spot " line would give -1, and the comparison below would
  // pass for the wrong reason.
  ASSERT_GE(at("Added spot "), 0);
  EXPECT_GT(at("No category matching possible so using anything available for this spot"),
            at("Added spot "));
}

TEST_F(Spots, aFlightWithoutItsFileIsTriedAtEveryPosition) {
  Module1::RunOverbookings = false;
  addFlight({1, false});
  addFlight({1}, spotFile("a.wav", 1.2));
  addFlight({1}, spotFile("b.wav", 1.2));
  // Set by hand in place of the pre-pass, whose shuffle could put the flight without a file last,
  // where it might never be tried. The three counters below are what the pre-pass would have found
  // for this script.
  Module1::QualifiedFlights = {0, 1, 2};
  program->segs = {spotLine("2")};
  BuildRun run(*program);
  run.spotsAsked = 2;
  run.spotsAvailable = 3;
  run.spotLinesToCome = 1;
  program->playlist = "1-News";
  engine::builder::LineValues values;
  values.command = "spot";
  values.letters = "2";
  engine::builder::PlaceSpots(run, values);
  EXPECT_EQ(itemFields(1), QStringList({"S2", "S3"}));
  // The missing file does not use up a position. Flight 0 is offered first at both positions and
  // fails twice, the next flight in the list steps in each time, and flight 0 stays in the list.
  EXPECT_EQ(countLines("Found spot category match in flight account: Account 1"), 2);
  EXPECT_EQ(countLines("Zize audio file is reported to not exist: " + spotFolder() + "/gone.wav"),
            2);
  EXPECT_EQ(Module1::QualifiedFlights, QList<int>({0}));
}

// Rotation over a folder, in name order, skipping what is no spot.
TEST_F(Spots, aFolderPlaysItsAudioFilesInTurn) {
  const QString folder = spotFolder() + "/Rotation";
  // A folder with an audio file's name, to show that the name alone does not make an entry a spot.
  QDir().mkpath(folder + "/sub.wav");
  // Copied out of name order, so that the order of creation cannot pass for the sorted one.
  for (const char* name : {"c.wav", "a.wav", "b.aif"}) {
    QFile::copy(spotFile("one.wav", 1.0), folder + "/" + name);
  }
  writeFile(folder + "/notes.txt", "not audio");
  writeFile(folder + "/._a.wav", "resource fork");
  TrafficFlight& flight = addFlight({}, folder);
  QStringList played;
  QList<qint64> rotation;
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(program->PlaceSpot(flight), 1.0, 0.01);
    played << QFileInfo(*Logging::PathFromURL(ItemLine::field(
                            program->outprogram.split('\r', Qt::SkipEmptyParts).last(), 2)))
                  .fileName();
    rotation << flight.folderRotation;
  }
  EXPECT_EQ(played, QStringList({"a.wav", "b.aif", "c.wav", "a.wav", "b.aif"}));
  // The flight keeps the number, counted from 1, of the file last played. After 3 of 3 the next
  // spot takes file 1 again.
  EXPECT_EQ(rotation, QList<qint64>({1, 2, 3, 1, 2}));
  // A number beyond the three files, as when files have been taken out of the folder, starts again
  // at the first file.
  flight.folderRotation = 7;
  program->PlaceSpot(flight);
  EXPECT_EQ(flight.folderRotation, 1);
}

// Three ways to have no spot: no path, a path to nothing and a folder without audio. Each returns
// -1, which cannot be taken for a length, and adds no item.
TEST_F(Spots, aFlightThatGivesNoSpotAddsNothing) {
  TrafficFlight none;
  EXPECT_EQ(program->PlaceSpot(none), -1.0);
  TrafficFlight gone;
  gone.AudioFile = spotFolder() + "/gone.wav";
  EXPECT_EQ(program->PlaceSpot(gone), -1.0);
  TrafficFlight empty;
  empty.AudioFile = spotFolder() + "/Empty";
  QDir().mkpath(empty.AudioFile);
  writeFile(empty.AudioFile + "/readme.txt", "no audio");
  EXPECT_EQ(program->PlaceSpot(empty), -1.0);
  EXPECT_TRUE(program->outprogram.isEmpty());
  EXPECT_EQ(countLines("No audio file object for spot"), 1);
  EXPECT_EQ(countLines("Zize audio file is reported to not exist: " + gone.AudioFile), 1);
}

TEST_F(Spots, aSpotThatCannotBeMeasuredCountsOneSecond) {
  TrafficFlight flight;
  flight.Serial = "X";
  flight.AudioFile = spotFolder() + "/broken.wav";
  // The file exists, so it passes the check for missing audio, but its content gives no duration.
  // The spot is placed all the same and counts 1 second.
  writeFile(flight.AudioFile, "RIFF not really");
  EXPECT_EQ(program->PlaceSpot(flight), 1.0);
  EXPECT_EQ(itemFields(1), QStringList({"X"}));
}
