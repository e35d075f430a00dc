#pragma once

#include <QString>
#include <QStringList>

// One loaded playlist of a build: its name, its track identifiers in order, and the
// number of tracks the library listed for it before unusable ones were dropped.
struct PlaylistCont {
  QString name;
  QStringList ids;
  int rawcount = 0;
};
