#pragma once

#include <QStringList>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "support/TestStation.h"

// A test data root with the logs emptied: the scheduler log and the error log that the
// timing code writes can be read back.
class EngineStation : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Logging::ResetState();
  }
  void TearDown() override {
    Logging::ResetState();
    TestStation::TearDown();
  }

  QStringList schedulerLines() const {
    return Logging::OnScreen().text().split('\r', Qt::SkipEmptyParts);
  }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }
};
