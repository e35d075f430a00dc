#pragma once

#include <QString>

#include "settings/Preferences.h"
#include "store/Stores.h"
#include "support/ProgramsWindow.h"
#include "support/ScopedEnv.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/menu/Menu.h"

// The main window on a test station with the flight files and preferences the test wrote
// first, read and saved through the "traffic" and "preferences" stores as start-up
// registers them; the Traffic page shown.
class TrafficWindowTest : public ProgramsWindowTest {
 protected:
  void SetUp() override {
    ProgramsWindowTest::SetUp();
    TrafficModule::ResetState();
    store::RegisterStore(
        QStringLiteral("traffic"),
        [] {
          return store::StoreResult{Module1::ReadTrafficFiles(), {}};
        },
        [] {
          return store::StoreResult{Module1::SaveTraffic(), {}};
        });
    store::RegisterStore(
        QStringLiteral("preferences"),
        [] {
          return store::StoreResult{Module1::ReadPreferences(), {}};
        },
        [] {
          return store::StoreResult{Module1::WritePreferences(), {}};
        });
  }

  // Reads the preferences and the programs, makes, opens and shows the window, reads the
  // flights into its list and shows the Traffic page; the page.
  TrafficEditorPage& openTraffic() {
    EXPECT_TRUE(store::ReadStores({QStringLiteral("preferences"), QStringLiteral("programs")}));
    frontWindow();
    EXPECT_TRUE(store::ReadStores({QStringLiteral("traffic")}));
    EXPECT_TRUE(Menu::instance().choose(QStringLiteral("ViewTraffic")));
    QApplication::processEvents();
    return traffic();
  }
  void TearDown() override {
    ProgramsWindowTest::TearDown();
    TrafficModule::ResetState();
  }

  static TrafficEditorPage& traffic() { return *ProgramList::instance().trafficPage(); }

 private:
  // The date captions in the form the tests write, whatever the machine's locale.
  ScopedEnv locale_{"QUILLSTONE_LOCALE", "en_US"};
};
