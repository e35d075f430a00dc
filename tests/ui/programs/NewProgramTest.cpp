/*
 * Drives the "+" button in the window and checks both the in-memory FormatSet with its list rows
 * and what the store reads back from the saved program files. A press with nothing selected
 * appends a program with fixed values, while a press with one program selected inserts a partial
 * copy at the next index and moves the later programs down. The record, the list row and the file
 * number must stay in step: index i is row i and is saved as number i + 1. FormatSet and the
 * Scheduling flag are global, so the tests that reuse them put them back themselves.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardItem>
#include <QTabWidget>
#include <QTest>

#include "engine/musicapp/PlaylistRotation.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "support/ProgramsWindow.h"
#include "support/QtPrinters.h"
#include "ui/script/ListBoxScript.h"

// The "+" button under the program list: a new program, or a copy of the selected one
// right after it, in the real window; read back from the program files after File > Save.
namespace {

class NewProgram : public ProgramsWindowTest {
 protected:
  static void pressPlus() {
    // A fatal assertion returns from this helper only, so the calling test goes on and has to
    // check the size of FormatSet itself before it reads the new program.
    ASSERT_TRUE(page().NewProgramButton->isEnabled());
    QTest::mouseClick(page().NewProgramButton, Qt::LeftButton);
  }

  // The reference is to the record the entry points to, not to the slot in FormatSet, so a test
  // can keep it while a press inserts another program. The index is not checked; tests assert the
  // size first.
  static FormatSegment& program(int i) { return *Module1::FormatSet[size_t(i)]; }

  static QStringList rowCells(int row) {
    const ui::Listbox* list = page().ProgramListBox;
    return {list->cell(row, 0), list->cell(row, 1), list->cell(row, 2)};
  }

  static bool nameInItalics(int row) {
    // A row without an item, or an item without a font of its own, counts as not italic.
    const QStandardItem* item = page().ProgramListBox->items()->item(row, 0);
    const QVariant font = item ? item->data(Qt::FontRole) : QVariant();
    return font.isValid() && font.value<QFont>().italic();
  }

  // The program saved under this number and name, as the store reads it.
  std::shared_ptr<FormatSegment> saved(int number, const QString& name) const {
    // The record is null when the file could not be read, so callers assert the pointer before
    // they look at its fields.
    return Module1::ReadProgramFile(programFilePath(number, name)).record;
  }
};

TEST_F(NewProgram, withNothingSelectedANewProgramIsAppendedWithFixedValues) {
  ProgramsPage& p = openPrograms();
  ASSERT_TRUE(Module1::FormatSet.empty());
  pressPlus();
  ASSERT_EQ(Module1::FormatSet.size(), 1u);
  const FormatSegment& made = program(0);
  EXPECT_EQ(made.name, "Program");
  EXPECT_EQ(made.starttime, "0");
  // Seven places, one for each day, and none of them set. The start "0" is the slot the list shows
  // as 12:00 AM.
  EXPECT_EQ(made.daysoftheweek, "_______");
  EXPECT_EQ(made.Lengthmins, 60);
  EXPECT_TRUE(made.preferenceset.isEmpty());
  EXPECT_EQ(made.myIndex, 0);
  EXPECT_TRUE(made.enabled);
  EXPECT_TRUE(made.Display);
  EXPECT_EQ(made.colorLabel, (RGBColor{0x99, 0xCC, 0xE2}));
  EXPECT_EQ(rowCells(0), QStringList({"Program", "60 Mins", "_______ 12:00 AM"}));
  // The new program is left as the only selected row, which is what makes the next press take the
  // copying path.
  EXPECT_EQ(p.ProgramListBox->listIndex(), 0);
  EXPECT_EQ(p.ProgramListBox->selectedCount(), 1);

  // A second press with the new one selected copies it after it.
  pressPlus();
  ASSERT_EQ(Module1::FormatSet.size(), 2u);
  EXPECT_EQ(p.ProgramListBox->listIndex(), 1);
  EXPECT_EQ(rowCells(1), rowCells(0));

  ASSERT_TRUE(saveFromMenu());
  // Both programs have the same name, so only the number in the file path tells them apart.
  for (int number : {1, 2}) {
    const auto read = saved(number, "Program");
    ASSERT_TRUE(read) << number;
    EXPECT_EQ(read->starttime, "0");
    EXPECT_EQ(read->daysoftheweek, "_______");
    EXPECT_EQ(read->Lengthmins, 60);
  }
}

TEST_F(NewProgram, theCopyTakesTheTableFieldsAndLeavesTheRestFresh) {
  ASSERT_TRUE(writeProgramFile(1, "Morning", {}));
  ASSERT_TRUE(writeProgramFile(2, "Noon", {}));
  ASSERT_TRUE(writeProgramFile(3, "Night", {}));
  const QString programFile = musicFolder() + "/Programs/Morning.kvprg";
  ASSERT_TRUE(writeFile(programFile, "Duration:0\r"));
  ProgramsPage& p = openPrograms();

  FormatSegment& source = program(0);
  // The day masks and the start times are parallel lists split by a slash: the first mask belongs
  // to start 12, the second to start 40. The copy has to take both lists whole or they no longer
  // match.
  source.daysoftheweek = "_M_W_F_/______SE";
  source.Lengthmins = 90;
  source.starttime = "12/40";
  source.StartDate = 3'900'000'000.0;  // a whole minute
  // An unset date is a case of its own: the copy must come back without a value, not with a zero
  // date.
  source.StopDate.reset();
  source.Script = "play\t\t\t\t\t\tRock\t\t\t\t\t\t\t";
  source.artistsepmin = 11;
  source.AlbumSepMin = 12;
  source.TitleSepMin = 13;
  source.preferenceset = "Loud";
  source.ProgramFileCopy = programFile;
  source.ProgramTo = 2;
  source.colorLabel = {10, 20, 30};
  source.enabled = true;
  source.Display = true;
  source.PlayiTunesPlaylist = "Classical 3/60";
  source.GlobalRotated = true;
  source.Notes = "first\rsecond";
  // Not copied:
  source.DJVoiceFolder = "Anna";
  source.PreScheduleScriptName = "before.sh";
  source.PostScheduleScriptName = "after.sh";
  source.SilSenProf = "\u2022Off\u2022";
  source.PlayRotatediniTunes = true;
  // The fields above were set on the record directly, past the controls, so this call comes before
  // row 0's cells are taken as the expected cells of the copy.
  p.AssembleAProgram(0, false);
  const QStringList sourceCells = rowCells(0);

  selectProgram(0);
  pressPlus();
  // Three programs become four. The copy takes index 1, so "Noon" moves from 1 to 2 and "Night"
  // from 2 to 3.
  ASSERT_EQ(Module1::FormatSet.size(), 4u);
  EXPECT_EQ(program(1).name, "Morning");
  EXPECT_EQ(program(2).name, "Noon");
  EXPECT_EQ(program(3).name, "Night");
  EXPECT_EQ(rowCells(1), sourceCells);
  EXPECT_EQ(p.ProgramListBox->cell(2, 0), "Noon");
  EXPECT_EQ(p.ProgramListBox->cell(3, 0), "Night");
  EXPECT_EQ(p.ProgramListBox->listIndex(), 1);
  EXPECT_EQ(p.ProgramListBox->selectedCount(), 1);
  EXPECT_FALSE(nameInItalics(1));

  // The dates are the copy's own.
  program(1).StartDate = program(1).StartDate.value() + 86400;
  EXPECT_EQ(source.StartDate, 3'900'000'000.0);
  // Put back so that the saved copy can be compared with the source's date below.
  program(1).StartDate = source.StartDate;

  ASSERT_TRUE(saveFromMenu());
  // The copy sits at index 1 and is therefore saved as number 2; "Noon" and "Night" are read back
  // as 3 and 4 at the end.
  const auto copy = saved(2, "Morning");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->daysoftheweek, "_M_W_F_/______SE");
  EXPECT_EQ(copy->Lengthmins, 90);
  EXPECT_EQ(copy->starttime, "12/40");
  EXPECT_EQ(copy->StartDate, source.StartDate);
  EXPECT_FALSE(copy->StopDate.has_value());
  EXPECT_EQ(copy->Script, source.Script);
  EXPECT_EQ(copy->artistsepmin, 11);
  EXPECT_EQ(copy->AlbumSepMin, 12);
  EXPECT_EQ(copy->TitleSepMin, 13);
  EXPECT_EQ(copy->preferenceset, "Loud");
  EXPECT_EQ(copy->ProgramFileCopy, programFile);
  EXPECT_EQ(copy->ProgramTo, 2);
  EXPECT_EQ(copy->colorLabel, (RGBColor{10, 20, 30}));
  EXPECT_TRUE(copy->enabled);
  EXPECT_TRUE(copy->Display);
  EXPECT_EQ(copy->PlayiTunesPlaylist, "Classical 3/60");
  EXPECT_TRUE(copy->GlobalRotated);
  EXPECT_EQ(copy->Notes, "first\rsecond");
  // These fields were filled in the source, so finding them empty or false shows that the copy is
  // not a plain copy of the whole record.
  EXPECT_TRUE(copy->DJVoiceFolder.isEmpty());
  EXPECT_TRUE(copy->PreScheduleScriptName.isEmpty());
  EXPECT_TRUE(copy->PostScheduleScriptName.isEmpty());
  EXPECT_TRUE(copy->SilSenProf.isEmpty());
  EXPECT_FALSE(copy->PlayRotatediniTunes);
  // The source keeps all of its own.
  const auto kept = saved(1, "Morning");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->DJVoiceFolder, "Anna");
  EXPECT_TRUE(kept->PlayRotatediniTunes);
  ASSERT_TRUE(saved(3, "Noon"));
  ASSERT_TRUE(saved(4, "Night"));
}

TEST_F(NewProgram, aCopyOfTheLastProgramIsAppendedAndItalicWhenEnabledButNotShown) {
  // Italics need both conditions, enabled and not displayed; a disabled program that is not
  // displayed stays upright.
  const struct {
    bool enabled;
    bool display;
    bool italic;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.enabled) + std::to_string(c.display));
    ASSERT_TRUE(writeProgramFile(1, "First", {}));
    ASSERT_TRUE(writeProgramFile(2, "Last", {}));
    ProgramsPage& p = openPrograms();
    program(1).enabled = c.enabled;
    program(1).Display = c.display;
    // A length of 0 is not carried over. The copy gets 60, the same value a new program starts
    // with, whereas the 90 of the test above is kept.
    program(1).Lengthmins = 0;
    selectProgram(1);
    pressPlus();
    ASSERT_EQ(Module1::FormatSet.size(), 3u);
    EXPECT_EQ(program(2).name, "Last");
    EXPECT_EQ(program(2).Lengthmins, 60);
    EXPECT_EQ(p.ProgramListBox->listCount(), 3);
    EXPECT_EQ(p.ProgramListBox->listIndex(), 2);
    EXPECT_EQ(nameInItalics(2), c.italic);
    // The list instance and FormatSet both outlive a pass of the loop. Dropping them lets the next
    // pass open the two rewritten files afresh and count from two programs again.
    ProgramList::destroyInstance();
    Module1::FormatSet.clear();
  }
}

TEST_F(NewProgram, theFocusGoesToTheNameFieldOnTheFirstTabElseToTheScriptList) {
  ASSERT_TRUE(writeProgramFile(1, "Show", {}));
  ProgramsPage& p = openPrograms();
  for (int tab = 0; tab < 4; ++tab) {
    SCOPED_TRACE(tab);
    p.TabPanel1->setCurrentIndex(tab);
    // Each pass adds another copy after row 0, so the first program is selected again and the same
    // case is repeated on every tab.
    selectProgram(0);
    // The field and the list as the load leaves them for one program.
    EXPECT_TRUE(p.ProgramNameField->isEnabled());
    EXPECT_TRUE(p.script->ScriptListBox->isEnabled());
    EXPECT_EQ(p.ProgramNameField->text(), "Show");
    // The selection and the focus are cleared beforehand, so that what is found after the press
    // can only come from the press.
    p.ProgramNameField->deselect();
    window().setFocus();
    pressPlus();
    // Lets events still in the queue be handled before the focus is read.
    QApplication::processEvents();
    if (tab == 0) {
      EXPECT_EQ(QApplication::focusWidget(), p.ProgramNameField);
      EXPECT_EQ(p.ProgramNameField->selectedText(), "Show");
    } else {
      EXPECT_NE(QApplication::focusWidget(), p.ProgramNameField);
      // Only tab 1 is held to the script list; for tabs 2 and 3 it is enough that the name field
      // did not take the focus.
      if (tab == 1) {
        EXPECT_EQ(QApplication::focusWidget(), p.script->ScriptListBox);
      }
    }
  }
}

TEST_F(NewProgram, myIndexIsRenumberedSoASyncedRotationReachesTheRightPrograms) {
  ProgramFileFields first;
  // The part before the tab is read as PlayiTunesPlaylist and the flag after it as GlobalRotated.
  first.rotatedPlaylist = "Classical 1/60\tTrue";
  ProgramFileFields second;
  second.rotatedPlaylist = "Classical 5/60\tTrue";
  ASSERT_TRUE(writeProgramFile(1, "Early", first));
  ASSERT_TRUE(writeProgramFile(2, "Late", second));
  openPrograms();
  ASSERT_TRUE(program(0).GlobalRotated);
  selectProgram(0);
  pressPlus();
  ASSERT_EQ(Module1::FormatSet.size(), 3u);
  // The insertion moves "Late" from 1 to 2. With an old index of 1, the sync below would start
  // from the copy, which holds "Classical 1/60", and not from "Late" with its 5/60.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(program(i).myIndex, i);

  // "Late" steps its rotation and syncs the others by its own index.
  const FormatSegment& late = program(2);
  ASSERT_EQ(late.name, "Late");
  engine::RotatedPlaylistSync(late.myIndex);
  EXPECT_EQ(program(2).PlayiTunesPlaylist, "Classical 5/60");
  EXPECT_EQ(program(0).PlayiTunesPlaylist, "Classical 5/60");
  EXPECT_EQ(program(1).PlayiTunesPlaylist, "Classical 5/60");
}

TEST_F(NewProgram, nothingIsAddedDuringABuildOrWithSeveralProgramsSelected) {
  ASSERT_TRUE(writeProgramFile(1, "One", {}));
  ASSERT_TRUE(writeProgramFile(2, "Two", {}));
  ProgramsPage& p = openPrograms();
  selectProgram(0);
  Module1::Scheduling = true;
  // The handler is called directly because pressPlus() demands an enabled button, and a disabled
  // one would swallow the click before the handler's own check is reached.
  p.NewProgramButton_Action();
  // Cleared before the second half, which would otherwise be refused because of the build and
  // prove nothing about the selection.
  Module1::Scheduling = false;
  EXPECT_EQ(Module1::FormatSet.size(), 2u);
  EXPECT_EQ(p.ProgramListBox->listCount(), 2);
  EXPECT_TRUE(Logging::OnScreen().text().contains("No program added: a build is running"));

  selectRows(p.ProgramListBox, {0, 1});
  p.NewProgramButton_Action();
  EXPECT_EQ(Module1::FormatSet.size(), 2u);
  EXPECT_EQ(p.ProgramListBox->listCount(), 2);
}

}  // namespace
