#include "voicework/Voicework.h"

#include "store/StateReset.h"

namespace Voicework {

int VoiceworkListLastIndex = 0;
bool dontRefreshPlaylistMenu = false;

void DigVoiceFiles() {}

void ResetState() {
  VoiceworkListLastIndex = 0;
  dontRefreshPlaylistMenu = false;
}

}  // namespace Voicework

namespace {

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "voicework", &Voicework::ResetState);

}  // namespace
