/*
 * Renders a built week grid as an HTML table and keeps a copy of it on disk. Headings gives the
 * texts of the first row, Text joins them with the time texts and the grid's cells into one
 * string, and Write stores that string at FilePath when it differs from the caller's cache. The
 * cache changes only after a successful write, so a failed one is tried again at the next call,
 * even with the same text.
 */
#include "store/WeekTable.h"

#include "platform/Folders.h"
#include "store/LocalizedStrings.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/StateReset.h"
#include "store/WeekDates.h"

namespace WeekTable {

namespace {

// Whether the last failed write was logged: a web page gone stale is reported once, not at
// every rebuild, and again after a write has succeeded.
bool failureLogged = false;

[[maybe_unused]] const bool kResetRegistered =
    store::RegisterReset(store::ResetRank::Store, "WeekTable", &ResetState);

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

void appendProgramCell(QString& out, const WeekGrid::Cell& cell) {
  out += QStringLiteral("<td style=\"background-color: rgb(");
  // Each colour part is cut to its low byte, which keeps the CSS figures within 0 to 255.
  out += QString::number(cell.color.red & 0xFF) + QStringLiteral(", ") +
         QString::number(cell.color.green & 0xFF) + QStringLiteral(", ") +
         QString::number(cell.color.blue & 0xFF);
  out += QStringLiteral(");\" class=\"kvsc-program\">");
  out += escaped(cell.scheduleText);
  out += QStringLiteral("</td>");
}

}  // namespace

QStringList Headings(double weekStart) {
  // Only the first tab-separated field is used, as the heading of the time column; the seven day
  // headings follow it, which makes one per grid column.
  QStringList headings{LocalizedStrings::dkTimeWeekdays().section(u'\t', 0, 0)};
  for (const QString& day : WeekDates::TextsOf(weekStart).headings) headings << day;
  return headings;
}

QString Text(const WeekGrid::Grid& grid, const QStringList& headings,
             const QStringList& timeTexts) {
  QString out;
  out.reserve(32 * 1024);
  out += QStringLiteral(
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"kvsc.css\"/><table "
      "class=\"kvsc-table\"><tr class=\"kvsc-header\">");
  // A list that is too short gives empty headings here, and empty time texts below, since value()
  // returns an empty string past the end.
  for (int column = 0; column < WeekGrid::kColumns; ++column)
    out += QStringLiteral("<td class=\"kvsc-header\">") + escaped(headings.value(column)) +
           QStringLiteral("</td>");
  out += QStringLiteral("</tr>\r");
  for (int slot = 0; slot < WeekGrid::kSlots; ++slot) {
    out += QStringLiteral("<tr><td class=\"kvsc-time\">") + escaped(timeTexts.value(slot)) +
           QStringLiteral("</td>");
    for (int day = 1; day < WeekGrid::kColumns; ++day) {
      const WeekGrid::Cell& cell = grid.at(slot, day);
      // The later half hours of a run hold a single blank, which is not empty, so they still get
      // the program's colour.
      if (cell.text.isEmpty())
        out += QStringLiteral("<td class=\"kvsc-cell\"></td>");
      else
        appendProgramCell(out, cell);
    }
    out += QStringLiteral("</tr>\r");
  }
  out += QStringLiteral("\r</table>");
  return out;
}

QString FilePath() {
  return platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder) +
         QStringLiteral("/Web/WeekSchedule.html");
}

bool Write(const QString& text, QString& cache) {
  if (text == cache) return true;
  const QString path = FilePath();
  // Drops the last path part, leaving the Web folder, which must exist before the file can be
  // written.
  const QString folder = path.section(u'/', 0, -2);
  QString error;
  bool written = false;
  if (!platform::Folders::ensure(folder))
    error = QStringLiteral("the folder ") + folder + QStringLiteral(" cannot be made");
  else
    written = store::writeFileSafely(path, (text + u'\n').toUtf8(), &error);
  if (!written) {
    if (!failureLogged)
      LogHook::LogError(QStringLiteral("Could not write the week table ") + path +
                        QStringLiteral(": ") + error);
    failureLogged = true;
    return false;
  }
  // Held without the line feed added to the file, so that it compares equal to the next unchanged
  // text.
  cache = text;
  failureLogged = false;
  return true;
}

void ResetState() { failureLogged = false; }

}  // namespace WeekTable
