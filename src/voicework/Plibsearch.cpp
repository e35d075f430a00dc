#include "voicework/Plibsearch.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sys/stat.h>

#include <QAnyStringView>
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QUtf8StringView>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/voice/VoiceInserts.h"
#include "platform/Folders.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "voicework/Parallel.h"

namespace {

// One row of the table as the run keeps it: the texts made once, while reading.
struct SearchRow {
  QString artist, title, lengthText, genre, rampText, album, year, path, identifier;
  double length = 0;
  double ramp = 0;
  int label = 0;
};

void stopSearchAtExit() {
  if (Voicework::PlibsearchA) Voicework::PlibsearchA->stopAndWait();
}

}  // namespace

namespace {

// How long a connection of the search waits for a lock another connection holds for a
// moment (a commit, a checkpoint) before its step fails.
constexpr int kBusyMs = 2000;

// A table file as a connection of the search saw it, with the data_version it read: the
// version moves when another connection commits.
struct SeenTable {
  std::unique_ptr<SQLite::Database> connection;
  QString path;
  dev_t device = 0;
  ino_t inode = 0;
  quint64 generation = 0;
  qint64 dataVersion = 0;
};

}  // namespace

// The table as the last complete read found it, with its rows' cells and the orders
// sorted so far, kept while the table is unchanged: a new sort of the same rows (a
// heading pressed) reads nothing again. The connection stays open to tell a change.
struct Plibsearch::KeptTable : SeenTable {
  QStringList labelNames;
  QMap<int, QRgb> colours;
  bool read = false;
  std::vector<SearchRow> rows;
  std::vector<LibraryCells> cells;
  // Ascending orders (stable) by sort column; descending is the reverse of ascending.
  std::map<int, std::vector<size_t>> ascending;
  // The results made so far, by sort column and descending.
  std::map<std::pair<int, bool>, QList<LibraryCells>> results;
  // Ramps the main thread stored since, for the next run to give the rows.
  std::vector<std::pair<QString, double>> storedRamps;
  // The coverage scan's key hashes of each row, made once for the rows' list rows.
  std::vector<Voicework::KeyHashes> keyHashes;
};

// The kept table made of the rows an import is about to write, on a thread of its own
// while the import writes them. Its end is waited for by its one owner at a time; it is
// stopped (within a batch of rows) when dropped before.
struct Plibsearch::Ahead {
  std::shared_ptr<const std::vector<Voicework::TableRow>> rows;
  QStringList labelNames;
  QMap<int, QRgb> colours;
  int column = 2;
  std::atomic<bool> stopped{false};
  // Made by the thread: the rows the table will take, and the table (none when stopped
  // or when a text would not read back as written).
  std::vector<std::uint32_t> taken;
  std::unique_ptr<KeptTable> table;
  std::thread thread;

  void waitForEnd() {
    if (thread.joinable()) thread.join();
  }
  ~Ahead() {
    stopped = true;
    waitForEnd();
  }
};

// The rows an import wrote, with a connection opened right after the write, so that a
// commit of any other connection from then on tells the rows are no longer the table's.
struct Plibsearch::Primed : SeenTable {
  std::shared_ptr<const std::vector<Voicework::TableRow>> rows;
  std::vector<std::uint32_t> taken;
  std::shared_ptr<Ahead> ahead;
};

namespace {

quint64 databaseGeneration = 0;

// Makes a kept row's shown texts and its cells from its values.
void finishRow(SearchRow& row, LibraryCells& cells, const QStringList& labelNames,
               const QMap<int, QRgb>& colours) {
  row.rampText = Voicework::secsToMinsTT(row.ramp);
  row.lengthText = Voicework::secsToMins(row.length);
  cells.column = {row.rampText, row.lengthText, row.title, row.artist,
                  row.album,    row.genre,      row.year,  labelNames.value(row.label),
                  row.path};
  cells.CellTags[0] = store::numberText(row.ramp);
  cells.CellTags[1] = store::numberText(row.length);
  cells.CellTags[8] = row.identifier;
  cells.rtag = colours.value(row.label, 0xFFFFFFFF);
}

// Whether a text reads back from the table as it was bound: the table keeps it as UTF-8,
// and a read ends at its first NUL.
bool readsBackAsWritten(const QString& text) {
  return !text.contains(QChar(u'\0')) && QStringView(text).isValidUtf16();
}

// A number as the table gives it back: NaN is stored as NULL, read as 0.
double readBack(double value) { return std::isnan(value) ? 0.0 : value; }

}  // namespace

