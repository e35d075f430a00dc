#include "voicework/Plibsearch.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/Folders.h"
#include "store/Module1.h"

namespace {

// One row of the table as the run keeps it: the texts made once, while reading.
struct SearchRow {
  QString artist, title, lengthText, genre, rampText, album, year, path, identifier;
  double length = 0;
  double ramp = 0;
  int label = 0;
  QString key;  // the case-folded text of the sort column
};

QString textOf(const SQLite::Column& column) { return QString::fromUtf8(column.getText()); }

void stopSearchAtExit() {
  if (Voicework::PlibsearchA) Voicework::PlibsearchA->stopAndWait();
}

}  // namespace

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
  discardResult_ = false;
  if (colsortDir == 0) colsortDir = 1;
  runColumn_ = column;
  runDirection_ = colsortDir;
  labelNames_ = Voicework::LabelNames;
  colours_ = Voicework::FinderColorDictionary;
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
  if (restartPending_) {
    result_.clear();
    Search(nextPath_);
    return;
  }
  if (discardResult_ || outcome_ == Outcome::Failed || outcome_ == Outcome::Stopped) {
    result_.clear();
    return;
  }
  if (outcome_ == Outcome::NoRows) SearchMod::clearList = true;
  if (outcome_ == Outcome::Rows) {
    // The newest row at the front, so the transfer takes them from the end in order.
    QList<LibraryCells> queue;
    queue.reserve(result_.size() + SearchMod::LibCell.size());
    for (auto it = result_.crbegin(); it != result_.crend(); ++it) queue.append(*it);
    queue.append(SearchMod::LibCell);
    SearchMod::LibCell = std::move(queue);
  }
  result_.clear();
  emit resultTaken();
  SearchMod::LibSearchTimerAction();
}

void Plibsearch::run() {
  outcome_ = Outcome::Failed;
  result_.clear();
  std::vector<SearchRow> rows;
  try {
    if (path_.isEmpty() || !QFile::exists(path_)) return;
    SQLite::Database connection(QFile::encodeName(path_).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(connection, "SELECT * FROM library LIMIT ?, ?");
    for (qint64 offset = 0;;) {
      query.reset();
      query.bind(1, static_cast<int64_t>(offset));
      query.bind(2, kPageSize);
      int count = 0;
      for (;;) {
        if (InterruptSearch) {
          outcome_ = Outcome::Stopped;
          return;
        }
        if (!query.executeStep()) break;
        ++count;
        SearchRow row;
        row.path = textOf(query.getColumn(0));
        row.artist = textOf(query.getColumn(1));
        row.title = textOf(query.getColumn(2));
        row.album = textOf(query.getColumn(3));
        row.year = textOf(query.getColumn(4));
        row.genre = textOf(query.getColumn(5));
        row.ramp = query.getColumn(6).getDouble();
        row.length = query.getColumn(7).getDouble();
        row.label = query.getColumn(8).getInt();
        row.identifier = textOf(query.getColumn(10));
        row.rampText = Voicework::secsToMinsTT(row.ramp);
        row.lengthText = Voicework::secsToMins(row.length);
        rows.push_back(std::move(row));
      }
      if (InterruptSearch) {
        outcome_ = Outcome::Stopped;
        return;
      }
      if (count < kPageSize) break;
      offset += count;
    }
  } catch (const std::exception&) {
    // No table (no import yet) or an unreadable file: nothing is handed over.
    outcome_ = Outcome::Failed;
    return;
  }
  if (rows.empty()) {
    outcome_ = Outcome::NoRows;
    return;
  }

  // One sort: numbers as numbers, texts by a case-folded key made once per row; rows
  // with equal keys keep the table's order.
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t(0));
  const int column = runColumn_;
  auto textKey = [column](const SearchRow& row) -> const QString* {
    switch (column) {
      case 2: return &row.title;
      case 3: return &row.artist;
      case 4: return &row.album;
      case 5: return &row.genre;
      case 6: return &row.year;
      default: return nullptr;
    }
  };
  if (column >= 2 && column <= 6) {
    for (SearchRow& row : rows) row.key = textKey(row)->toCaseFolded();
    std::stable_sort(order.begin(), order.end(),
                     [&rows](size_t a, size_t b) { return rows[a].key < rows[b].key; });
  } else if (column == 0 || column == 1 || column == 7) {
    std::stable_sort(order.begin(), order.end(), [&rows, column](size_t a, size_t b) {
      const SearchRow& x = rows[a];
      const SearchRow& y = rows[b];
      if (column == 0) return x.ramp < y.ramp;
      if (column == 1) return x.length < y.length;
      return x.label < y.label;
    });
  }
  if (runDirection_ == -1) std::reverse(order.begin(), order.end());

  result_.reserve(qsizetype(rows.size()));
  for (size_t i : order) {
    const SearchRow& row = rows[i];
    LibraryCells cells;
    cells.column = {row.rampText, row.lengthText, row.title, row.artist,
                    row.album,    row.genre,      row.year,  labelNames_.value(row.label),
                    row.path};
    cells.CellTags[0] = QString::number(row.ramp);
    cells.CellTags[1] = QString::number(row.length);
    cells.CellTags[8] = row.identifier;
    cells.rtag = colours_.value(row.label, 0xFFFFFFFF);
    cells.clear = result_.isEmpty();
    result_.append(std::move(cells));
  }
  outcome_ = Outcome::Rows;
}
