#include <gtest/gtest.h>

#include <QApplication>

// Widget tests need a QApplication. They always run offscreen, so no test window ever
// shows on a desktop.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
