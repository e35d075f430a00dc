#include "library/LoadFrame.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "library/LibraryLoad.h"
#include "library/PlaylistList.h"
#include "library/SchedulingDatabase.h"
#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

namespace Library {

namespace {

InOutReductionHook& inOutReductionHook() {
  static InOutReductionHook hook;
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
  explicit ReductionReader(InOutReductionHook hook) : hook_(std::move(hook)) {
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

  void submit(const QString& url) {
    if (batches_.empty() || batches_.back()->published || batches_.back()->urls.size() >= kBatch)
      batches_.push_back(std::make_unique<Batch>());
    Batch& batch = *batches_.back();
    batch.urls.push_back(url);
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
          result = hook_(batch->urls[i], true);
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

  InOutReductionHook hook_;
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

// The rows of one load on their way into the table.
class RowWriter {
 public:
  RowWriter(SQLite::Database& database, FormatSegment& program)
      : insert_(database), program_(program) {
    if (Module1::GetTrackProperties && inOutReductionHook()) reader_.emplace(inOutReductionHook());
  }

  void add(const TrackRow& row, const QString& location) {
    const bool needsReduction = reader_ && row.libraryLength > 0;
    if (!needsReduction && waiting_.empty()) {
      write(row, durationWithoutProperties(row.libraryLength));
      return;
    }
    Waiting& waiting = waiting_.emplace_back();
    waiting.row = row;
    waiting.reduced = needsReduction;
    copyTexts(waiting);
    if (needsReduction) {
      reader_->submit(location);
      ++times_.trailers;
    }
    // Rows wait for their files only as long as the workers need; a long queue is
    // written down to a few hundred at once.
    while (!waiting_.empty() && (!waiting_.front().reduced || reader_->oldestDone())) writeOldest();
    while (waiting_.size() > kMaxWaiting) writeOldest();
  }

  void flush() {
    while (!waiting_.empty()) writeOldest();
  }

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
    return result;
  }

 private:
  static constexpr size_t kMaxWaiting = 4096;
  static constexpr std::string_view kSilenceIdText = "9999999";

  struct Waiting {
    TrackRow row;
    bool reduced = false;
    std::string texts;  // the row's texts when they had to be copied
  };

  static void copyTexts(Waiting& waiting) {
    TrackRow& row = waiting.row;
    std::string_view* views[] = {&row.id,       &row.artist,       &row.composer, &row.album,
                                 &row.title,    &row.comment,      &row.genre,    &row.year,
                                 &row.filepath, &row.persistentid, &row.playlists};
    size_t size = 0;
    for (const std::string_view* view : views) size += view->size();
    waiting.texts.reserve(size);
    for (const std::string_view* view : views) waiting.texts += *view;
    size_t at = 0;
    for (std::string_view* view : views) {
      const size_t length = view->size();
      *view = std::string_view(waiting.texts).substr(at, length);
      at += length;
    }
  }

  // The playing length with the program's overlap, when track properties are not read.
  struct Duration {
    qint64 whole = 0;
    std::string text;  // set for a length that is no whole number
  };
  Duration durationWithoutProperties(qint64 libraryLength) const {
    if (libraryLength <= 0) return {};
    if (Module1::GetTrackProperties && inOutReductionHook()) return {libraryLength, {}};
    const double length = double(libraryLength) - 1000.0 * program_.overlap;
    if (length == std::trunc(length) && std::abs(length) < 1e15) return {qint64(length), {}};
    return {0, QString::number(length, 'g', 15).toStdString()};
  }

  void writeOldest() {
    Waiting& waiting = waiting_.front();
    Duration duration;
    if (waiting.reduced) {
      const InOutReduction reduction = reader_->takeOldest(times_.trailerWait);
      if (!reduction) throw std::runtime_error("the track properties could not be read");
      duration.whole = waiting.row.libraryLength - reduction(program_);
    } else {
      duration = durationWithoutProperties(waiting.row.libraryLength);
    }
    write(waiting.row, duration);
    waiting_.pop_front();
  }

  void write(const TrackRow& row, const Duration& duration) {
    insert_.bindText(1, row.id);
    insert_.bindText(2, row.artist);
    insert_.bindText(3, row.composer);
    insert_.bindText(4, row.album);
    insert_.bindText(5, row.title);
    insert_.bindInteger(6, row.trackNumber + 10000);
    insert_.bindInteger(7, 0);
    if (duration.text.empty())
      insert_.bindInteger(8, duration.whole);
    else
      insert_.bindText(8, duration.text);
    insert_.bindText(9, row.comment);
    insert_.bindText(10, row.genre);
    insert_.bindText(11, row.year);
    insert_.bindText(12, row.filepath);
    insert_.bindText(13, row.persistentid);
    insert_.bindText(14, row.playlists);
    const auto start = std::chrono::steady_clock::now();
    insert_.run();
    times_.inserts += msSince(start);
  }

  RowInsert insert_;
  FormatSegment& program_;
  std::optional<ReductionReader> reader_;
  std::deque<Waiting> waiting_;
  LoadPhaseTimes times_;
};

void setInOutReductionHook(InOutReductionHook hook) { inOutReductionHook() = std::move(hook); }
void setStartPlaylistHook(StartPlaylistHook hook) { startPlaylistHook() = std::move(hook); }

QString SilenceTrackURL() {
  const QString executableFolder =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  const QString path =
      QDir::cleanPath(executableFolder + QStringLiteral("/../Resources/silence.aif"));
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
  Module1::OpenDatabase();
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
  writer_ = std::make_unique<RowWriter>(database, program);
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
  writer_->writeSilenceRow(keep(SilenceTrackURL()));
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
    idTotal_ += container.ids.size();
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
  program.retrying = QStringLiteral("NoXML");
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
