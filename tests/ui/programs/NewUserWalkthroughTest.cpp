/*
 * Plays through two editing sessions with clicks and typed keys, then saves from the menu and
 * reads the program files back. The first session copies a program, renames the copy and gives it
 * a second start time; the second deletes a start time and changes a day of the one left. In both,
 * an edit goes to whatever program and start time are selected at that moment, so each step checks
 * the selection before the next click. The files of the programs that were not edited are checked
 * as well.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QTest>

#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "support/DemoPrograms.h"
#include "support/ProgramsWindow.h"

// What a new user does first on the demo station, through the real window.
namespace {

using NewUserWalkthrough = ProgramsWindowTest;

TEST_F(NewUserWalkthrough, aCopyRenamedWithAnotherStartOnSaturdaysIsSaved) {
  ProgramFileFields morning;
  // One start slot with one mask. The mask runs from Sunday to Saturday, so this one means Monday
  // to Friday.
  morning.startSlots = QStringLiteral("12");
  morning.masks = QStringLiteral("_MTWTF_");
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Morning Drive"), morning));
  ASSERT_TRUE(writeProgramFile(2, QStringLiteral("Evening"), {}));
  ProgramsPage& p = openPrograms();

  // An item view takes its mouse events on the viewport, and visualRect() is in the viewport's
  // coordinates, so the centre of the rectangle hits the row.
  QTest::mouseClick(p.ProgramListBox->viewport(), Qt::LeftButton, {},
                    p.ProgramListBox->visualRect(p.ProgramListBox->model()->index(0, 0)).center());
  ASSERT_EQ(p.selectedIndex(), 0);
  QTest::mouseClick(p.NewProgramButton, Qt::LeftButton);
  ASSERT_EQ(Module1::FormatSet.size(), 3u);
  // The copy is now the selected program, so the typing and clicks that follow must change it and
  // not "Morning Drive".
  EXPECT_EQ(p.selectedIndex(), 1);
  EXPECT_EQ(p.ProgramListBox->cell(1, 0), QStringLiteral("Morning Drive"));
  EXPECT_EQ(QApplication::focusWidget(), p.ProgramNameField);

  // With the whole name selected, the typed text replaces it instead of being added to it.
  p.ProgramNameField->selectAll();
  QTest::keyClicks(p.ProgramNameField, QStringLiteral("Morning Drive 2"));
  ASSERT_TRUE(p.NewTimeButton->isEnabled());
  QTest::mouseClick(p.NewTimeButton, Qt::LeftButton);
  ASSERT_EQ(p.TimeListbox->listCount(), 2);
  // The added start time is selected at once, so the Saturday click goes to its mask and leaves
  // the first one alone.
  EXPECT_EQ(p.TimeListbox->listIndex(), 1);
  ASSERT_TRUE(p.SaturdayCheckbox->isEnabled());
  QTest::mouseClick(p.SaturdayCheckbox, Qt::LeftButton);
  ASSERT_TRUE(saveFromMenu());

  const Module1::ProgramFileRead copy =
      Module1::ReadProgramFile(programFilePath(2, QStringLiteral("Morning Drive 2")));
  ASSERT_TRUE(copy.record) << copy.reason.toStdString();
  // The new start 14 is added after 12. Its mask begins as the first one's "_MTWTF_", and the
  // Saturday click fills the seventh place, giving "_MTWTFS".
  EXPECT_EQ(copy.record->starttime, QStringLiteral("12/14"));
  EXPECT_EQ(copy.record->daysoftheweek, QStringLiteral("_MTWTF_/_MTWTFS"));
  // The program after the copy moved down one number; the first is as it was.
  EXPECT_TRUE(Module1::ReadProgramFile(programFilePath(3, QStringLiteral("Evening"))).record);
  const Module1::ProgramFileRead first =
      Module1::ReadProgramFile(programFilePath(1, QStringLiteral("Morning Drive")));
  ASSERT_TRUE(first.record);
  EXPECT_EQ(first.record->starttime, QStringLiteral("12"));
}

// Deleting the first start time of "Morning Drive" leaves the editor on the one that
// remains, so ticking Wednesday changes that start time's mask and nothing else is saved
// differently.
TEST_F(NewUserWalkthrough, deletingTheFirstStartTimeAndTickingWednesdayChangesOnlyTheTimeShown) {
  const QString schedule = musicFolder() + QStringLiteral("/Schedule");
  ASSERT_TRUE(writeDemoPrograms(schedule));
  ProgramsPage& p = openPrograms();
  // What File > Save writes of the demo's programs as they are.
  ASSERT_TRUE(saveFromMenu());
  // Sorted by name, which the comparison below relies on: names[i] is taken as the file of list
  // row i.
  const QStringList names = QDir(schedule).entryList(QDir::Files, QDir::Name);
  // At least one program besides the edited one is needed, or the check for untouched files would
  // be empty.
  ASSERT_GE(names.size(), 2);
  QList<QByteArray> before;
  for (const QString& name : names) before << readFile(schedule + '/' + name);

  int row = 0;
  while (row < p.ProgramListBox->listCount() && p.ProgramListBox->cell(row, 0) != "Morning Drive")
    ++row;
  // The search stops at the end of the list when the name is absent; this keeps such a row from
  // being clicked.
  ASSERT_LT(row, p.ProgramListBox->listCount());
  QTest::mouseClick(
      p.ProgramListBox->viewport(), Qt::LeftButton, {},
      p.ProgramListBox->visualRect(p.ProgramListBox->model()->index(row, 0)).center());
  ASSERT_EQ(p.selectedIndex(), row);
  ASSERT_EQ(p.TimeListbox->listCount(), 2);
  // Kept before the deletion, since this entry moves up to row 0 and is then recognised by its
  // text.
  const QString second = p.TimeListbox->cell(1, 1);
  QTest::mouseClick(p.TimeListbox->viewport(), Qt::LeftButton, {},
                    p.TimeListbox->visualRect(p.TimeListbox->model()->index(0, 0)).center());
  ASSERT_EQ(p.TimeListbox->listIndex(), 0);
  QTest::mouseClick(p.DeleteTimeButton, Qt::LeftButton);

  ASSERT_EQ(p.TimeListbox->listCount(), 1);
  // The remaining start time must be selected in the list and shown in the popup too; otherwise
  // the Wednesday click could go to the mask of a start time that is gone.
  ASSERT_EQ(p.TimeListbox->listIndex(), 0);
  EXPECT_EQ(p.TimeListbox->cell(0, 1), second);
  EXPECT_EQ(p.StartTimePopup->currentText(), second);
  ASSERT_TRUE(p.WednesdayCheckbox->isEnabled());
  const bool wednesday = p.WednesdayCheckbox->isChecked();
  // Clicks near the left edge, on the box itself, because the middle of a wide check box can lie
  // beyond its label, where a click does nothing.
  QTest::mouseClick(p.WednesdayCheckbox, Qt::LeftButton, {},
                    QPoint(8, p.WednesdayCheckbox->height() / 2));
  ASSERT_NE(p.WednesdayCheckbox->isChecked(), wednesday);
  writePicture(window(), QStringLiteral("MorningDriveFirstStartDeleted"));
  ASSERT_TRUE(saveFromMenu());

  // The same names in the same order mean that no file was added, dropped or renumbered, so
  // before[i] and names[i] still belong together.
  ASSERT_EQ(QDir(schedule).entryList(QDir::Files, QDir::Name), names);
  for (int i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    const QByteArray after = readFile(schedule + '/' + names[i]);
    if (i != row) {
      EXPECT_EQ(after, before[i]);
      continue;
    }
    // Line 2 holds the masks and line 6 the start slots; every other line is as it was.
    const QList<QByteArray> was = before[i].split('\n');
    const QList<QByteArray> is = after.split('\n');
    // Equal line counts keep was[line] within range in the loop.
    ASSERT_EQ(is.size(), was.size());
    for (int line = 0; line < is.size(); ++line) {
      // The index counts from 0, so 1 and 5 are the second and sixth lines.
      if (line != 1 && line != 5) {
        EXPECT_EQ(is[line], was[line]) << line;
      }
    }
  }
  const Module1::ProgramFileRead morning =
      Module1::ReadProgramFile(programFilePath(row + 1, QStringLiteral("Morning Drive")));
  ASSERT_TRUE(morning.record) << morning.reason.toStdString();
  EXPECT_EQ(morning.record->starttime, QStringLiteral("14"));
  // A single mask without a slash is left for the single start 14: "_MTWTF_" with its fourth
  // place, Wednesday, cleared.
  EXPECT_EQ(morning.record->daysoftheweek, QStringLiteral("_MT_TF_"));
}

}  // namespace
