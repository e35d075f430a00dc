#pragma once

// The voicework library's shared state.
namespace Voicework {

// The row of the Intros & Outros track list to select again when that page is shown.
extern int VoiceworkListLastIndex;
// Set while the menu refill fills the playlist menu: a change of it then imports nothing.
extern bool dontRefreshPlaylistMenu;

// Marks the rows of the Intros & Outros list that have voice files; nothing to mark until
// the voice files are read.
void DigVoiceFiles();

// Back to the start of a run (tests).
void ResetState();

}  // namespace Voicework
