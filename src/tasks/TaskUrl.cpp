#include "tasks/TaskUrl.h"

#include <QUrl>

namespace TasksModule {

namespace {

bool trimmed(QChar c) { return c == u'/' || c.isSpace(); }

bool isHex(QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); }

// A "%" that starts no escape becomes "%25" (a lone one would make the parser encode every
// "%", escapes included).
QString strayPercentsEncoded(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool escape =
        text[i] == u'%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
    out += text[i];
    if (text[i] == u'%' && !escape) out += QStringLiteral("25");
  }
  return out;
}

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

QByteArray TransferURL(const QString& urlPath) {
  // Tolerant parsing encodes blanks and letters a URL cannot carry and keeps the escapes.
  return QUrl(strayPercentsEncoded(urlPath), QUrl::TolerantMode).toEncoded();
}

QByteArray UploadURL(const QString& urlPath, const QString& fileName) {
  return TransferURL(urlPath) + '/' + QUrl::toPercentEncoding(fileName);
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