namespace Voicework {

void DatabaseRemade() {
  ++databaseGeneration;
  if (PlibsearchA) PlibsearchA->forgetTable();
}

}  // namespace Voicework

void Plibsearch::forgetTable() {
  wait();
  ahead_.reset();
  {
    const std::lock_guard<std::mutex> lock(primedMutex_);
    primed_.reset();
  }
  if (!table_) return;
  // The connection closes before the file goes; the rows are freed off this thread.
  table_->connection.reset();
  Voicework::ReleaseLater(std::shared_ptr<KeptTable>(std::move(table_)));
}

bool Plibsearch::keptRowsCurrent(const QString& databasePath) {
  if (isRunning() || !table_ || !table_->read || !table_->connection ||
      table_->path != databasePath)
    return false;
  try {
    return table_->connection->execAndGet("PRAGMA data_version").getInt64() == table_->dataVersion;
  } catch (const std::exception&) {
    return false;
  }
}

void Plibsearch::rampStored(const QString& url, double seconds) {
  if (isRunning() || !table_ || !table_->connection) return;
  KeptTable& table = *table_;
  // A text with a NUL matches no row as the table gives it back: read anew to be sure.
  if (url.contains(QChar(u'\0'))) {
    table.read = false;
    return;
  }
  // The rows take it at the next run, on its thread.
  table.storedRamps.emplace_back(url, readBack(seconds));
  try {
    table.dataVersion = table.connection->execAndGet("PRAGMA data_version").getInt64();
  } catch (const std::exception&) {
    table.read = false;
  }
}

namespace {

// Gives the kept rows the ramps the main thread stored since the last run.
template <class Table>
void takeStoredRamps(Table& table) {
  if (table.storedRamps.empty()) return;
  bool changed = false;
  for (const auto& [url, ramp] : table.storedRamps)
    for (size_t i = 0; i < table.rows.size(); ++i) {
      SearchRow& row = table.rows[i];
      if (row.path != url) continue;
      row.ramp = ramp;
      finishRow(row, table.cells[i], table.labelNames, table.colours);
      changed = true;
    }
  table.storedRamps.clear();
  if (changed) {
    // The order by ramp and the results made so far hold the old values; the results'
    // many texts are freed off this thread.
    table.ascending.erase(0);
    Voicework::ReleaseLater(std::make_shared<decltype(table.results)>(std::move(table.results)));
    table.results.clear();
  }
}

}  // namespace

void Plibsearch::primeTable(const QString& databasePath,
                            std::shared_ptr<const std::vector<Voicework::TableRow>> rows,
                            std::vector<std::uint32_t> taken) {
  auto primed = std::make_unique<Primed>();
  struct stat file {};
  if (::stat(QFile::encodeName(databasePath).constData(), &file) != 0) return;
  try {
    primed->connection = std::make_unique<SQLite::Database>(
        QFile::encodeName(databasePath).toStdString(), SQLite::OPEN_READONLY, kBusyMs);
    primed->dataVersion = primed->connection->execAndGet("PRAGMA data_version").getInt64();
  } catch (const std::exception&) {
    return;
  }
  primed->path = databasePath;
  primed->device = file.st_dev;
  primed->inode = file.st_ino;
  primed->generation = databaseGeneration;
  if (ahead_ && ahead_->rows == rows) primed->ahead = std::move(ahead_);
  ahead_.reset();
  primed->rows = std::move(rows);
  primed->taken = std::move(taken);
  const std::lock_guard<std::mutex> lock(primedMutex_);
  primed_ = std::move(primed);
}

