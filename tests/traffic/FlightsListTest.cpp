/*
 * Checks the search over the flights' account names and the table of spot category labels. Both
 * work on the shared model: the search reads the flights that addFlight appends, and the labels
 * live in Module1::SpotCategories, whose number and text make up a row's category cell.
 */
#include "traffic/CategoryLabels.h"
#include "traffic/FlightSearch.h"
#include "traffic/TrafficStation.h"

namespace {

using FlightsList = TrafficStation;

TEST_F(FlightsList, aSearchFindsTheAccountsHoldingTheTextInStoreOrder) {
  for (const char* account : {"ABC Motors", "Harbor Bakery", "Fabcraft", "abc", "Motorabc"}) {
    // The serial ends in the number of flights stored so far, so "Fabcraft", the third, gets ".2".
    auto flight = addFlight(QStringLiteral("3,880,051,200.%1").arg(TrafficModule::Flight.size()), 0,
                            1, {}, 3);
    flight->AccountName = account;
  }
  // Every flight here has category 3, so a search that also read the labels would return "Harbor
  // Bakery" for "abc".
  Module1::SpotCategories[3] = "abc label";
  const auto accounts = [](const QString& text) {
    QStringList found;
    for (const QStringList& row : TrafficModule::SearchFlightRows(text)) found << row[0];
    return found;
  };
  EXPECT_EQ(accounts("abc"), QStringList({"ABC Motors", "Fabcraft", "abc", "Motorabc"}));
  EXPECT_EQ(accounts("MOTOR"), QStringList({"ABC Motors", "Motorabc"}));
  EXPECT_TRUE(accounts("3,880").isEmpty());  // not the serial
  EXPECT_TRUE(accounts("label").isEmpty());  // nor the category
  EXPECT_EQ(accounts("").size(), 5);
  EXPECT_TRUE(accounts(QString(10000, 'a')).isEmpty());

  const QStringList row = TrafficModule::SearchFlightRows("Fabcraft").front();
  EXPECT_EQ(row[3], QString());
  EXPECT_EQ(row[4], "3-abc label");
  EXPECT_EQ(row[6], "3,880,051,200.2");
}

TEST_F(FlightsList, labelsTakeSlotsOneToTwentyAsOneLineEach) {
  // Entry i of the list goes to slot i + 1, because slot 0 keeps "Default"; texts[2] therefore
  // becomes label 3.
  QStringList texts;
  for (int i = 1; i <= 20; ++i) texts << QString("Label %1").arg(i);
  texts[2] = "Bakery\tand\rmore\nlines";
  texts[4] = "Auto-Motive";
  texts[5] = "";
  TrafficModule::SetCategoryLabels(texts);
  EXPECT_EQ(Module1::SpotCategories[0], "Default");
  EXPECT_EQ(Module1::SpotCategories[1], "Label 1");
  EXPECT_EQ(Module1::SpotCategories[3], "Bakery and more lines");
  EXPECT_EQ(Module1::SpotCategories[6], "");
  EXPECT_EQ(Module1::SpotCategories[20], "Label 20");

  // The number before the first hyphen picks the label and the old text is dropped, so a hyphen
  // inside a label does no harm.
  EXPECT_EQ(TrafficModule::RelabelledCategoryCell("3-Old"), "3-Bakery and more lines");
  EXPECT_EQ(TrafficModule::RelabelledCategoryCell("5-Auto-Motive"), "5-Auto-Motive");
  EXPECT_EQ(TrafficModule::RelabelledCategoryCell("6-Gone"), "6-");
  EXPECT_EQ(TrafficModule::RelabelledCategoryCell("0-x"), "0-Default");
  EXPECT_EQ(TrafficModule::CategoryLabel(21), "");

  // A shorter list blanks the slots it does not reach.
  TrafficModule::SetCategoryLabels({"Only one"});
  EXPECT_EQ(Module1::SpotCategories[1], "Only one");
  EXPECT_EQ(Module1::SpotCategories[2], "");
}

}  // namespace
