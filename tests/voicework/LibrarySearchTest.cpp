#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <limits>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/voice/VoiceInserts.h"
#include "platform/Folders.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "support/QtPrinters.h"
#include "support/TestStation.h"
#include "voicework/Plibsearch.h"
#include "voicework/VoiceFiles.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"
#include "voicework/VoiceworkImport.h"

namespace {

struct TableRow {
  QString title, artist, album, genre, year;
  double ramp = 0, length = 0;
  int color = 0;
  QString persid;
  // The row's file URL; empty: a numbered one.
  QString location;
};

// A sort and the titles it gives, in order.
struct SortCase {
  int column, direction;
  QStringList titles;
};

class LibrarySearch : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    platform::Folders::forgetKept();
    Voicework::Initialize();
    Module1::alreadyrunning = true;
  }
  void TearDown() override {
    Voicework::SetDisplay(nullptr);
    TestStation::TearDown();
  }

  // The table as an import leaves it.
  void writeTable(const std::vector<TableRow>& rows) {
    QDir().mkpath(preferencesFolder());
    // A log left by the table before would be played into the new file.
    for (const char* suffix : {"", "-wal", "-shm"})
      QFile::remove(Voicework::DatabasePath() + QLatin1String(suffix));
    SQLite::Database db(QFile::encodeName(Voicework::DatabasePath()).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(
        "create table library(filepath TEXT UNIQUE, artist TEXT collate nocase, title TEXT "
        "collate nocase, album TEXT collate nocase, year TEXT, genre TEXT collate nocase, ramp "
        "REAL, length REAL, color INTEGER, tracknumber INTEGER, persid TEXT)");
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO library VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    int n = 0;
    for (const TableRow& row : rows) {
      insert.reset();
      const QString numbered = "file:///m/" + QString::number(n++) + ".mp3";
      insert.bind(1, (row.location.isEmpty() ? numbered : row.location).toStdString());
      insert.bind(2, row.artist.toStdString());
      insert.bind(3, row.title.toStdString());
      insert.bind(4, row.album.toStdString());
      insert.bind(5, row.year.toStdString());
      insert.bind(6, row.genre.toStdString());
      insert.bind(7, row.ramp);
      insert.bind(8, row.length);
      insert.bind(9, row.color);
      insert.bind(10, 0);
      insert.bind(11, row.persid.toStdString());
      insert.exec();
    }
    transaction.commit();
    // As an import leaves it: readers never wait for a writer.
    db.exec("PRAGMA journal_mode=WAL");
  }
  static std::vector<TableRow> numberedRows(int count) {
    std::vector<TableRow> rows;
    for (int i = 0; i < count; ++i)
      rows.push_back({QStringLiteral("A%1-T").arg(i, 6, 10, QLatin1Char('0')), "A", "", "", "", 0,
                      double(i), 0, ""});
    return rows;
  }

  // Runs one search and serves events until its result has been taken.
  static bool searchAndWait() {
    bool taken = false;
    const auto connection = QObject::connect(Voicework::PlibsearchA.get(), &Plibsearch::resultTaken,
                                             [&] { taken = true; });
    Voicework::PerformLibSearch();
    QDeadlineTimer deadline(60000);
    while (!taken && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // A failed run hands nothing over: it has ended once the thread has wholly ended
      // (its end, queued before, then served).
      if (!taken && !Voicework::SearchRunning() && Voicework::PlibsearchA->wait(0)) {
        QCoreApplication::processEvents();
        break;
      }
    }
    QObject::disconnect(connection);
    return taken;
  }
  // The titles after a search sorted by `column` in `direction`.
  static QStringList titlesSortedBy(int column, int direction) {
    Voicework::PlibsearchA->column = column;
    Voicework::PlibsearchA->colsortDir = direction;
    EXPECT_TRUE(searchAndWait()) << column;
    return LibrarySearch::column(2);
  }
  // The list as the page shows it: every cell, tag and bold mark, and the row colour.
  static QStringList listed() {
    QStringList rows;
    const Voicework::ListRows& shown = Voicework::Rows();
    for (int r = 0; r < shown.count(); ++r) {
      const Voicework::ListRow& row = shown.row(r);
      QStringList values = row.cells();
      for (int c = 0; c < Voicework::kListColumns; ++c) values << shown.tag(r, c);
      for (int c = 0; c < Voicework::kListColumns; ++c) values << (shown.bold(r, c) ? "*" : "");
      values << QString::number(row.color, 16);
      rows << values.join(u'|');
    }
    return rows;
  }
  // The list the same sort shows once the search has forgotten what it kept of the table.
  static QStringList listedAfterAFreshRead() {
    Voicework::PlibsearchA->forgetTable();
    EXPECT_TRUE(searchAndWait());
    return listed();
  }
  static QStringList column(int index) {
    QStringList texts;
    for (int r = 0; r < Voicework::Rows().count(); ++r)
      texts << Voicework::Rows().row(r).cell(index);
    return texts;
  }
};

}  // namespace

