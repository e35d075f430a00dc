#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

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
  PlibsearchA->handOverAfter(ListVoiceFolderAhead());
}

bool SearchRunning() { return PlibsearchA && PlibsearchA->searching(); }

void TableChanged() {
  if (SearchRunning()) PerformLibSearch();
}

void SortBy(int column, int direction) {
  if (!PlibsearchA) PlibsearchA = std::make_unique<Plibsearch>();
  PlibsearchA->column = column;
  PlibsearchA->colsortDir = direction;
  if (PlibsearchA->isRunning()) PlibsearchA->InterruptSearch = true;
  if (Rows().count() > 0 || PlibsearchA->isRunning()) {
    PlibsearchA->Search(DatabasePath());
    PlibsearchA->handOverAfter(ListVoiceFolderAhead());
  }
}

namespace {

// The whole part of a real, NaN and negatives as 0.
double wholePart(double seconds) { return std::isfinite(seconds) ? std::trunc(seconds) : 0; }

// Times up to this many seconds are written digit by digit; longer ones (no track is)
// through the general number formatting, which gives the same text.
constexpr double kDigitByDigit = 1e9;

// Writes n (0 <= n < 10^18) in decimal with at least `width` digits.
char16_t* putNumber(char16_t* at, qint64 n, int width) {
  char16_t digits[20];
  int count = 0;
  do {
    digits[count++] = char16_t(u'0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count < width) digits[count++] = u'0';
  while (count > 0) *at++ = digits[--count];
  return at;
}

// Seconds and a tenth as the pattern "0.0" (width 1) or "00.0" (width 2) shows them: the
// tenths counted as the pattern's rounding counts them.
char16_t* putSeconds(char16_t* at, double seconds, double tenths, int width) {
  const auto units = qint64(std::round((seconds + tenths / 10) * 10));
  at = putNumber(at, units / 10, width);
  *at++ = u'.';
  *at++ = char16_t(u'0' + units % 10);
  return at;
}

}  // namespace

QString secsToMins(double x) {
  if (!(x > 0)) return QStringLiteral("0:00.0");
  const double whole = wholePart(x);
  const double hours = std::trunc(whole / 3600);
  const double minutes = std::fmod(std::trunc(whole / 60), 60);
  const double seconds = std::fmod(whole, 60);
  // The tenth is cut from the stored value as it is: 2.3 shows 0:02.2.
  const double tenths = std::trunc((x - whole) * 10);
  if (x < kDigitByDigit) {
    char16_t text[32];
    char16_t* at = text;
    if (hours != 0) {
      at = putNumber(at, qint64(hours), 1);
      *at++ = u':';
    }
    at = putNumber(at, qint64(minutes), hours == 0 ? 1 : 2);
    *at++ = u':';
    at = putSeconds(at, seconds, tenths, 2);
    return QString(reinterpret_cast<const QChar*>(text), at - text);
  }
  const QString secondsText = store::formatNumber(seconds + tenths / 10, u"00.0");
  if (hours == 0) return store::formatNumber(minutes, u"0") + u':' + secondsText;
  return QString::number(hours, 'f', 0) + u':' + store::formatNumber(minutes, u"00") + u':' +
         secondsText;
}

QString secsToMinsTT(double x) {
  if (!(x > 0) || !std::isfinite(x)) return QStringLiteral("0.0");
  const double b = x + 0.00001;
  const double tenths = std::floor((b - std::floor(b)) * 10);
  const double seconds = std::fmod(std::trunc(x), 60);
  const double minutes = std::fmod(std::trunc(x / 60), 60);
  if (x < kDigitByDigit) {
    char16_t text[16];
    char16_t* at = text;
    if (minutes != 0) {
      at = putNumber(at, qint64(minutes), 1);
      *at++ = u':';
    }
    at = putSeconds(at, seconds, tenths, minutes == 0 ? 1 : 2);
    return QString(reinterpret_cast<const QChar*>(text), at - text);
  }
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

// The search's rows waiting for the transfer, with how the search marked them.
struct OfferedRows {
  Voicework::OrderedRows rows;
  std::vector<Voicework::Coverage> marks;
  std::optional<Voicework::RowCoverage> coverage;
};
std::optional<OfferedRows> offered;

}  // namespace

Voicework::ListRow RowOf(const LibraryCells& cells) {
  QStringList texts = cells.column.mid(0, Voicework::kListColumns);
  while (texts.size() < Voicework::kListColumns) texts << QString();
  texts << cells.CellTags.value(0) << cells.CellTags.value(8);
  return Voicework::ListRow::FromTexts(texts, cells.rtag, cells.CellTags.value(1).toDouble());
}

void OfferRows(Voicework::OrderedRows rows, std::vector<Voicework::Coverage> marks,
               std::optional<Voicework::RowCoverage> coverage) {
  // A result not taken yet is replaced; its rows are freed off this thread.
  if (offered) Voicework::ReleaseLater(std::make_shared<OfferedRows>(std::move(*offered)));
  offered.reset();
  if (!rows.order.empty())
    offered = OfferedRows{std::move(rows), std::move(marks), std::move(coverage)};
}

void PopulateLibCellsFromSearch() {
  Voicework::VoiceworkDisplay& display = Voicework::Display();
  bool moved = false;
  // The new filling: the search's rows, or rows made here (with the coverage of those
  // kept from the list).
  std::optional<OfferedRows> result;
  std::vector<Voicework::ListRow> rows;
  std::vector<Voicework::Coverage> marks;
  bool rowsCopied = false;
  // How the rows were marked, when they are the search's rows as it marked them.
  std::optional<Voicework::RowCoverage> coverage;
  // Rows ahead of a result's first row continue the filling the last transfer left; on
  // a list filled or emptied since, they would mix two results and are dropped.
  bool continues = !clearList && Voicework::Rows().fill() == movedInto;
  if (clearList) {
    display.SetListVisible(false);
    clearList = false;
    rowsCopied = moved = true;  // an empty list
  }
  const qsizetype n = LibCell.size() - 1;
  if (n < 0 && !moved && !offered) return;
  busy = true;
  TransferGuard guard;
  display.SetListVisible(false);
  // The rows are taken from the end. Nothing served between them can start a search, so
  // one that runs now stops the transfer before its first row, and none stops it later.
  const bool stopped = (n >= 0 || offered) && Voicework::SearchRunning();
  if (offered && !stopped) {
    // The search's result is the whole list: rows queued before it are dropped.
    result = std::exchange(offered, std::nullopt);
    coverage = std::move(result->coverage);
    rowsCopied = continues = true;
    Voicework::ReleaseLater(std::make_shared<QList<LibraryCells>>(std::exchange(LibCell, {})));
  } else if (n >= 0 && !stopped) {
    rows.reserve(size_t(n) + 1);
    for (qsizetype i = n; i >= 0; --i) {
      const LibraryCells& cells = LibCell.at(i);
      if (cells.clear) {
        rows.clear();
        marks.clear();
        rowsCopied = continues = true;
      } else if (!continues) {
        continue;
      } else if (!rowsCopied) {
        rows = Voicework::Rows().copies();
        for (int r = 0; r < Voicework::Rows().count(); ++r)
          marks.push_back(Voicework::Rows().coverage(r));
        rowsCopied = true;
      }
      rows.push_back(RowOf(cells));
    }
    LCell = LibCell.constFirst();
    // The taken cells are freed off this thread.
    Voicework::ReleaseLater(std::make_shared<QList<LibraryCells>>(std::exchange(LibCell, {})));
  }
  // One replacement of the list's rows, shown by the page in one reset.
  if (result) {
    Voicework::Rows().replace(std::move(result->rows), std::move(result->marks));
    display.ListReset();
  } else if (rowsCopied) {
    Voicework::Rows().replace(std::move(rows), std::move(marks));
    display.ListReset();
  }
  if (rowsCopied || continues) movedInto = Voicework::Rows().fill();
  if (stopped) return;
  // The coverage scan marks the rows before the list is shown again.
  if (!Voicework::SearchRunning() && Voicework::state == 4)
    Voicework::DigVoiceFiles(coverage ? &*coverage : nullptr);
  display.SetListVisible(true);
}

void LibSearchTimerAction() {
  if (!Module1::alreadyrunning || busy || Voicework::SearchRunning()) return;
  PopulateLibCellsFromSearch();
}

}  // namespace SearchMod
