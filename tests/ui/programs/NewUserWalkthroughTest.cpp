#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "support/ProgramsWindow.h"

// What a new user does first on the demo station, through the real window: copy a
// program, rename the copy, give it one more start time on Saturdays, save.
namespace {

using NewUserWalkthrough = ProgramsWindowTest;

TEST_F(NewUserWalkthrough, aCopyRenamedWithAnotherStartOnSaturdaysIsSaved) {
  ProgramFileFields morning;
  morning.startSlots = QStringLiteral("12");
  morning.masks = QStringLiteral("_MTWTF_");
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Morning Drive"), morning));
  ASSERT_TRUE(writeProgramFile(2, QStringLiteral("Evening"), {}));
  ProgramsPage& p = openPrograms();

  QTest::mouseClick(p.ProgramListBox->viewport(), Qt::LeftButton, {},
                    p.ProgramListBox->visualRect(p.ProgramListBox->model()->index(0, 0)).center());
  ASSERT_EQ(p.selectedIndex(), 0);
  QTest::mouseClick(p.NewProgramButton, Qt::LeftButton);
  ASSERT_EQ(Module1::FormatSet.size(), 3u);
  EXPECT_EQ(p.selectedIndex(), 1);
  EXPECT_EQ(p.ProgramListBox->cell(1, 0), QStringLiteral("Morning Drive"));
  EXPECT_EQ(QApplication::focusWidget(), p.ProgramNameField);

  p.ProgramNameField->selectAll();
  QTest::keyClicks(p.ProgramNameField, QStringLiteral("Morning Drive 2"));
  ASSERT_TRUE(p.NewTimeButton->isEnabled());
  QTest::mouseClick(p.NewTimeButton, Qt::LeftButton);
  ASSERT_EQ(p.TimeListbox->listCount(), 2);
  EXPECT_EQ(p.TimeListbox->listIndex(), 1);
  ASSERT_TRUE(p.SaturdayCheckbox->isEnabled());
  QTest::mouseClick(p.SaturdayCheckbox, Qt::LeftButton);
  ASSERT_TRUE(saveFromMenu());

  const Module1::ProgramFileRead copy =
      Module1::ReadProgramFile(programFilePath(2, QStringLiteral("Morning Drive 2")));
  ASSERT_TRUE(copy.record) << copy.reason.toStdString();
  EXPECT_EQ(copy.record->starttime, QStringLiteral("12/14"));
  EXPECT_EQ(copy.record->daysoftheweek, QStringLiteral("_MTWTF_/_MTWTFS"));
  // The program after the copy moved down one number; the first is as it was.
  EXPECT_TRUE(Module1::ReadProgramFile(programFilePath(3, QStringLiteral("Evening"))).record);
  const Module1::ProgramFileRead first =
      Module1::ReadProgramFile(programFilePath(1, QStringLiteral("Morning Drive")));
  ASSERT_TRUE(first.record);
  EXPECT_EQ(first.record->starttime, QStringLiteral("12"));
}

}  // namespace
