#include "voicework/Plibsearch.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <future>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/voice/VoiceInserts.h"
#include "log/Logging.h"
#include "platform/FanOut.h"
#include "store/TextValues.h"

namespace {

// How long the search's connection waits for a lock another connection holds for a
// moment (a commit, a checkpoint) before its step fails.
constexpr int kBusyMs = 2000;

// Rows per batch of the work shared with the pool's threads.
constexpr size_t kBatchRows = 2048;

// Counts the databases made: rows kept of an earlier one are never shown again.
quint64 databaseGeneration = 0;

void stopSearchAtExit() {
  if (Voicework::PlibsearchA) Voicework::PlibsearchA->stopAndWait();
}

// The milliseconds since the clock's start, which restarts.
double lap(QElapsedTimer& clock) {
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  clock.restart();
  return ms;
}

// A number as the sort takes it: NaN counts as 0.
double sortNumber(double value) { return std::isnan(value) ? 0.0 : value; }

// The UTF-8 text `format` makes of a number, made once for each number: ramps repeat down
// the column (most are 0).
class NumberTexts {
 public:
  explicit NumberTexts(QString (*format)(double)) : format_(format) {}
  QByteArrayView of(double value) {
    const auto [at, made] = texts_.try_emplace(std::bit_cast<std::uint64_t>(value));
    if (made) at->second = format_(value).toUtf8();
    return at->second;
  }

 private:
  QString (*format_)(double);
  std::unordered_map<std::uint64_t, QByteArray> texts_;
};

}  // namespace

// The connection with its one prepared statement, and the rows it read last in the
// table's order, with the file and data_version they belong to.
struct Plibsearch::Table {
  std::unique_ptr<SQLite::Database> connection;
  // Declared after the connection, so it is finalized first.
  std::unique_ptr<SQLite::Statement> query;
  QString path;
  dev_t device = 0;
  ino_t inode = 0;
  quint64 generation = 0;
  QStringList labelNames;
  QMap<int, QRgb> colours;
  bool read = false;
  qint64 dataVersion = 0;
  // Shared with the list once handed over, and never changed: a new read makes new rows.
  std::shared_ptr<const std::vector<Voicework::ListRow>> rows =
      std::make_shared<const std::vector<Voicework::ListRow>>();
  // Each row's ramp, length and label, for the sorts by number.
  std::vector<std::array<double, 3>> numbers;
  // Each sort column's ascending order of the rows, made by its first sort after a read:
  // a re-sort by it sorts nothing.
  std::array<std::vector<std::uint32_t>, Voicework::kListColumns> orders;
};

struct Plibsearch::Result {
  enum class Outcome { Failed, Stopped, NoRows, Rows } outcome = Outcome::Failed;
  Voicework::OrderedRows rows;
  // Each row's coverage in the result's order, when marked.
  std::vector<Voicework::Coverage> marks;
  std::optional<Voicework::RowCoverage> coverage;
  // Why the table could not be read, logged on the main thread.
  QString failure;
};

namespace Voicework {

void DatabaseRemade() {
  ++databaseGeneration;
  if (PlibsearchA) PlibsearchA->forgetTable();
}

}  // namespace Voicework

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

void Plibsearch::handOverAfter(Voicework::VoiceListing listing) {
  const std::lock_guard<std::mutex> lock(handOverMutex_);
  handOverAfter_ = std::move(listing);
}

// A run counts until its end has been taken on the main thread: between the thread's end
// and that, its result is not in the list yet.
bool Plibsearch::searching() const { return isRunning() || restartPending_ || awaitingHandOver_; }

void Plibsearch::stopAndWait() {
  restartPending_ = false;
  awaitingHandOver_ = false;
  InterruptSearch = true;
  wait();
  Voicework::ReleaseLater(std::shared_ptr<Result>(std::move(result_)));
}

void Plibsearch::forgetTable() {
  wait();
  if (!table_) return;
  // The connection closes before the file goes; the rows are freed off this thread.
  table_->query.reset();
  table_->connection.reset();
  Voicework::ReleaseLater(std::shared_ptr<Table>(std::move(table_)));
}

void Plibsearch::finishedOnMainThread() {
  // A later run already started, or this end was dropped: nothing to take now.
  if (isRunning() || !awaitingHandOver_) return;
  awaitingHandOver_ = false;
  std::shared_ptr<Result> result(std::move(result_));
  // What is left of it is freed off this thread.
  const auto freeLater = qScopeGuard([&result] { Voicework::ReleaseLater(std::move(result)); });
  if (restartPending_) {
    Search(nextPath_);
    return;
  }
  if (!result) return;
  if (!result->failure.isEmpty())
    Logging::LogIt(QStringLiteral("<time>Intros & Outros: the library table could not be read: ") +
                   result->failure);
  if (result->outcome == Result::Outcome::NoRows) {
    SearchMod::OfferRows({});
    SearchMod::clearList = true;
  } else if (result->outcome == Result::Outcome::Rows) {
    SearchMod::OfferRows(std::move(result->rows), std::move(result->marks),
                         std::move(result->coverage));
  } else {
    return;
  }
  emit resultTaken();
  SearchMod::LibSearchTimerAction();
}

