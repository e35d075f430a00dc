#pragma once

#include <QDateTime>

#include "log/Logging.h"
#include "store/LogHook.h"
#include "support/TestStation.h"

// A station whose logger reads a clock that the test sets.
class LogStation : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Logging::ResetState();
    Logging::SetVersion("1.2.3", 45);
    Logging::SetClock([this] { return now; });
  }
  void TearDown() override {
    Logging::ResetState();
    LogHook::Install({}, {});
    TestStation::TearDown();
  }

  QDateTime now{QDate(2026, 3, 9), QTime(9, 5, 7)};
};
