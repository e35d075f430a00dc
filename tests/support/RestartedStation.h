#pragma once

#include <QFile>
#include <QString>

#include "platform/Folders.h"
#include "support/FreshProcess.h"
#include "support/ScopedEnv.h"

// A restart of the application on the files a test left: the one test `name` runs again
// in a fresh process of its test program, told the station's folder `home`.
inline void ExpectPassesRestartedOn(const QString& home, const char* name) {
  const ScopedEnv restarted("QS_RESTARTED_HOME", QFile::encodeName(home));
  ExpectPassesInFreshProcess(name);
}

// In that fresh process, after the fixture made its own station: the station moves to the
// folder of the first process, whose files the test then reads as a start-up does.
inline void MoveToRestartedStation() {
  qputenv("QUILLSTONE_HOME", qgetenv("QS_RESTARTED_HOME"));
  platform::Folders::forgetKept();
}
