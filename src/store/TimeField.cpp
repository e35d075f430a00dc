/*
 * Works on a time field's text in two separate stages that share no state. While the user types,
 * filterKey judges each key against the text as it was before that key and passes it on, drops it
 * or hands back a whole new text for the caller to put in. Afterwards normalise turns whatever was
 * typed, pasted or stored into minutes, a colon and seconds. Both lean on digitsAbove to compare
 * minutes without overflow.
 */
#include "store/TimeField.h"

namespace TimeField {

namespace {

constexpr int kLongestMinutes = 495;

// Only the ASCII digits count: a time is read back by code that knows no others.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The range test needs the four arrow codes to stay consecutive, 28 to 31.
bool isEditingKey(char16_t c) {
  return c == kBackspace || c == kEscape || c == kForwardDelete ||
         (c >= kLeftArrow && c <= kDownArrow);
}

KeyOutcome replaceSelection(const Edit& edit, const QString& with) {
  // Both values are clamped to the text, so a stale selection cannot cut outside it. The new
  // selection is empty and sits behind the inserted text.
  const int start = qBound(0, edit.selectionStart, int(edit.text.size()));
  const int length = qBound(0, edit.selectionLength, int(edit.text.size()) - start);
  Edit after;
  after.text = edit.text.left(start) + with + edit.text.mid(start + length);
  after.selectionStart = start + int(with.size());
  return {true, after};
}

// Whether the text is all digits with a value above `limit`; compared by digits, so a
// long pasted number cannot overflow.
bool digitsAbove(QStringView digits, int limit) {
  if (digits.isEmpty()) return false;
  for (QChar c : digits)
    if (!isDigit(c)) return false;
  // Stops before the last digit, so "000" still leaves "0" to convert.
  qsizetype first = 0;
  while (first + 1 < digits.size() && digits[first] == u'0') ++first;
  const QStringView significant = digits.mid(first);
  // Ten significant digits or more exceed both limits used here, and nine always fit the
  // conversion below.
  if (significant.size() > 9) return true;
  return significant.toLongLong() > limit;
}

// The run of digits at the start of the text.
QStringView leadingDigits(QStringView text) {
  qsizetype n = 0;
  while (n < text.size() && isDigit(text[n])) ++n;
  return text.left(n);
}

}  // namespace

KeyOutcome filterKey(const Edit& edit, QChar key, int programLengthRow) {
  const char16_t c = key.unicode();
  const QString& t = edit.text;
  if (c == kTab) return {};
  const bool digit = isDigit(key);
  if (!digit && c != u':' && !isEditingKey(c)) return {true, std::nullopt};

  const bool hasColon = t.contains(u':');
  if (c == u':') {
    // A colon typed first, or over a fully selected text, stands for zero minutes.
    if (t.isEmpty() || edit.selectionLength == t.size()) return replaceSelection(edit, "00:");
    if (hasColon) return {true, std::nullopt};
  }
  // Past 4, one more digit completes the minutes: "12" and then 3 gives "123:".
  if (digit && !t.isEmpty() && !hasColon && digitsAbove(t, 4))
    return replaceSelection(edit, QString(key) + u':');
  // Small first digits need the menu row: "1" and then 2 gives "12:" below row 2, but stays "12"
  // from row 2 on, where "01" and then 2 gives "012:". Only typing at the end adds this colon.
  if (digit && !hasColon && edit.selectionStart == t.size()) {
    const bool shortProgram = programLengthRow < 2;
    const bool twoDigits = shortProgram || (!t.isEmpty() && t[0] >= u'5' && t[0] <= u'9');
    if ((twoDigits && t.size() == 1) || (!twoDigits && t.size() == 2))
      return replaceSelection(edit, QString(key) + u':');
  }
  return {};
}

QString normalise(Kind field, const QString& text) {
  QString t = text;
  // In the other fields the letters are stripped below, so "TOTH" alone ends up empty.
  const bool keepsTopOfHour = field == Kind::Minimum || field == Kind::Maximum;
  if (keepsTopOfHour && t.contains(QStringLiteral("TOTH"), Qt::CaseInsensitive))
    return QStringLiteral("TOTH");
  // Pasted or stored letters would otherwise be kept and misread as a time.
  t.removeIf([](QChar c) { return !isDigit(c) && c != u':'; });
  // Without this return an empty field would reach the last branch and turn into a time.
  if (t.isEmpty()) return t;

  const qsizetype colon = t.indexOf(u':');
  if (colon == 1) t.prepend(u'0');
  if (t.endsWith(u':')) {
    t += QStringLiteral("00");
  } else if (t.contains(u':')) {
    // "3:5" becomes "03:50" here, while the studio timer keeps "03:5".
    if (field != Kind::StudioTimer) {
      const qsizetype first = t.indexOf(u':');
      const qsizetype second = t.indexOf(u':', first + 1);
      const qsizetype seconds = (second < 0 ? t.size() : second) - first - 1;
      if (seconds == 1) t += u'0';
    }
  } else if (t.size() == 1) {
    t = u'0' + t + QStringLiteral(":00");
  } else {
    t += QStringLiteral("0:00");
  }

  // Every branch above leaves a colon, so there is always a minutes part to test. "495:30" stays
  // as it is, but "496:10" becomes "495:00".
  if (digitsAbove(leadingDigits(QStringView(t).left(t.indexOf(u':'))), kLongestMinutes))
    t = QStringLiteral("495:00");
  return t;
}

}  // namespace TimeField
