#include "library/LoadFrame.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QUrl>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "library/LibraryLoad.h"
#include "library/PlaylistList.h"
#include "library/SchedulingDatabase.h"
#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

namespace Library {

namespace {

// True when the exception being handled is SQLite's, for a full disk (a row that did not
// fit).
bool diskFullBeingHandled() {
  try {
    if (const std::exception_ptr thrown = std::current_exception()) std::rethrow_exception(thrown);
  } catch (const SQLite::Exception& error) {
    return Module1::IsFullDiskError(Module1::db.get(), error.getErrorCode());
  } catch (...) {
  }
  return false;
}

SizedInOutReductionHook& inOutReductionHook() {
  static SizedInOutReductionHook hook;
  return hook;
}

StartPlaylistHook& startPlaylistHook() {
  static StartPlaylistHook hook;
  return hook;
}

LoadPhaseTimes& lastTimes() {
  static LoadPhaseTimes times;
  return times;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The insert statement of the rows, driven through SQLite itself so that texts are bound
// as the views they are, without a copy.
class RowInsert {
 public:
  explicit RowInsert(SQLite::Database& database) : handle_(database.getHandle()) {
    check(sqlite3_prepare_v2(
        handle_,
        "insert into library (id, artist, composer, album, title, tracknumber, tone, duration, "
        "comment, genre, year, filepath, persistentid, playlists) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &statement_, nullptr));
  }
  ~RowInsert() { sqlite3_finalize(statement_); }
  RowInsert(const RowInsert&) = delete;
  RowInsert& operator=(const RowInsert&) = delete;

  // An empty text is bound as '', never as NULL.
  void bindText(int index, std::string_view text) {
    check(sqlite3_bind_text(statement_, index, text.empty() ? "" : text.data(), int(text.size()),
                            SQLITE_STATIC));
  }
  // The column's affinity stores a whole number as the text of it would be stored.
  void bindInteger(int index, qint64 value) { check(sqlite3_bind_int64(statement_, index, value)); }
  void bindNull(int index) { check(sqlite3_bind_null(statement_, index)); }
  void run() {
    const int stepped = sqlite3_step(statement_);
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    if (stepped != SQLITE_DONE) throw SQLite::Exception(handle_, stepped);
  }

 private:
  void check(int result) const {
    if (result != SQLITE_OK) throw SQLite::Exception(handle_, result);
  }
  sqlite3* handle_;
  sqlite3_stmt* statement_ = nullptr;
};

// Reads the track properties of many files on a few worker threads, in the order asked;
// the load takes each result on the main thread in that order. Files are handed over in
// batches, each read by one worker, so the load and the workers meet once a batch and
// not once a file; each result is published on its own, so the load takes it at once.
class ReductionReader {
 public:
  explicit ReductionReader(SizedInOutReductionHook hook) : hook_(std::move(hook)) {
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned count = std::clamp(cores, 2u, 4u);
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
  }
  ~ReductionReader() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void submit(const QString& url, qint64 fileSize) {
    if (batches_.empty() || batches_.back()->published || batches_.back()->urls.size() >= kBatch)
      batches_.push_back(std::make_unique<Batch>());
    Batch& batch = *batches_.back();
    batch.urls.push_back(url);
    batch.sizes.push_back(fileSize);
    if (batch.urls.size() == kBatch) publish(batch);
  }
  bool oldestDone() const {
    const Batch& batch = *batches_.front();
    return batch.published && batch.finished[taken_].load(std::memory_order_acquire);
  }
  // The oldest job's result; waits for it.
  InOutReduction takeOldest(double& waited) {
    Batch& batch = *batches_.front();
    if (!batch.published) publish(batch);
    std::atomic<bool>& finished = batch.finished[taken_];
    if (!finished.load(std::memory_order_acquire)) {
      const auto start = std::chrono::steady_clock::now();
      std::unique_lock lock(mutex_);
      loadWaits_.store(true);
      done_.wait(lock, [&] { return finished.load(); });
      loadWaits_.store(false);
      waited += msSince(start);
    }
    InOutReduction result = std::move(batch.results[taken_]);
    if (++taken_ == batch.urls.size()) {
      batches_.pop_front();
      taken_ = 0;
    }
    return result;
  }
  double readTime() const { return double(readNanoseconds_.load()) / 1e6; }

 private:
  static constexpr size_t kBatch = 64;

  struct Batch {
    std::vector<QString> urls;
    std::vector<qint64> sizes;
    std::vector<InOutReduction> results;
    std::unique_ptr<std::atomic<bool>[]> finished;
    bool published = false;  // handed to the workers; from then on only they fill it
  };

  void publish(Batch& batch) {
    batch.results.resize(batch.urls.size());
    batch.finished = std::make_unique<std::atomic<bool>[]>(batch.urls.size());
    batch.published = true;
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(&batch);
    }
    wake_.notify_one();
  }

  void work() {
    while (true) {
      Batch* batch;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_) return;
        batch = pending_.front();
        pending_.pop_front();
      }
      // The load frees a batch once it took its last result, so the batch is not touched
      // after that result is published.
      const size_t count = batch->urls.size();
      const auto start = std::chrono::steady_clock::now();
      for (size_t i = 0; i < count; ++i) {
        InOutReduction result;
        try {
          result = hook_(batch->urls[i], true, batch->sizes[i]);
        } catch (...) {
        }
        batch->results[i] = std::move(result);
        if (i + 1 == count)
          readNanoseconds_ += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
        batch->finished[i].store(true);
        if (loadWaits_.load()) {
          std::lock_guard lock(mutex_);
          done_.notify_all();
        }
      }
    }
  }

  SizedInOutReductionHook hook_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // The load's side: the batches whose results are still to be taken, oldest first, and
  // how many of the oldest one's it took.
  std::deque<std::unique_ptr<Batch>> batches_;
  size_t taken_ = 0;
  std::deque<Batch*> pending_;  // published batches that no worker took yet
  bool stopping_ = false;
  std::atomic<bool> loadWaits_ = false;  // the load waits for a result
  std::atomic<qint64> readNanoseconds_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace

namespace {

std::array<std::string_view*, 11> textsOf(TrackRow& row) {
  return {&row.id,    &row.artist, &row.composer, &row.album,        &row.title,    &row.comment,
          &row.genre, &row.year,   &row.filepath, &row.persistentid, &row.playlists};
}

// The playing length that goes into the row's duration.
struct Duration {
  qint64 whole = 0;
  std::string text;  // set for a length that is no whole number
};

// Rows on their way to the insert thread, their texts copied end to end into one
// buffer that is used again by later batches: no allocation per row, and nothing that
// one thread allocates is freed by the other.
struct RowBatch {
  static constexpr size_t kRows = 64;

  struct Row {
    std::array<quint32, 11> sizes{};  // of the texts, in the order of textsOf
    qint64 trackNumber = 0;
    Duration duration;
  };

  void add(TrackRow row, const QString& mark) {
    Row& packed = rows.emplace_back();
    const auto views = textsOf(row);
    for (size_t i = 0; i < views.size(); ++i) {
      texts += *views[i];
      packed.sizes[i] = quint32(views[i]->size());
    }
    packed.trackNumber = row.trackNumber;
    marks.push_back(mark);
  }
  bool full() const { return rows.size() >= kRows; }
  void clear() {
    texts.clear();
    rows.clear();
    marks.clear();
    unresolved = 0;
  }

  std::string texts;
  std::vector<Row> rows;
  std::vector<QString> marks;  // the load's step mark when each row was added
  size_t unresolved = 0;       // rows still waiting for their track properties
};

// Writes batches of rows into the table on a thread of its own, in the order they are
// handed over, so that the inserts go on while the load reads the next tracks; the
// batches come back for the load to fill again. The load uses the connection again only
// after drain(). The first failing insert ends the writing; the load gets its
// exception, and the step mark of its row, at the next hand-over or at drain().
class InsertThread {
 public:
  explicit InsertThread(RowInsert& insert) : insert_(insert) {
    thread_ = std::thread([this] { work(); });
  }
  ~InsertThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  InsertThread(const InsertThread&) = delete;
  InsertThread& operator=(const InsertThread&) = delete;

  // An empty batch, one the thread has written when there is one.
  std::unique_ptr<RowBatch> emptyBatch() {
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

  void hand(std::unique_ptr<RowBatch> batch, QString& mark, double& waited) {
    throwFailure(mark);
    {
      std::unique_lock lock(mutex_);
      if (queue_.size() >= kMaxQueued) {
        const auto start = std::chrono::steady_clock::now();
        idle_.wait(lock, [this] { return queue_.size() < kMaxQueued; });
        waited += msSince(start);
      }
      queue_.push_back(std::move(batch));
    }
    wake_.notify_one();
  }

  // Waits until every batch handed over is in the table.
  void drain(QString& mark, double& waited) {
    const auto start = std::chrono::steady_clock::now();
    {
      std::unique_lock lock(mutex_);
      idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }
    waited += msSince(start);
    throwFailure(mark);
  }

  double insertTime() const { return double(insertNanoseconds_.load()) / 1e6; }

 private:
  // Batches that may wait for the writer: a load that reads faster than rows are
  // written holds a few MB of them at most.
  static constexpr size_t kMaxQueued = 64;

  void throwFailure(QString& mark) {
    if (!failed_.load(std::memory_order_acquire)) return;
    std::exception_ptr failure;
    {
      std::lock_guard lock(mutex_);
      failure = std::exchange(failure_, nullptr);
      mark = failedMark_;
    }
    if (failure) std::rethrow_exception(failure);
  }

  void work() {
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
      if (!failed_.load(std::memory_order_relaxed)) write(*batch);
    }
  }

  void write(const RowBatch& batch) {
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
      } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        failedMark_ = batch.marks[r];
        failed_.store(true, std::memory_order_release);
        break;
      }
    }
    insertNanoseconds_ += std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
  }

