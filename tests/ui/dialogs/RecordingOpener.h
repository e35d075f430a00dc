/*
 * Places a shell script named xdg-open ahead of the system's, which appends its first argument to
 * a file as one line. The script runs as its own process, so waitOpened() polls opened() until
 * enough lines have arrived.
 */
#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "support/ScopedEnv.h"
#include "support/ServeUntil.h"
#include "support/TestStation.h"

// An xdg-open of the test's own, first on PATH, that records each address it is given:
// nothing really opens.
class RecordingOpener {
 public:
  RecordingOpener() {
    record_ = bin_.filePath("opened");
    TestStation::writeFile(bin_.filePath("xdg-open"),
                           "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$QS_TEST_OPENED\"\n");
    QFile::setPermissions(bin_.filePath("xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
    path_ =
        std::make_unique<ScopedEnv>("PATH", QFile::encodeName(bin_.path()) + ":" + qgetenv("PATH"));
    opened_ = std::make_unique<ScopedEnv>("QS_TEST_OPENED", QFile::encodeName(record_));
  }
  QStringList opened() const {
    return QString::fromUtf8(TestStation::readFile(record_)).split('\n', Qt::SkipEmptyParts);
  }
  bool waitOpened(qsizetype count) const {
    return serveUntil([&] { return opened().size() >= count; }, 30000);
  }

 private:
  // Declared before the two ScopedEnv, so it is destroyed after them and the folder outlasts the
  // environment entries that point into it.
  QTemporaryDir bin_;
  QString record_;
  std::unique_ptr<ScopedEnv> path_, opened_;
};
