#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/TestEnvironment.h"

// Tests run with an application object, so that event-loop services (DoEvents, process
// signals, timers) behave as in the application.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  pinTestEnvironment();
  // No test reaches the machine's sound server, nor starts one: the silence sensor's
  // inputs find none (a test that needs one starts its own).
  if (!qEnvironmentVariableIsSet("PULSE_SERVER"))
    qputenv("PULSE_SERVER", "unix:/nonexistent/quillstone-tests-have-no-sound-server");
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
