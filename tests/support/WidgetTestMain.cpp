#include <gtest/gtest.h>

#include <QApplication>

#include "support/TestEnvironment.h"

// Widget tests need a QApplication. They run offscreen (or minimal), so no test window ever
// shows on a desktop.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  pinTestEnvironment();
  // QS_TEST_PLATFORM=minimal picks the other platform without windows on a desktop, where
  // a drag runs its own event loop as on a desktop; xcb is for a child on a display of the
  // test's own (support/WindowManagerDisplay.h).
  const QByteArray platform = qgetenv("QS_TEST_PLATFORM");
  const bool chosen = platform == "minimal" || platform == "xcb";
  qputenv("QT_QPA_PLATFORM", chosen ? platform : QByteArray("offscreen"));
  // No test reaches the machine's sound server, nor starts one: the silence sensor's
  // inputs find none (a test that needs one starts its own).
  if (!qEnvironmentVariableIsSet("PULSE_SERVER"))
    qputenv("PULSE_SERVER", "unix:/nonexistent/quillstone-tests-have-no-sound-server");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
