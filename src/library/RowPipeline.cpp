#include "library/RowPipeline.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "store/FormatSegment.h"

namespace Library {

namespace {

std::array<std::string_view*, 11> textsOf(TrackRow& row) {
  return {&row.id,    &row.artist, &row.composer, &row.album,        &row.title,    &row.comment,
          &row.genre, &row.year,   &row.filepath, &row.persistentid, &row.playlists};
}

constexpr std::string_view kSilenceIdText = "9999999";

}  // namespace

RowInsert::RowInsert(SQLite::Database& database) : handle_(database.getHandle()) {
  check(sqlite3_prepare_v2(
      handle_,
      "insert into library (id, artist, composer, album, title, tracknumber, tone, duration, "
      "comment, genre, year, filepath, persistentid, playlists) "
      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      -1, &statement_, nullptr));
}

RowInsert::~RowInsert() { sqlite3_finalize(statement_); }

// An empty text is bound as '', never as NULL: a view of no text may have no data.
void RowInsert::bindText(int index, std::string_view text) {
  check(sqlite3_bind_text(statement_, index, text.empty() ? "" : text.data(), int(text.size()),
                          SQLITE_STATIC));
}

// The column's affinity stores a whole number as the text of it would be stored.
void RowInsert::bindInteger(int index, qint64 value) {
  check(sqlite3_bind_int64(statement_, index, value));
}

void RowInsert::bindNull(int index) { check(sqlite3_bind_null(statement_, index)); }

// The statement is reset and its bindings cleared even when the step fails, so that no
// view of a text that is gone stays bound.
void RowInsert::run() {
  const int stepped = sqlite3_step(statement_);
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  if (stepped != SQLITE_DONE) throw SQLite::Exception(handle_, stepped);
}

void RowInsert::check(int result) const {
  if (result != SQLITE_OK) throw SQLite::Exception(handle_, result);
}

void RowBatch::add(TrackRow row, const QString& mark) {
  Row& packed = rows.emplace_back();
  const auto views = textsOf(row);
  for (size_t i = 0; i < views.size(); ++i) {
    texts += *views[i];
    packed.sizes[i] = quint32(views[i]->size());
  }
  packed.trackNumber = row.trackNumber;
  marks.push_back(mark);
}

void RowBatch::clear() {
  texts.clear();
  rows.clear();
  marks.clear();
  unresolved = 0;
}

InsertThread::InsertThread(RowInsert& insert) : insert_(insert) {
  thread_.reset(QThread::create([this] { work(); }));
  thread_->start();
}

InsertThread::~InsertThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_->wait();
}

std::unique_ptr<RowBatch> InsertThread::emptyBatch() {
  std::unique_ptr<RowBatch> batch;
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      batch = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!batch) {
    batch = std::make_unique<RowBatch>();
    batch->rows.reserve(RowBatch::kRows);
    batch->marks.reserve(RowBatch::kRows);
  }
  batch->clear();
  return batch;
}

void InsertThread::hand(std::unique_ptr<RowBatch> batch, QString& mark, double& waited) {
  throwFailure(mark);
  {
    std::unique_lock lock(mutex_);
    if (queue_.size() >= kMaxQueued) {
      const auto start = std::chrono::steady_clock::now();
      idle_.wait(lock, [this] { return queue_.size() < kMaxQueued; });
      waited += MillisecondsSince(start);
    }
    queue_.push_back(std::move(batch));
  }
  wake_.notify_one();
}

void InsertThread::drain(QString& mark, double& waited) {
  const auto start = std::chrono::steady_clock::now();
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }
  waited += MillisecondsSince(start);
  throwFailure(mark);
}

// Rethrows the thread's first failure on the load's side, once, with the step mark of
// the row that failed.
void InsertThread::throwFailure(QString& mark) {
  if (!failed_.load(std::memory_order_acquire)) return;
  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    failure = std::exchange(failure_, nullptr);
    mark = failedMark_;
  }
  if (failure) std::rethrow_exception(failure);
}

void InsertThread::work() {
  std::unique_ptr<RowBatch> batch;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      if (batch) {
        spare_.push_back(std::move(batch));
        busy_ = false;
        idle_.notify_all();
      }
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      batch = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
    }
    // After a failure the batches still come back, unwritten, so that the load does not
    // wait on a queue that never empties.
    if (!failed_.load(std::memory_order_relaxed)) write(*batch);
  }
}

void InsertThread::write(const RowBatch& batch) {
  const auto start = std::chrono::steady_clock::now();
  const std::string_view texts(batch.texts);
  size_t at = 0;
  for (size_t r = 0; r < batch.rows.size(); ++r) {
    const RowBatch::Row& packed = batch.rows[r];
    TrackRow row;
    const auto views = textsOf(row);
    for (size_t i = 0; i < views.size(); ++i) {
      *views[i] = texts.substr(at, packed.sizes[i]);
      at += packed.sizes[i];
    }
    try {
      writeRow(row, packed);
    } catch (const std::exception&) {
      std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      failedMark_ = batch.marks[r];
      failed_.store(true, std::memory_order_release);
      break;
    }
  }
  insertNanoseconds_ +=
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
}

