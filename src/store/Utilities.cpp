#include "store/Utilities.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Calendar.h"

namespace Module1 {

namespace {

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

struct Clock {
  double hours, minutes, seconds;
};

// Floors towards minus infinity (-30 gives -1:59:30); callers pass lengths of zero or more.
// A non-finite value reads as 0 rather than overflowing the casts below.
Clock clockOf(double x) {
  if (!std::isfinite(x)) x = 0;
  const double hours = std::floor(x / 3600);
  const double minutes = std::floor(x / 60 - hours * 60);
  const double seconds = std::floor(x - minutes * 60 - hours * 3600);
  return {hours, minutes, seconds};
}

QString clockText(const Clock& c) {
  // + 0.0 turns -0 into 0.
  return QString::number(c.hours + 0.0, 'f', 0) + QLatin1Char(':') + twoDigits(qint64(c.minutes)) +
         QLatin1Char(':') + twoDigits(qint64(c.seconds));
}

// The user's number formatting with thousands separators, as "#,###" patterns show.
QLocale numberLocale() {
  QLocale locale = platform::systemLocale();
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale;
}

// "#,###.0" followed by the unit, with a whole number's ".0" removed.
QString withOneDecimal(double value, const char* unit) {
  const QLocale locale = numberLocale();
  QString text = locale.toString(value, 'f', 1);
  // Removes the decimal separator and its zero; with "." as the group separator a
  // plain ".0" could hit the thousands.
  const QString zeroFraction = locale.decimalPoint() + QLatin1Char('0');
  if (text.endsWith(zeroFraction)) text.chop(zeroFraction.size());
  return text + QLatin1String(unit);
}

}  // namespace

QString SecsToTime(qint64 n) {
  const qint64 m = n >= 0 ? n : -n;
  const qint64 hours = m / 3600;
  const qint64 minutes = m / 60 - hours * 60;
  const qint64 seconds = m - hours * 3600 - minutes * 60;
  return (n >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(hours) +
         QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
}

QString SecsToTimeSimple(double x) {
  if (x == 0) return {};
  return QStringLiteral(" (") + clockText(clockOf(x)) + QLatin1Char(')');
}

// A negative length (a build that ended before its start) is its sign and its size:
// -394 gives -0:06:34, not the floored -1:53:26.
QString SecsToTimeWhole(double x) {
  if (!(x < 0)) return clockText(clockOf(x));
  const QString size = clockText(clockOf(-x));
  return size == QLatin1String("0:00:00") ? size : u'-' + size;
}

QString FileSizeDisplay(qint64 n) {
  if (n == -1) return QStringLiteral("…");
  if (n == 0) return QStringLiteral(" ");
  if (n <= 16384) return QStringLiteral("  ");
  if (n <= 999999) return numberLocale().toString(double(n) / 1e3, 'f', 0) + QStringLiteral(" KB");
  if (n <= 999999999) return withOneDecimal(double(n) / 1e6, " MB");
  if (n <= 999999999999) return withOneDecimal(double(n) / 1e9, " GB");
  if (n <= 999999999999999) return withOneDecimal(double(n) / 1e12, " TB");
  return {};
}

QString CleanforLabel(const QString& text) {
  QString out = text;
  return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString CleanURLPath(const QString& text) {
  for (QChar c : text)
    if (c.unicode() < 33 || c.unicode() > 126) return {};
  return text;
}

namespace {

// The references ConvertWebChars decodes, in the order it replaces them.
constexpr std::pair<std::string_view, char> kWebChars[] = {
    {"&#38;", '&'}, {"&#60;", '<'}, {"&#62;", '>'}};

}  // namespace

QString ConvertWebChars(const QString& text) {
  QString out = text;
  for (const auto& [reference, character] : kWebChars)
    out.replace(QLatin1StringView(reference.data(), qsizetype(reference.size())),
                QString(QLatin1Char(character)));
  return out;
}

std::string ConvertWebCharsUtf8(std::string_view utf8) {
  std::string out(utf8);
  if (out.find('&') == std::string::npos) return out;
  // Each pass writes into `next`, sized once for the whole text.
  std::string next;
  next.reserve(out.size());
  for (const auto& [reference, character] : kWebChars) {
    if (out.find(reference) == std::string::npos) continue;
    next.clear();
    size_t from = 0;
    for (size_t at = out.find(reference); at != std::string::npos; at = out.find(reference, from)) {
      next.append(out, from, at - from);
      next += character;
      from = at + reference.size();
    }
    next.append(out, from);
    out.swap(next);
  }
  return out;
}

bool RegExMatch(const QString& text, const QString& pattern) {
  const QRegularExpression expression(pattern);
  if (!expression.isValid()) return true;
  return expression.match(text).hasMatch();
}

bool isValidAudioType(const QString& t) {
  // Views, not copies: the load asks this for every track.
  const QStringView text(t);
  if (text.left(4).compare(u"http", Qt::CaseInsensitive) == 0) return false;
  if (text.isEmpty()) return false;
  // The extension is searched within the list, so a fragment of a type passes too.
  const QStringView extension = text.mid(text.lastIndexOf(u'.') + 1);
  return QStringView(u" mp3 mp4 m4v m4a wav aif aiff ").contains(extension, Qt::CaseInsensitive);
}

}  // namespace Module1

namespace Logging {

std::optional<QString> PathFromURL(const QString& text) {
  QUrl url(text);
  if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
  // "localhost" names this machine; any other host, or a relative path, no local file.
  if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
    url.setHost(QString());
  if (!url.host().isEmpty()) return std::nullopt;
  const QString path = url.toLocalFile();
  if (!QDir::isAbsolutePath(path)) return std::nullopt;
  return QDir::toNativeSeparators(path);
}

}  // namespace Logging
