#include "store/PathComponent.h"

#include <algorithm>

namespace {

constexpr qsizetype kMaxComponentBytes = 255;

// UTF-8 bytes of one UTF-16 unit that is not part of a surrogate pair. A lone surrogate
// is written as U+FFFD (three bytes).
int utf8Bytes(char16_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

}  // namespace

QString PathComponent(const QString& name, QChar slash) {
  // One pass that stops at 255 bytes, whatever the length of the name.
  QString out;
  out.reserve(std::min(name.size(), kMaxComponentBytes));
  const QChar* text = name.constData();
  const qsizetype size = name.size();
  qsizetype bytes = 0;
  for (qsizetype i = 0; i < size;) {
    const char16_t c = text[i].unicode();
    const bool pair = QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate();
    const int units = pair ? 2 : 1;
    if (pair || (c >= 0x20 && c != 0x7f)) {
      const QChar written = c == u'/' ? slash : QChar(c);
      const int added = pair ? 4 : utf8Bytes(written.unicode());
      if (bytes + added > kMaxComponentBytes) break;
      bytes += added;
      out.append(written);
      if (pair) out.append(text[i + 1]);
    }
    i += units;
  }
  if (out == QLatin1String(".") || out == QLatin1String("..")) return {};
  return out;
}
