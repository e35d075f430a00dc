/*
 * Builds a script with one pick line per playlist, then loads the library and checks the database
 * it gave.
 */
#include <QStringList>

#include "FuzzSupport.h"
#include "engine/timing/TrackTiming.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace fuzz {

bool loadLibrary(FormatSegment& program, const QString& libraryFile, const QStringList& playlists,
                 const char* retrying) {
  // The static's initializer registers the hooks on the first call only.
  static const bool hooks = (engine::registerLibraryHooks(), true);
  (void)hooks;
  Module1::iTunesXMLLocation = libraryFile;
  QStringList lines;
  // The playlist is the sixth of thirteen tab-separated fields.
  for (const QString& playlist : playlists)
    lines.append(
        QStringList{"pick", "", "", "", "", playlist, "", "", "", "", "", "", ""}.join('\t'));
  program.Script = lines.join('\r');
  program.retrying = QLatin1String(retrying);
  program.PlaylistContents.clear();
  // A failed load skips the integrity check.
  return program.GetXMLLibrary() && program.CheckDatabaseIntegrity();
}

}  // namespace fuzz
