#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace Voicework {

// One row of the Intros & Outros track list: the nine cell texts (0 ramp, 1 length,
// 2 artist-title, 3 artist, 4 album, 5 genre, 6 year, 7 label name, 8 file URL), the row
// colour, the cell tags (0, 1 and 8 from the search, 2 to 6 the coverage tags) and the
// bold cells (the key cells that have voice files).
struct ListRow {
  std::array<QString, 9> column;
  // 0xAARRGGBB, as QRgb; white is no colour.
  unsigned int rtag = 0xFFFFFFFF;
  std::array<QString, 9> CellTags;
  std::array<bool, 9> bold{};
};

// The rows the list shows; fill changes with every new filling, so work begun on one
// filling can tell that the rows are no longer its own.
struct ListRows {
  std::vector<ListRow> rows;
  std::uint64_t fill = 0;
};

// The rows of the Intros & Outros list.
extern ListRows VoiceworkRows;

}  // namespace Voicework
