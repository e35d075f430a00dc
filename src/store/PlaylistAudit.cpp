#include "store/PlaylistAudit.h"

#include "store/FormatSegment.h"

namespace store {

namespace {

constexpr QChar kLineBreak = u'\r';
constexpr QChar kTab = u'\t';

// Fields 1, 6 and 7 of a script line; a field past the end of the line is empty.
struct AuditedFields {
  QStringView command, playlist, fallback;
};

AuditedFields fieldsOf(QStringView line) {
  AuditedFields fields;
  qsizetype start = 0;
  for (int n = 1; n <= 7 && start <= line.size(); ++n) {
    qsizetype end = line.indexOf(kTab, start);
    if (end < 0) end = line.size();
    const QStringView field = line.sliced(start, end - start);
    if (n == 1) fields.command = field;
    if (n == 6) fields.playlist = field;
    if (n == 7) fields.fallback = field;
    start = end + 1;
  }
  return fields;
}

// Calls `visit` with every line of a script, split at CR, empty lines included.
template <typename Visit>
void forEachLine(QStringView script, Visit visit) {
  qsizetype start = 0;
  while (true) {
    const qsizetype end = script.indexOf(kLineBreak, start);
    if (end < 0) {
      visit(script.sliced(start));
      return;
    }
    visit(script.sliced(start, end - start));
    start = end + 1;
  }
}

QString folded(QStringView name) { return name.toString().toCaseFolded(); }

}  // namespace

PlaylistAudit::PlaylistAudit(const QStringList& existingPlaylists)
    : hasNames_(!existingPlaylists.isEmpty()) {
  folded_.reserve(existingPlaylists.size());
  for (const QString& name : existingPlaylists) folded_.insert(name.toCaseFolded());
}

bool PlaylistAudit::isAuditedCommand(QStringView command) {
  const QStringView head = command.left(4);
  for (const char16_t* word : {u"play", u"pick", u"fill", u"date"})
    if (head.compare(QStringView(word), Qt::CaseInsensitive) == 0) return true;
  return command.compare(u"month", Qt::CaseInsensitive) == 0;
}

bool PlaylistAudit::isMissing(QStringView name) const {
  return !name.isEmpty() && !folded_.contains(folded(name));
}

QString PlaylistAudit::programMark(QStringView script) const {
  QString mark;
  forEachLine(script, [&](QStringView line) {
    const AuditedFields fields = fieldsOf(line);
    if (!isAuditedCommand(fields.command)) return;
    for (const QStringView field : {fields.playlist, fields.fallback})
      if (isMissing(field)) mark.append(field).append(kTab);
  });
  return mark;
}

std::optional<std::vector<QString>> PlaylistAudit::programMarks(
    const std::vector<std::shared_ptr<FormatSegment>>& programs) const {
  if (!hasNames_) return std::nullopt;
  std::vector<QString> marks;
  marks.reserve(programs.size());
  // A slot still empty while the set is read has no script to audit.
  for (const auto& program : programs)
    marks.push_back(program ? programMark(program->Script) : QString());
  return marks;
}

std::vector<PlaylistAuditLine> PlaylistAudit::lineMarks(QStringView script,
                                                        QStringView programMark) {
  QSet<QString> missing;
  for (const QStringView name : programMark.tokenize(kTab, Qt::SkipEmptyParts))
    missing.insert(folded(name));
  const auto inMark = [&](QStringView field) {
    return !field.isEmpty() && missing.contains(folded(field));
  };
  std::vector<PlaylistAuditLine> lines;
  forEachLine(script, [&](QStringView line) {
    const AuditedFields fields = fieldsOf(line);
    PlaylistAuditLine marks;
    marks.audited = isAuditedCommand(fields.command);
    if (marks.audited) {
      marks.playlistOrphan = inMark(fields.playlist);
      marks.fallbackOrphan = inMark(fields.fallback);
    }
    lines.push_back(marks);
  });
  return lines;
}

JoinedTextPlaylistSearch::JoinedTextPlaylistSearch(const QStringList& existingPlaylists)
    : joined_(kTab + existingPlaylists.join(kTab) + kTab),
      hasNames_(!existingPlaylists.isEmpty()) {}

bool JoinedTextPlaylistSearch::isMissing(const QString& name) const {
  return !name.isEmpty() && !joined_.contains(kTab + name + kTab, Qt::CaseInsensitive);
}

QString JoinedTextPlaylistSearch::programMark(const QString& script) const {
  QString mark;
  for (const QString& line : script.split(kLineBreak)) {
    const QStringList fields = line.split(kTab);
    if (!PlaylistAudit::isAuditedCommand(fields.value(0))) continue;
    if (isMissing(fields.value(5))) mark += fields.value(5) + kTab;
    if (isMissing(fields.value(6))) mark += fields.value(6) + kTab;
  }
  return mark;
}

std::optional<std::vector<QString>> JoinedTextPlaylistSearch::programMarks(
    const std::vector<std::shared_ptr<FormatSegment>>& programs) const {
  if (!hasNames_) return std::nullopt;
  std::vector<QString> marks;
  for (const auto& program : programs)
    marks.push_back(program ? programMark(program->Script) : QString());
  return marks;
}

std::vector<PlaylistAuditLine> JoinedTextPlaylistSearch::lineMarks(const QString& script,
                                                                   const QString& programMark) {
  const QString recorded = kTab + programMark;
  const auto inMark = [&](const QString& field) {
    return !field.isEmpty() && recorded.contains(kTab + field + kTab, Qt::CaseInsensitive);
  };
  std::vector<PlaylistAuditLine> lines;
  for (const QString& line : script.split(kLineBreak)) {
    const QStringList fields = line.split(kTab);
    PlaylistAuditLine marks;
    marks.audited = PlaylistAudit::isAuditedCommand(fields.value(0));
    if (marks.audited) {
      marks.playlistOrphan = inMark(fields.value(5));
      marks.fallbackOrphan = inMark(fields.value(6));
    }
    lines.push_back(marks);
  }
  return lines;
}

}  // namespace store
