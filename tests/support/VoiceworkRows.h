#pragma once

#include <QStringList>
#include <vector>

#include "voicework/ListRows.h"
#include "voicework/VoiceworkDisplay.h"

// Rows of the Intros & Outros list as the voicework core hands them to its display: the
// texts given (the rest empty), no colour, no tags.
inline void showVoiceworkRows(Voicework::VoiceworkDisplay& display,
                              const std::vector<QStringList>& texts) {
  std::vector<Voicework::ListRow> rows;
  for (const QStringList& cells : texts) {
    Voicework::ListRow row;
    for (qsizetype c = 0; c < cells.size() && c < Voicework::kListColumns; ++c)
      row.setCell(int(c), cells[c]);
    rows.push_back(row);
  }
  Voicework::Rows().replace(std::move(rows));
  display.ListReset();
}