Plibsearch::Plibsearch() {
  // The thread object lives on the main thread, so the hand-over runs there.
  connect(this, &QThread::finished, this, &Plibsearch::finishedOnMainThread, Qt::QueuedConnection);
  qRemovePostRoutine(&stopSearchAtExit);
  qAddPostRoutine(&stopSearchAtExit);
}

Plibsearch::~Plibsearch() {
  InterruptSearch = true;
  wait();
}

void Plibsearch::handOverAfter(Voicework::VoiceListing listing) {
  const std::lock_guard<std::mutex> lock(handOverMutex_);
  handOverAfter_ = std::move(listing);
}

void Plibsearch::Search(const QString& databasePath) {
  if (isRunning()) {
    // The running search ends at its next check; the new one starts when it has.
    nextPath_ = databasePath;
    restartPending_ = true;
    InterruptSearch = true;
    return;
  }
  path_ = databasePath;
  restartPending_ = false;
  discardResult_ = false;
  if (colsortDir == 0) colsortDir = 1;
  runColumn_ = column;
  runDirection_ = colsortDir;
  labelNames_ = Voicework::LabelNames;
  colours_ = Voicework::FinderColorDictionary;
  generation_ = databaseGeneration;
  InterruptSearch = false;
  awaitingHandOver_ = true;
  start();
}

// A run counts until its end has been taken on the main thread: between the thread's end and
// that, its result is not in the list yet.
bool Plibsearch::searching() const { return isRunning() || restartPending_ || awaitingHandOver_; }

void Plibsearch::stopAndWait() {
  restartPending_ = false;
  discardResult_ = true;
  InterruptSearch = true;
  wait();
  awaitingHandOver_ = false;
}

void Plibsearch::finishedOnMainThread() {
  // A later run already started: its own end hands its result over.
  if (isRunning()) return;
  awaitingHandOver_ = false;
  // A result not handed over is dropped, its rows freed off this thread.
  auto drop = [this] {
    result_.clear();
    resultCoverage_.reset();
    Voicework::ReleaseRows(std::exchange(resultRows_, {}));
  };
  if (restartPending_) {
    drop();
    Search(nextPath_);
    return;
  }
  if (discardResult_ || outcome_ == Outcome::Failed || outcome_ == Outcome::Stopped) {
    drop();
    return;
  }
  if (outcome_ == Outcome::NoRows) SearchMod::clearList = true;
  if (outcome_ == Outcome::Rows) {
    // The result holds its last row first, so the transfer takes them from the end in
    // order; rows not yet taken stay behind it and are taken first.
    if (!SearchMod::LibCell.isEmpty()) result_.append(SearchMod::LibCell);
    SearchMod::LibCell = std::move(result_);
    SearchMod::OfferRows(std::move(resultRows_), std::exchange(resultCoverage_, std::nullopt));
  }
  resultRows_ = {};
  resultCoverage_.reset();
  result_.clear();
  emit resultTaken();
  SearchMod::LibSearchTimerAction();
}

