#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include "log/Logging.h"
#include "settings/WindowSettings.h"
#include "store/Module1.h"
#include "store/Stores.h"
#include "support/ServeUntil.h"
#include "support/TestStation.h"
#include "voicework/Voicework.h"
#include "window/ProgramList.h"

// The main window on a fresh test station, destroyed after each test.
class WindowTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Logging::ResetState();
    Preferences::ResetState();
    Voicework::ResetState();
    store::ResetStores();
    Module1::KVDisplayName = "Quillstone Scheduler";
  }
  void TearDown() override {
    ProgramList::destroyInstance();
    store::ResetStores();
    Preferences::ResetState();
    Logging::ResetState();
    TestStation::TearDown();
  }

  // The window shown and active, so its menu handlers and enabling rules answer.
  static ProgramList& frontWindow() {
    ProgramList& window = ProgramList::instance();
    window.show();
    QApplication::setActiveWindow(&window);
    serveUntil([&] { return QApplication::activeWindow() == &window; }, 30000);
    return window;
  }

  // A picture of the window for a person to look at, beside the test's build.
  static bool writePicture(QWidget& window, const QString& name) {
    const QString folder = QStringLiteral(QS_TEST_OUTPUT);
    QDir().mkpath(folder);
    return window.grab().save(folder + "/" + name + ".png");
  }
};
