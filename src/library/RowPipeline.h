#pragma once

#include <QString>
#include <QThread>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/LibraryLoad.h"
#include "library/LoadFrame.h"
#include "library/TrailerReader.h"

namespace SQLite {
class Database;
}
struct sqlite3;
struct sqlite3_stmt;
class FormatSegment;

// The rows of a load on their way into the table `library`: a row writer that gathers
// them in batches, an insert thread that writes the batches, and the insert statement.
namespace Library {

// The insert statement of the rows, driven through SQLite itself so that texts are bound
// as the views they are, without a copy. Each call throws SQLite::Exception when SQLite
// refuses it.
class RowInsert {
 public:
  explicit RowInsert(SQLite::Database& database);
  ~RowInsert();
  RowInsert(const RowInsert&) = delete;
  RowInsert& operator=(const RowInsert&) = delete;

  // The texts stay bound as views until run() returns.
  void bindText(int index, std::string_view text);
  void bindInteger(int index, qint64 value);
  void bindNull(int index);
  // Inserts the row, then clears every binding.
  void run();

 private:
  void check(int result) const;
  sqlite3* handle_;
  sqlite3_stmt* statement_ = nullptr;
};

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

  void add(TrackRow row, const QString& mark);
  bool full() const { return rows.size() >= kRows; }
  void clear();

  std::string texts;
  std::vector<Row> rows;
  std::vector<QString> marks;  // the load's step mark when each row was added
  size_t unresolved = 0;       // rows still waiting for their track properties
};

// Writes batches of rows into the table on a worker thread of its own (for the load), in the order
// they are handed over, so that the inserts go on while the load reads the next tracks; the batches
// come back for the load to fill again. The load uses the connection again only after drain(). The
// first failing insert ends the writing; the load gets its exception, and the step mark of its row,
// at the next hand-over or at drain().
class InsertThread {
 public:
  explicit InsertThread(RowInsert& insert);
  ~InsertThread();
  InsertThread(const InsertThread&) = delete;
  InsertThread& operator=(const InsertThread&) = delete;

  // An empty batch, one the thread has written when there is one.
  std::unique_ptr<RowBatch> emptyBatch();
  // Queues a batch; waits while the queue is full, adding the wait to `waited`.
  void hand(std::unique_ptr<RowBatch> batch, QString& mark, double& waited);
  // Waits until every batch handed over is in the table.
  void drain(QString& mark, double& waited);
  double insertTime() const { return double(insertNanoseconds_.load()) / 1e6; }

 private:
  // Batches that may wait for the writer: a load that reads faster than rows are
  // written holds a few MB of them at most.
  static constexpr size_t kMaxQueued = 64;

  void throwFailure(QString& mark);
  void work();
  void write(const RowBatch& batch);
  void writeRow(const TrackRow& row, const RowBatch::Row& packed);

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
  std::unique_ptr<QThread> thread_;
};

// The rows of one load on their way into the table: each is copied into a batch as it
// comes; a row whose length needs the file's track properties waits there for them
// (read on worker threads meanwhile), and a batch goes to the insert thread once every
// row in it has its length, so rows are written in the order they came. With an empty
// `trailers` hook no track properties are read.
class RowWriter {
 public:
  RowWriter(SQLite::Database& database, FormatSegment& program, QString& mark,
            SizedInOutReductionHook trailers);
  ~RowWriter();
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  void add(const TrackRow& row, const QString& location);
  // Gives every row still waiting its track properties, and waits until every row is in
  // the table.
  void flush();
  // After flush(): the connection is the caller's again.
  void writeSilenceRow(std::string_view filepath);
  LoadPhaseTimes times() const;

 private:
  static constexpr size_t kMaxWaiting = 4096;

  struct Waiting {
    RowBatch* batch;
    size_t row;
    qint64 libraryLength;
    QString location;  // the file, named when its properties cannot be read
  };

  Duration durationWithoutProperties(qint64 libraryLength) const;
  void resolveOldest();
  void handResolved();

  RowInsert insert_;
  FormatSegment& program_;
  QString& mark_;
  std::optional<TrailerReader> reader_;
  std::deque<Waiting> waiting_;     // rows waiting for their track properties, oldest first
  std::unique_ptr<RowBatch> open_;  // the batch being filled
  std::deque<std::unique_ptr<RowBatch>> filled_;  // full batches, oldest first
  LoadPhaseTimes times_;
  // Declared last, so that its thread stops before the batches and the statement go.
  std::optional<InsertThread> inserter_;
};

}  // namespace Library
