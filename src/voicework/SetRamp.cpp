/*
 * Sets a track's ramp from a position in seconds and carries it to the file's property block, the
 * library row, the shared ramp and the list. SetRampAtPlayer first checks that row, selection and
 * player agree, then passes the player's position to SetRampOf, which touches the database only
 * once the block is written. The block keeps the ramp in tenths from the start of the file; the
 * other places take it in seconds after the start point.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <memory>

#include "engine/timing/TrackProperties.h"
#include "log/Logging.h"
#include "platform/Player.h"
#include "store/TextValues.h"
#include "store/Utilities.h"
#include "voicework/Plibsearch.h"
#include "voicework/VoiceFiles.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"

namespace Voicework {

// Path of the track tplayer has open. loadTrack clears it before opening, so it stays empty when
// the open fails.
QString tplayerFile;

namespace {

// The database row of the file's URL gets the new ramp, on the import's connection or,
// without one, on the file an earlier run left.
void storeRamp(const QString& url, double seconds) {
  try {
    // Declared ahead of the statement, so a connection opened here outlives it.
    std::unique_ptr<SQLite::Database> own;
    SQLite::Database* database = db.get();
    if (!database) {
      if (!QFileInfo::exists(DatabasePath())) return;
      own = std::make_unique<SQLite::Database>(QFile::encodeName(DatabasePath()).toStdString(),
                                               SQLite::OPEN_READWRITE);
      database = own.get();
    }
    SQLite::Statement update(*database, "UPDATE library SET ramp = ? WHERE filepath = ?");
    update.bind(1, seconds);
    update.bind(2, url.toStdString());
    update.exec();
    TableChanged();
  } catch (const std::exception& failed) {
    Logging::LogIt(QStringLiteral("<time>Intros & Outros: the ramp of ") + url +
                   QStringLiteral(" was not stored: ") + QString::fromUtf8(failed.what()));
  }
}

}  // namespace

QString SetRampOf(const QString& path, double seconds) {
  if (path.isEmpty()) return {};
  // The file's own block again: only its ramp changes, whatever was read before.
  TrackProperties values;
  const SaveRestoreResources::TrailerStatus status =
      SaveRestoreResources::ReadProperties(path, values);
  if (status == SaveRestoreResources::TrailerStatus::Failed) return {};
  if (status == SaveRestoreResources::TrailerStatus::NotFound) {
    const QByteArray zero("0");
    values = {zero, zero, zero, zero, zero, zero, {}, {}, {}};
  }
  const int startTenths = store::truncatedToInt(store::leadingNumber(values.start));
  // Position 12.34 with start 20: 123 tenths less 20 is 103, so 10.3 seconds; adding the start
  // back stores 123.
  const double rampSeconds = std::trunc(std::round(seconds * 10) - startTenths) / 10;
  values.ramp =
      QByteArray::number(store::truncatedToInt(std::round(10 * rampSeconds + startTenths)));
  if (!SaveRestoreResources::WriteProperties(path, values)) return {};
  storeRamp(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()), rampSeconds);
  if (path == selectedTrack) ramp = rampSeconds;
  return secsToMinsTT(rampSeconds);
}

QString SetRampAtPlayer() {
  VoiceworkDisplay& display = Display();
  const int row = display.SelectedRow();
  if (row < 0 || row >= Rows().count() || !tplayer || selectedTrack.isEmpty()) return {};
  const QString url = Rows().row(row).cell(8);
  const std::optional<QString> path = Logging::PathFromURL(url);
  // The player may still hold an earlier track, whose position would mean nothing for this file.
  if (!path || *path != selectedTrack || tplayerFile != selectedTrack) return {};
  const QString text = SetRampOf(selectedTrack, tplayer->position());
  if (text.isEmpty()) return {};
  ListRow& shown = Rows().edit(row);
  shown.setCell(0, text);
  // SetRampOf has already updated ramp, since its path was the selected track.
  shown.setCell(ListRow::kRampTag, QString::number(ramp));
  display.ListCellsChanged(row, row);
  // The row of the list's own URL, which an import stored as the library gave it.
  storeRamp(url, ramp);
  return text;
}

}  // namespace Voicework
