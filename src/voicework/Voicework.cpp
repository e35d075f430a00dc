#include "voicework/Voicework.h"

#include "store/StateReset.h"
#include "voicework/ListRows.h"

namespace Voicework {

int VoiceworkListLastIndex = 0;
bool dontRefreshPlaylistMenu = false;
ListRows VoiceworkRows;

void DigVoiceFiles() {}

void ResetState() {
  VoiceworkListLastIndex = 0;
  dontRefreshPlaylistMenu = false;
  VoiceworkRows = ListRows();
}

}  // namespace Voicework

namespace {

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "voicework", &Voicework::ResetState);

}  // namespace
