/*
 * Turns the duration field's text into seconds and back, tidies the text and filters keys. The
 * functions share no state: each works from its arguments alone, and the key filter only returns a
 * decision, leaving the edit to its caller.
 */
#include "podcasts/DurationField.h"

#include <cmath>

#include "store/TextValues.h"

namespace PodcastModule {
namespace {

// The part after the first ":" up to a second ":" or the end.
QString secondsPart(const QString& text, qsizetype colon) {
  const qsizetype next = text.indexOf(u':', colon + 1);
  return text.mid(colon + 1, next < 0 ? -1 : next - colon - 1);
}

// The literal "495:00" in NormalizedDurationField repeats this number, so change both together.
constexpr int kMaxMinutes = 495;

}  // namespace

qint64 DurationFieldSeconds(const QString& text) {
  const qsizetype colon = text.indexOf(u':');
  if (colon < 0) return qint64(std::trunc(store::leadingNumber(text)));
  const double minutes = store::leadingNumber(QStringView(text).left(colon));
  const double seconds = store::leadingNumber(secondsPart(text, colon));
  const double total = std::trunc(seconds + 60 * minutes);
  // Converting an infinite or NaN double to an integer is undefined, hence the check; "1:35" gives
  // 95.
  return std::isfinite(total) ? qint64(total) : 0;
}

QString DurationFieldText(qint64 seconds) {
  // Rounds minutes down for negatives too, keeping the rest within 0 to 59: -5 gives -1 and 55.
  const qint64 minutes = seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
  const qint64 rest = seconds - 60 * minutes;
  return QString::number(minutes) + u':' + QStringLiteral("%1").arg(rest, 2, 10, QChar(u'0'));
}

QString NormalizedDurationField(const QString& text) {
  QString t = text;
  if (t.isEmpty()) return QStringLiteral("0:00");
  if (t.indexOf(u':') == 1) t.prepend(u'0');
  if (t.endsWith(u':')) {
    t += QStringLiteral("00");
  } else if (const qsizetype colon = t.indexOf(u':'); colon >= 0) {
    // A lone digit after the colon counts as tens: "01:5" becomes "01:50".
    if (secondsPart(t, colon).size() == 1) t += u'0';
  }
  // Searched again because a prepended zero shifts the colon.
  const qsizetype colon = t.indexOf(u':');
  if (store::leadingNumber(colon < 0 ? QStringView(t) : QStringView(t).left(colon)) > kMaxMinutes)
    return QStringLiteral("495:00");
  if (colon < 0) {
    if (t.size() == 1) return QStringLiteral("0:0") + t;
    if (t.size() == 2) return QStringLiteral("0:") + t;
  }
  return t;
}

DurationKey DurationFieldKey(const QString& text, int selectionStart, int selectionLength,
                             QChar key) {
  const char16_t k = key.unicode();
  // Tab moves the focus on (and so tidies the field); editing and caret keys pass.
  if (k == 9 || k == 8 || k == 27 || k == 127 || (k >= 28 && k <= 31)) return {};
  if (!QStringLiteral("0123456789:").contains(key)) return {true, {}};
  const bool hasColon = text.contains(u':');
  if (k == u':') {
    if (text.isEmpty() || (selectionStart == 0 && selectionLength == text.size()))
      return {true, QStringLiteral("00:")};
    // A first colon passes; a second is swallowed.
    return {hasColon, {}};
  }
  if (hasColon) return {};
  // Minutes take a third digit only when they start at 4 or less.
  if (!text.isEmpty() && store::leadingNumber(text) > 4) return {true, QString(key) + u':'};
  // Reached only for values up to 4: "04" then 5 makes "045:".
  if (text.size() == 2 && selectionStart == 2) return {true, QString(key) + u':'};
  return {};
}

}  // namespace PodcastModule
