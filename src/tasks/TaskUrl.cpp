#include "tasks/TaskUrl.h"

#include <QUrl>

namespace TasksModule {

namespace {

bool trimmedAtEnds(QChar c) { return c == u'/' || c.isSpace(); }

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
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && trimmedAtEnds(text[first])) ++first;
  while (last > first && trimmedAtEnds(text[last - 1])) --last;
  return text.mid(first, last - first);
}

QByteArray TransferURL(const QString& urlPath) {
  // Tolerant parsing encodes blanks and letters a URL cannot carry and keeps the escapes.
  return QUrl(strayPercentsEncoded(urlPath), QUrl::TolerantMode).toEncoded();
}

QByteArray UploadURL(const QString& urlPath, const QString& fileName) {
  return TransferURL(urlPath) + '/' + QUrl::toPercentEncoding(fileName);
}

}  // namespace TasksModule