namespace {

// The rows a worker thread takes at a time.
constexpr size_t kBatch = 1024;

// Sorts `order` stably with `less` in parts on worker threads, then merges the parts.
template <class Item, class Less>
void parallelStableSort(std::vector<Item>& order, const Less& less) {
  constexpr size_t kParts = 8;
  const size_t part = std::max<size_t>(2048, (order.size() + kParts - 1) / kParts);
  Voicework::ForEachInParallel(order.size(), part, [&](size_t begin, size_t end) {
    std::stable_sort(order.begin() + qsizetype(begin), order.begin() + qsizetype(end), less);
  });
  // Merging neighbours keeps equal rows in the table's order; the merges of one width
  // touch apart ranges, so they run at once.
  for (size_t width = part; width < order.size(); width *= 2) {
    const size_t pairs = (order.size() + 2 * width - 1) / (2 * width);
    Voicework::ForEachInParallel(pairs, 1, [&](size_t pair, size_t) {
      const size_t begin = pair * 2 * width;
      if (begin + width >= order.size()) return;
      std::inplace_merge(order.begin() + qsizetype(begin), order.begin() + qsizetype(begin + width),
                         order.begin() + qsizetype(std::min(order.size(), begin + 2 * width)),
                         less);
    });
  }
}

std::vector<size_t> sortedOrder(const std::vector<SearchRow>& rows, int column);

// The voice files of a listing that has ended (waited for when `wait`) that may mark rows:
// none for a listing the scan would not take as it is (an unreadable folder, a link).
std::shared_ptr<const engine::voice::KeyFiles> markingFiles(const Voicework::VoiceListing& listing,
                                                            bool wait) {
  if (!listing.valid() ||
      (!wait && listing.wait_for(std::chrono::seconds(0)) != std::future_status::ready))
    return nullptr;
  std::shared_ptr<const engine::voice::KeyFiles> files = listing.get();
  if (!files || !files->readable || files->linked) return nullptr;
  return files;
}

// The coverage scan's key hashes of every row of `table`, unless made before.
template <class Table>
void hashKeys(Table& table) {
  if (table.keyHashes.size() == table.cells.size()) return;
  table.keyHashes.resize(table.cells.size());
  Voicework::ForEachInParallel(table.cells.size(), kBatch, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i)
      table.keyHashes[i] =
          Voicework::VoiceKeyHashes(table.cells[i].column.constData() + Voicework::kFirstKeyColumn);
  });
}

}  // namespace

