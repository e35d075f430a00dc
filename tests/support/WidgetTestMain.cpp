#include <gtest/gtest.h>

#include <QApplication>

// Widget tests need a QApplication. They run offscreen (or minimal), so no test window ever
// shows on a desktop.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // QS_TEST_PLATFORM=minimal picks the other platform without windows on a desktop, where
  // a drag runs its own event loop as on a desktop.
  const QByteArray platform = qgetenv("QS_TEST_PLATFORM");
  qputenv("QT_QPA_PLATFORM", platform == "minimal" ? platform : QByteArray("offscreen"));
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
