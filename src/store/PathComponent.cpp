#include "store/PathComponent.h"

QString PathComponent(const QString& name, QChar slash) {
  QString out;
  out.reserve(name.size());
  for (QChar c : name) {
    if (c == '/') out += slash;
    else if (c.unicode() >= 0x20 && c.unicode() != 0x7f) out += c;
  }
  if (out == QLatin1String(".") || out == QLatin1String("..")) return {};
  while (out.toUtf8().size() > 255) {
    out.chop(1);
    if (!out.isEmpty() && out.back().isHighSurrogate()) out.chop(1);
  }
  return out;
}