void Plibsearch::run() {
  // What a table read replaced is freed when the run ends, however it ends.
  struct FreedAtEnd {
    std::shared_ptr<void>& former;
    ~FreedAtEnd() {
      if (former) Voicework::ReleaseLater(std::move(former));
    }
  } freedAtEnd{formerRows_};
  outcome_ = Outcome::Failed;
  result_.clear();
  resultCoverage_.reset();
  Voicework::ReleaseRows(std::exchange(resultRows_, {}));
  struct stat file {};
  if (path_.isEmpty() || ::stat(QFile::encodeName(path_).constData(), &file) != 0) {
    table_.reset();
    return;
  }
  // The rows of an import just made are the table's while nothing changed them since.
  std::unique_ptr<Primed> primed;
  {
    const std::lock_guard<std::mutex> lock(primedMutex_);
    primed = std::move(primed_);
  }
  if (primed && primed->path == path_ && primed->generation == generation_) {
    if (std::unique_ptr<KeptTable> made = tableOf(*primed)) table_ = std::move(made);
  }
  // Their texts are freed off this thread.
  if (primed) Voicework::ReleaseLater(std::shared_ptr<Primed>(std::move(primed)));
  // A file put in the old one's place is another table: while the kept connection holds
  // the old file open, its inode cannot come back.
  if (!table_ || table_->path != path_ || table_->generation != generation_ ||
      table_->device != file.st_dev || table_->inode != file.st_ino ||
      table_->labelNames != labelNames_ || table_->colours != colours_) {
    table_ = std::make_unique<KeptTable>();
    table_->path = path_;
    table_->device = file.st_dev;
    table_->inode = file.st_ino;
    table_->generation = generation_;
    table_->labelNames = labelNames_;
    table_->colours = colours_;
  }
  KeptTable& table = *table_;
  try {
    if (!table.connection)
      table.connection = std::make_unique<SQLite::Database>(QFile::encodeName(path_).toStdString(),
                                                            SQLite::OPEN_READONLY, kBusyMs);
    qint64 version = table.connection->execAndGet("PRAGMA data_version").getInt64();
    if (!table.read || table.dataVersion != version) {
      table.read = false;
      if (!readTable(table, version)) return;
      table.read = true;
      table.dataVersion = version;
    }
    takeStoredRamps(table);
  } catch (const std::exception&) {
    // No table (no import yet) or an unreadable file: nothing is handed over.
    outcome_ = Outcome::Failed;
    table_.reset();
    return;
  }
  if (table.rows.empty()) {
    outcome_ = Outcome::NoRows;
    return;
  }

  // One sort: numbers as numbers, texts by a case-folded key made once per row; rows with
  // equal keys keep the table's order. Another column keeps the table's order.
  const int column = runColumn_;
  const size_t n = table.rows.size();
  // The list's rows take tens of megabytes, in the memory of the rows the list showed
  // before when they have been released: they are made ready on a thread of their own
  // meanwhile.
  std::future<void> rowsReady =
      std::async(std::launch::async, [this, n] { resultRows_ = Voicework::RecycledRows(n); });
  std::vector<size_t> tableOrder;
  const std::vector<size_t>* order = &tableOrder;
  if (column >= 0 && column <= 7) {
    auto kept = table.ascending.find(column);
    if (kept == table.ascending.end())
      kept = table.ascending.emplace(column, sortedOrder(table.rows, column)).first;
    order = &kept->second;
  } else {
    tableOrder.resize(n);
    std::iota(tableOrder.begin(), tableOrder.end(), size_t(0));
  }

  // The cells in the order the transfer takes them, the last row first, and the list's
  // rows in their order, made on worker threads.
  const bool descending = runDirection_ == -1;
  auto rowAt = [&](size_t shown) { return (*order)[descending ? n - 1 - shown : shown]; };
  // Kept by sort, so that a sort made before hands over a shared copy.
  // A sort not made before has its cells put in order on a thread of its own while the
  // list's rows are made: both only read the table's cells.
  QList<LibraryCells>& kept = table.results[{column, descending}];
  std::future<void> keeping;
  if (kept.isEmpty())
    keeping = std::async(std::launch::async, [&kept, &table, &rowAt, n] {
      kept.reserve(qsizetype(n));
      for (size_t k = 0; k < n; ++k) kept.append(table.cells[rowAt(n - 1 - k)]);
      kept.last().clear = true;
    });
  // The list's rows carry their key hashes, so that the coverage scan after the transfer
  // need not make them; they are made once for the rows kept.
  hashKeys(table);
  rowsReady.get();
  // The rows are marked as they are made when the listing of the voice folder has ended
  // by then, else once it has.
  auto listingAsked = [this] {
    const std::lock_guard<std::mutex> lock(handOverMutex_);
    return handOverAfter_;
  };
  std::shared_ptr<const engine::voice::KeyFiles> files = markingFiles(listingAsked(), false);
  Voicework::CoverageCounts counts;
  std::mutex counting;
  auto markRows = [&](size_t begin, size_t end) {
    Voicework::CoverageCounts batch;
    for (size_t shown = begin; shown < end; ++shown)
      Voicework::CoverRow(resultRows_[shown], *files, batch);
    const std::lock_guard<std::mutex> lock(counting);
    counts.add(batch);
  };
  Voicework::ForEachInParallel(n, kBatch, [&](size_t begin, size_t end) {
    for (size_t shown = begin; shown < end; ++shown) {
      const size_t at = rowAt(shown);
      Voicework::ListRow& row = resultRows_[shown];
      row = SearchMod::RowOf(table.cells[at]);
      row.keyHashes = table.keyHashes[at];
      row.keysHashed = true;
    }
    if (files) markRows(begin, end);
  });
  if (keeping.valid()) keeping.get();
  result_ = kept;
  Voicework::VoiceListing listing;
  {
    const std::lock_guard<std::mutex> lock(handOverMutex_);
    listing = std::exchange(handOverAfter_, {});
  }
  if (listing.valid())
    while (listing.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
      if (InterruptSearch) {
        outcome_ = Outcome::Stopped;
        return;
      }
  if (!files) {
    files = markingFiles(listing, true);
    if (files) Voicework::ForEachInParallel(n, kBatch, markRows);
  }
  if (files) resultCoverage_ = Voicework::RowCoverage{std::move(files), counts};
  outcome_ = Outcome::Rows;
}

namespace {

// The rows of one range of row ids, read on a connection of its own.
struct ReadPart {
  std::int64_t first = 0, last = 0;
  std::vector<SearchRow> rows;
  std::vector<LibraryCells> cells;
  std::vector<Voicework::KeyHashes> keyHashes;
  bool failed = false;
};

// The most connections that read one table at once.
constexpr size_t kReaders = 8;

// The texts of a column that many rows share (an artist, an album, a genre, a year), made
// once per reading thread: rows with equal bytes share one text, which saves most of the
// column's texts' memory and the time to come by it.
class SharedTexts {
 public:
  QString take(const char* bytes) {
    const std::string_view key(bytes);
    const std::uint64_t hash = std::hash<std::string_view>{}(key);
    if (const auto found = texts_.find(hash); found != texts_.end()) {
      // Two texts of one hash are told apart, the later made anew.
      if (QAnyStringView::equal(found->second, QUtf8StringView(key))) return found->second;
      return QString::fromUtf8(key);
    }
    return texts_.emplace(hash, QString::fromUtf8(key)).first->second;
  }

 private:
  std::unordered_map<std::uint64_t, QString> texts_;
};

}  // namespace

bool Plibsearch::readTable(KeptTable& table, qint64& version) {
  ++tableReads_;
  // What was kept of the table before is freed off this thread once the run has ended:
  // freeing it while the new rows take their memory would slow both.
  {
    struct Former {
      std::vector<SearchRow> rows;
      std::vector<LibraryCells> cells;
      decltype(KeptTable::results) results;
    };
    formerRows_ = std::make_shared<Former>(
        Former{std::move(table.rows), std::move(table.cells), std::move(table.results)});
  }
  table.rows.clear();
  table.cells.clear();
  table.ascending.clear();
  table.results.clear();
  table.keyHashes.clear();
  table.storedRamps.clear();
  const std::string path = QFile::encodeName(path_).toStdString();
  // The row ids are split into ranges, each read in one query on a connection of its own,
  // its rows made there as well. Each query reads one snapshot of the table; they are the
  // same snapshot when no other connection committed between the version read before the
  // split and the one read after every query: the kept connection's data_version moves
  // with any other connection's commit. Else the table is read again, at the third time on
  // one connection, whose one query is one snapshot whatever happens meanwhile.
  for (int attempt = 0;; ++attempt) {
    const bool split = attempt < 2;
    std::int64_t low = std::numeric_limits<std::int64_t>::min();
    std::int64_t high = std::numeric_limits<std::int64_t>::max();
    {
      // The statement ends here, and its read with it: the version read after the parts
      // must be a read of its own.
      SQLite::Statement bounds(*table.connection, "SELECT min(rowid), max(rowid) FROM library");
      bounds.executeStep();
      if (bounds.getColumn(0).isNull()) return true;  // no rows
      if (split) {
        low = bounds.getColumn(0).getInt64();
        high = bounds.getColumn(1).getInt64();
      }
    }
    // Worked out unsigned: the ids may lie on both sides of zero.
    const std::uint64_t span = std::uint64_t(high) - std::uint64_t(low);
    const size_t readers =
        split ? size_t(std::clamp<std::uint64_t>(
                    span / (4 * kBatch), 1,
                    std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kReaders)))
              : 1;
    std::vector<ReadPart> parts(readers);
    for (size_t k = 0; k < readers; ++k) {
      parts[k].first = std::int64_t(std::uint64_t(low) + span / readers * k);
      parts[k].last =
          k + 1 == readers ? high : std::int64_t(std::uint64_t(low) + span / readers * (k + 1) - 1);
    }
    std::atomic<bool> stopped{false};
    Voicework::ForEachInParallel(readers, 1, [&](size_t k, size_t) {
      ReadPart& part = parts[k];
      try {
        // One connection per thread at a time: it needs no locking of its own.
        SQLite::Database connection(path, SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX, kBusyMs);
        SQLite::Statement query(connection,
                                "SELECT * FROM library WHERE rowid BETWEEN ? AND ? ORDER BY rowid");
        query.bind(1, part.first);
        query.bind(2, part.last);
        // Ids may lie far apart: the room made ahead is bounded.
        constexpr std::uint64_t kMostReserved = 1 << 16;
        const size_t expected = split ? size_t(std::min(span / readers + 1, kMostReserved)) : 0;
        part.rows.reserve(expected);
        part.cells.reserve(expected);
        part.keyHashes.reserve(expected);
        SharedTexts artists, albums, years, genres;
        while (query.executeStep()) {
          if (InterruptSearch) {
            stopped = true;
            return;
          }
          // As C strings: a text ends at its first NUL.
          auto bytes = [&query](int column) { return query.getColumn(column).getText(); };
          auto text = [&bytes](int column) {
            return QString::fromUtf8(std::string_view(bytes(column)));
          };
          SearchRow& row = part.rows.emplace_back();
          row.path = text(0);
          row.artist = artists.take(bytes(1));
          row.title = text(2);
          row.album = albums.take(bytes(3));
          row.year = years.take(bytes(4));
          row.genre = genres.take(bytes(5));
          row.identifier = text(10);
          row.ramp = query.getColumn(6).getDouble();
          row.length = query.getColumn(7).getDouble();
          row.label = query.getColumn(8).getInt();
          LibraryCells& cells = part.cells.emplace_back();
          finishRow(row, cells, labelNames_, colours_);
          part.keyHashes.push_back(
              Voicework::VoiceKeyHashes(cells.column.constData() + Voicework::kFirstKeyColumn));
        }
      } catch (const std::exception&) {
        part.failed = true;
      }
    });
    if (stopped || InterruptSearch) {
      outcome_ = Outcome::Stopped;
      return false;
    }
    for (const ReadPart& part : parts)
      if (part.failed) throw std::runtime_error("the table could not be read");
    const qint64 after = table.connection->execAndGet("PRAGMA data_version").getInt64();
    if (split && after != version) {
      version = after;
      continue;
    }
    // The parts in the order of their row ids.
    size_t total = 0;
    for (const ReadPart& part : parts) total += part.rows.size();
    table.rows.reserve(total);
    table.cells.reserve(total);
    table.keyHashes.reserve(total);
    for (ReadPart& part : parts) {
      std::move(part.rows.begin(), part.rows.end(), std::back_inserter(table.rows));
      std::move(part.cells.begin(), part.cells.end(), std::back_inserter(table.cells));
      table.keyHashes.insert(table.keyHashes.end(), part.keyHashes.begin(), part.keyHashes.end());
    }
    return true;
  }
}

