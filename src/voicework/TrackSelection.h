#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "voicework/ListRows.h"

// What choosing a track of the Intros & Outros list, or one of its voice files, does: the
// core changes the selected track, the players and the track values, and hands the page
// what its controls show.
namespace Voicework {

// A voice file of the selected track as the voice-file menu lists it: the name as it is
// and the file.
struct VoiceFileItem {
  QString name;
  QString path;
};

struct TrackSelection {
  // False when no row is selected: the players were stopped.
  bool rowSelected = false;
  // The path label's new text and whether Play is enabled; none keeps what they show.
  std::optional<QString> pathLabel;
  std::optional<bool> playEnabled;
  // The track labels: the time always, the ramp only when a track loaded or none is
  // selected.
  QString timeLabel;
  std::optional<QString> rampLabel;
  // The Add buttons by key column (2 to 6).
  std::array<bool, kListColumns> addEnabled{};
  // The key columns' existing voice files, in the menu's order.
  std::vector<VoiceFileItem> voiceFiles;
};

// The list's selection is now `row` (null for none), with its coverage.
TrackSelection SelectTrack(const ListRow* row, const Coverage& coverage);

struct VoiceFileSelection {
  // The voice player opened the file: VPlay and the mix button enabled, the time label.
  bool loaded = false;
  QString timeLabel = QStringLiteral("0.0");
};

// The voice-file menu's choice is now `item` (null for none).
VoiceFileSelection SelectVoiceFile(const VoiceFileItem* item);

// The local file a list row's location names; empty when it is no file URL.
QString TrackFileOfRow(const ListRow& row);

}  // namespace Voicework
