#pragma once

#include <QStringList>
#include <vector>

#include "voicework/ListRows.h"
#include "voicework/ui/IntrosOutrosPage.h"

// Rows of the Intros & Outros list as the voicework core would hand them to the page:
// the texts given (the rest empty), no colour, no tags.
inline void showVoiceworkRows(IntrosOutrosPage& page, const std::vector<QStringList>& rows) {
  Voicework::ListRows filled;
  filled.fill = Voicework::VoiceworkRows.fill + 1;
  for (const QStringList& texts : rows) {
    Voicework::ListRow row;
    for (qsizetype c = 0; c < texts.size() && c < qsizetype(row.column.size()); ++c)
      row.column[size_t(c)] = texts[c];
    filled.rows.push_back(row);
  }
  Voicework::VoiceworkRows = std::move(filled);
  page.ListRowsReplaced();
}