namespace {

// The kept rows and cells of the written rows the table took, as a read of the table
// would give them; false when a text would not read back as written, or when stopped.
template <class Table>
bool makeRows(const std::vector<Voicework::TableRow>& written,
              const std::vector<std::uint32_t>& taken, const QStringList& labelNames,
              const QMap<int, QRgb>& colours, Table& table,
              const std::atomic<bool>* stopped = nullptr) {
  const size_t n = taken.size();
  table.rows.resize(n);
  table.cells.resize(n);
  std::atomic<bool> faithful{true};
  Voicework::ForEachInParallel(n, kBatch, [&](size_t begin, size_t end) {
    if (stopped && *stopped) faithful = false;
    for (size_t i = begin; i < end && faithful; ++i) {
      const Voicework::TableRow& from = written[taken[i]];
      SearchRow& row = table.rows[i];
      row.path = from.filepath;
      row.artist = from.artist;
      row.title = from.title;
      row.album = from.album;
      row.year = from.year.value_or(QString());
      row.genre = from.genre;
      row.identifier = from.persid;
      for (const QString* text :
           {&row.path, &row.artist, &row.title, &row.album, &row.year, &row.genre, &row.identifier})
        if (!readsBackAsWritten(*text)) faithful = false;
      row.ramp = readBack(store::leadingNumber(from.ramp));
      row.length = readBack(from.length);
      row.label = from.color;
      finishRow(row, table.cells[i], labelNames, colours);
    }
  });
  return faithful;
}

}  // namespace

