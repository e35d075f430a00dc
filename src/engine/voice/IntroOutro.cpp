#include <QStringList>

#include "store/FormatSegment.h"

// The intro, outro and combo voices of a track. Until the voice folders are read, no
// voice is found: nothing is placed and no time is added.
double FormatSegment::GetIntroOutro(const QStringList& texts, int kind) {
  Q_UNUSED(texts);
  Q_UNUSED(kind);
  return 0;
}
