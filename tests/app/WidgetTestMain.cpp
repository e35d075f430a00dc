#include <gtest/gtest.h>

#include <QApplication>

// The application's tests run with a widget application, so that its windows and message
// boxes can be made, looked at and clicked; without a platform named, offscreen.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
