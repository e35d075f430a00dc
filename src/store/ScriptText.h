#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// One row of the script list: the ten text columns of a script line (fields 1 to 10), the
// two stored tags and the marks the list keeps beside them.
struct ScriptRow {
  static constexpr int kColumns = 10;
  std::array<QString, kColumns> cells;
  QString studioTimer;    // the tag of column 4: field 12, "1,mm:ss" or "2,mm:ss"
  QString streamProfile;  // the tag of column 3: field 13
  // The playlist audit's marks on columns 5 and 6 (a playlist that no longer exists);
  // never stored.
  bool orphanPlaylist = false;
  bool orphanFallback = false;
  // A spot line whose category number the categories do not have: column 5 shows the
  // stored field as it stands, and writes it back so.
  bool missingCategory = false;

  bool operator==(const ScriptRow&) const = default;
};

// The script text of a program (lines joined by CR, each of 13 TAB-ended fields) and the
// rows of the script list.
namespace ScriptText {

// The list's rows of a stored script: one row per CR-separated part (a text that ends in
// CR has an empty last row). A spot line's column 5 shows its category by number under the
// category's present name in `spotCategories` (entries 0 to 20); an "upnext" line leaves
// columns 5 to 8 empty; fields 10 and 11 are not read.
std::vector<ScriptRow> toRows(const QString& script, const QStringList& spotCategories);

// The stored script of the rows: columns 0 to 9, an empty field 11, the two tags, each
// followed by TAB; lines joined by CR, none after the last.
QString fromRows(const std::vector<ScriptRow>& rows);

// The category a spot line's parameter names: its text before the first "-" ("3" of
// "3-News"), the whole text when it has none.
QString spotCategoryPart(const QString& parameter);

// That category read as a number: the leading decimal digits after blanks ("03" is 3, "3.5"
// is 3, none is 0); -1 when they are too many for one of the categories (a long run of
// digits cannot overflow).
int spotCategoryNumber(const QString& parameter);

}  // namespace ScriptText

// Script lines pasted as plain text.
namespace ScriptPaste {

// The rows of a pasted text: lines end at CRLF, CR or LF; control characters other than TAB
// are dropped; an empty line makes no row (a line of blanks or TABs does). Fields 1 to 9
// fill columns 0 to 8 as they stand (no per-command rule applies); a stored line's fields 12
// and 13 become its tags, so a "t" or "m" mark keeps its value.
std::vector<ScriptRow> parse(const QString& text);

}  // namespace ScriptPaste
