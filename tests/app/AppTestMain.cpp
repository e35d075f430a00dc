#include <gtest/gtest.h>

#include "app/App.h"

// The application's tests run inside the real application object (a widget application),
// so that its windows and message boxes can be made, looked at and clicked; without a
// platform named, offscreen.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  App app(argc, argv);
  return RUN_ALL_TESTS();
}
