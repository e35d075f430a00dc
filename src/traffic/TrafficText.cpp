/*
 * Formats numbers and moments as text for the traffic model and reads date captions back.
 * ListDateText writes fixed-width digits straight into a preallocated string through PutDigits.
 * DateCaption and ParseDateCaption form a pair on the system locale's long date format, with
 * "None" standing for no date.
 */
#include "traffic/TrafficText.h"

#include <QLocale>
#include <algorithm>

#include "platform/Calendar.h"
#include "store/Module1.h"

namespace TrafficModule {

QString GroupedDigits(qint64 value, int minDigits) {
  const bool negative = value < 0;
  // Negating as unsigned gives the right magnitude even for the smallest qint64, whose positive
  // value does not fit.
  QString digits = QString::number(negative ? -static_cast<quint64>(value) : value);
  digits = digits.rightJustified(minDigits, '0');
  QString out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 padded to ten becomes
    // "0,001,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? '-' + out : out;
}

// Fills from the last place back: 7 in width 2 gives "07". The value must not be negative, and
// digits beyond the width are dropped.
void PutDigits(QChar* out, int value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = QChar(u'0' + value % 10);
}

QString ListDateText(const std::optional<double>& moment) {
  if (!moment) return {};
  const QDate day = platform::LocalSeconds::date(*moment);
  const int weekday = platform::dayOfWeek(day) - 1;
  const QString name = weekday < Module1::WeekArray.size() ? Module1::WeekArray[weekday] : "";
  int year = 0, month = 0, dayOfMonth = 0;
  day.getDate(&year, &month, &dayOfMonth);
  if (year < 1 || year > 9999)
    return platform::sqlDateText(day) + ' ' +
           platform::LocalSeconds::time(*moment).toString(Qt::ISODate) + " (" + name + ')';
  // The search formats two dates of every flight it lists on each keystroke: the digits go
  // straight in, not through the date and time format parsers.
  const int seconds = platform::LocalSeconds::secondsOfDay(*moment);
  // 19 characters of date and time, a space, two parentheses and the name; the string starts
  // uninitialized, so each position must be written below.
  QString text(22 + name.size(), Qt::Uninitialized);
  QChar* out = text.data();
  PutDigits(out, year, 4);
  out[4] = u'-';
  PutDigits(out + 5, month, 2);
  out[7] = u'-';
  PutDigits(out + 8, dayOfMonth, 2);
  out[10] = u' ';
  PutDigits(out + 11, seconds / 3600, 2);
  out[13] = u':';
  PutDigits(out + 14, seconds / 60 % 60, 2);
  out[16] = u':';
  PutDigits(out + 17, seconds % 60, 2);
  out[19] = u' ';
  out[20] = u'(';
  std::copy(name.cbegin(), name.cend(), out + 21);
  out[21 + name.size()] = u')';
  return text;
}

QString DateCaption(const std::optional<double>& moment) {
  if (!moment) return QStringLiteral("None");
  return platform::systemLocale().toString(platform::LocalSeconds::date(*moment),
                                           QLocale::LongFormat);
}

std::optional<QDate> ParseDateCaption(const QString& caption) {
  const QString text = caption.trimmed();
  if (text.isEmpty() || text == QLatin1String("None")) return std::nullopt;
  // The long format comes first because DateCaption writes it; other text gets a second try as a
  // stored date.
  const QDate day = platform::systemLocale().toDate(text, QLocale::LongFormat);
  if (day.isValid()) return day;
  return platform::parseStoredDate(text);
}

}  // namespace TrafficModule
