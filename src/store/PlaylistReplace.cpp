#include "store/PlaylistReplace.h"

#include <QStringList>

namespace store {

namespace {

constexpr int kPlaylistField = 6;
constexpr int kFallbackField = 7;
constexpr int kPaddedFields = 9;

// One field's text, counted from 1; empty when the line lacks it.
QString fieldOf(const QStringList& fields, int n) {
  return n <= fields.size() ? fields[n - 1] : QString();
}

void setField(QStringList& fields, int n, const QString& text) {
  while (fields.size() < kPaddedFields) fields.append(QString());
  fields[n - 1] = text;
}

// A blank for each character that would start a field or a line.
QString oneField(QString text) {
  for (QChar& c : text)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  return text;
}

}  // namespace

PlaylistReplacement ReplacePlaylists(const QString& script, const QString& find,
                                     const QString& replace) {
  const QString with = oneField(replace);
  PlaylistReplacement result;
  QStringList lines = script.split(u'\r');
  bool lineSet = false;
  for (QString& line : lines) {
    QStringList fields = line.split(u'\t');
    bool set = false;
    for (const int n : {kPlaylistField, kFallbackField}) {
      if (fieldOf(fields, n).compare(find, Qt::CaseInsensitive) != 0) continue;
      setField(fields, n, with);
      ++result.count;
      set = true;
    }
    if (!set) continue;
    line = fields.join(u'\t');
    lineSet = true;
  }
  result.script = lineSet ? lines.join(u'\r') : script;
  result.changed = result.script != script;
  return result;
}

}  // namespace store
