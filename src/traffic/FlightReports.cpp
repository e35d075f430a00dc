/*
 * Builds the text of a flight's two reports and reads the log that one of them needs. Both reports
 * open with the same summary and then put runs under a heading per date. Runs to come are sorted
 * in place first, while logged runs are taken in the order the log holds them. ReadFlightLog
 * returns empty bytes for a missing, unreadable or empty log alike, so its result does not tell
 * these apart.
 */
#include "traffic/FlightReports.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "platform/Calendar.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "traffic/CategoryLabels.h"
#include "traffic/FlightLogs.h"
#include "traffic/TrafficFlight.h"
#include "traffic/TrafficText.h"

namespace TrafficModule {

namespace {

constexpr QChar kLineEnd = u'\r';

QString weekdayName(const QDate& day) {
  // dayOfWeek starts at 1 and WeekArray at 0; the range test gives an empty name when the array is
  // too short.
  const int weekday = platform::dayOfWeek(day) - 1;
  return weekday >= 0 && weekday < Module1::WeekArray.size() ? Module1::WeekArray[weekday]
                                                             : QString();
}

// The header line as given, then the notes, audio, start and stop lines and the rule.
QString summaryText(const TrafficFlight& flight, const QString& header) {
  QString text = header + QStringLiteral(", Category: ") + QString::number(flight.category) + '-' +
                 CategoryLabel(flight.category) + kLineEnd;
  if (!flight.FlightInfo.isEmpty())
    text += QStringLiteral("Notes: ") + flight.FlightInfo + kLineEnd;
  if (!flight.AudioFile.isEmpty())
    text +=
        QStringLiteral("Audio file/folder: ") + QFileInfo(flight.AudioFile).fileName() + kLineEnd;
  if (flight.Start) text += QStringLiteral("Start: ") + ListDateText(flight.Start) + kLineEnd;
  if (flight.Stop) text += QStringLiteral("Stop: ") + ListDateText(flight.Stop) + kLineEnd;
  // No line end follows the rule: each date group puts its own in front, so the report ends
  // without one.
  text += QString(47, '-');
  return text;
}

std::optional<QDate> sqlDate(QStringView text) {
  // The length test turns away other widths before parsing; the parse then refuses a day that does
  // not exist, such as 2025-02-30.
  if (text.size() != 10) return std::nullopt;
  const QDate day = QDate::fromString(text.toString(), QStringLiteral("yyyy-MM-dd"));
  if (!day.isValid()) return std::nullopt;
  return day;
}

}  // namespace

QString PreflightReportText(TrafficFlight& flight) {
  // Entries begin with year, month, day and time in fixed widths, so text order is time order. The
  // grouping below relies on it, as it compares each date only with the one before.
  std::sort(flight.FutureFlightTimes.begin(), flight.FutureFlightTimes.end());
  QString text =
      summaryText(flight, QString::number(flight.FutureFlightTimes.size()) +
                              QStringLiteral(" future flight times for ") + flight.AccountName);
  // A view into the stored entries, so the list must not change during the loop.
  QStringView previousDate;
  bool first = true;
  for (const QString& entry : flight.FutureFlightTimes) {
    // Date, time, (weekday), program with "_" for blanks, length.
    const QList<QStringView> fields = QStringView(entry).split(u' ');
    // "2025-03-03 06:00 (Mon) Morning_Show 60m" gives fields 0 to 4. The heading becomes
    // "2025-03-03 (Mon)" and the line, after its TAB, "06:00 60m (Morning Show)". A field that is
    // absent reads as empty.
    const auto field = [&fields](int n) { return n < fields.size() ? fields[n] : QStringView(); };
    // An empty date equals the initial null view, so first is needed to give such an entry its
    // heading.
    if (first || field(0) != previousDate) {
      text += kLineEnd;
      text += kLineEnd;
      text += field(0);
      text += u' ';
      text += field(2);
    }
    first = false;
    previousDate = field(0);
    text += kLineEnd;
    text += u'\t';
    text += field(1);
    text += u' ';
    text += field(4);
    text += QStringLiteral(" (") + field(3).toString().replace('_', ' ') + u')';
  }
  return text;
}

// The run count and the listing come from separate passes over the same bytes. Blank lines and
// lines without a valid date are in the count but not in the listing.
QString FlightReportText(const TrafficFlight& flight, const QByteArray& logBytes) {
  QString text = summaryText(flight, QStringLiteral("Flight report of ") +
                                         QString::number(CountRunLines(logBytes)) +
                                         QStringLiteral(" actual runs for ") + flight.AccountName);
  const QString log = QString::fromUtf8(logBytes);
  // No group yet: the first run always opens one, even one whose date part is empty.
  std::optional<QString> previousDate;
  qint64 skipped = 0;
  // Splitting at LF and then at CR handles all three line ends; skipping empty parts keeps a CR LF
  // from yielding an extra entry.
  for (QStringView line : QStringView(log).tokenize(u'\n', Qt::SkipEmptyParts)) {
    for (QStringView entry : line.tokenize(u'\r', Qt::SkipEmptyParts)) {
      // Only the text before the first TAB is used: its first blank ends the date, and a second
      // blank, if there is one, ends the time.
      const qsizetype tab = entry.indexOf(u'\t');
      const QStringView stamp = tab < 0 ? entry : entry.left(tab);
      if (stamp.isEmpty()) continue;
      const qsizetype space = stamp.indexOf(u' ');
      const QStringView date = space < 0 ? stamp : stamp.left(space);
      QStringView time;
      if (space >= 0) {
        const qsizetype second = stamp.indexOf(u' ', space + 1);
        time = second < 0 ? stamp.mid(space + 1) : stamp.mid(space + 1, second - space - 1);
      }
      // The date is checked only when it differs from the open group's. A refused line leaves
      // previousDate alone, so a following run of the same day still joins its group.
      if (!previousDate || date != *previousDate) {
        const std::optional<QDate> day = sqlDate(date);
        if (!day) {
          ++skipped;
          continue;
        }
        text += kLineEnd;
        text += kLineEnd;
        text += date;
        text += QStringLiteral(" (") + weekdayName(*day) + u')' + kLineEnd;
        text += time;
        // Later runs of this date follow the first on the same line, as in "06:00:00, 09:30:00".
        previousDate = date.toString();
      } else {
        text += QStringLiteral(", ");
        text += time;
      }
    }
  }
  if (skipped > 0)
    LogHook::LogError(
        QStringLiteral("Flight log %1: %2 lines without a YYYY-MM-DD date were passed over")
            .arg(FlightLogPath(flight.Serial))
            .arg(skipped));
  return text;
}

QByteArray ReadFlightLog(const QString& serial) {
  if (!EnsureFlightLogFolder()) return {};
  const QString path = FlightLogPath(serial);
  // A flight without a log yet is an ordinary case, so it returns before the open that would log
  // an error.
  if (path.isEmpty() || !QFileInfo::exists(path)) return {};
  QFile file(path);
  QString error;
  if (!store::openRegularFile(file, &error)) {
    LogHook::LogError(QStringLiteral("Flight log %1 was not read: %2").arg(path, error));
    return {};
  }
  QByteArray bytes = file.readAll();
  // readAll returns whatever it got before a failure, so only error() tells a short read from a
  // full one; the part is dropped and not reported as the whole.
  if (file.error() != QFile::NoError) {
    LogHook::LogError(
        QStringLiteral("Flight log %1 was not read: %2").arg(path, file.errorString()));
    return {};
  }
  return bytes;
}

}  // namespace TrafficModule
