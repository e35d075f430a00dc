/*
 * Writes Qt strings, byte arrays, dates, string lists and rects as readable text. Strings and
 * bytes stand in quotes, so an empty value or a stray blank shows, and a list prints its items
 * through the string operator.
 */
#pragma once

#include <QByteArray>
#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

// Lets GoogleTest print Qt values in failure messages.
inline std::ostream& operator<<(std::ostream& os, const QString& s) {
  return os << '"' << s.toStdString() << '"';
}
inline std::ostream& operator<<(std::ostream& os, const QByteArray& b) {
  return os << '"' << b.toStdString() << '"';
}
// An invalid date prints as nothing, since its text is empty.
inline std::ostream& operator<<(std::ostream& os, const QDate& d) {
  return os << d.toString(Qt::ISODate).toStdString();
}
inline std::ostream& operator<<(std::ostream& os, const QStringList& l) {
  os << '[';
  // The items "a" and "b" give ["a", "b"]; an empty list gives [].
  for (qsizetype i = 0; i < l.size(); ++i) os << (i ? ", " : "") << l[i];
  return os << ']';
}
// Whole, not character by character as a container.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s; }
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}