void InsertThread::writeRow(const TrackRow& row, const RowBatch::Row& packed) {
  insert_.bindText(1, row.id);
  insert_.bindText(2, row.artist);
  insert_.bindText(3, row.composer);
  insert_.bindText(4, row.album);
  insert_.bindText(5, row.title);
  insert_.bindInteger(6, packed.trackNumber + 10000);
  insert_.bindInteger(7, 0);
  if (packed.duration.text.empty())
    insert_.bindInteger(8, packed.duration.whole);
  else
    insert_.bindText(8, packed.duration.text);
  insert_.bindText(9, row.comment);
  insert_.bindText(10, row.genre);
  insert_.bindText(11, row.year);
  insert_.bindText(12, row.filepath);
  insert_.bindText(13, row.persistentid);
  insert_.bindText(14, row.playlists);
  insert_.run();
}

RowWriter::RowWriter(SQLite::Database& database, FormatSegment& program, QString& mark,
                     SizedInOutReductionHook trailers)
    : insert_(database), program_(program), mark_(mark) {
  if (trailers) reader_.emplace(std::move(trailers));
  inserter_.emplace(insert_);
  open_ = inserter_->emptyBatch();
}

RowWriter::~RowWriter() = default;

void RowWriter::add(const TrackRow& row, const QString& location) {
  const bool needsReduction = reader_ && row.libraryLength > 0;
  RowBatch& batch = *open_;
  batch.add(row, mark_);
  if (needsReduction) {
    waiting_.push_back({&batch, batch.rows.size() - 1, row.libraryLength, location});
    ++batch.unresolved;
    reader_->submit(location, row.fileSize);
    ++times_.trailers;
  } else {
    batch.rows.back().duration = durationWithoutProperties(row.libraryLength);
  }
  if (batch.full()) {
    filled_.push_back(std::move(open_));
    open_ = inserter_->emptyBatch();
  }
  // Rows wait for their files only as long as the workers need; a long queue is
  // written down to a few hundred at once.
  while (!waiting_.empty() && reader_->oldestDone()) resolveOldest();
  while (waiting_.size() > kMaxWaiting) resolveOldest();
  handResolved();
}

void RowWriter::flush() {
  while (!waiting_.empty()) resolveOldest();
  if (!open_->rows.empty()) {
    filled_.push_back(std::move(open_));
    open_ = inserter_->emptyBatch();
  }
  handResolved();
  inserter_->drain(mark_, times_.insertWait);
}

void RowWriter::writeSilenceRow(std::string_view filepath) {
  insert_.bindInteger(8, 5);
  insert_.bindText(1, kSilenceIdText);
  insert_.bindText(2, "Quillstone");
  insert_.bindText(5, "Break");
  insert_.bindText(4, "");
  insert_.bindText(12, filepath);
  insert_.bindInteger(7, 0);
  // The silence row sets no other column: they stay NULL.
  const auto start = std::chrono::steady_clock::now();
  insert_.run();
  times_.inserts += MillisecondsSince(start);
}

LoadPhaseTimes RowWriter::times() const {
  LoadPhaseTimes result = times_;
  if (reader_) result.trailerRead = reader_->readTime();
  result.inserts += inserter_->insertTime();
  return result;
}

// The playing length with the program's overlap, when track properties are not read.
// A length that reads its properties never comes here, so with a reader it is the
// library's own.
Duration RowWriter::durationWithoutProperties(qint64 libraryLength) const {
  if (libraryLength <= 0) return {};
  if (reader_) return {libraryLength, {}};
  const double length = double(libraryLength) - 1000.0 * program_.overlap;
  if (length == std::trunc(length) && std::abs(length) < 1e15) return {qint64(length), {}};
  return {0, QString::number(length, 'g', 15).toStdString()};
}

// A file whose properties could not be read ends the load through its exception path.
void RowWriter::resolveOldest() {
  const Waiting waiting = waiting_.front();
  std::string failure;
  const InOutReduction reduction = reader_->takeOldest(times_.trailerWait, failure);
  if (!reduction)
    throw std::runtime_error("the track properties of " + waiting.location.toStdString() +
                             " could not be read" + (failure.empty() ? "" : ": " + failure));
  waiting.batch->rows[waiting.row].duration.whole =
      waiting.libraryLength - reduction(program_, waiting.libraryLength);
  --waiting.batch->unresolved;
  waiting_.pop_front();
}

// Hands over the full batches from the oldest on, up to the first with a row still
// waiting, so that the rows keep their order.
void RowWriter::handResolved() {
  while (!filled_.empty() && filled_.front()->unresolved == 0) {
    inserter_->hand(std::move(filled_.front()), mark_, times_.insertWait);
    filled_.pop_front();
  }
}

}  // namespace Library
