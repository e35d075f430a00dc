#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/FreshProcess.h"
#include "support/PulseServer.h"
#include "support/ScopedEnv.h"

// Runs the one test `name` in a fresh process of its test program (Qt reaches the sound
// server once per process) whose sound clients find no server: the address and the
// runtime folder are an empty private folder.
inline void ExpectPassesWithoutSoundServer(const char* name) {
  QTemporaryDir nowhere;
  const ScopedEnv server("PULSE_SERVER", "unix:" + QFile::encodeName(nowhere.filePath("native")));
  const ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(nowhere.path()));
  ExpectPassesInFreshProcess(name);
}

// The same with a real server that has no sink and no source.
inline void ExpectPassesWithBareSoundServer(const char* name) {
  const PulseServer pulse;
  ASSERT_TRUE(pulse.started()) << "pulseaudio did not start; see " << pulse.log().toStdString();
  const ScopedEnv server("PULSE_SERVER", pulse.address());
  ExpectPassesInFreshProcess(name);
}
