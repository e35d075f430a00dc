#include "tasks/TaskUrl.h"

namespace TasksModule {

namespace {

bool trimmed(QChar c) { return c == u'/' || c.isSpace(); }

}  // namespace

QString CleanURLPath(const QString& typed) {
  QString text = typed;
  text.remove(u'\r');
  text.remove(u'\n');
  text.remove(u'\t');
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && trimmed(text.at(from))) ++from;
  while (to > from && trimmed(text.at(to - 1))) --to;
  return text.mid(from, to - from);
}

QString URLWithoutUserPart(const QString& url) {
  const qsizetype scheme = url.indexOf(QLatin1String("://"));
  const qsizetype hostStart = scheme < 0 ? 0 : scheme + 3;
  qsizetype hostEnd = url.indexOf(u'/', hostStart);
  if (hostEnd < 0) hostEnd = url.size();
  // The last "@" before the path ends the user part (a password may hold "@").
  const qsizetype at = url.lastIndexOf(u'@', hostEnd - 1);
  if (at < hostStart) return url;
  return url.left(hostStart) + url.mid(at + 1);
}

}  // namespace TasksModule
