#include "store/PathComponent.h"

#include <algorithm>
#include <utility>

namespace {

constexpr qsizetype kMaxComponentBytes = 255;

// The UTF-8 length of the code point that starts at name[i], and its length in QChars.
// A lone surrogate is written as U+FFFD (three bytes).
std::pair<int, int> codePointAt(const QString& name, qsizetype i) {
  const char16_t c = name[i].unicode();
  if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
    return {4, 2};
  if (c < 0x80) return {1, 1};
  if (c < 0x800) return {2, 1};
  return {3, 1};
}

}  // namespace

QString PathComponent(const QString& name, QChar slash) {
  // One pass that stops at 255 bytes, whatever the length of the name.
  QString out;
  out.reserve(std::min(name.size(), kMaxComponentBytes));
  qsizetype bytes = 0;
  const int slashBytes = int(QString(slash).toUtf8().size());
  for (qsizetype i = 0; i < name.size();) {
    const auto [length, units] = codePointAt(name, i);
    const QChar c = name[i];
    const bool dropped = units == 1 && (c.unicode() < 0x20 || c.unicode() == 0x7f);
    if (!dropped) {
      const int addedBytes = c == u'/' ? slashBytes : length;
      if (bytes + addedBytes > kMaxComponentBytes) break;
      bytes += addedBytes;
      if (c == u'/')
        out += slash;
      else
        out += QStringView(name).mid(i, units);
    }
    i += units;
  }
  if (out == QLatin1String(".") || out == QLatin1String("..")) return {};
  return out;
}
