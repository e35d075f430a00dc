/*
 * Builds the rows of the editor's menus from plain lists and decides which row a refilled menu
 * chooses. Each row pairs the text shown with the value kept, and the two differ where the text
 * carries a number or a length. chooseRow takes a fill and the earlier choice, looks for the kept
 * value through matchingRow, and then tries the extra row and the fallback in that order.
 */
#include "store/MenuRows.h"

#include <QFile>
#include <QFileInfo>

#include "platform/Folders.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/SystemServices.h"
#include "store/TextValues.h"
#include "store/Utilities.h"

namespace MenuRows {

namespace {

MenuRow plain(const QString& text) { return {text, text}; }

// The row of the kept value by the fill's rule, compared from fill.firstCompared on.
int matchingRow(const MenuFill& fill, const QString& value) {
  const MenuRowList& rows = fill.rows;
  switch (fill.match) {
    // Searching from the end gives the last of several equal values, where First gives the
    // earliest. Rows before firstCompared are skipped in both.
    case MenuMatch::Last:
      for (int k = int(rows.size()) - 1; k >= fill.firstCompared; --k)
        if (store::sameIgnoringCase(rows[k].value, value)) return k;
      return -1;
    case MenuMatch::First:
      for (int k = fill.firstCompared; k < rows.size(); ++k)
        if (store::sameIgnoringCase(rows[k].value, value)) return k;
      return -1;
    case MenuMatch::ScriptName: {
      QStringList texts;
      texts.reserve(rows.size());
      for (const MenuRow& row : rows) texts.append(row.value);
      return Module1::ScriptMenuRow(texts, value);
    }
  }
  return -1;
}

}  // namespace

// Pairs the two lists by index and stops at the shorter one, after a leading empty row.
MenuRowList playlistRows(const QStringList& shown, const QStringList& names) {
  MenuRowList rows{MenuRow{}};
  const qsizetype n = std::min(shown.size(), names.size());
  rows.reserve(n + 1);
  for (qsizetype j = 0; j < n; ++j) rows.append({shown[j], names[j]});
  return rows;
}

// Entries 0 and 1 of the lists are left out and `first`, with an empty value, stands in their
// place. Entry j therefore lands in row j - 1, and five entries give four rows.
MenuRowList libraryPlaylistRows(const QString& first, const QStringList& shown,
                                const QStringList& names) {
  MenuRowList rows{MenuRow{first, QString()}};
  const qsizetype n = std::min(shown.size(), names.size());
  rows.reserve(std::max<qsizetype>(n - 1, 1));
  for (qsizetype j = 2; j < n; ++j) rows.append({shown[j], names[j]});
  return rows;
}

QString selectedTracksRow(bool useMusicApi) {
  return useMusicApi ? QStringLiteral("Selected tracks in the Music app")
                     : QStringLiteral("Selected tracks in iTunes");
}

// Entry 0 is skipped because the empty row takes its place, so program j is row j. A program
// without a length counts as 0 seconds.
MenuRowList programRows(const QStringList& names, const QList<int>& seconds) {
  MenuRowList rows{MenuRow{}};
  for (qsizetype j = 1; j < names.size(); ++j) {
    const int length = j < seconds.size() ? seconds[j] : 0;
    rows.append({names[j] + Module1::SecsToTimeSimple(length), names[j]});
  }
  return rows;
}

MenuRowList voiceRows(const QStringList& voiceMenuRows) {
  MenuRowList rows{MenuRow{}};
  for (const QString& voice : voiceMenuRows) rows.append(plain(voice));
  return rows;
}

// There is no leading empty row, so the row index equals the category number: category 2 named
// "News" shows "2-News" and keeps "2".
MenuRowList spotRows(const QStringList& categories) {
  MenuRowList rows;
  for (qsizetype j = 0; j < categories.size(); ++j) {
    const QString number = QString::number(j);
    rows.append({number + u'-' + categories[j], number});
  }
  return rows;
}

MenuRowList podcastRows(const QStringList& channels) {
  MenuRowList rows;
  for (const QString& channel : channels) rows.append(plain(channel));
  return rows;
}

// Entry 0 is skipped, so script i is row i, shown and kept by its file name without the folder.
MenuRowList scriptRows(const QStringList& scripts) {
  MenuRowList rows{MenuRow{}};
  for (qsizetype i = 1; i < scripts.size(); ++i)
    rows.append(plain(QFileInfo(scripts[i]).fileName()));
  return rows;
}

MenuFill scriptFill(const QStringList& scripts) {
  return {scriptRows(scripts), MenuMatch::ScriptName, 1, true, -1, true};
}

// Keeps the part of each line before its first tab. "A", a tab, "x", CR LF and "B" give the empty
// row, the stop row, "A" and "B".
MenuRowList streamRows(const QByteArray& profiles) {
  MenuRowList rows{MenuRow{}, plain(QStringLiteral("\u2022 Stop \u2022"))};
  // One row per line, the last one too when the text does not end in a line end; an empty
  // text is one empty line.
  const QString text = QString::fromUtf8(profiles);
  qsizetype start = 0;
  const qsizetype size = text.size();
  while (true) {
    qsizetype end = start;
    while (end < size && text[end] != u'\r' && text[end] != u'\n') ++end;
    const QString line = text.mid(start, end - start);
    const qsizetype tab = line.indexOf(u'\t');
    rows.append(plain(tab >= 0 ? line.left(tab) : line));
    if (end >= size) break;
    start = end + 1;
    // CR LF is one line end; without this step it would add an empty row.
    if (text[end] == u'\r' && start < size && text[start] == u'\n') ++start;
    // A line end that closes the text starts no further row.
    if (start >= size) break;
  }
  return rows;
}

QString streamProfilesPath() {
  const QString folder =
      platform::Folders::data(platform::SpecialFolder::Preferences, Module1::KVFolder);
  platform::Folders::ensure(folder);
  return folder + QStringLiteral("/StreamProfiles");
}

// No value means the file could not be opened or read; an empty file still gives rows.
std::optional<MenuRowList> readStreamRows() {
  QFile file(streamProfilesPath());
  if (!store::openRegularFile(file)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return streamRows(bytes);
}

int chooseRow(const MenuFill& fill, const MenuChoice& before, bool* extraKept) {
  if (extraKept) *extraKept = false;
  int row = -1;
  if (fill.keepChoice) {
    // A chosen empty script row stays chosen; nothing chosen stays so.
    if (fill.match == MenuMatch::ScriptName && before.chosen && !before.extra &&
        before.value.isEmpty() && !fill.rows.isEmpty())
      return 0;
    // A menu with nothing chosen shows the empty text, and the rule compares that.
    if (before.chosen || fill.match != MenuMatch::ScriptName) row = matchingRow(fill, before.value);
    // The returned index is one past the fill's rows, the place the extra row takes once the
    // caller appends it; extraKept tells this case apart.
    if (row < 0 && before.extra && fill.keepExtra) {
      if (extraKept) *extraKept = true;
      return int(fill.rows.size());
    }
  }
  // A fallback of -1 leaves the menu with no row chosen, and so does one beyond the last row.
  if (row < 0 && fill.fallback < fill.rows.size()) row = fill.fallback;
  return row;
}

}  // namespace MenuRows
