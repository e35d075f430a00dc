/*
 * Fills combo boxes from lists of rows and checks which row stays chosen when the list changes. A
 * row has a shown text and a value, and the choice is followed by value, so a refill can move it
 * to another index without currentIndexChanged. A chosen value that the list lacks is held in one
 * extra row at the end, which later fills keep, replace with a real row or remove. Each test
 * builds on the menu's state from its earlier fills, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardItemModel>

#include "support/PageHarness.h"
#include "ui/controls/Controls.h"
#include "ui/controls/MenuFill.h"

namespace {

QStringList shownRows(const QComboBox* menu) {
  QStringList rows;
  for (int k = 0; k < menu->count(); ++k) rows.append(menu->itemText(k));
  return rows;
}

// Starts with an empty row, so the first name is at index 1. "Jazz" gives the text "Jazz [1]" and
// the value "Jazz", which lets a test tell matching by value from matching by text.
MenuFill playlistFill(const QStringList& names) {
  MenuRowList rows{MenuRow{}};
  for (const QString& name : names) rows.append({name + " [1]", name});
  return {rows, MenuMatch::Last, 1, true, 0};
}

TEST(MenuFill, rowsShowTheirTextsAsTheyAreAndKeepTheChoiceByValue) {
  PageHarness h;
  auto* menu = new ui::PopupMenu(h.page(0));
  auto* combo = new ui::ComboBox(h.page(0));
  for (QComboBox* m : {static_cast<QComboBox*>(menu), static_cast<QComboBox*>(combo)}) {
    QSignalSpy changed(m, &QComboBox::currentIndexChanged);
    EXPECT_EQ(ui::fillMenu(m, playlistFill({"Rock & Roll", "-", "Jazz"})), 0);
    EXPECT_EQ(shownRows(m), QStringList({"", "Rock & Roll [1]", "- [1]", "Jazz [1]"}));
    m->setCurrentIndex(2);
    // Choosing row 2 emitted the signal itself, so it is cleared here and the later check covers
    // the refill alone.
    changed.clear();
    // The count changes, the name stays: the same choice, at its new place.
    EXPECT_EQ(ui::fillMenu(m, playlistFill({"Blues", "Rock & Roll", "-"})), 3);
    EXPECT_EQ(ui::menuChoice(m).value, "-");
    EXPECT_EQ(m->currentText(), "- [1]");
    EXPECT_TRUE(changed.isEmpty());
  }
}

TEST(MenuFill, equalRowsAreLeftAlone) {
  PageHarness h;
  auto* menu = new ui::PopupMenu(h.page(0));
  ui::fillMenu(menu, playlistFill({"Rock", "Rock"}));
  menu->setCurrentIndex(1);
  QSignalSpy removed(menu->model(), &QAbstractItemModel::rowsRemoved);
  // The last match would be row 2; nothing is touched instead.
  EXPECT_EQ(ui::fillMenu(menu, playlistFill({"Rock", "Rock"})), 1);
  EXPECT_EQ(menu->currentIndex(), 1);
  EXPECT_TRUE(removed.isEmpty());
}

TEST(MenuFill, theExtraRowIsMarkedAndSurvivesRefillsOfItsKind) {
  PageHarness h;
  auto* menu = new ui::PopupMenu(h.page(0));
  ui::fillMenu(menu, playlistFill({"Rock"}));
  ui::chooseExtraRow(menu, "Gone & Lost");
  ASSERT_EQ(menu->count(), 3);
  EXPECT_EQ(menu->currentIndex(), 2);
  EXPECT_TRUE(ui::isExtraRow(menu, 2));
  EXPECT_TRUE(menu->itemData(2, Qt::FontRole).value<QFont>().italic());
  EXPECT_FALSE(menu->itemIcon(2).isNull());
  // The menu counts three rows, but menuRows leaves out the extra one and gives two.
  EXPECT_EQ(ui::menuRows(menu).size(), 2);
  EXPECT_EQ(ui::menuChoice(menu).extra, true);

  ui::fillMenu(menu, playlistFill({"Rock", "Pop"}));
  EXPECT_EQ(shownRows(menu), QStringList({"", "Rock [1]", "Pop [1]", "Gone & Lost"}));
  EXPECT_EQ(menu->currentIndex(), 3);
  EXPECT_EQ(ui::menuChoice(menu).value, "Gone & Lost");

  // Offered again: its own row, and the extra row goes.
  ui::fillMenu(menu, playlistFill({"Rock", "Gone & Lost"}));
  EXPECT_EQ(menu->count(), 3);
  EXPECT_EQ(menu->currentIndex(), 2);
  EXPECT_FALSE(ui::isExtraRow(menu, 2));

  // Rows of another kind: it goes too.
  ui::chooseExtraRow(menu, "Old");
  MenuFill other = playlistFill({"Rock"});
  other.keepExtra = false;
  ui::fillMenu(menu, other);
  EXPECT_EQ(shownRows(menu), QStringList({"", "Rock [1]"}));
  EXPECT_EQ(menu->currentIndex(), 0);

  // Dropping a chosen extra row leaves no choice at all (-1), unlike the refill above, which ended
  // on row 0.
  ui::chooseExtraRow(menu, "Old");
  ui::dropExtraRow(menu);
  EXPECT_EQ(menu->count(), 2);
  EXPECT_EQ(menu->currentIndex(), -1);
}

}  // namespace
