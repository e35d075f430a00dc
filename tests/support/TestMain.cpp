#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests run with an application object, so that event-loop services (DoEvents, process
// signals, timers) behave as in the application.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
