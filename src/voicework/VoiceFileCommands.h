#pragma once

#include <QString>
#include <optional>

// The Intros & Outros page's Set command without the page.
namespace Voicework {

// Sets the ramp of the track at `rowFileURL` (the list row's location) to the track
// player's position: written into the file's track-properties block (its other fields
// as the file holds them) and into the library table's rows of that location. Only for
// the selected track loaded in the track player; the ramp cell's new text, none when
// nothing was written.
std::optional<QString> SetRampFromPlayer(const QString& rowFileURL);

}  // namespace Voicework
