#include "traffic/TrafficText.h"

#include <QLocale>

#include "platform/Calendar.h"
#include "store/Module1.h"

namespace TrafficModule {

QString GroupedDigits(qint64 value, int minDigits) {
  const bool negative = value < 0;
  QString digits = QString::number(negative ? -static_cast<quint64>(value) : value);
  digits = digits.rightJustified(minDigits, '0');
  QString out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? '-' + out : out;
}

QString ListDateText(const std::optional<double>& moment) {
  if (!moment) return {};
  const QDate day = platform::LocalSeconds::date(*moment);
  const int weekday = platform::dayOfWeek(day) - 1;
  const QString name = weekday < Module1::WeekArray.size() ? Module1::WeekArray[weekday] : "";
  return platform::sqlDateText(day) + ' ' +
         platform::LocalSeconds::time(*moment).toString(Qt::ISODate) + " (" + name + ')';
}

QString DateCaption(const std::optional<double>& moment) {
  if (!moment) return QStringLiteral("None");
  return platform::systemLocale().toString(platform::LocalSeconds::date(*moment),
                                           QLocale::LongFormat);
}

std::optional<QDate> ParseDateCaption(const QString& caption) {
  const QString text = caption.trimmed();
  if (text.isEmpty() || text == QLatin1String("None")) return std::nullopt;
  const QDate day = platform::systemLocale().toDate(text, QLocale::LongFormat);
  if (day.isValid()) return day;
  return platform::parseStoredDate(text);
}

}  // namespace TrafficModule
