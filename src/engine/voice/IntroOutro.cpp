/*
 * Picks a spoken intro, outro or combined clip for the change between two tracks and appends it to
 * the running program as an item. The ten texts are cleaned and split into outgoing and incoming
 * halves, GetIntroOutroFile finds a file for each, and a combo joins what was found. The result is
 * the clip's duration, or 0 when nothing was placed.
 */
#include <QFileInfo>
#include <QStringList>

#include "engine/output/ItemLine.h"
#include "engine/timing/TrackTiming.h"
#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace {

// Artist, title and album as the voicework library keeps them ("/" as "_"); the voice
// keys do the rest of the naming.
QStringList cleanedTexts(const QStringList& texts) {
  // Padding to ten keeps the indexes below valid and gives both halves the five texts
  // GetIntroOutroFile insists on.
  QStringList cleaned = texts;
  while (cleaned.size() < 10) cleaned.append(QString());
  // Touches indexes 0 to 2 and 5 to 7; genre and year keep their "/", which VoiceKey later turns
  // into ":".
  for (int track = 0; track < 2; ++track)
    for (int i = 0; i < 3; ++i) cleaned[track * 5 + i].replace(u'/', u'_');
  return cleaned;
}

}  // namespace

double FormatSegment::GetIntroOutro(const QStringList& texts, int kind) {
  try {
    const QStringList t = cleanedTexts(texts);
    const QStringList outgoing = t.mid(0, 5);
    const QStringList incoming = t.mid(5, 5);
    QString file;
    if (kind == 1) {
      file = GetIntroOutroFile(incoming, 1);
    } else if (kind == 2) {
      file = GetIntroOutroFile(outgoing, 2);
    } else if (kind == 3) {
      const QString outro = GetIntroOutroFile(outgoing, 2);
      const QString intro = GetIntroOutroFile(incoming, 1);
      // Mode 3 reads no texts, but fewer than five would return an empty path.
      const QString connector = GetIntroOutroFile(QStringList(5, QString()), 3);
      const int found = !outro.isEmpty() + !intro.isEmpty() + !connector.isEmpty();
      // A lone clip is used unjoined; with two, the connector stands in for whichever side is
      // missing.
      if (found == 1)
        file = !outro.isEmpty() ? outro : !intro.isEmpty() ? intro : connector;
      else if (found == 3)
        file = GetOutroIntroCombo(outro, intro, connector);
      else if (outro.isEmpty())
        file = GetOutroIntroCombo(connector, intro, QString());
      else if (intro.isEmpty())
        file = GetOutroIntroCombo(outro, connector, QString());
      else
        file = GetOutroIntroCombo(outro, intro, QString());
    }
    // A combo that could not be joined places nothing.
    if (file.isEmpty()) return 0;
    if (currentStarttime < 0 || currentStarttime >= Module1::HourArray.size() ||
        currentStarttime > 47)
      return 0;

    QString location = engine::fileURL(file);
    if (bundleFiles) location = BundleURL(location, false);
    ItemLine item;
    item.location = location;
    item.voiceOver = kind == 2 ? QStringLiteral("false") : QStringLiteral("true");
    item.programAndStart = ItemLine::programAndStartOf(*this);
    item.appendTo(*this);
    const char* added = kind == 1   ? "<time>Added intro "
                        : kind == 2 ? "<time>Added outro "
                                    : "<time>Added combo ";
    Logging::LogIt(QLatin1String(added) + file);
    // Measured on the file's own path, since the item's location may be a bundle URL.
    return GetRealDuration(file, 1.0, false);
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Adding an intro or outro"), error);
    return 0;
  }
}
