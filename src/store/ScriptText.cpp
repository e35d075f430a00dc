#include "store/ScriptText.h"

namespace {

constexpr QChar kFieldEnd = u'\t';
constexpr QChar kLineEnd = u'\r';

// Field k (1-based) of a line: the text before its k-th TAB; a field the line lacks is
// empty. The last field of a line without its final TAB counts too.
QString field(const QList<QStringView>& fields, int k) {
  return k - 1 < fields.size() ? fields[k - 1].toString() : QString();
}

}  // namespace

namespace ScriptText {

namespace {

// The category number at the start of a spot line's parameter, before its first "-", read
// as a decimal number with any fraction cut off; -1 when it is no number at all or too
// large to be one of the categories (a long run of digits cannot overflow).
int categoryNumber(QStringView parameter) {
  const QStringView number = parameter.left(parameter.indexOf(u'-')).trimmed();
  qsizetype n = 0;
  while (n < number.size() && number[n] >= u'0' && number[n] <= u'9') ++n;
  if (n == 0) return 0;
  QStringView digits = number.left(n);
  while (digits.size() > 1 && digits.front() == u'0') digits = digits.mid(1);
  if (digits.size() > 6) return -1;
  return digits.toInt();
}

ScriptRow rowOf(QStringView line, const QStringList& spotCategories) {
  const QList<QStringView> fields = line.split(kFieldEnd);
  ScriptRow row;
  for (int column = 0; column <= 4; ++column) row.cells[column] = field(fields, column + 1);
  const QString command = row.cells[0];
  const bool spot = command.compare(QStringLiteral("spot"), Qt::CaseInsensitive) == 0;
  const bool upnext = command.compare(QStringLiteral("upnext"), Qt::CaseInsensitive) == 0;
  if (spot) {
    const QString parameter = field(fields, 6);
    const int category = categoryNumber(parameter);
    if (category >= 0 && category < spotCategories.size()) {
      row.cells[5] = QString::number(category) + u'-' + spotCategories[category];
    } else {
      // A number the categories do not have: kept as stored, so the line is not lost.
      row.cells[5] = parameter;
      row.missingCategory = true;
    }
  } else if (!upnext) {
    row.cells[5] = field(fields, 6);
  }
  if (!upnext)
    for (int column = 6; column <= 8; ++column) row.cells[column] = field(fields, column + 1);
  row.studioTimer = field(fields, 12);
  row.streamProfile = field(fields, 13);
  return row;
}

}  // namespace

std::vector<ScriptRow> toRows(const QString& script, const QStringList& spotCategories) {
  std::vector<ScriptRow> rows;
  if (script.isEmpty()) return rows;
  const QList<QStringView> lines = QStringView(script).split(kLineEnd);
  rows.reserve(std::size_t(lines.size()));
  for (QStringView line : lines) rows.push_back(rowOf(line, spotCategories));
  return rows;
}

QString fromRows(const std::vector<ScriptRow>& rows) {
  QString script;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    if (j > 0) script += kLineEnd;
    const ScriptRow& row = rows[j];
    for (const QString& cell : row.cells) script += cell + kFieldEnd;
    script += kFieldEnd;  // field 11, always empty
    script += row.studioTimer + kFieldEnd;
    script += row.streamProfile + kFieldEnd;
  }
  return script;
}

}  // namespace ScriptText

namespace ScriptPaste {

std::vector<ScriptRow> parse(const QString& text) {
  QString clean = text;
  clean.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  clean.replace(u'\r', u'\n');
  // A control character could end a field or a line of the stored script, or the file.
  clean.removeIf(
      [](QChar c) { return c != u'\t' && c != u'\n' && c.category() == QChar::Other_Control; });
  std::vector<ScriptRow> rows;
  for (QStringView line : QStringView(clean).split(u'\n', Qt::SkipEmptyParts)) {
    const QList<QStringView> fields = line.split(u'\t');
    ScriptRow row;
    for (int column = 0; column <= 8; ++column) row.cells[column] = field(fields, column + 1);
    row.studioTimer = field(fields, 12);
    row.streamProfile = field(fields, 13);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace ScriptPaste