  void writeRow(const TrackRow& row, const RowBatch::Row& packed) {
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

  RowInsert& insert_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::unique_ptr<RowBatch>> queue_;
  std::vector<std::unique_ptr<RowBatch>> spare_;  // written batches, for the load to fill
  bool busy_ = false;                             // the thread writes a batch
  bool stopping_ = false;
  std::atomic<bool> failed_ = false;
  std::exception_ptr failure_;
  QString failedMark_;
  std::atomic<qint64> insertNanoseconds_ = 0;
  std::thread thread_;
};

}  // namespace

// The rows of one load on their way into the table: each is copied into a batch as it
// comes; a row whose length needs the file's track properties waits there for them
// (read on worker threads meanwhile), and a batch goes to the insert thread once every
// row in it has its length, so rows are written in the order they came.
class RowWriter {
 public:
  RowWriter(SQLite::Database& database, FormatSegment& program, QString& mark)
      : insert_(database), program_(program), mark_(mark) {
    if (Module1::GetTrackProperties && inOutReductionHook()) reader_.emplace(inOutReductionHook());
    inserter_.emplace(insert_);
    open_ = inserter_->emptyBatch();
  }

  void add(const TrackRow& row, const QString& location) {
    const bool needsReduction = reader_ && row.libraryLength > 0;
    RowBatch& batch = *open_;
    batch.add(row, mark_);
    if (needsReduction) {
      waiting_.push_back({&batch, batch.rows.size() - 1, row.libraryLength});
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

  // Gives every row still waiting its track properties, and waits until every row is in
  // the table.
  void flush() {
    while (!waiting_.empty()) resolveOldest();
    if (!open_->rows.empty()) {
      filled_.push_back(std::move(open_));
      open_ = inserter_->emptyBatch();
    }
    handResolved();
    inserter_->drain(mark_, times_.insertWait);
  }

  // After flush(): the connection is the caller's again.
  void writeSilenceRow(std::string_view filepath) {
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
    times_.inserts += msSince(start);
  }

  LoadPhaseTimes times() {
    LoadPhaseTimes result = times_;
    if (reader_) result.trailerRead = reader_->readTime();
    result.inserts += inserter_->insertTime();
    return result;
  }

 private:
  static constexpr size_t kMaxWaiting = 4096;
  static constexpr std::string_view kSilenceIdText = "9999999";

  struct Waiting {
    RowBatch* batch;
    size_t row;
    qint64 libraryLength;
  };

  // The playing length with the program's overlap, when track properties are not read.
  Duration durationWithoutProperties(qint64 libraryLength) const {
    if (libraryLength <= 0) return {};
    if (Module1::GetTrackProperties && inOutReductionHook()) return {libraryLength, {}};
    const double length = double(libraryLength) - 1000.0 * program_.overlap;
    if (length == std::trunc(length) && std::abs(length) < 1e15) return {qint64(length), {}};
    return {0, QString::number(length, 'g', 15).toStdString()};
  }

  void resolveOldest() {
    const Waiting waiting = waiting_.front();
    const InOutReduction reduction = reader_->takeOldest(times_.trailerWait);
    if (!reduction) throw std::runtime_error("the track properties could not be read");
    waiting.batch->rows[waiting.row].duration.whole =
        waiting.libraryLength - reduction(program_, waiting.libraryLength);
    --waiting.batch->unresolved;
    waiting_.pop_front();
  }

  void handResolved() {
    while (!filled_.empty() && filled_.front()->unresolved == 0) {
      inserter_->hand(std::move(filled_.front()), mark_, times_.insertWait);
      filled_.pop_front();
    }
  }

  RowInsert insert_;
  FormatSegment& program_;
  QString& mark_;
  std::optional<ReductionReader> reader_;
  std::deque<Waiting> waiting_;     // rows waiting for their track properties, oldest first
  std::unique_ptr<RowBatch> open_;  // the batch being filled
  std::deque<std::unique_ptr<RowBatch>> filled_;  // full batches, oldest first
  LoadPhaseTimes times_;
  // Declared last, so that its thread stops before the batches and the statement go.
  std::optional<InsertThread> inserter_;
};

void setInOutReductionHook(InOutReductionHook hook) {
  if (!hook) {
    inOutReductionHook() = {};
    return;
  }
  inOutReductionHook() = [hook = std::move(hook)](const QString& url, bool useOverlap, qint64) {
    return hook(url, useOverlap);
  };
}
void setSizedInOutReductionHook(SizedInOutReductionHook hook) {
  inOutReductionHook() = std::move(hook);
}
void setStartPlaylistHook(StartPlaylistHook hook) { startPlaylistHook() = std::move(hook); }

QString SilenceTrackURL() {
  const QString path = platform::Folders::resource(QStringLiteral("silence.aif"));
  return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

QString formatCount(qint64 count) { return platform::systemLocale().toString(count); }

void ContainerIndex::add(const QString& id, int container) {
  QList<int>& list = holders_[key(id)];
  if (list.isEmpty() || list.last() != container) list.append(container);
}

QString ContainerIndex::playlistsValue(const FormatSegment& program, const QString& id) const {
  static const QString separator = QStringLiteral("|+|");
  QString value = separator;
  for (int container : holders_.value(key(id)))
    value += program.PlaylistContents[size_t(container)].name + separator;
  return value;
}

void ContainerIndex::dropEverywhere(const FormatSegment& program, const QString& id) {
  const auto found = holders_.constFind(key(id));
  if (found == holders_.constEnd()) return;
  dropped_.insert(found.key(), program.PlaylistContents.size());
  holders_.erase(found);
}

void ContainerIndex::removeDropped(FormatSegment& program, size_t first) const {
  if (dropped_.isEmpty()) return;
  for (size_t c = first; c < program.PlaylistContents.size(); ++c)
    program.PlaylistContents[c].ids.removeIf(
        [&](const QString& held) { return dropped_.value(key(held), 0) > c; });
}

LoadFrame::LoadFrame(FormatSegment& program, Road road) : program(program), road_(road) {
  lastTimes() = {};
  started_ = std::chrono::steady_clock::now();
}

LoadFrame::~LoadFrame() { lastTimes().total = msSince(started_); }

bool LoadFrame::prepareDatabase() {
  mark = QStringLiteral("about to open database");
  platform::DoEvents();
  if (Module1::OpenDatabase().diskFull) program.retrying = Module1::kDiskFullMark;
  mark = QStringLiteral("opened database okay");
  platform::DoEvents();
  Module1::GetPlayLists(false);
  mark = QStringLiteral("got playlists okay");
  if (!Module1::db) return false;
  mark = QStringLiteral("database is not nil");
  mark = QStringLiteral("reccord created");
  return true;
}

void LoadFrame::logPlaylistSource(const QString& line) const {
  const QStringList& wanted = program.PlaylistsInScript;
  if (wanted.size() == 1 &&
      wanted.first().compare(store::kBreakPlaylistName, Qt::CaseInsensitive) == 0)
    return;
  LogHook::LogIt(line);
}

void LoadFrame::resolveRotatedPlaylist() {
  mark = QStringLiteral("Just before figuring playlists in script");
  for (QString& entry : program.PlaylistsInScript) {
    if (entry.compare(kRotatedName, Qt::CaseInsensitive) != 0) continue;
    // A retry keeps the playlist of the first attempt, so the rotation moves once a build.
    if (program.retrying.isEmpty() && startPlaylistHook())
      program.rotatedPlaylist = startPlaylistHook()(program, false);
    if (road_ == Road::MusicFramework)
      LogHook::LogIt(QStringLiteral("Rotated Playlist=") + program.rotatedPlaylist);
    entry = program.rotatedPlaylist;
  }
  wantedFolded_.clear();
  for (const QString& entry : program.PlaylistsInScript) wantedFolded_.insert(entry.toCaseFolded());
  mark = QStringLiteral("Got done setting rotated to proper playlist");
}

bool LoadFrame::isWanted(const QString& name) const {
  return wantedFolded_.contains(name.toCaseFolded());
}

void LoadFrame::logDuplicate(const QString& name) const {
  const QString head = QStringLiteral("Duplicate playlist found: ") + name;
  if (road_ == Road::LibraryXml) {
    LogHook::LogIt(head +
                   ". The actual playlist used below might not be the one you intended. Make "
                   "sure you only have unique playlists and playlist folders in iTunes.");
    LogHook::LogError(head +
                      ". Make sure you only have unique playlists and playlist folders in iTunes.");
  } else {
    LogHook::LogIt(head +
                   ". The actual playlist used below might not be the one you intended. Make "
                   "sure you only have unique playlists and playlist folders in Music and check "
                   "the TV app for duplicate playlists that would conflict with Music.");
    LogHook::LogError(head +
                      ". Make sure you only have unique playlists and playlist folders in Music "
                      "and check the TV app for duplicate playlists that would conflict with "
                      "Music.");
  }
}

PlaylistCont& LoadFrame::take(const QString& name) {
  taken_.insert(name);
  PlaylistCont container;
  container.name = name;
  program.PlaylistContents.push_back(std::move(container));
  return program.PlaylistContents.back();
}

void LoadFrame::takeBreak() {
  PlaylistCont& container = take(store::kBreakPlaylistName);
  container.ids = QStringList{kSilenceId};
  container.rawcount = 1;
  silenceUsed_ = true;
  ++trackEntries_;
}

std::string_view LoadFrame::keep(std::string text) { return kept_.emplace_back(std::move(text)); }

void LoadFrame::beginRows() {
  SQLite::Database& database = *Module1::db;
  // SQLite's default page cache of 2 MB: a larger one only makes the load slower where
  // each fresh page of memory costs a fault (8 MB took twice as long for the inserts).
  database.exec("PRAGMA cache_size = -2000");
  database.exec("BEGIN TRANSACTION");
  writer_ = std::make_unique<RowWriter>(database, program, mark);
}

void LoadFrame::addRow(const TrackRow& row, const QString& location) {
  if (!writer_) beginRows();
  writer_->add(row, location);
  ++trackEntries_;
}

void LoadFrame::flushRows() {
  if (writer_) writer_->flush();
}

void LoadFrame::finishRows() {
  if (!writer_) beginRows();
  writer_->flush();
  writer_->writeSilenceRow(keep(SilenceTrackURL().toStdString()));
  SQLite::Database& database = *Module1::db;
  database.exec("COMMIT TRANSACTION");
  LoadPhaseTimes& times = lastTimes();
  times = writer_->times();
  writer_.reset();
  const auto start = std::chrono::steady_clock::now();
  // Track selection reads rows by id, and its end-time windows by duration; both indexes
  // are quicker to build after the rows.
  database.exec("create index if not exists library_id on library(id)");
  database.exec("create index if not exists library_duration on library(duration)");
  times.index = msSince(start);
}

bool LoadFrame::countPlaylists(const QString& noPlaylists) {
  program.playlistsinScriptNUM = int(program.PlaylistContents.size());
  if (program.PlaylistContents.empty()) {
    LogHook::LogIt(noPlaylists.isEmpty() ? QStringLiteral("No usable playlists found in script")
                                         : noPlaylists);
    return false;
  }
  return true;
}

void LoadFrame::logPlayableCounts() {
  for (const PlaylistCont& container : program.PlaylistContents) {
    LogHook::LogIt(QStringLiteral("Playable track(s): ") + formatCount(container.ids.size()) +
                   " of " + formatCount(container.rawcount) + " total for playlist " +
                   container.name);
    // The XML road counts every identifier it collected, those of items without a track
    // entry too (dropped before this count): identifiers that gave no row are what sends
    // a retry to the XML's own Track IDs.
    idTotal_ += road_ == Road::LibraryXml ? container.rawcount : container.ids.size();
  }
}

void LoadFrame::logTrackEntries() const {
  const QString middle = road_ == Road::LibraryXml
                             ? QStringLiteral(" track entries found in XML for ")
                             : QStringLiteral(" track entries found for ");
  LogHook::LogIt(QStringLiteral("<time>") + formatCount(trackEntries_) + middle +
                 formatCount(qint64(program.PlaylistContents.size())) + " playlist(s)");
}

bool LoadFrame::result() {
  const qint64 P = qint64(program.PlaylistContents.size());
  const qint64 T = trackEntries_;
  const qint64 I = idTotal_;
  const bool S = silenceUsed_;
  if (road_ == Road::MusicFramework)
    mark = QStringLiteral("determine if only track is break silence");
  if (S && P == 1 && T == 1 && I == 1) {
    LogHook::LogIt(QStringLiteral("Only playlist used in script is •Break (silence)"));
    return true;
  }
  if (road_ == Road::MusicFramework)
    mark = QStringLiteral("determining if we found no tracks in the Library");
  if ((I >= 1 && T == 0) || (S && T == 1 && I >= 2)) {
    const QString text =
        road_ == Road::LibraryXml
            ? QStringLiteral(
                  "Found playlist data but unable to get matching track data from XML. "
                  "Will use XML for playlist data on retry")
            : QStringLiteral("Found playlist data but unable to get matching track data");
    LogHook::LogBoth(QStringLiteral("<time>") + text, text);
    program.retrying = QStringLiteral("noXMLTracks");
    return fail();
  }
  if (I == 0 || (S && I == 1 && P >= 2)) {
    LogHook::LogBoth(QStringLiteral("<time>No tracks found in playlists"),
                     QStringLiteral("No tracks found In playlists"));
    program.retrying = QStringLiteral("noXML");
    return fail();
  }
  return true;
}

bool LoadFrame::fail() {
  // The statement goes before its connection, and the readers stop with the load.
  writer_.reset();
  Module1::CloseDatabase();
  Module1::DeleteDatabases();
  return false;
}

bool LoadFrame::exception(const char* reason) {
  const QString text =
      road_ == Road::LibraryXml
          ? QStringLiteral("Exception: Failed to load iTunes xml. Failed at: ")
          : QStringLiteral("Exception: Failed to get Music Library API. Failed at: ");
  LogHook::LogBoth(QStringLiteral("<time>") + text + mark, text + mark);
  // What went wrong, beside where.
  if (reason && *reason) LogHook::LogBoth(QStringLiteral("Reason: ") + QString::fromUtf8(reason));
  program.retrying = diskFullBeingHandled() ? Module1::kDiskFullMark : QStringLiteral("NoXML");
  return fail();
}

LoadPhaseTimes LastLoadPhaseTimes() { return lastTimes(); }

}  // namespace Library

void FormatSegment::GetPlaylistsinScript() {
  PlaylistsInScript.clear();
  for (const QString& line : Script.split(u'\r')) {
    const QStringList fields = line.split(u'\t');
    for (int field : {5, 6}) {
      if (field >= fields.size()) break;
      const QString& name = fields[field];
      if (!name.isEmpty() && !PlaylistsInScript.contains(name, Qt::CaseInsensitive))
        PlaylistsInScript.append(name);
    }
  }
  playlistsinScriptNUM = int(PlaylistsInScript.size());
}
