#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Qt's colour value (0xAARRGGBB) without Qt Gui, which the core does not link; the same
// declaration as Qt's own, so both may meet in one file.
typedef unsigned int QRgb;

namespace Voicework {

// The list columns: 0 ramp, 1 length, 2 artist-title, 3 artist, 4 album, 5 genre,
// 6 year, 7 the Finder label name, 8 the track's location as a file URL. Columns 2 to 6
// are the key columns of voice files.
constexpr int kListColumns = 9;
constexpr int kFirstKeyColumn = 2;
constexpr int kLastKeyColumn = 6;

// The coverage scan's hashes of a row's five key cells (VoiceKeyHashes).
using KeyHashes = std::array<std::uint64_t, kLastKeyColumn - kFirstKeyColumn + 1>;

// One row of the Intros & Outros list.
struct ListRow {
  std::array<QString, kListColumns> cells;
  // The Finder label colour; white is no row colour.
  QRgb color = 0xFFFFFFFF;
  // Cell tags: 0 the ramp and 1 the length in seconds as text, 8 the persistent
  // identifier (from the search); 2 to 6 the coverage tags ("3:1101000000", empty for
  // none) of the coverage scan.
  std::array<QString, kListColumns> tags;
  // Cells 2 to 6 are bold when their key has voice files.
  std::array<bool, kListColumns> bold{};
  // The coverage scan's hashes of the keys of cells 2 to 6 (VoiceKeyHashes), made with
  // the row when `keysHashed`; whoever changes one of those cells clears it.
  KeyHashes keyHashes{};
  bool keysHashed = false;
};

// The hashes by which the coverage scan looks up the keys of the five key cells, from
// `keyCells` (cell 2) on: 0 for a key that names no files (an empty album, genre or year).
KeyHashes VoiceKeyHashes(const QString* keyCells);

// Frees what `owner` holds on a pool thread: many texts take tens of milliseconds to free,
// which the main thread need not wait for.
void ReleaseLater(std::shared_ptr<void> owner);

// The contents of the list, kept by the core and shown by the page's model. Every change
// of the rows themselves (a refill, an emptying) gives a new fill number, so work done
// on a snapshot of one filling can tell that the list has been filled anew since.
class ListRows {
 public:
  int count() const { return int(rows_.size()); }
  const ListRow& row(int index) const { return rows_[size_t(index)]; }
  ListRow& row(int index) { return rows_[size_t(index)]; }
  const std::vector<ListRow>& rows() const { return rows_; }
  std::uint64_t fill() const { return fill_; }

  // Replaces every row (one new filling). The old rows are freed on a pool thread:
  // 50,000 rows take tens of milliseconds to free.
  void replace(std::vector<ListRow> rows) {
    auto old = std::make_shared<std::vector<ListRow>>(std::exchange(rows_, std::move(rows)));
    ++fill_;
    ReleaseLater(std::move(old));
  }
  void clear() { replace({}); }

 private:
  std::vector<ListRow> rows_;
  std::uint64_t fill_ = 0;
};

// The list's rows for the whole run, on the main thread.
ListRows& Rows();

}  // namespace Voicework
