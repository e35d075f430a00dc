#include <QFileInfo>
#include <cmath>

#include "platform/Folders.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "voicework/Plibsearch.h"
#include "voicework/VoiceworkDisplay.h"

namespace Voicework {

QString DatabasePath() {
  return platform::Folders::data(platform::SpecialFolder::Preferences, Module1::KVFolder) +
         QStringLiteral("/Voicework Database");
}

void PerformLibSearch() {
  if (!PlibsearchA) PlibsearchA = std::make_unique<Plibsearch>();
  PlibsearchA->Search(DatabasePath());
}

bool SearchRunning() { return PlibsearchA && PlibsearchA->searching(); }

void SortBy(int column, int direction) {
  if (!PlibsearchA) PlibsearchA = std::make_unique<Plibsearch>();
  PlibsearchA->column = column;
  PlibsearchA->colsortDir = direction;
  if (PlibsearchA->isRunning()) PlibsearchA->InterruptSearch = true;
  if (Rows().count() > 0 || PlibsearchA->isRunning()) PlibsearchA->Search(DatabasePath());
}

namespace {

// The whole part of a real, NaN and negatives as 0.
double wholePart(double seconds) { return std::isfinite(seconds) ? std::trunc(seconds) : 0; }

}  // namespace

QString secsToMins(double x) {
  if (!(x > 0)) return QStringLiteral("0:") + store::formatNumber(0, u"00.0");
  const double whole = wholePart(x);
  const double hours = std::trunc(whole / 3600);
  const double minutes = std::fmod(std::trunc(whole / 60), 60);
  const double seconds = std::fmod(whole, 60);
  // The tenth is cut from the stored value as it is: 2.3 shows 0:02.2.
  const double tenths = std::trunc((x - whole) * 10);
  const QString secondsText = store::formatNumber(seconds + tenths / 10, u"00.0");
  if (hours == 0) return store::formatNumber(minutes, u"0") + u':' + secondsText;
  return QString::number(hours, 'f', 0) + u':' + store::formatNumber(minutes, u"00") + u':' +
         secondsText;
}

QString secsToMinsTT(double x) {
  if (!(x > 0) || !std::isfinite(x)) return store::formatNumber(0, u"0.0");
  const double b = x + 0.00001;
  const double tenths = std::floor((b - std::floor(b)) * 10);
  const double seconds = std::fmod(std::trunc(x), 60);
  const double minutes = std::fmod(std::trunc(x / 60), 60);
  if (minutes == 0) return store::formatNumber(seconds + tenths / 10, u"0.0");
  return store::formatNumber(minutes, u"0") + u':' +
         store::formatNumber(seconds + tenths / 10, u"00.0");
}

}  // namespace Voicework

namespace SearchMod {

namespace {

// Clears busy and shows the list on every way out.
struct TransferGuard {
  ~TransferGuard() {
    Voicework::Display().SetListVisible(true);
    busy = false;
  }
};

Voicework::ListRow rowOf(const LibraryCells& cells) {
  Voicework::ListRow row;
  for (int i = 0; i < Voicework::kListColumns; ++i) row.cells[size_t(i)] = cells.column.value(i);
  row.color = cells.rtag;
  for (int i : {0, 1, 8}) row.tags[size_t(i)] = cells.CellTags.value(i);
  return row;
}

}  // namespace

void PopulateLibCellsFromSearch() {
  Voicework::VoiceworkDisplay& display = Voicework::Display();
  bool moved = false;
  std::vector<Voicework::ListRow> rows;
  bool rowsCopied = false;
  // Rows ahead of a result's first row continue the filling the last transfer left; on
  // a list filled or emptied since, they would mix two results and are dropped.
  bool continues = !clearList && Voicework::Rows().fill() == movedInto;
  if (clearList) {
    display.SetListVisible(false);
    clearList = false;
    rowsCopied = moved = true;  // an empty list
  }
  const qsizetype n = LibCell.size() - 1;
  if (n < 0 && !moved) return;
  busy = true;
  TransferGuard guard;
  display.SetListVisible(false);
  bool stopped = false;
  for (qsizetype i = 0; i <= n; ++i) {
    if (Voicework::SearchRunning()) {
      stopped = true;
      break;
    }
    LCell = LibCell.takeLast();
    if (LCell->clear) {
      rows.clear();
      rowsCopied = continues = true;
    } else if (!continues) {
      continue;
    } else if (!rowsCopied) {
      rows = Voicework::Rows().rows();
      rowsCopied = true;
    }
    rows.push_back(rowOf(*LCell));
    moved = true;
  }
  // One replacement of the list's rows, shown by the page in one reset.
  if (rowsCopied) {
    Voicework::Rows().replace(std::move(rows));
    display.ListReset();
  }
  if (rowsCopied || continues) movedInto = Voicework::Rows().fill();
  if (stopped) return;
  display.SetListVisible(true);
  if (!Voicework::SearchRunning() && Voicework::state == 4) Voicework::DigVoiceFiles();
}

void LibSearchTimerAction() {
  if (!Module1::alreadyrunning || busy || Voicework::SearchRunning()) return;
  PopulateLibCellsFromSearch();
}

}  // namespace SearchMod