std::unique_ptr<Plibsearch::KeptTable> Plibsearch::tableOf(Primed& primed) {
  // The rows made during the import's write serve when the table took those very rows
  // and they were made with the run's label names and colours.
  std::unique_ptr<KeptTable> table;
  if (Ahead* ahead = primed.ahead.get()) {
    ahead->waitForEnd();
    if (ahead->table && ahead->taken == primed.taken && ahead->labelNames == labelNames_ &&
        ahead->colours == colours_) {
      table = std::move(ahead->table);
      ++tablesMadeAhead_;
    }
  }
  const bool madeAhead = table != nullptr;
  if (!madeAhead) table = std::make_unique<KeptTable>();
  static_cast<SeenTable&>(*table) = std::move(primed);
  table->labelNames = labelNames_;
  table->colours = colours_;
  table->read = true;
  if (!madeAhead && !makeRows(*primed.rows, primed.taken, labelNames_, colours_, *table)) {
    // Read the table instead; the connection closes before the rows go.
    table->connection.reset();
    Voicework::ReleaseLater(std::shared_ptr<KeptTable>(std::move(table)));
    return nullptr;
  }
  return table;
}

void Plibsearch::prepareTable(std::shared_ptr<const std::vector<Voicework::TableRow>> rows) {
  ahead_.reset();  // an earlier one stops within its batch
  if (!rows) return;
  auto ahead = std::make_shared<Ahead>();
  ahead->rows = std::move(rows);
  ahead->labelNames = Voicework::LabelNames;
  ahead->colours = Voicework::FinderColorDictionary;
  ahead->column = column;
  Ahead* made = ahead.get();
  made->thread = std::thread([made] {
    // The table's one constraint: a file is one row, the first written of it.
    const std::vector<Voicework::TableRow>& written = *made->rows;
    QSet<QString> files;
    files.reserve(qsizetype(written.size()));
    for (size_t i = 0; i < written.size() && !made->stopped; ++i) {
      const qsizetype before = files.size();
      files.insert(written[i].filepath);
      if (files.size() > before) made->taken.push_back(std::uint32_t(i));
    }
    files = {};
    auto table = std::make_unique<KeptTable>();
    if (!made->stopped &&
        makeRows(written, made->taken, made->labelNames, made->colours, *table, &made->stopped)) {
      // The order the first run sorts by, made beside the rest.
      if (made->column >= 0 && made->column <= 7)
        table->ascending.emplace(made->column, sortedOrder(table->rows, made->column));
      hashKeys(*table);
      if (!made->stopped) made->table = std::move(table);
    }
    if (table) Voicework::ReleaseLater(std::shared_ptr<KeptTable>(std::move(table)));
  });
  ahead_ = std::move(ahead);
}