TEST(VoiceworkTimes, formatLengthsAndRampPointsWithTruncatedTenths) {
  const struct {
    double seconds;
    const char* length;
    const char* ramp;
  } cases[] = {
      {0, "0:00.0", "0.0"},         {-5, "0:00.0", "0.0"},      {0.5, "0:00.5", "0.5"},
      {2.3, "0:02.2", "2.3"},       {12.5, "0:12.5", "12.5"},   {59.99, "0:59.9", "59.9"},
      {59.96, "0:59.9", "59.9"},    {75.3, "1:15.2", "1:15.3"}, {125.37, "2:05.3", "2:05.3"},
      {3600, "1:00:00.0", "0.0"},   {3605, "1:00:05.0", "5.0"}, {3725.5, "1:02:05.5", "2:05.5"},
      {36000, "10:00:00.0", "0.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Voicework::secsToMins(c.seconds), c.length) << c.seconds;
    EXPECT_EQ(Voicework::secsToMinsTT(c.seconds), c.ramp) << c.seconds;
  }
}

// The list's times as the general number formatting writes them.
QString lengthByPattern(double x) {
  if (!(x > 0)) return "0:" + store::formatNumber(0, u"00.0");
  const double whole = std::isfinite(x) ? std::trunc(x) : 0;
  const double hours = std::trunc(whole / 3600);
  const double minutes = std::fmod(std::trunc(whole / 60), 60);
  const double seconds = std::fmod(whole, 60);
  const double tenths = std::trunc((x - whole) * 10);
  const QString secondsText = store::formatNumber(seconds + tenths / 10, u"00.0");
  if (hours == 0) return store::formatNumber(minutes, u"0") + u':' + secondsText;
  return QString::number(hours, 'f', 0) + u':' + store::formatNumber(minutes, u"00") + u':' +
         secondsText;
}
QString rampByPattern(double x) {
  if (!(x > 0) || !std::isfinite(x)) return store::formatNumber(0, u"0.0");
  const double b = x + 0.00001;
  const double tenths = std::floor((b - std::floor(b)) * 10);
  const double seconds = std::fmod(std::trunc(x), 60);
  const double minutes = std::fmod(std::trunc(x / 60), 60);
  if (minutes == 0) return store::formatNumber(seconds + tenths / 10, u"0.0");
  return store::formatNumber(minutes, u"0") + u':' +
         store::formatNumber(seconds + tenths / 10, u"00.0");
}

TEST(VoiceworkTimes, areWrittenAsTheNumberPatternsWriteThem) {
  std::vector<double> values = {0,        -0.0,     1e-300, 0.00001,    0.099999, 59.95,
                                59.99999, 60,       599.99, 3599.9,     3600,     3600.05,
                                86399.99, 359999.9, 999999, 1e9 - 0.05, 1e9,      2.5e12,
                                1e300,    -3,       NAN,    INFINITY,   -INFINITY};
  // Hundredths spread over three hours, and values just either side of a tenth.
  for (int k = 0; k <= 1080000; k += 13) values.push_back(k / 100.0);
  for (int k = 1; k <= 200000; k += 37) {
    values.push_back(k / 10.0 - 1e-9);
    values.push_back(std::nextafter(k / 10.0, 0.0));
    values.push_back(std::nextafter(k / 10.0, 1e9));
  }
  int differing = 0;
  for (const double x : values) {
    if (Voicework::secsToMins(x) != lengthByPattern(x) && differing++ < 5)
      ADD_FAILURE() << "length " << x << ": " << Voicework::secsToMins(x).toStdString() << " vs "
                    << lengthByPattern(x).toStdString();
    if (Voicework::secsToMinsTT(x) != rampByPattern(x) && differing++ < 5)
      ADD_FAILURE() << "ramp " << x << ": " << Voicework::secsToMinsTT(x).toStdString() << " vs "
                    << rampByPattern(x).toStdString();
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(LibrarySearch, sortsByEveryColumnInBothDirections) {
  writeTable({{"b-Two", "b", "Zed", "Rock", "2001", 12.5, 200, 2, "0012345678901234"},
              {"A-One", "A", "alpha", "pop", "1999", 0, 100.5, 0, "00000000000001E5"},
              {"c-Three", "c", "Beta", "Jazz", "", 3, 50, 6, ""}});
  const SortCase cases[] = {
      {2, 1, {"A-One", "b-Two", "c-Three"}},  {2, -1, {"c-Three", "b-Two", "A-One"}},
      {3, 1, {"A-One", "b-Two", "c-Three"}},  {4, 1, {"A-One", "c-Three", "b-Two"}},
      {5, 1, {"c-Three", "A-One", "b-Two"}},  {6, 1, {"c-Three", "A-One", "b-Two"}},
      {6, -1, {"b-Two", "A-One", "c-Three"}}, {0, 1, {"A-One", "c-Three", "b-Two"}},
      {1, -1, {"b-Two", "A-One", "c-Three"}}, {1, 0, {"c-Three", "A-One", "b-Two"}},
      {7, 1, {"A-One", "b-Two", "c-Three"}},  {9, 1, {"b-Two", "A-One", "c-Three"}},
  };
  for (const SortCase& c : cases) {
    EXPECT_EQ(titlesSortedBy(c.column, c.direction), c.titles) << c.column << " " << c.direction;
    EXPECT_EQ(Voicework::PlibsearchA->colsortDir, c.direction == 0 ? 1 : c.direction);
  }
  // The cells and tags of one row, with its label's name and colour.
  Voicework::PlibsearchA->column = 2;
  Voicework::PlibsearchA->colsortDir = 1;
  ASSERT_TRUE(searchAndWait());
  const Voicework::ListRow& two = Voicework::Rows().row(1);
  EXPECT_EQ(two.cells(), (QStringList{"12.5", "3:20.0", "b-Two", "b", "Zed", "Rock", "2001",
                                      "Green", "file:///m/0.mp3"}));
  EXPECT_EQ(two.rampTag(), "12.5");
  EXPECT_EQ(two.tag(1), "200");
  EXPECT_EQ(two.persistentID(), "0012345678901234");
  EXPECT_EQ(two.color, 0xFF00CC99);
  EXPECT_EQ(Voicework::Rows().row(0).color, 0xFFFFFFFF);
  EXPECT_EQ(Voicework::Rows().row(0).persistentID(), "00000000000001E5");
  EXPECT_EQ(Voicework::Rows().row(0).cell(0), "0.0");
}

// The rows of a read are held once: every sort of them shows the same records in another
// order, and a row the list changes (as Set changes a ramp) is the list's own copy, so the
// rows a later sort shows are those the table gave.
TEST_F(LibrarySearch, everySortOfTheRowsKeptShowsTheSameRecordsInItsOrder) {
  writeTable(numberedRows(300));
  auto records = [] {
    std::set<const Voicework::ListRow*> held;
    for (int r = 0; r < Voicework::Rows().count(); ++r) held.insert(&Voicework::Rows().row(r));
    return held;
  };
  ASSERT_EQ(titlesSortedBy(2, 1).size(), 300);
  const std::set<const Voicework::ListRow*> read = records();
  const int reads = Voicework::PlibsearchA->tableReads();
  for (const auto& [column, direction] : {std::pair{1, -1}, {3, 1}, {2, -1}}) {
    titlesSortedBy(column, direction);
    EXPECT_TRUE(records() == read) << "the rows were copied for the sort by " << column;
  }
  EXPECT_EQ(Voicework::PlibsearchA->tableReads(), reads);
  EXPECT_EQ(Voicework::Rows().row(0).cell(2), "A000299-T");

  const Voicework::ListRow& shared = Voicework::Rows().row(0);
  Voicework::Rows().edit(0).setCell(0, "9.9");
  EXPECT_EQ(Voicework::Rows().row(0).cell(0), "9.9");
  EXPECT_EQ(shared.cell(0), "0.0");
  titlesSortedBy(2, -1);
  EXPECT_EQ(Voicework::Rows().row(0).cell(0), "0.0");
  EXPECT_EQ(&Voicework::Rows().row(0), &shared);
}

// Rows queued after a search's result continue the list with copies of its rows: the list
// keeps them when the search lets its own rows go (the database remade).
TEST_F(LibrarySearch, rowsThatContinueTheListOutliveTheSearchsRows) {
  writeTable(numberedRows(3));
  ASSERT_EQ(titlesSortedBy(2, 1).size(), 3);
  const QStringList shown = listed();
  std::set<const char*> searchTexts;
  for (int r = 0; r < 3; ++r) searchTexts.insert(Voicework::Rows().row(r).utf8(0).data());
  LibraryCells more;
  more.column[2] = "Z-T";
  SearchMod::LibCell.prepend(more);
  SearchMod::PopulateLibCellsFromSearch();
  ASSERT_EQ(Voicework::Rows().count(), 4);
  for (int r = 0; r < 3; ++r)
    EXPECT_FALSE(searchTexts.count(Voicework::Rows().row(r).utf8(0).data())) << r;
  Voicework::DatabaseRemade();
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(listed().mid(0, 3), shown);
  EXPECT_EQ(Voicework::Rows().row(3).cell(2), "Z-T");
}

// A run hands its rows over only once the listing its coverage scan takes has ended; a
// new search asked meanwhile stops the waiting run and delivers its own rows.
TEST_F(LibrarySearch, handsItsRowsOverOnceTheListingItWaitsForHasEnded) {
  writeTable({{"b", "b", "x", "g", "", 0, 2, 0, ""}, {"a", "a", "x", "g", "", 0, 1, 0, ""}});
  int taken = 0;
  const auto connection =
      QObject::connect(Voicework::PlibsearchA.get(), &Plibsearch::resultTaken, [&] { ++taken; });
  auto serveFor = [](int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  auto serveUntilTaken = [&](int count) {
    QDeadlineTimer deadline(60000);
    while (taken < count && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "a new search asked while waiting" : "the listing ends");
    const int before = taken;
    std::promise<std::shared_ptr<const engine::voice::KeyFiles>> listing;
    Voicework::PlibsearchA->column = 2;
    Voicework::PlibsearchA->colsortDir = stopped ? -1 : 1;
    Voicework::PlibsearchA->Search(Voicework::DatabasePath());
    Voicework::PlibsearchA->handOverAfter(listing.get_future().share());
    serveFor(300);
    EXPECT_EQ(taken, before);
    EXPECT_TRUE(Voicework::SearchRunning());
    if (stopped) {
      Voicework::PlibsearchA->colsortDir = 1;
      Voicework::PerformLibSearch();
    } else {
      listing.set_value(nullptr);
    }
    serveUntilTaken(before + 1);
    EXPECT_EQ(taken, before + 1);
    EXPECT_EQ(column(2), (QStringList{"a", "b"}));
  }
  QObject::disconnect(connection);
}

// The search marks its rows by the listing of the voice folder that the scan after the
// transfer takes, and the scan counts them as its own lookups would. A file added to the
// folder once that listing has ended is still counted: the scan then looks the rows up.
TEST_F(LibrarySearch, marksItsRowsByTheScansListingAndTheScanSeesLaterChanges) {
  Voicework::PlainVoiceworkDisplay display;
  Voicework::SetDisplay(&display);
  writeTable({{"Abba-Waterloo", "Abba", "Arrival", "Pop", "1976", 0, 10, 0, ""},
              {"Blur-Song 2", "Blur", "Blur", "Rock", "1997", 0, 20, 0, ""},
              {"Abba-SOS", "Abba", "", "Pop", "", 0, 30, 0, ""}});
  const QString intros = musicFolder() + "/Intros";
  ASSERT_TRUE(writeFile(intros + "/Abba.aif", ""));
  ASSERT_TRUE(writeFile(intros + "/[Pop].aif", ""));
  Voicework::VoiceworkFolder = intros;
  Voicework::PlibsearchA->column = 1;
  Voicework::PlibsearchA->colsortDir = 1;
  auto marks = [] {
    QStringList texts;
    for (int r = 0; r < Voicework::Rows().count(); ++r)
      for (int c = Voicework::kFirstKeyColumn; c <= Voicework::kLastKeyColumn; ++c)
        texts << Voicework::Rows().tag(r, c) + (Voicework::Rows().bold(r, c) ? "*" : "");
    return texts;
  };
  auto shown = [&] {
    return display.trackCountLabel + " | " + display.headings[3] + " | " + display.headings[5];
  };

  ASSERT_TRUE(searchAndWait());
  const QStringList marked = marks();
  EXPECT_EQ(marked, (QStringList{"", "1:1000000000*", "", "1:1000000000*", "", "", "", "", "", "",
                                 "", "1:1000000000*", "", "1:1000000000*", ""}));
  EXPECT_EQ(shown(), "2/3 (66.7%) | Artist - 2 (66.7%) | Genre (66.7%)");
  // The scan alone gives the same.
  Voicework::DigVoiceFiles();
  EXPECT_EQ(marks(), marked);
  EXPECT_EQ(shown(), "2/3 (66.7%) | Artist - 2 (66.7%) | Genre (66.7%)");

  // The run has marked its rows and ended; a file comes before its result is taken.
  bool taken = false;
  const auto connection = QObject::connect(Voicework::PlibsearchA.get(), &Plibsearch::resultTaken,
                                           [&] { taken = true; });
  Voicework::PerformLibSearch();
  ASSERT_TRUE(Voicework::PlibsearchA->wait(60000));
  ASSERT_TRUE(writeFile(intros + "/Blur-1.aif", ""));
  QDeadlineTimer deadline(60000);
  while (!taken && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QObject::disconnect(connection);
  ASSERT_TRUE(taken);
  EXPECT_EQ(marks().mid(5, 5), (QStringList{"", "1:0100000000*", "", "", ""}));
  EXPECT_EQ(shown(), "3/3 (100.0%) | Artist - 3 (100.0%) | Genre (66.7%)");
}

// Rows with equal numbers keep the table's order ascending, and come reversed descending
// as every other row does.
TEST_F(LibrarySearch, equalNumbersKeepTheTablesOrder) {
  writeTable({{"r1", "a", "x", "g", "", 2, 100, 3, ""},
              {"r2", "a", "x", "g", "", 0, 50, 0, ""},
              {"r3", "a", "x", "g", "", 2, 100, 3, ""},
              {"r4", "a", "x", "g", "", 0, 50, 0, ""}});
  const SortCase cases[] = {
      {1, 1, {"r2", "r4", "r1", "r3"}},
      {1, -1, {"r3", "r1", "r4", "r2"}},
      {0, 1, {"r2", "r4", "r1", "r3"}},
      {7, -1, {"r3", "r1", "r4", "r2"}},
  };
  for (const SortCase& c : cases)
    EXPECT_EQ(titlesSortedBy(c.column, c.direction), c.titles) << c.column << " " << c.direction;
}

// The search keeps the rows it read for the next sort of the same table: a change of the
// table, a file put in its place or a remade database is read anew.
TEST_F(LibrarySearch, aLargeTableSortsAsOneStableSortWould) {
  // Enough rows to be sorted in parts and merged; few values, so most rows tie.
  std::vector<TableRow> rows;
  for (int i = 0; i < 20000; ++i)
    rows.push_back({QStringLiteral("%1%2").arg(i % 3 ? "b" : "B").arg(i % 5), "A", "", "", "",
                    double(i % 4), double(i % 7), 0, ""});
  writeTable(rows);
  std::vector<int> indexes(rows.size());
  std::iota(indexes.begin(), indexes.end(), 0);
  const auto expected = [&](int column, int direction) {
    std::vector<int> order = indexes;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      if (column == 2)
        return rows[size_t(a)].title.toCaseFolded() < rows[size_t(b)].title.toCaseFolded();
      return rows[size_t(a)].length < rows[size_t(b)].length;
    });
    // Descending is the ascending order reversed, ties included.
    if (direction == -1) std::reverse(order.begin(), order.end());
    QStringList paths;
    for (const int i : order) paths << QStringLiteral("file:///m/%1.mp3").arg(i);
    return paths;
  };
  // Each row's length cell and tag, made with the rest of its row.
  const auto lengths = [&](int column, int direction) {
    QStringList texts;
    for (const QString& path : expected(column, direction)) {
      const double length = rows[size_t(path.section(u'/', -1).section(u'.', 0, 0).toInt())].length;
      texts << Voicework::secsToMins(length) + u'|' + QString::number(length);
    }
    return texts;
  };
  for (const auto& [column, direction] : {std::pair{1, 1}, {1, -1}, {2, 1}, {2, -1}}) {
    Voicework::PlibsearchA->column = column;
    Voicework::PlibsearchA->colsortDir = direction;
    ASSERT_TRUE(searchAndWait()) << column;
    EXPECT_EQ(LibrarySearch::column(8), expected(column, direction)) << column << " " << direction;
    QStringList shown;
    for (int r = 0; r < Voicework::Rows().count(); ++r)
      shown << Voicework::Rows().row(r).cell(1) + u'|' + Voicework::Rows().row(r).tag(1);
    EXPECT_EQ(shown, lengths(column, direction)) << column << " " << direction;
  }
}

TEST_F(LibrarySearch, aNewSortSeesEveryChangeOfTheTable) {
  Voicework::PlainVoiceworkDisplay display;
  Voicework::SetDisplay(&display);
  writeTable({{"b-Two", "b", "", "", "", 2, 20, 0, ""},
              {"a-One", "a", "", "", "", 1, 10, 0, ""},
              {"c-Three", "c", "", "", "", 3, 30, 0, ""}});
  Voicework::PlibsearchA->column = 0;
  Voicework::PlibsearchA->colsortDir = 1;
  ASSERT_TRUE(searchAndWait());
  EXPECT_EQ(column(2), (QStringList{"a-One", "b-Two", "c-Three"}));

  // Another connection changes a ramp, as Set does.
  {
    SQLite::Database other(QFile::encodeName(Voicework::DatabasePath()).toStdString(),
                           SQLite::OPEN_READWRITE);
    other.exec("UPDATE library SET ramp = 9.5 WHERE title = 'a-One'");
  }
  ASSERT_TRUE(searchAndWait());
  EXPECT_EQ(column(2), (QStringList{"b-Two", "c-Three", "a-One"}));
  EXPECT_EQ(column(0), (QStringList{"2.0", "3.0", "9.5"}));
  QStringList shown = listed();
  EXPECT_EQ(listedAfterAFreshRead(), shown);
  Voicework::PlibsearchA->column = 2;
  Voicework::PlibsearchA->colsortDir = -1;
  ASSERT_TRUE(searchAndWait());
  EXPECT_EQ(column(0), (QStringList{"3.0", "2.0", "9.5"}));
  shown = listed();
  EXPECT_EQ(listedAfterAFreshRead(), shown);

  // Another connection deletes a row and adds one.
  {
    SQLite::Database other(QFile::encodeName(Voicework::DatabasePath()).toStdString(),
                           SQLite::OPEN_READWRITE);
    other.exec("DELETE FROM library WHERE title = 'b-Two'");
    other.exec(
        "INSERT INTO library VALUES ('file:///m/new.mp3', 'd', 'd-Four', 'Al', '1990', 'Pop', "
        "4.25, 61.5, 3, 7, 'NEW0000000000001')");
  }
  ASSERT_TRUE(searchAndWait());
  EXPECT_EQ(column(2), (QStringList{"d-Four", "c-Three", "a-One"}));
  shown = listed();
  // Its cells, its tags (ramp, length, identifier), no bold cell, its label's colour.
  EXPECT_EQ(shown.first(), "4.2|1:01.5|d-Four|d|Al|Pop|1990|Purple|file:///m/new.mp3|" +
                               QString("4.25|61.5|||||||NEW0000000000001") + QString(10, u'|') +
                               "ffcda0de");
  EXPECT_EQ(listedAfterAFreshRead(), shown);

  // Another file in the table's place, then the database remade empty by the import.
  writeTable({{"z-Last", "z", "", "", "", 0, 5, 0, ""}, {"y-Next", "y", "", "", "", 0, 6, 0, ""}});
  ASSERT_TRUE(searchAndWait());
  EXPECT_EQ(column(2), (QStringList{"z-Last", "y-Next"}));
  Voicework::OpenDatabase();
  ASSERT_TRUE(searchAndWait());
  EXPECT_EQ(Voicework::Rows().count(), 0);
}

TEST_F(LibrarySearch, readsEveryPageAndAnEmptyTableEmptiesTheList) {
  Voicework::PlainVoiceworkDisplay display;
  Voicework::SetDisplay(&display);
  for (const int count : {5000, 12345, 0}) {
    writeTable(numberedRows(count));
    Voicework::PlibsearchA->column = 1;
    Voicework::PlibsearchA->colsortDir = -1;
    ASSERT_TRUE(searchAndWait()) << count;
    EXPECT_EQ(Voicework::Rows().count(), count);
    EXPECT_TRUE(SearchMod::LibCell.isEmpty());
    EXPECT_FALSE(SearchMod::clearList);
    EXPECT_FALSE(SearchMod::busy);
    EXPECT_TRUE(display.listVisible);
    if (count > 0) {
      EXPECT_EQ(Voicework::Rows().row(0).tag(1), QString::number(count - 1)) << count;
      EXPECT_EQ(Voicework::Rows().row(count - 1).tag(1), "0") << count;
    }
  }
  // Without a database nothing is handed over and the list stays as it was.
  writeTable(numberedRows(3));
  ASSERT_TRUE(searchAndWait());
  QFile::remove(Voicework::DatabasePath());
  const std::uint64_t fill = Voicework::Rows().fill();
  EXPECT_FALSE(searchAndWait());
  EXPECT_EQ(Voicework::Rows().count(), 3);
  EXPECT_EQ(Voicework::Rows().fill(), fill);
}

TEST_F(LibrarySearch, readsEveryRowOnceInTheOrderOfItsIdWhereverTheIdsLie) {
  Voicework::PlainVoiceworkDisplay display;
  Voicework::SetDisplay(&display);
  // Ids from the largest down to near the smallest, the last row written first in the
  // table's order, and none where the written ones were.
  constexpr int kCount = 9000;
  writeTable(numberedRows(kCount));
  {
    SQLite::Database db(QFile::encodeName(Voicework::DatabasePath()).toStdString(),
                        SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(db);
    SQLite::Statement move(db, "UPDATE library SET rowid = ? WHERE rowid = ?");
    for (int i = 1; i <= kCount; ++i) {
      move.reset();
      // Worked out unsigned: the ids pass zero on the way down.
      constexpr std::uint64_t kStep = 2049638230412170;
      move.bind(1, std::int64_t(std::uint64_t(std::numeric_limits<std::int64_t>::max()) -
                                std::uint64_t(i - 1) * kStep));
      move.bind(2, i);
      move.exec();
    }
    transaction.commit();
  }
  // Column 9 keeps the table's order.
  Voicework::PlibsearchA->column = 9;
  ASSERT_TRUE(searchAndWait());
  QStringList expected;
  for (int i = kCount - 1; i >= 0; --i)
    expected << QStringLiteral("A%1-T").arg(i, 6, 10, QLatin1Char('0'));
  EXPECT_EQ(column(2), expected);
  EXPECT_EQ(Voicework::PlibsearchA->tableReads(), 1);
}

TEST_F(LibrarySearch, neverMixesTwoStatesOfATableAnotherConnectionKeepsChanging) {
  Voicework::PlainVoiceworkDisplay display;
  Voicework::SetDisplay(&display);
  writeTable(numberedRows(20000));
  // Another connection gives the first and the last row one new ramp after another, both
  // in one commit, while the searches read the table in parts.
  std::atomic<bool> writing{true};
  std::atomic<int> commits{0};
  struct Joined : std::thread {
    using std::thread::thread;
    std::atomic<bool>* writing = nullptr;
    ~Joined() {
      if (!writing) return;
      *writing = false;
      join();
    }
  };
  Joined writer([&] {
    SQLite::Database other(QFile::encodeName(Voicework::DatabasePath()).toStdString(),
                           SQLite::OPEN_READWRITE, 5000);
    for (int ramp = 1; writing; ++ramp) {
      try {
        other.exec("UPDATE library SET ramp = " + std::to_string(ramp) +
                   " WHERE rowid IN (1, 20000)");
        ++commits;
      } catch (const std::exception&) {
        // A lock held for a moment longer than the wait: the next one commits.
      }
      // About one commit a millisecond.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  writer.writing = &writing;
  Voicework::PlibsearchA->column = 9;
  for (int search = 0; search < 4; ++search) {
    ASSERT_TRUE(searchAndWait()) << search;
    const int before = commits;
    ASSERT_EQ(Voicework::Rows().count(), 20000);
    // Each search reads the table anew, as one state of it.
    EXPECT_EQ(Voicework::Rows().row(0).rampTag(), Voicework::Rows().row(19999).rampTag()) << search;
    // The next search begins after at least one more commit than this one may have read.
    while (commits == before) QThread::msleep(1);
  }
  EXPECT_GE(Voicework::PlibsearchA->tableReads(), 4);
  // Once the writer has stopped, the list is the table as a fresh read gives it.
  writing = false;
  writer.join();
  writer.writing = nullptr;
  ASSERT_TRUE(searchAndWait());
  const QStringList shown = listed();
  EXPECT_EQ(listedAfterAFreshRead(), shown);
}

TEST_F(LibrarySearch, aNewSearchDuringOneHandsOverOnlyTheNewest) {
  writeTable(numberedRows(30000));
  int taken = 0;
  QObject::connect(Voicework::PlibsearchA.get(), &Plibsearch::resultTaken, [&] { ++taken; });
  Voicework::PlibsearchA->column = 1;
  Voicework::PlibsearchA->colsortDir = 1;
  Voicework::PerformLibSearch();
  // A press of the heading while the first run reads: that run stops, the new one runs.
  Voicework::SortBy(1, -1);
  EXPECT_TRUE(Voicework::SearchRunning());
  QDeadlineTimer deadline(60000);
  while ((taken == 0 || Voicework::SearchRunning()) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QCoreApplication::processEvents();
  EXPECT_EQ(taken, 1);
  ASSERT_EQ(Voicework::Rows().count(), 30000);
  EXPECT_EQ(Voicework::Rows().row(0).tag(1), "29999");

  // A quit during a search ends it cleanly.
  Voicework::PerformLibSearch();
  Voicework::PlibsearchA->stopAndWait();
  EXPECT_FALSE(Voicework::PlibsearchA->isRunning());
  QCoreApplication::processEvents();
  EXPECT_EQ(taken, 1);
}

// A ramp stored while a search's result waits to be taken: that result was read before the
// change, so a fresh read replaces it and the list shows the new ramp.
TEST_F(LibrarySearch, aRampStoredBeforeTheResultIsTakenIsShown) {
  Voicework::PlainVoiceworkDisplay display;
  Voicework::SetDisplay(&display);
  const QString track = home() + "/Audio/track.mp3";
  ASSERT_TRUE(writeFile(track, QByteArray(600, 'a')));
  const QString url = QString::fromUtf8(QUrl::fromLocalFile(track).toEncoded());
  writeTable(
      {{"a-One", "a", "", "", "", 1, 10, 0, "", url}, {"b-Two", "b", "", "", "", 2, 20, 0, ""}});
  Voicework::PlibsearchA->column = 0;
  Voicework::PlibsearchA->colsortDir = 1;
  ASSERT_TRUE(searchAndWait());
  ASSERT_EQ(column(0), (QStringList{"1.0", "2.0"}));

  bool taken = false;
  const auto connection = QObject::connect(Voicework::PlibsearchA.get(), &Plibsearch::resultTaken,
                                           [&] { taken = true; });
  Voicework::PerformLibSearch();
  ASSERT_TRUE(Voicework::PlibsearchA->wait(60000));
  ASSERT_EQ(Voicework::SetRampOf(track, 47.5), "47.5");
  QDeadlineTimer deadline(60000);
  while ((!taken || Voicework::SearchRunning()) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QObject::disconnect(connection);
  EXPECT_EQ(column(2), (QStringList{"b-Two", "a-One"}));
  EXPECT_EQ(column(0), (QStringList{"2.0", "47.5"}));
  const QStringList shown = listed();
  EXPECT_EQ(listedAfterAFreshRead(), shown);
}

// Texts that share their first characters, differ only past them or in case, or end
// within them, sort as a stable sort of their case-folded texts does.
TEST_F(LibrarySearch, textsSharingTheirFirstCharactersSortByTheirCaseFoldedWhole) {
  const QStringList titles = {"abcdz",
                              "ABCDa",
                              "abc",
                              "abcd",
                              "abcD-",
                              QString::fromUtf8("ÄBCD"),
                              QString::fromUtf8("äbcc"),
                              "ab",
                              "ABCDZ",
                              "abcde",
                              "a",
                              QString::fromUtf8("straße"),
                              "STRASSE",
                              "abcd"};
  std::vector<TableRow> rows;
  for (const QString& title : titles) rows.push_back({title, "a", "", "", "", 0, 1, 0, ""});
  writeTable(rows);
  std::vector<int> order(size_t(titles.size()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return titles[a].toCaseFolded() < titles[b].toCaseFolded();
  });
  QStringList expected;
  for (const int i : order) expected << titles[i];
  EXPECT_EQ(titlesSortedBy(2, 1), expected);
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(titlesSortedBy(2, -1), expected);
}
