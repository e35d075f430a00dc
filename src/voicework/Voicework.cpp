#include "voicework/Voicework.h"

namespace Voicework {

int VoiceworkListLastIndex = 0;

void DigVoiceFiles() {}

void ResetState() { VoiceworkListLastIndex = 0; }

}  // namespace Voicework