namespace {

// The rows' stable ascending order by a sort column.
std::vector<size_t> sortedOrder(const std::vector<SearchRow>& rows, int column) {
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t(0));
  if (column >= 2 && column <= 6) {
    auto textOf = [column](const SearchRow& row) -> const QString& {
      switch (column) {
        case 2: return row.title;
        case 3: return row.artist;
        case 4: return row.album;
        case 5: return row.genre;
        default: return row.year;
      }
    };
    std::vector<QString> keys(rows.size());
    Voicework::ForEachInParallel(rows.size(), kBatch, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) keys[i] = textOf(rows[i]).toCaseFolded();
    });
    parallelStableSort(order, [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
  } else {
    // The numbers are put beside their rows' indexes, so that the sort reads one array
    // instead of the rows; equal numbers keep the table's order by their indexes. A NaN
    // (which the table stores as no value) counts as 0.
    std::vector<std::pair<double, size_t>> keyed(rows.size());
    Voicework::ForEachInParallel(rows.size(), kBatch, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        const SearchRow& row = rows[i];
        const double value = column == 0 ? row.ramp : column == 1 ? row.length : row.label;
        keyed[i] = {readBack(value), i};
      }
    });
    parallelStableSort(keyed, std::less<>());
    for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  }
  return order;
}

}  // namespace
