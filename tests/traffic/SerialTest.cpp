/*
 * Checks how flights get their serials: the seconds grouped with commas, a dot, and a tick part of
 * at least three digits. A serial must differ from those of the stored flights and from the names
 * of flight files set aside, and it serves as the key for finding a flight's index.
 */
#include <QRegularExpression>

#include "traffic/TrafficStation.h"

namespace {

using Serials = TrafficStation;

TEST_F(Serials, groupsTheSecondsWithCommasAndAddsTheTicks) {
  const QString serial = TrafficModule::MakeSerial(3786048000.0);
  EXPECT_TRUE(QRegularExpression("^3,786,048,000\\.\\d{3,}$").match(serial).hasMatch()) << serial;
  // Short values are padded to ten digits, so the groups keep their places.
  EXPECT_TRUE(TrafficModule::MakeSerial(86400.0).startsWith("0,000,086,400."));
}

TEST_F(Serials, countsTheTickPartUpUntilNoFlightCarriesIt) {
  addFlight("3,786,048,000.099", 0, 1, {});
  addFlight("3,786,048,000.100", 0, 1, {});
  addFlight("plain", 0, 1, {});
  // .099 and .100 are both taken, so the count stops at .101; a free serial comes back unchanged.
  EXPECT_EQ(TrafficModule::UniqueSerial("3,786,048,000.099"), QStringLiteral("3,786,048,000.101"));
  EXPECT_EQ(TrafficModule::UniqueSerial("3,786,048,000.098"), QStringLiteral("3,786,048,000.098"));
  EXPECT_EQ(TrafficModule::UniqueSerial("plain"), QStringLiteral("plain.001"));

  // A file that could not be read keeps its name: no flight takes it.
  TrafficModule::SetAsideFlightFiles.insert("/Traffic/Acme/3,786,048,000.101");
  EXPECT_EQ(TrafficModule::UniqueSerial("3,786,048,000.099"), QStringLiteral("3,786,048,000.102"));

  const QString made = TrafficModule::MakeSerial(3786048000.0);
  addFlight(made, 0, 1, {});
  EXPECT_NE(TrafficModule::MakeSerial(3786048000.0), made);
}

TEST_F(Serials, aSerialThatNoFlightCarriesIsFoundNowhere) {
  addFlight("a", 0, 1, {});
  addFlight("b", 0, 1, {});
  EXPECT_EQ(TrafficModule::GetFlightIndexFromSerial("b"), 1);
  EXPECT_EQ(TrafficModule::GetFlightIndexFromSerial("c"), -1);
  EXPECT_EQ(TrafficModule::GetFlightIndexFromSerial(""), -1);
}

}  // namespace
