#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "voicework/Voicework.h"

// The search thread of the voicework library: reads the whole table on one connection of
// its own with one prepared statement, sorts the rows by `column` and makes the list's
// rows. They reach the main thread by the thread's queued `finished`. A search asked for
// while one runs stops the running one and starts when it has ended, so only the newest
// result is handed over. The rows read last are kept while the table's data_version and
// file are unchanged: a new sort of them reads nothing.
class Plibsearch : public QThread {
  Q_OBJECT
 public:
  // The sort column (0 ramp, 1 length, 2 artist-title, 3 artist, 4 album, 5 genre,
  // 6 year, 7 label; others keep the table's order) and direction (-1 descending, else
  // ascending; 0 is stored back as 1 by a run). Set only while no run is going on.
  int column = 2;
  int colsortDir = 1;
  // A stop request of the main thread, checked before each row.
  std::atomic<bool> InterruptSearch{false};

  Plibsearch();
  ~Plibsearch() override;

  // Starts a run on the database file at `databasePath`, or, when one runs, stops it and
  // starts the new one once it has ended. Never waits.
  void Search(const QString& databasePath);
  // The run going on or about to start hands its rows over only once `listing` has
  // ended: the listing of the voice folder that the coverage scan after the transfer
  // takes. The run marks its rows by it, so that the scan need not. None: no wait.
  void handOverAfter(Voicework::VoiceListing listing);
  // Whether a run is going on, waiting to start, or its result waits to be taken.
  bool searching() const;
  // Stops a run and waits for it; nothing of it is handed over.
  void stopAndWait();
  // Waits for a run to end, then closes the connection and forgets the kept rows (the
  // database is about to be remade).
  void forgetTable();

  // How many times a run has read the table (tests and benchmarks).
  int tableReads() const { return tableReads_; }
  // Where the last run's time went, in milliseconds (benchmarks): the table read (none for
  // rows kept), the sort, the wait for the voice folder's listing and the marking by it.
  // Read once the run has ended.
  struct Phases {
    double read = 0, sort = 0, listing = 0, marking = 0;
  };
  Phases lastPhases() const { return phases_; }

 signals:
  // The main thread has taken a result into the list's queue (rows, or clearList).
  void resultTaken();

 protected:
  void run() override;

 private:
  struct Table;
  struct Result;
  void finishedOnMainThread();
  // The kept table, read anew unless its rows are those of the file as it is now; false
  // when the file cannot be read or the run was stopped.
  bool readIfChanged();
  // The result's rows: the kept rows in the run's order.
  bool makeResult(Result& result);

  QString path_;
  QString nextPath_;
  bool restartPending_ = false;
  bool awaitingHandOver_ = false;
  bool discardResult_ = false;
  // Copies for the run (the thread never reads the main thread's globals).
  QStringList labelNames_;
  QMap<int, QRgb> colours_;
  quint64 generation_ = 0;
  int runColumn_ = 2;
  int runDirection_ = 1;
  // The connection and the rows it read last; the run thread's alone while it runs.
  std::unique_ptr<Table> table_;
  std::mutex handOverMutex_;
  Voicework::VoiceListing handOverAfter_;
  // The run's outcome, taken by the main thread once the thread has finished.
  std::unique_ptr<Result> result_;
  std::atomic<int> tableReads_{0};
  Phases phases_;
};

namespace Voicework {

// The file of the voicework database.
QString DatabasePath();
// The database is being remade: the search forgets the rows it kept of the old one.
void DatabaseRemade();
// A fresh search of the table (the import's last step): never waits.
void PerformLibSearch();
// Whether the search thread is running (or about to run again).
bool SearchRunning();
// The table was changed on the main thread: a search going on read it before, so it is
// asked again.
void TableChanged();
// The list heading pressed: the new sort column and direction (-1, 0 or 1), and a new
// search when the list has rows.
void SortBy(int column, int direction);

// Lengths and ramp points as the list shows them: "m:ss.t" ("h:mm:ss.t" from an hour)
// and "s.t" ("m:ss.t" from a minute).
QString secsToMins(double seconds);
QString secsToMinsTT(double seconds);

}  // namespace Voicework

namespace SearchMod {

// Moves the search's result (or the queued rows) into the list's rows (one replacement)
// and runs the coverage scan when no search or import is running.
void PopulateLibCellsFromSearch();
// The search's rows, the list as it is to be shown, ahead of any row queued in LibCell:
// the next transfer takes them whole. `marks` is each row's coverage when the search
// marked them, and `coverage` tells by which listing.
void OfferRows(Voicework::OrderedRows rows, std::vector<Voicework::Coverage> marks = {},
               std::optional<Voicework::RowCoverage> coverage = std::nullopt);
// One queued row as the list shows it.
Voicework::ListRow RowOf(const LibraryCells& cells);
// The library-search timer's tick: the transfer when start-up has finished, no transfer
// runs and the search thread has finished.
void LibSearchTimerAction();

}  // namespace SearchMod
