#include "store/TextValues.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/Calendar.h"

namespace store {

namespace {

template <typename CharAt>
double leadingNumberOf(qsizetype size, CharAt at) {
  qsizetype i = 0;
  bool negative = false;
  if (i < size && (at(i) == '+' || at(i) == '-')) negative = at(i++) == '-';
  double value = 0;
  bool digits = false;
  for (; i < size && at(i) >= '0' && at(i) <= '9'; ++i, digits = true)
    value = value * 10 + (at(i) - '0');
  if (i < size && at(i) == '.') {
    double scale = 0.1;
    for (++i; i < size && at(i) >= '0' && at(i) <= '9'; ++i, scale /= 10, digits = true)
      value += (at(i) - '0') * scale;
  }
  if (!digits) return 0;
  return negative ? -value : value;
}

}  // namespace

double leadingNumber(QStringView text) {
  return leadingNumberOf(text.size(), [text](qsizetype k) { return char(text[k].toLatin1()); });
}

double leadingNumber(QByteArrayView text) {
  return leadingNumberOf(text.size(), [text](qsizetype k) { return text[k]; });
}

int truncatedToInt(double value) {
  if (std::isnan(value)) return 0;
  return int(std::trunc(std::clamp(value, double(INT_MIN), double(INT_MAX))));
}

QString numberText(double value) {
  // A value whose shortest text has six digits or fewer is that text rounded to six
  // digits: it lies far closer to it than half a step of the sixth digit, so no tie
  // (which QString::number rounds away from zero, printf to even) can come up. Zero keeps
  // QString::number's form for -0.
  if (value != 0 && std::isfinite(value)) {
    char shortest[32];
    const std::to_chars_result end =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    int digits = 0;
    for (const char* at = shortest; at < end.ptr && *at != 'e'; ++at)
      if (*at >= '0' && *at <= '9') ++digits;
    if (end.ec == std::errc() && digits <= 6) {
      char text[32];
      const std::to_chars_result made =
          std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
      if (made.ec == std::errc()) return QString::fromLatin1(text, made.ptr - text);
    }
  }
  return QString::number(value);
}

QString formatNumber(double value, QStringView pattern) {
  const qsizetype point = pattern.indexOf(u'.');
  const QStringView whole = point < 0 ? pattern : pattern.left(point);
  const int places = point < 0 ? 0 : int(std::min<qsizetype>(pattern.size() - point - 1, 9));
  qint64 unit = 1;
  for (int k = 0; k < places; ++k) unit *= 10;
  // Rounded to the last place shown, kept within what a 64-bit count holds.
  const double scaled = std::round(std::fabs(value) * double(unit));
  const qint64 units = std::isfinite(scaled) ? qint64(std::min(scaled, 9.0e18)) : 0;
  const qint64 integer = units / unit;

  QString text;
  if (integer != 0) {
    text = whole.contains(u',') ? platform::systemLocale().toString(integer)
                                : QString::number(integer);
  }
  const qsizetype zeros = whole.count(u'0');
  if (text.size() < zeros) text = QString(zeros - text.size(), u'0') + text;
  if (point >= 0) text += u'.' + QString::number(units % unit).rightJustified(places, u'0');
  if (value < 0 && units != 0) text.prepend(u'-');
  return text;
}

QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

bool isTrueText(QStringView text) { return text.compare(u"true", Qt::CaseInsensitive) == 0; }

qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from) {
  if (from < 0) from = 0;
  if (needle.isEmpty()) return from <= haystack.size() ? from : -1;
  // Candidates are the places of the needle's first byte, found by memchr: for the short
  // markers searched here that is faster than memmem, even where that byte is frequent.
  const qsizetype end = haystack.size() - needle.size() + 1;
  while (from < end) {
    const void* hit = memchr(haystack.data() + from, needle[0], size_t(end - from));
    if (!hit) return -1;
    const qsizetype at = static_cast<const char*>(hit) - haystack.data();
    if (std::memcmp(haystack.data() + at, needle.data(), size_t(needle.size())) == 0) return at;
    from = at + 1;
  }
  return -1;
}

qsizetype findBytesBackward(QByteArrayView haystack, QByteArrayView needle, qsizetype before) {
  if (before < 0 || before > haystack.size()) before = haystack.size();
  if (needle.isEmpty()) return before > 0 ? before - 1 : -1;
  // Candidates are the places of the needle's first byte, found from the end by memrchr.
  qsizetype end = std::min(before, haystack.size() - needle.size() + 1);
  while (end > 0) {
    const void* hit = memrchr(haystack.data(), needle[0], size_t(end));
    if (!hit) return -1;
    const qsizetype at = static_cast<const char*>(hit) - haystack.data();
    if (std::memcmp(haystack.data() + at, needle.data(), size_t(needle.size())) == 0) return at;
    end = at;
  }
  return -1;
}

// Name order of the menus of names: letter case ignored, runs of digits compared as numbers
// ("Track 2" before "Track 10"); names equal so far fall back to their exact text.
bool naturalNameLess(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype ie = i, je = j;
      while (ie < a.size() && a[ie].isDigit()) ++ie;
      while (je < b.size() && b[je].isDigit()) ++je;
      // Compare the runs without their leading zeros: longer is larger, else digit by digit.
      QStringView da = QStringView(a).mid(i, ie - i), db = QStringView(b).mid(j, je - j);
      while (da.size() > 1 && da.front() == u'0') da = da.mid(1);
      while (db.size() > 1 && db.front() == u'0') db = db.mid(1);
      if (da.size() != db.size()) return da.size() < db.size();
      const int digits = da.compare(db);
      if (digits != 0) return digits < 0;
      i = ie;
      j = je;
      continue;
    }
    const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
  return a < b;
}

}  // namespace store
