#include <gtest/gtest.h>

#include "clock/ClockTimers.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/TrafficWindow.h"

// The flights list of the Traffic page on the real window: what the page asks of the
// window, its selection, search, order and tints, New, Delete and Reset Run Log.
namespace {

class TrafficListTest : public TrafficWindowTest {};

TEST_F(TrafficListTest, ThePageAsksItsWindowAndDefersTheRefresh) {
  TrafficEditorPage& page = openTraffic();
  EXPECT_TRUE(page.TrafficPageShown());
  EXPECT_EQ(page.host().hostWindow(), &window());
  EXPECT_EQ(&page.host().trafficInterfaceIsChanging(), &window().TrafficInterfaceIsChanging);
  EXPECT_EQ(&page.host().windowOpening(), &window().opening);

  TrafficModule::RefreshAllFlights = true;
  Module1::Timer1->minuteInterleve = 0;
  RequestTrafficRefresh();
  EXPECT_FALSE(TrafficModule::RefreshAllFlights);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
}

}  // namespace
