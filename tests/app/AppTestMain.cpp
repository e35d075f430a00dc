#include <gtest/gtest.h>

#include "app/App.h"
#include "support/TestEnvironment.h"

// The application's tests run inside the real application object (a widget application),
// so that its windows and message boxes can be made, looked at and clicked; without a
// platform named, offscreen.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  pinTestEnvironment();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test reaches the machine's sound server, nor starts one: the silence sensor's
  // inputs find none (a test that needs one starts its own).
  if (!qEnvironmentVariableIsSet("PULSE_SERVER"))
    qputenv("PULSE_SERVER", "unix:/nonexistent/quillstone-tests-have-no-sound-server");
  App app(argc, argv);
  return RUN_ALL_TESTS();
}
