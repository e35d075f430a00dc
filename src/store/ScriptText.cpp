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

ScriptRow rowOf(QStringView line, const QStringList& spotCategories) {
  const QList<QStringView> fields = line.split(kFieldEnd);
  ScriptRow row;
  for (int column = 0; column <= 4; ++column) row.cells[column] = field(fields, column + 1);
  const QString command = row.cells[0];
  const bool spot = command.compare(QStringLiteral("spot"), Qt::CaseInsensitive) == 0;
  const bool upnext = command.compare(QStringLiteral("upnext"), Qt::CaseInsensitive) == 0;
  if (spot) {
    const QString parameter = field(fields, 6);
    const int category = spotCategoryNumber(parameter);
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

QString spotCategoryPart(const QString& parameter) {
  const qsizetype dash = parameter.indexOf(u'-');
  return dash < 0 ? parameter : parameter.left(dash);
}

int spotCategoryNumber(const QString& parameter) {
  const QString number = spotCategoryPart(parameter).trimmed();
  qsizetype n = 0;
  while (n < number.size() && number[n] >= u'0' && number[n] <= u'9') ++n;
  if (n == 0) return 0;
  QStringView digits = QStringView(number).left(n);
  while (digits.size() > 1 && digits.front() == u'0') digits = digits.mid(1);
  if (digits.size() > 6) return -1;
  return digits.toInt();
}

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
