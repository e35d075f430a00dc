/*
 * Chooses the two restore items of the File menu and compares the schedule folder, the program set
 * and the list rows before and after. Most tests first let Module1::BackupProgramsAndTraffic make
 * a backup and then change a program, so that restored and current data differ. A message box
 * blocks the menu call until it is closed, so its answer has to be queued with answerBox before
 * choose() runs. The answer can also change files or flags while the box is open, which tests what
 * happens between the question and the restore.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <optional>

#include "clock/ClockState.h"
#include "store/ProgramRestore.h"
#include "support/FileSizeLimit.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/programs/ProgramListWindow.h"

namespace {

const QString kAll = QStringLiteral("FileRestoreAllProgramsfromBackup");
const QString kSelected = QStringLiteral("FileRestoreSelectedProgramfromBackup");
const QString kRestoreButton = QStringLiteral("Restore from Backup");

// What a message box showed.
struct Shown {
  QString text;
  QString informative;
  bool sheet = false;  // window-modal on the main window
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class RestoreFromBackup : public ProgramListWindowTest {
 protected:
  QString backupSchedule() const { return supportFolder() + "/Backups/Schedule"; }
  QString storeFile(const QString& name) const { return musicFolder() + "/Schedule/" + name; }

  // The hidden folders a restore works in; none stays behind.
  QStringList workFolders() const {
    // The names begin with a dot, so QDir lists them only with the Hidden filter.
    return QDir(musicFolder()).entryList({".restore*"}, QDir::AllEntries | QDir::Hidden);
  }

  // The menu item chosen with the window in front (the offscreen platform does not bring
  // it back to the front when a dialog closes).
  static bool choose(const QString& item) {
    QApplication::setActiveWindow(&window());
    return Menu::instance().choose(item);
  }

  // Answers the next message box: records it, then presses the button of that caption
  // (empty: Cancel). `then` queues the answer of the box that follows.
  static void answerBox(Shown* shown, const QString& press, std::function<void()> then = {}) {
    // The answer runs later, while the box is open, so the caption and the follow-up are captured
    // by value, and the object behind `shown` must live until then.
    answerModal([shown, press, then](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      *shown = {box->text(), box->informativeText(),
                box->windowModality() == Qt::WindowModal && box->parentWidget() == &window(),
                box->icon()};
      // Runs before the button is pressed. The click can lead straight to the next box, whose
      // answer must be waiting by then, and a test can use this moment to alter what the restore
      // will find.
      if (then) then();
      for (QAbstractButton* button : box->buttons()) {
        const bool cancel = box->buttonRole(button) == QMessageBox::RejectRole;
        if (press.isEmpty() ? cancel : button->text() == press) {
          button->click();
          return;
        }
      }
      // Without a matching button the box is rejected, so the test fails instead of hanging in the
      // open dialog.
      ADD_FAILURE() << "no button " << press.toStdString();
      box->reject();
    });
  }
  // The alert that follows the confirmation, answered with OK.
  static std::function<void()> thenAlert(Shown* alert) {
    // Queues nothing yet: the returned function does so once the confirmation is open, which keeps
    // the two answers in order.
    return [alert] { answerBox(alert, QStringLiteral("OK")); };
  }

  // The store, the set and the rows as they stand.
  struct State {
    QStringList files, names, rows;
    // Compares names and files but not what is in them, so tests that care about a program's
    // values check those separately.
    bool operator==(const State&) const = default;
  };
  State state() const { return {scheduleFiles(), setNames(), rowNames()}; }
};

TEST_F(RestoreFromBackup, withoutTheDataFolderNeitherRestoreShowsAnything) {
  openWith({"A", "B"});
  // The folder is gone before either item is chosen. Both calls still return true, yet no box may
  // open and the selection has to stay.
  QDir(supportFolder()).removeRecursively();
  selectProgram(0);
  EXPECT_FALSE(modalShownDuring([] { EXPECT_TRUE(choose(kAll)); }));
  EXPECT_FALSE(modalShownDuring([] { EXPECT_TRUE(choose(kSelected)); }));
  EXPECT_EQ(selectedRows(), QList<int>{0});
}

TEST_F(RestoreFromBackup, withoutABackupOfThatProgramBothSayNoBackupFound) {
  openWith({"A", "B", "C"});
  // The data folder exists now but holds no backup, which separates this case from the silent one
  // above.
  QDir().mkpath(supportFolder());
  selectProgram(1);
  Shown alert;
  answerBox(&alert, QStringLiteral("OK"));
  choose(kAll);
  EXPECT_EQ(alert.text, QStringLiteral("No backup found."));

  // No Backups folder; one without Schedule; a program renamed; a program moved.
  auto askSelected = [&] {
    // Cleared so that a box that fails to appear leaves an empty text, not the one from the call
    // before.
    alert = {};
    answerBox(&alert, QStringLiteral("OK"));
    choose(kSelected);
    return alert.text;
  };
  EXPECT_EQ(askSelected(), QStringLiteral("No backup found."));
  QDir().mkpath(supportFolder() + "/Backups/Traffic");
  EXPECT_EQ(askSelected(), QStringLiteral("No backup found."));
  Module1::BackupProgramsAndTraffic(true);
  // The program's number still matches, but the backup holds 002 - B and not the new name.
  Module1::FormatSet[1]->name = QStringLiteral("B renamed");
  EXPECT_EQ(askSelected(), QStringLiteral("No backup found."));
  Module1::FormatSet[1]->name = QStringLiteral("B");
  // The selected row 1 is now C, while the backup has C as number 3. Name and number must both
  // match for a backup copy to count.
  std::swap(Module1::FormatSet[1], Module1::FormatSet[2]);
  EXPECT_EQ(askSelected(), QStringLiteral("No backup found."));
  EXPECT_EQ(scheduleFiles(), QStringList({"001 - A", "002 - B", "003 - C"}));
}

TEST_F(RestoreFromBackup, restoreAllBringsBackTheBackupsProgramsAndEndsWithNoSelection) {
  openWith({"A", "B", "C"});
  Module1::BackupProgramsAndTraffic(true);
  // Since the backup: B removed, D added, saved.
  ui::Listbox* list = page().ProgramListBox;
  {
    // The set and the list are out of step between the erase and the removal of the row, so the
    // page must not react to a selection change in that time.
    const QSignalBlocker blocker(list->selectionModel());
    Module1::FormatSet.erase(Module1::FormatSet.begin() + 1);
    list->removeRow(1);
    Module1::FormatSet.push_back(std::make_shared<FormatSegment>());
    Module1::FormatSet.back()->name = QStringLiteral("D");
    page().AssembleAProgram(2, true);
  }
  ASSERT_TRUE(saveFromMenu());
  ASSERT_EQ(scheduleFiles(), QStringList({"001 - A", "002 - C", "003 - D"}));
  selectProgram(2);
  store::MarkReadFailed(QStringLiteral("programs"));
  // D is on air; the backup has no D.
  Module1::CurrentFormatSet = 2;
  // D is at index 2, where the restored set has C. If the index were kept, C would be taken for
  // the program on air and shown in bold.
  page().ApplyOnAirMark();

  Shown confirmation;
  answerBox(&confirmation, kRestoreButton);
  choose(kAll);
  EXPECT_FALSE(store::ReadFailed(QStringLiteral("programs")));

  EXPECT_EQ(confirmation.text,
            QStringLiteral("Do you really want to restore all programs from the last backup?"));
  // For all programs the time shown is that of the Backups folder; for a single program it is that
  // of the backup file.
  EXPECT_EQ(confirmation.informative,
            "Last backup: " + ProgramRestore::BackupTimeText(
                                  QFileInfo(supportFolder() + "/Backups").lastModified()));
  EXPECT_TRUE(confirmation.sheet);
  EXPECT_EQ(confirmation.icon, QMessageBox::Warning);
  const State restored{{"001 - A", "002 - B", "003 - C"}, {"A", "B", "C"}, {"A", "B", "C"}};
  EXPECT_EQ(state(), restored);
  EXPECT_TRUE(numbered());
  EXPECT_TRUE(selectedRows().isEmpty());
  EXPECT_EQ(readFile(storeFile("002 - B")), readFile(backupSchedule() + "/002 - B"));
  QStringList menu;
  for (int i = 0; i < window().trafficPage()->CheckButtonProgramsMenu->count(); ++i)
    menu << window().trafficPage()->CheckButtonProgramsMenu->itemText(i);
  EXPECT_EQ(menu, QStringList({"All Programs", "A", "B", "C"}));
  EXPECT_TRUE(workFolders().isEmpty());
  // No program of the restored set is taken for the one on air until the clock finds it.
  EXPECT_EQ(Module1::CurrentFormatSet, -1);
  for (int row = 0; row < 3; ++row) EXPECT_FALSE(ProgramsPage::BoldMark(*list, row)) << row;
}

TEST_F(RestoreFromBackup, aCancelledRestoreAllChangesNothingAndKeepsTheSelection) {
  openWith({"A", "B"});
  Module1::BackupProgramsAndTraffic(true);
  // The new name stands in the set and the row but not in the store, so even a partial restore
  // would show as a difference.
  Module1::FormatSet[1]->name = QStringLiteral("B2");
  page().AssembleAProgram(1, false);
  selectProgram(1);
  const State before = state();
  Shown confirmation;
  answerBox(&confirmation, QString());
  choose(kAll);
  EXPECT_EQ(state(), before);
  EXPECT_EQ(selectedRows(), QList<int>{1});
}

TEST_F(RestoreFromBackup, aBackupWithoutProgramsIsRefusedAfterTheConfirmation) {
  openWith({"A", "B"});
  // There is a Backups folder, so the question is asked, but it has no Schedule folder to restore
  // from.
  QDir().mkpath(supportFolder() + "/Backups/Traffic");
  selectProgram(0);
  const State before = state();
  Shown confirmation, alert;
  answerBox(&confirmation, kRestoreButton, thenAlert(&alert));
  choose(kAll);
  EXPECT_FALSE(confirmation.text.isEmpty());
  EXPECT_EQ(alert.text, QStringLiteral("Unable to restore from backup."));
  EXPECT_EQ(state(), before);
  // The selection is dropped once the restore has been confirmed, also when it then fails. A
  // cancelled one keeps it, as the test before shows.
  EXPECT_TRUE(selectedRows().isEmpty());
}

TEST_F(RestoreFromBackup, anEmptyBackupRestoresAnEmptyStore) {
  openWith({"A", "B"});
  // A Schedule folder without files counts as a backup of no programs, unlike a missing one, so no
  // alert is expected and everything ends empty.
  QDir().mkpath(backupSchedule());
  Shown confirmation;
  answerBox(&confirmation, kRestoreButton);
  choose(kAll);
  EXPECT_EQ(state(), State{});
}

TEST_F(RestoreFromBackup, aCopyFailingMidwayLeavesStoreSetAndRowsAsTheyWere) {
  ProgramFileFields big;
  // 400 script lines of 13 fields, the first of them long.
  big.script = QStringList(400, QString(180, u'x') + QString(13, u'\t'));
  ASSERT_TRUE(writeProgramFile(1, "A", {}));
  ASSERT_TRUE(writeProgramFile(2, "Big", big));
  ASSERT_TRUE(writeProgramFile(3, "C", {}));
  openPrograms();
  Module1::BackupProgramsAndTraffic(true);
  // The script alone is 400 * 193 = 77200 characters, far above the limit used below. The backup
  // must be complete at this point, or the failure would not come from the restore's own copying.
  ASSERT_EQ(QFileInfo(backupSchedule() + "/002 - Big").size(),
            QFileInfo(storeFile("002 - Big")).size());
  // Program A now has 90 minutes in the store and 60 in the backup. Its small copy fits under the
  // limit, so a restore that replaced files one at a time would be noticed here.
  Module1::FormatSet[0]->Lengthmins = 90;
  ASSERT_TRUE(saveFromMenu());
  const QByteArray first = readFile(storeFile("001 - A"));
  const State before = state();

  Shown confirmation, alert;
  answerBox(&confirmation, kRestoreButton, thenAlert(&alert));
  {
    // The limit ends with this block, so that it affects the restore and nothing after it.
    const FileSizeLimit limit(20000);  // the big program's copy fails past its first 20 KB
    choose(kAll);
  }
  EXPECT_EQ(alert.text, QStringLiteral("Unable to restore from backup."));
  EXPECT_EQ(state(), before);
  EXPECT_EQ(readFile(storeFile("001 - A")), first);
  EXPECT_EQ(Module1::FormatSet[0]->Lengthmins, 90);
  EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(RestoreFromBackup, restoreSelectedReadsTheBackupCopyOverTheProgramAndSelectsItAgain) {
  openWith({"A", "Rock:Pop", "C"});  // the file of the program "Rock/Pop"
  Module1::BackupProgramsAndTraffic(true);
  // Kept to check below that the restore fills the existing record and does not put a new one in
  // its place.
  FormatSegment& program = *Module1::FormatSet[1];
  // The length of 120 and start slot 30, which is 15:00, are saved below, so the store's file
  // differs from the backup. Afterwards 60 and slot 12, or 6:00, must be back.
  program.Lengthmins = 120;
  program.starttime = QStringLiteral("30");
  page().AssembleAProgram(1, false);
  ASSERT_TRUE(saveFromMenu());
  selectProgram(1);

  Shown confirmation;
  answerBox(&confirmation, kRestoreButton);
  choose(kSelected);

  const QString backupFile = backupSchedule() + "/002 - Rock:Pop";
  EXPECT_EQ(confirmation.text,
            QStringLiteral("Do you really want to restore the selected program from the last "
                           "backup?"));
  EXPECT_EQ(confirmation.informative,
            "Last backup: " + ProgramRestore::BackupTimeText(QFileInfo(backupFile).lastModified()));
  EXPECT_TRUE(confirmation.sheet);
  EXPECT_EQ(&program, Module1::FormatSet[1].get());
  EXPECT_EQ(program.Lengthmins, 60);
  EXPECT_EQ(program.starttime, QStringLiteral("12"));
  EXPECT_EQ(program.name, QStringLiteral("Rock/Pop"));
  EXPECT_EQ(page().ProgramListBox->cell(1, 1), QStringLiteral("60m (1hr)"));
  EXPECT_EQ(page().ProgramListBox->cell(1, 2), "SMTWTFS " + Module1::HourArray[12]);
  EXPECT_EQ(readFile(storeFile("002 - Rock:Pop")), readFile(backupFile));
  EXPECT_EQ(selectedRows(), QList<int>{1});
  EXPECT_TRUE(numbered());
}

TEST_F(RestoreFromBackup, aBackupFileGoneDuringTheConfirmationRestoresNothing) {
  openWith({"A", "B"});
  Module1::BackupProgramsAndTraffic(true);
  Module1::FormatSet[1]->Lengthmins = 120;
  ASSERT_TRUE(saveFromMenu());
  const QByteArray stored = readFile(storeFile("002 - B"));
  selectProgram(1);

  Shown confirmation, alert;
  const QString backupFile = backupSchedule() + "/002 - B";
  answerBox(&confirmation, kRestoreButton, [&] {
    // The file was there when the question was asked and is gone when the answer arrives, so the
    // restore has to cope with a failed read at that point.
    QFile::remove(backupFile);
    thenAlert (&alert)();
  });
  choose(kSelected);
  EXPECT_EQ(alert.text, QStringLiteral("Unable to restore from backup."));
  EXPECT_EQ(readFile(storeFile("002 - B")), stored);
  EXPECT_EQ(Module1::FormatSet[1]->Lengthmins, 120);
  EXPECT_TRUE(selectedRows().isEmpty());
}

// What vanishes while the confirmation is shown makes the restore fail with its alert.
TEST_F(RestoreFromBackup, aBackupOrDataFolderGoneDuringTheConfirmationSaysUnableToRestore) {
  const struct {
    QString item;
    QString gone;  // relative to the support folder; empty: the folder itself
  } cases[] = {{kAll, QStringLiteral("/Backups")},
               {kAll, QString()},
               {kSelected, QStringLiteral("/Backups")},
               {kSelected, QString()}};
  openWith({"A", "B"});
  for (const auto& c : cases) {
    SCOPED_TRACE((c.item + u' ' + c.gone).toStdString());
    // The previous pass deleted the backup or the whole data folder, so each pass makes a new one
    // before it asks.
    Module1::BackupProgramsAndTraffic(true);
    selectProgram(1);
    const State before = state();
    Shown confirmation, alert;
    const QString gone = supportFolder() + c.gone;
    answerBox(&confirmation, kRestoreButton, [&] {
      ASSERT_TRUE(QDir(gone).removeRecursively());
      thenAlert (&alert)();
    });
    choose(c.item);
    EXPECT_FALSE(confirmation.text.isEmpty());
    EXPECT_EQ(alert.text, QStringLiteral("Unable to restore from backup."));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(workFolders().isEmpty());
  }
}

TEST_F(RestoreFromBackup, aBackupFileThatIsNoProgramFileLeavesTheProgramForTheNextSave) {
  openWith({"A", "B"});
  Module1::BackupProgramsAndTraffic(true);
  ASSERT_TRUE(writeFile(backupSchedule() + "/002 - B", "not a program\n"));
  // This length is in memory alone, while the store's file still has 60. It must survive the
  // unreadable backup and reach the file with the next save.
  Module1::FormatSet[1]->Lengthmins = 120;
  selectProgram(1);
  Shown confirmation;
  answerBox(&confirmation, kRestoreButton);
  choose(kSelected);
  EXPECT_EQ(Module1::FormatSet[1]->Lengthmins, 120);
  EXPECT_EQ(selectedRows(), QList<int>{1});
  ASSERT_TRUE(saveFromMenu());
  EXPECT_TRUE(readFile(storeFile("002 - B")).startsWith("Quillstone Schedule Segment"));
  // The length stands on a line of its own, and either kind of line break is accepted around it.
  EXPECT_TRUE(readFile(storeFile("002 - B")).contains("\n120\n") ||
              readFile(storeFile("002 - B")).contains("\r120\r"));
}

TEST_F(RestoreFromBackup, neitherRestoreRunsWhileABuildRunsAlsoWhenOneBeginsDuringTheQuestion) {
  openWith({"A", "B"});
  Module1::BackupProgramsAndTraffic(true);
  Module1::FormatSet[1]->Lengthmins = 120;
  page().AssembleAProgram(1, false);
  selectProgram(1);
  const State before = state();

  // With a build already running, the items must not even ask.
  Module1::Scheduling = true;
  EXPECT_FALSE(modalShownDuring([] { choose(kAll); }));
  EXPECT_FALSE(modalShownDuring([] { choose(kSelected); }));
  Module1::Scheduling = false;

  for (const QString& item : {kAll, kSelected}) {
    SCOPED_TRACE(item.toStdString());
    Shown confirmation;
    // The flag goes up while the question is open, just before the button is pressed, so a check
    // made before asking cannot be enough.
    answerBox(&confirmation, kRestoreButton, [] { Module1::Scheduling = true; });
    choose(item);
    // Lowered again so that the next item gets as far as its question.
    Module1::Scheduling = false;
    EXPECT_FALSE(confirmation.text.isEmpty());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(Module1::FormatSet[1]->Lengthmins, 120);
    // A refusal keeps the selection, unlike a restore that was begun and failed.
    EXPECT_EQ(selectedRows(), QList<int>{1});
  }
  EXPECT_TRUE(todaysLog().contains("restoring all programs is refused"));
  EXPECT_TRUE(todaysLog().contains("restoring the selected program is refused"));
}

}  // namespace
