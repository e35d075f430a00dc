#include <QElapsedTimer>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/voice/VoiceInserts.h"
#include "library/LoadFrame.h"
#include "platform/DoEvents.h"
#include "store/TextValues.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"

namespace Voicework {

namespace {

constexpr int kKeys = kLastKeyColumn - kFirstKeyColumn + 1;
constexpr int kFlags = 10;

// The coverage tag of a key's ten flags (bit n: file n): the count, ":" and the flags;
// empty for none. Each text is made once and shared by every cell that has it.
class TagTexts {
 public:
  const QString& of(std::uint16_t flags) {
    QString& tag = made_[flags];
    if (flags == 0 || !tag.isNull()) return tag;
    QString marks(kFlags, u'0');
    for (int n = 0; n < kFlags; ++n)
      if (flags & (1u << n)) marks[n] = u'1';
    tag = QString::number(std::popcount(flags)) + u':' + marks;
    return tag;
  }

 private:
  std::array<QString, 1u << kFlags> made_;
};

// Counts the scans begun: a scan run from the events served at another's yield is the
// newer, and the older one's result is dropped.
std::uint64_t scansBegun = 0;

QString percentOf(int count, int rows) {
  const double percent = rows == 0 ? 0.0 : count * 100.0 / rows;
  return store::formatNumber(percent, u"0.0");
}

}  // namespace

void DigVoiceFiles() {
  VoiceworkDisplay& display = Display();
  ListRows& list = Rows();
  display.SetListVisible(false);
  // The scan works on this filling only: the keys are read from it until a yield, after
  // which a refilled list ends the scan.
  const std::uint64_t fill = list.fill();
  const std::uint64_t scan = ++scansBegun;
  const int rowCount = list.count();

  const engine::voice::KeyFiles files = VoiceworkFolder.isEmpty()
                                            ? engine::voice::KeyFiles{}
                                            : engine::voice::ReadKeyFiles(VoiceworkFolder);
  std::u16string key;
  auto flagsOf = [&](int column, const QString& text) -> std::uint16_t {
    engine::voice::VoiceNameKey(column, text, key);
    // The empty keys of album, genre and year name no files.
    if (column > kFirstKeyColumn && (key.empty() || key == u"()" || key == u"[]")) return 0;
    return files.flags(key);
  };

  std::vector<std::array<std::uint16_t, kKeys>> flags(static_cast<size_t>(rowCount));
  std::array<int, kKeys> columnCounts{};
  int coveredRows = 0;
  QElapsedTimer clock;
  clock.start();
  qint64 deadline = 500;
  for (int r = 0; r < rowCount; ++r) {
    if ((r & 63) == 0 && clock.elapsed() > deadline) {
      display.SetListVisible(true);
      display.FocusList();
      platform::DoEvents();
      deadline = clock.elapsed() + 250;
      // Refilled meanwhile, this result would mix two fillings; scanned anew meanwhile
      // (another folder, say), it is stale.
      if (list.fill() != fill || scansBegun != scan) {
        display.SetListVisible(true);
        return;
      }
      display.SetListVisible(false);
    }
    const ListRow& row = list.row(r);
    // The texts of a row a few ahead are fetched meanwhile: each lies apart in memory.
    if (r + 8 < rowCount)
      for (int k = 0; k < kKeys; ++k)
        __builtin_prefetch(list.row(r + 8).cells[size_t(kFirstKeyColumn + k)].constData());
    bool covered = false;
    for (int k = 0; k < kKeys; ++k) {
      const int column = kFirstKeyColumn + k;
      const std::uint16_t found = flagsOf(column, row.cells[size_t(column)]);
      if (found == 0) continue;
      flags[size_t(r)][size_t(k)] = found;
      ++columnCounts[size_t(k)];
      covered = true;
    }
    if (covered) ++coveredRows;
  }

  // Every tag in one step.
  TagTexts tagTexts;
  for (int r = 0; r < rowCount; ++r) {
    ListRow& row = list.row(r);
    for (int k = 0; k < kKeys; ++k) {
      const QString& tag = tagTexts.of(flags[size_t(r)][size_t(k)]);
      row.tags[size_t(kFirstKeyColumn + k)] = tag;
      row.bold[size_t(kFirstKeyColumn + k)] = !tag.isEmpty();
    }
  }
  if (rowCount > 0) display.ListCellsChanged(0, rowCount - 1);

  // The selection handler rebuilds the voice-file menu from the new tags.
  const int selected = display.SelectedRow();
  if (selected >= 0) {
    display.SelectRow(-1);
    display.SelectRow(selected);
  }

  const int rows = list.count();
  display.SetTrackCountLabel(Library::formatCount(coveredRows) + u'/' + Library::formatCount(rows) +
                             QStringLiteral(" (") + percentOf(coveredRows, rows) +
                             QStringLiteral("%)"));
  const char* titles[] = {"Artist-Title - ", "Artist - ", "Album - "};
  for (int k = 0; k < 3; ++k)
    display.SetHeading(kFirstKeyColumn + k,
                       QLatin1String(titles[k]) + Library::formatCount(columnCounts[size_t(k)]) +
                           QStringLiteral(" (") + percentOf(columnCounts[size_t(k)], rows) +
                           QStringLiteral("%)"));
  display.SetHeading(
      5, QStringLiteral("Genre (") + percentOf(columnCounts[3], rows) + QStringLiteral("%)"));
  display.SetHeading(
      6, QStringLiteral("Year (") + percentOf(columnCounts[4], rows) + QStringLiteral("%)"));
  display.SetListVisible(true);
  display.FocusList();
}

}  // namespace Voicework
