#pragma once

#include <QString>
#include <optional>

// The Intros & Outros page's commands on the selected track and its voice files, without
// the page: the name of a key's next voice file, and the track's ramp set at the track
// player's position.
namespace Voicework {

// The first of the key's ten voice-file names that the voice folder does not hold now
// (letter case and Unicode forms ignored); none without a readable folder or when all
// ten are taken (logged).
std::optional<QString> NextVoiceFileName(int column, const QString& text);

// Sets the ramp of the track at `rowFileURL` (the list row's location) to the track
// player's position: written into the file's track-properties block (its other fields
// as the file holds them) and into the library table's rows of that location. Only for
// the selected track loaded in the track player; the ramp cell's new text, none when
// nothing was written.
std::optional<QString> SetRampFromPlayer(const QString& rowFileURL);

}  // namespace Voicework
