#pragma once

#include <QString>

#include "settings/Preferences.h"
#include "store/Stores.h"
#include "support/ProgramsWindow.h"
#include "traffic/FlightStore.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/menu/Menu.h"

// The main window on a test station with the flight files and preferences the test wrote
// first, read and saved through the "traffic" and "preferences" stores as start-up
// registers them; the Traffic page shown.
class TrafficWindowTest : public ProgramsWindowTest {
 protected:
  void SetUp() override {
    ProgramsWindowTest::SetUp();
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

  // Reads the programs, the preferences and the flights, then makes, opens and shows the
  // window on the Traffic page; the page.
  TrafficEditorPage& openTraffic() {
    EXPECT_TRUE(store::ReadStores(
        {QStringLiteral("preferences"), QStringLiteral("programs"), QStringLiteral("traffic")}));
    frontWindow();
    EXPECT_TRUE(Menu::instance().choose(QStringLiteral("ViewTraffic")));
    QApplication::processEvents();
    return traffic();
  }
  static TrafficEditorPage& traffic() { return *ProgramList::instance().trafficPage(); }
};
