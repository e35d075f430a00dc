#include "voicework/Plibsearch.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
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
  std::vector<std::array<std::uint64_t, Voicework::kLastKeyColumn - Voicework::kFirstKeyColumn + 1>>
      keyHashes;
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
  cells.CellTags[0] = QString::number(row.ramp);
  cells.CellTags[1] = QString::number(row.length);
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
        QFile::encodeName(databasePath).toStdString(), SQLite::OPEN_READONLY);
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

// One row as the table gives it: its texts as bytes in the page's arena (path, artist,
// title, album, year, genre, identifier), made into the run's texts on worker threads.
struct RawRow {
  std::array<std::pair<size_t, size_t>, 7> texts{};
  double ramp = 0;
  double length = 0;
  int label = 0;
};

// The rows a worker thread takes at a time.
constexpr size_t kBatch = 1024;

// The columns of the texts of a RawRow, in the table.
constexpr int kTextColumns[7] = {0, 1, 2, 3, 4, 5, 10};

// Sorts `order` stably with `less` in parts on worker threads, then merges the parts.
template <class Item, class Less>
void parallelStableSort(std::vector<Item>& order, const Less& less) {
  constexpr size_t kParts = 8;
  const size_t part = std::max<size_t>(2048, (order.size() + kParts - 1) / kParts);
  Voicework::ForEachInParallel(order.size(), part, [&](size_t begin, size_t end) {
    std::stable_sort(order.begin() + qsizetype(begin), order.begin() + qsizetype(end), less);
  });
  // Merging neighbours keeps equal rows in the table's order.
  for (size_t width = part; width < order.size(); width *= 2)
    for (size_t begin = 0; begin + width < order.size(); begin += 2 * width)
      std::inplace_merge(order.begin() + qsizetype(begin), order.begin() + qsizetype(begin + width),
                         order.begin() + qsizetype(std::min(order.size(), begin + 2 * width)),
                         less);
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
                                                            SQLite::OPEN_READONLY);
    const qint64 version = table.connection->execAndGet("PRAGMA data_version").getInt64();
    if (!table.read || table.dataVersion != version) {
      table.read = false;
      if (!readTable(table)) return;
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

bool Plibsearch::readTable(KeptTable& table) {
  ++tableReads_;
  table.rows.clear();
  table.cells.clear();
  table.ascending.clear();
  table.results.clear();
  table.keyHashes.clear();
  table.storedRamps.clear();
  // The rows' bytes are taken while the query steps, then made into texts in parallel.
  std::vector<RawRow> raw;
  std::string arena;
  // Page by page in the table's order, each page taking up after the last row id read:
  // an offset would have each page step over every row before it again.
  SQLite::Statement query(*table.connection,
                          "SELECT rowid, * FROM library WHERE rowid > ? ORDER BY rowid LIMIT ?");
  for (int64_t after = std::numeric_limits<int64_t>::min();;) {
    query.reset();
    query.bind(1, after);
    query.bind(2, kPageSize);
    int count = 0;
    for (;;) {
      if (InterruptSearch) {
        outcome_ = Outcome::Stopped;
        return false;
      }
      if (!query.executeStep()) break;
      ++count;
      after = query.getColumn(0).getInt64();
      RawRow row;
      for (size_t t = 0; t < row.texts.size(); ++t) {
        // As a C string: a text ends at its first NUL.
        const char* text = query.getColumn(1 + kTextColumns[t]).getText();
        const size_t length = std::strlen(text);
        row.texts[t] = {arena.size(), length};
        arena.append(text, length);
      }
      row.ramp = query.getColumn(1 + 6).getDouble();
      row.length = query.getColumn(1 + 7).getDouble();
      row.label = query.getColumn(1 + 8).getInt();
      raw.push_back(row);
    }
    if (InterruptSearch) {
      outcome_ = Outcome::Stopped;
      return false;
    }
    if (count < kPageSize) break;
  }

  // The texts once per row, and each row's cells, on worker threads.
  table.rows.resize(raw.size());
  table.cells.resize(raw.size());
  Voicework::ForEachInParallel(raw.size(), kBatch, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const RawRow& from = raw[i];
      auto text = [&](size_t t) {
        return QString::fromUtf8(arena.data() + from.texts[t].first,
                                 qsizetype(from.texts[t].second));
      };
      SearchRow& row = table.rows[i];
      row.path = text(0);
      row.artist = text(1);
      row.title = text(2);
      row.album = text(3);
      row.year = text(4);
      row.genre = text(5);
      row.identifier = text(6);
      row.ramp = from.ramp;
      row.length = from.length;
      row.label = from.label;
      finishRow(row, table.cells[i], labelNames_, colours_);
    }
  });
  return true;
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
