#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "voicework/Voicework.h"

namespace Voicework {

// One row of the library table as an import writes it.
struct TableRow {
  QString filepath, artist, title, album, genre;
  std::optional<QString> year;  // none: NULL
  QString ramp;
  double length = 0;
  int color = 0;
  int tracknumber = 0;
  QString persid;
};

}  // namespace Voicework

// The search thread of the voicework library: reads the whole table on connections of
// its own (parts of it at once), sorts the rows by `column` and builds one LibraryCells per row.
// The result reaches the main thread when the run has finished; a new run asked for while one runs
// stops the running one at its next check and starts when it has finished, so only the
// newest complete result is handed over.
class Plibsearch : public QThread {
  Q_OBJECT
 public:
  // The sort column (0 ramp, 1 length, 2 artist-title, 3 artist, 4 album, 5 genre,
  // 6 year, 7 label; others keep the table's order) and direction (-1 descending, else
  // ascending; 0 is stored back as 1 by a run). Set only while no run is going on.
  int column = 2;
  int colsortDir = 1;
  // A stop request of the main thread, checked after each query and before each row.
  std::atomic<bool> InterruptSearch{false};

  Plibsearch();
  ~Plibsearch() override;

  // Starts a run on the database file at `databasePath`, or, when one runs, stops it and
  // starts the new one once it has ended. Never waits.
  void Search(const QString& databasePath);
  // The run going on or about to start hands its rows over only once `listing` has
  // ended: the listing of the voice folder that the coverage scan after the transfer
  // takes. The run marks its rows by it, so that the scan need neither wait for it nor
  // look the rows up on the main thread. None: no wait.
  void handOverAfter(Voicework::VoiceListing listing);
  // Whether a run is going on or waiting to start.
  bool searching() const;
  // Stops a run and waits for it; nothing of it is handed over.
  void stopAndWait();
  // Waits for a run to end, then closes the connection and forgets the rows it keeps
  // between runs (the database is about to be remade).
  void forgetTable();
  // The rows an import is about to write, asked on the main thread before it writes them:
  // the next run's rows are made of them meanwhile on threads of their own, taking the
  // rows the table will take as it has no constraint but one file per row. primeTable
  // passes them to the run, which takes them when the table took those very rows.
  void prepareTable(std::shared_ptr<const std::vector<Voicework::TableRow>> rows);
  // The rows an import has just written into the file at `databasePath`; `taken` holds
  // the indexes of those the table took, in its order. The next run uses them in place
  // of reading the table back, while the file is the one written and no other connection
  // has changed it since. Called on the main thread right after the import's last write.
  void primeTable(const QString& databasePath,
                  std::shared_ptr<const std::vector<Voicework::TableRow>> rows,
                  std::vector<std::uint32_t> taken);

  // Whether the rows kept between runs are those of the table in the file at
  // `databasePath` as it is now; asked on the main thread right before a write of its own,
  // which `rampStored` then tells. False while a run goes on.
  bool keptRowsCurrent(const QString& databasePath);
  // The main thread has just stored `seconds` as the ramp of the rows of `url`, the kept
  // rows being current before (`keptRowsCurrent`): the next run gives them the same
  // change on its thread and reads nothing anew.
  void rampStored(const QString& url, double seconds);

  // How many times a run has read the table (tests and benchmarks).
  int tableReads() const { return tableReads_; }
  // How many times a run has taken the rows made ahead of an import's write.
  int tablesMadeAhead() const { return tablesMadeAhead_; }

 signals:
  // The main thread has taken a result into SearchMod (rows, or clearList).
  void resultTaken();

 protected:
  void run() override;

 private:
  void finishedOnMainThread();
  struct KeptTable;
  struct Primed;
  struct Ahead;
  // Reads the whole table into `table`, as of the data_version `version` of its connection
  // (updated when another connection committed meanwhile); false when stopped.
  bool readTable(KeptTable& table, qint64& version);
  // The kept table made of the rows an import wrote (during the write, when those serve);
  // none when a text would not read back from the table as it was written (a NUL, a
  // broken surrogate pair).
  std::unique_ptr<KeptTable> tableOf(Primed& primed);

  QString path_;
  QString nextPath_;
  bool restartPending_ = false;
  bool awaitingHandOver_ = false;
  bool discardResult_ = false;
  // Copies for the run (the thread never reads the main thread's globals).
  QStringList labelNames_;
  QMap<int, QRgb> colours_;
  quint64 generation_ = 0;
  // The table as the last run read it; the run thread's alone while it runs.
  std::unique_ptr<KeptTable> table_;
  // What the last table read replaced, freed when its run ends.
  std::shared_ptr<void> formerRows_;
  std::mutex handOverMutex_;
  Voicework::VoiceListing handOverAfter_;
  // The rows of the last import, until a run takes them.
  std::mutex primedMutex_;
  std::unique_ptr<Primed> primed_;
  // The rows being made ahead of an import's write, until primeTable passes them on.
  std::shared_ptr<Ahead> ahead_;
  std::atomic<int> tableReads_{0};
  std::atomic<int> tablesMadeAhead_{0};
  int runColumn_ = 2;
  int runDirection_ = 1;
  // The run's outcome, read by the main thread after it finished.
  enum class Outcome { Failed, Stopped, NoRows, Rows };
  Outcome outcome_ = Outcome::Failed;
  // The result in the order the transfer takes it: the last row first; and its rows as
  // the list shows them.
  QList<LibraryCells> result_;
  std::vector<Voicework::ListRow> resultRows_;
  // How its rows were marked, when they were.
  std::optional<Voicework::RowCoverage> resultCoverage_;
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
// The list heading pressed: the new sort column and direction (-1, 0 or 1), and a new
// search when the list has rows.
void SortBy(int column, int direction);

// Lengths and ramp points as the list shows them: "m:ss.t" ("h:mm:ss.t" from an hour)
// and "s.t" ("m:ss.t" from a minute).
QString secsToMins(double seconds);
QString secsToMinsTT(double seconds);

}  // namespace Voicework

namespace SearchMod {

// Moves the search thread's result into the list's rows (one replacement) and runs the
// coverage scan when no search or import is running.
void PopulateLibCellsFromSearch();
// The list's rows of the result just put at the front of LibCell, made by the search
// thread: while LibCell still holds that result, the transfer takes these rows whole
// instead of making them one by one here.
void OfferRows(std::vector<Voicework::ListRow> rows,
               std::optional<Voicework::RowCoverage> coverage = std::nullopt);
// One result row as the list shows it.
Voicework::ListRow RowOf(const LibraryCells& cells);
// The library-search timer's tick: the transfer when start-up has finished, no transfer
// runs and the search thread has finished.
void LibSearchTimerAction();

}  // namespace SearchMod
