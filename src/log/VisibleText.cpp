/*
 * Walks a text one UTF-16 unit at a time: needsEscape picks the units that escapeOf spells out in
 * printable ASCII, the rest are copied.
 */
#include "log/VisibleText.h"

namespace Logging {

namespace {

// The invisible marks that turn or isolate the reading direction of what follows.
bool isDirectionMark(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

QString escapeOf(char16_t c) {
  switch (c) {
    case u'\n': return QStringLiteral("\\n");
    case u'\r': return QStringLiteral("\\r");
    case u'\t': return QStringLiteral("\\t");
    case 0x1B: return QStringLiteral("\\e");
    default: break;
  }
  const int width = c < 0x100 ? 2 : 4;
  const QString digits = QString::number(uint(c), 16).toUpper().rightJustified(width, u'0');
  return (c < 0x100 ? QStringLiteral("\\x") : QStringLiteral("\\u")) + digits;
}

bool needsEscape(char16_t c) {
  // 0x2028 and 0x2029 are Unicode's line and paragraph separators, which can break a line as CR
  // does.
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isDirectionMark(c);
}

}  // namespace

QString VisibleText(const QString& text) {
  QString visible;
  visible.reserve(text.size());
  for (const QChar ch : text) {
    // Surrogate halves match no escaped range, so characters beyond 0xFFFF pass through whole.
    const char16_t c = ch.unicode();
    if (needsEscape(c))
      visible += escapeOf(c);
    else
      visible += ch;
  }
  return visible;
}

}  // namespace Logging
