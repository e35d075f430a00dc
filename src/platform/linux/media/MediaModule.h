#pragma once

#include <QString>

#include "platform/AudioInput.h"
#include "platform/Player.h"

// The seam between the program and its Qt Multimedia module. Qt Multimedia brings some
// thirty shared libraries (audio servers, codecs, networking); linked into the program
// they would be loaded by every start, also by a `--build` or `--send` that never plays
// a sound. So they live in a module of their own that the first player loads.
namespace platform::media {

// The length in seconds of the audio of `path`; 0 with the reason in `error` when it
// holds none. The program's own reading, handed to the module.
using DurationReader = double (*)(const QString& path, QString* error);

// The module's entries. Each name carries a number that changes with its seam, so a stale
// module is refused, never called. A new player on the default audio output:
using CreatePlayer = Player* (*)(DurationReader duration);
inline constexpr char kCreatePlayerSymbol[] = "qs_media_create_player_2";
// A new capture of the system's audio inputs:
using CreateAudioInput = AudioInput* (*)();
inline constexpr char kCreateAudioInputSymbol[] = "qs_media_create_audio_input_1";

// On the program's side: the module's entry of that name, the module loaded at the first
// call (once a process; it stays loaded). Null with the reason in `failure` when the
// module or the entry is missing.
void* moduleEntry(const char* name, QString* failure);

}  // namespace platform::media
