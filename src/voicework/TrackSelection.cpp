#include "voicework/TrackSelection.h"

#include <QFileInfo>
#include <optional>

#include "engine/voice/VoiceInserts.h"
#include "log/Logging.h"
#include "platform/Player.h"
#include "store/Utilities.h"
#include "voicework/Plibsearch.h"
#include "voicework/VoiceFiles.h"
#include "voicework/Voicework.h"

namespace Voicework {

namespace {

constexpr int kLengthColumn = 1;
constexpr int kRampColumn = 0;
constexpr int kURLColumn = 8;
// A key's files: the base name and the numbers 1 to 9.
constexpr int kFilesPerKey = 10;

void stopPlayers() {
  if (tplayer) {
    if (tplayer->isPlaying()) tplayer->stop();
    fadeup = 0;
  }
  if (vplayer && vplayer->isPlaying()) vplayer->stop();
}

// The track side of a selected row: the selected track always; the player, the values
// and the labels only when the file exists and opens.
void loadTrack(const ListRow& row, TrackSelection& shown) {
  shown.timeLabel = QStringLiteral("0:00.0");
  selectedTrack = TrackFileOfRow(row);
  if (selectedTrack.isEmpty() || !QFileInfo(selectedTrack).isFile()) return;
  shown.pathLabel = selectedTrack;
  // The new player replaces the previous one even when it cannot play the file.
  tplayer = platform::Player::create();
  tplayerFile.clear();
  const QString error = tplayer->open(selectedTrack);
  if (!error.isEmpty()) {
    Logging::LogIt(QStringLiteral("The track %1 cannot be played: %2").arg(selectedTrack, error));
    return;
  }
  tplayerFile = selectedTrack;
  shown.playEnabled = true;
  ramp = ReadTrackProperties(selectedTrack).toDouble();
  shown.timeLabel = row.cell(kLengthColumn);
  shown.rampLabel = row.cell(kRampColumn);
  tplayer->setPosition(start / 10.0);
}

// A key cell's Add button: disabled for an empty cell or a key with all ten files.
bool addEnabled(const QString& text, const QString& tag) {
  if (text.isEmpty()) return false;
  return tag.section(u':', 0, 0) != QLatin1String("10");
}

// A counted file is named as its key by NameKey, which may differ in case or
// normalisation from the key's own spelling: such a file's path is its real name, from
// the folder listed once for the selection.
QString voiceFilePath(const QString& name, std::optional<engine::voice::FolderListing>& listing) {
  const QString spelled = VoiceworkFolder + u'/' + name;
  if (QFileInfo(spelled).isFile()) return spelled;
  if (!listing) listing = engine::voice::ReadListing(VoiceworkFolder);
  const QStringList real = listing->find(name);
  return real.isEmpty() ? spelled : VoiceworkFolder + u'/' + real.first();
}

void listVoiceFiles(int column, const QString& text, const QString& tag,
                    std::vector<VoiceFileItem>& items,
                    std::optional<engine::voice::FolderListing>& listing) {
  if (text.isEmpty()) return;
  const QString key = engine::voice::VoiceKey(column, text);
  const QString flags = tag.section(u':', 1);
  for (int n = 0; n < kFilesPerKey && n < flags.size(); ++n) {
    if (flags.at(n) != u'1') continue;
    const QString name = engine::voice::VoiceFileName(key, n);
    items.push_back({name, voiceFilePath(name, listing)});
  }
}

}  // namespace

QString TrackFileOfRow(const ListRow& row) {
  const QString url = row.cell(kURLColumn);
  if (!url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return {};
  return Logging::PathFromURL(url).value_or(QString());
}

TrackSelection SelectTrack(const ListRow* row, const Coverage& coverage) {
  TrackSelection shown;
  if (!row) {
    shown.pathLabel = QString();
    shown.playEnabled = false;
    shown.timeLabel = QStringLiteral("0:00.0");
    shown.rampLabel = QStringLiteral("0.0");
    outroTriggered = false;
    stopPlayers();
    return shown;
  }
  shown.rowSelected = true;
  loadTrack(*row, shown);
  outroTriggered = false;
  fadedown = 0;
  std::optional<engine::voice::FolderListing> listing;
  for (int column = kFirstKeyColumn; column <= kLastKeyColumn; ++column) {
    const QString text = row->cell(column);
    const QString& tag = CoverageTag(coverage[size_t(column - kFirstKeyColumn)]);
    shown.addEnabled[size_t(column)] = addEnabled(text, tag);
    listVoiceFiles(column, text, tag, shown.voiceFiles, listing);
  }
  return shown;
}

VoiceFileSelection SelectVoiceFile(const VoiceFileItem* item) {
  VoiceFileSelection shown;
  if (!item || item->path.isEmpty() || !QFileInfo(item->path).isFile()) return shown;
  vplayer = platform::Player::create();
  const QString error = vplayer->open(item->path);
  if (!error.isEmpty()) {
    Logging::LogIt(QStringLiteral("The voice file %1 cannot be played: %2").arg(item->path, error));
    return shown;
  }
  shown.loaded = true;
  shown.timeLabel = secsToMinsTT(vplayer->duration());
  return shown;
}

}  // namespace Voicework