bool Plibsearch::readIfChanged() {
  struct stat file {};
  if (path_.isEmpty() || ::stat(QFile::encodeName(path_).constData(), &file) != 0) {
    table_.reset();
    return false;
  }
  // A file put in the old one's place is another table: while the kept connection holds
  // the old file open, its inode cannot come back.
  if (!table_ || table_->path != path_ || table_->generation != generation_ ||
      table_->device != file.st_dev || table_->inode != file.st_ino) {
    table_ = std::make_unique<Table>();
    table_->path = path_;
    table_->device = file.st_dev;
    table_->inode = file.st_ino;
    table_->generation = generation_;
  }
  Table& table = *table_;
  if (table.labelNames != labelNames_ || table.colours != colours_) {
    table.read = false;
    table.labelNames = labelNames_;
    table.colours = colours_;
  }
  if (!table.connection) {
    table.connection = std::make_unique<SQLite::Database>(QFile::encodeName(path_).toStdString(),
                                                          SQLite::OPEN_READONLY, kBusyMs);
    table.query = std::make_unique<SQLite::Statement>(
        *table.connection,
        "SELECT filepath, artist, title, album, year, genre, ramp, length, color, persid "
        "FROM library ORDER BY rowid");
  }
  // Taken before the rows: a commit after it makes the next run read again.
  const qint64 version = table.connection->execAndGet("PRAGMA data_version").getInt64();
  if (table.read && table.dataVersion == version) return true;
  table.read = false;
  ++tableReads_;
  // The rows handed over before stay the list's; these are made anew, their texts in one
  // block.
  table.rows = std::make_shared<const std::vector<Voicework::ListRow>>();
  table.numbers.clear();
  auto made = std::make_shared<Voicework::RowBlock>();
  std::vector<Voicework::ListRow>* rows = &made->rows;
  std::vector<qsizetype> begins;
  // Room for the rows at once: growing by steps would move every row many times and free
  // the large steps left behind.
  const auto count = size_t(
      std::max<qint64>(0, table.connection->execAndGet("SELECT count(*) FROM library").getInt64()));
  rows->reserve(count);
  begins.reserve(count);
  table.numbers.reserve(count);
  for (std::vector<std::uint32_t>& order : table.orders) order.clear();
  SQLite::Statement& query = *table.query;
  query.reset();
  NumberTexts rampCells(&Voicework::secsToMinsTT);
  NumberTexts rampTags(&store::numberText);
  std::vector<QByteArray> labels;
  for (const QString& name : labelNames_) labels.push_back(name.toUtf8());
  // One statement reads one snapshot of the table, whatever other connections commit.
  while (query.executeStep()) {
    if (InterruptSearch) {
      query.reset();
      return false;
    }
    // As C strings: a text ends at its first NUL.
    auto text = [&query](int column) { return QByteArrayView(query.getColumn(column).getText()); };
    const double ramp = query.getColumn(6).getDouble();
    const double length = query.getColumn(7).getDouble();
    const int label = query.getColumn(8).getInt();
    const QByteArrayView labelName =
        label >= 0 && size_t(label) < labels.size() ? QByteArrayView(labels[size_t(label)]) : "";
    // Lengths are to the millisecond, nearly one for each track: each is made anew.
    const QByteArray lengthCell = Voicework::secsToMins(length).toUtf8();
    begins.push_back(made->texts.size());
    rows->emplace_back(Voicework::ListRow::Utf8Texts{rampCells.of(ramp), lengthCell, text(2),
                                                     text(1), text(3), text(5), text(4), labelName,
                                                     text(0), rampTags.of(ramp), text(9)},
                       colours_.value(label, 0xFFFFFFFF), length, made->texts);
    table.numbers.push_back({sortNumber(ramp), sortNumber(length), double(label)});
  }
  query.reset();
  // The block has its final place once it is whole: then the rows find their texts in it.
  made->texts.squeeze();
  for (size_t i = 0; i < rows->size(); ++i)
    (*rows)[i].attach(made->texts, begins[i],
                      i + 1 < begins.size() ? begins[i + 1] : made->texts.size());
  table.rows = std::shared_ptr<const std::vector<Voicework::ListRow>>(made, rows);
  table.dataVersion = version;
  table.read = true;
  return true;
}

namespace {

// The rows' ascending order by `column`: texts by a case-folded key, numbers as numbers;
// equal keys keep the table's order. Another column keeps the table's order.
std::vector<std::uint32_t> ascendingOrder(const std::vector<Voicework::ListRow>& rows,
                                          const std::vector<std::array<double, 3>>& numbers,
                                          int column) {
  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::uint32_t(0));
  if (column >= Voicework::kFirstKeyColumn && column <= Voicework::kLastKeyColumn) {
    // Each key folded once, not once per comparison, by the pool's threads and this one,
    // into one text for each batch: no allocation is left behind for each row. The sort
    // compares views of them lying side by side with their row's index.
    std::vector<QString> keys((rows.size() + kBatchRows - 1) / kBatchRows);
    std::vector<std::pair<QStringView, std::uint32_t>> keyed(rows.size());
    platform::FanOut(rows.size(), kBatchRows, [&](size_t begin, size_t end) {
      QString& batch = keys[begin / kBatchRows];
      std::vector<qsizetype> ends;
      ends.reserve(end - begin);
      for (size_t i = begin; i < end; ++i) {
        batch += rows[i].cell(column).toCaseFolded();
        ends.push_back(batch.size());
      }
      qsizetype from = 0;
      for (size_t i = begin; i < end; ++i) {
        const qsizetype to = ends[i - begin];
        keyed[i] = {QStringView(batch).sliced(from, to - from), std::uint32_t(i)};
        from = to;
      }
    });
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  } else if (column == 0 || column == 1 || column == 7) {
    const size_t k = column == 7 ? 2 : size_t(column);
    std::stable_sort(order.begin(), order.end(), [&numbers, k](std::uint32_t a, std::uint32_t b) {
      return numbers[a][k] < numbers[b][k];
    });
  }
  return order;
}

}  // namespace

bool Plibsearch::makeResult(Result& result) {
  QElapsedTimer clock;
  clock.start();
  Table& table = *table_;
  std::vector<std::uint32_t> order;
  if (runColumn_ >= 0 && runColumn_ < Voicework::kListColumns) {
    std::vector<std::uint32_t>& kept = table.orders[size_t(runColumn_)];
    if (kept.size() != table.rows->size())
      kept = ascendingOrder(*table.rows, table.numbers, runColumn_);
    order = kept;
  } else {
    order = ascendingOrder(*table.rows, table.numbers, runColumn_);
  }
  if (runDirection_ == -1) std::reverse(order.begin(), order.end());
  if (InterruptSearch) return false;
  phases_.sort = lap(clock);
  // The result shares the rows: only their order is its own.
  result.rows = {table.rows, std::move(order)};
  return true;
}

namespace {

// The voice files of a listing that has ended that may mark rows: none for a listing the
// scan would not take as it is (an unreadable folder, a link).
std::shared_ptr<const engine::voice::KeyFiles> markingFiles(
    const Voicework::VoiceListing& listing) {
  if (!listing.valid()) return nullptr;
  std::shared_ptr<const engine::voice::KeyFiles> files = listing.get();
  if (!files || !files->readable || files->linked) return nullptr;
  return files;
}

// The coverage of `rows` in their order by `files` as the scan would find it, on the
// pool's threads and this one, and its counts.
Voicework::CoverageCounts markRows(const Voicework::OrderedRows& rows,
                                   const engine::voice::KeyFiles& files,
                                   std::vector<Voicework::Coverage>& marks) {
  std::mutex countsMutex;
  Voicework::CoverageCounts counts;
  marks.resize(rows.order.size());
  platform::FanOut(marks.size(), kBatchRows, [&](size_t begin, size_t end) {
    Voicework::CoverageCounts batch;
    for (size_t i = begin; i < end; ++i)
      marks[i] = Voicework::CoverRow((*rows.rows)[rows.order[i]], files, batch);
    const std::lock_guard<std::mutex> lock(countsMutex);
    counts.add(batch);
  });
  return counts;
}

}  // namespace

void Plibsearch::run() {
  phases_ = {};
  QElapsedTimer clock;
  clock.start();
  auto result = std::make_unique<Result>();
  const auto finish = [this, &result](Result::Outcome outcome) {
    result->outcome = InterruptSearch ? Result::Outcome::Stopped : outcome;
    result_ = std::move(result);
  };
  try {
    if (!readIfChanged()) return finish(Result::Outcome::Failed);
  } catch (const std::exception& failed) {
    // An unreadable file or one without the table: nothing is handed over.
    table_.reset();
    result->failure = QString::fromUtf8(failed.what());
    return finish(Result::Outcome::Failed);
  }
  phases_.read = lap(clock);
  if (table_->rows->empty()) return finish(Result::Outcome::NoRows);
  if (!makeResult(*result)) return finish(Result::Outcome::Stopped);
  clock.restart();
  // The rows are handed over once the listing the scan takes has ended, marked by it.
  Voicework::VoiceListing listing;
  {
    const std::lock_guard<std::mutex> lock(handOverMutex_);
    listing = std::exchange(handOverAfter_, {});
  }
  if (listing.valid())
    while (listing.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
      if (InterruptSearch) return finish(Result::Outcome::Stopped);
  phases_.listing = lap(clock);
  if (std::shared_ptr<const engine::voice::KeyFiles> files = markingFiles(listing)) {
    result->coverage = Voicework::RowCoverage{files, markRows(result->rows, *files, result->marks)};
  }
  phases_.marking = lap(clock);
  finish(Result::Outcome::Rows);
}
