/*
 * Drives the page's build commands through complete builds and reads the outcome from the
 * program's fields in Module1::FormatSet, the log and the files on disk. The button and
 * FileBuildNow write the hand-off, while FileScheduletoFile asks for a name and writes a program
 * file or bundle there instead. Each test writes the library and programs before openPrograms,
 * selects a start, issues a command and calls waitForIdle before it checks a build that was
 * started. Log counts add up over a test unless Logging::ResetState runs in between, so the
 * expected numbers include earlier steps.
 */
#include <QLockFile>
#include <QTest>

#include "ui/programs/BuildWindow.h"

namespace {

using BuildCommands = BuildWindowTest;

TEST_F(BuildCommands, manuallyBuildBuildsTheSelectedStartIntoTheHandOff) {
  writeLibrary();
  ASSERT_TRUE(writeBuildable(1, "Morning Drive"));
  ASSERT_TRUE(writeBuildable(2, "Night", "30"));
  ProgramsPage& programs = openPrograms();

  // The page's button, on the third of 12/26/40.
  selectStart(0, 2);
  // The start-time list's handler has turned it on.
  ASSERT_TRUE(programs.ScheduleButton->isEnabled());
  QTest::mouseClick(programs.ScheduleButton, Qt::LeftButton);
  ASSERT_TRUE(waitForIdle());
  // The reference stays on the first program for the whole test; the last line reads it again to
  // show that the refused builds left its start slot alone.
  const FormatSegment& drive = *Module1::FormatSet[0];
  EXPECT_EQ(Module1::programnumber, 0);
  EXPECT_EQ(drive.currentStarttime, 40);
  EXPECT_TRUE(drive.ManualBuild);
  // Slots count half hours from midnight, so row 2 of 12/26/40 is slot 40, 8:00 PM; linesWith
  // counts occurrences of the text in the log.
  EXPECT_EQ(linesWith("\"Morning Drive\" (Start time: " + Module1::HourArray[40] +
                      " Length: 60 mins) started on "),
            1)
      << log();
  EXPECT_EQ(linesWith("(Manual) -----------"), 1);
  EXPECT_TRUE(QFileInfo::exists(handOffPath()));
  EXPECT_EQ(linesWith("Writing program file"), 0);

  // The menu item, on the second start of the second program.
  ASSERT_TRUE(QFile::remove(handOffPath()));
  // This program was written with the single slot "30", so row 0 is its one start and the build
  // must record 30.
  selectStart(1, 0);
  ASSERT_TRUE(chooseFromMenu("FileBuildNow"));
  ASSERT_TRUE(waitForIdle());
  EXPECT_EQ(Module1::programnumber, 1);
  EXPECT_EQ(Module1::FormatSet[1]->currentStarttime, 30);
  EXPECT_TRUE(QFileInfo::exists(handOffPath()));

  // Two programs selected: nothing; a build running: nothing, logged.
  ASSERT_TRUE(QFile::remove(handOffPath()));
  // With two rows selected the button is off, so the handler is also called directly: it has to
  // refuse by itself, without relying on the disabled button.
  selectRows(programs.ProgramListBox, {0, 1});
  chooseFromMenu("FileBuildNow");
  EXPECT_FALSE(programs.ScheduleButton->isEnabled());
  programs.ScheduleButton_Action();
  selectStart(0, 1);
  // Setting the flag by hand imitates a running build without starting one. It is cleared below,
  // before the final counts.
  Module1::Scheduling = true;
  chooseFromMenu("FileBuildNow");
  programs.ScheduleButton_Action();
  bool dialogOpened = false;
  // The zero timer fires in the next event loop. Had the command opened a dialog, its modal loop
  // would run this and reject it, so the test fails instead of hanging. With no dialog,
  // processEvents below runs it while dialogOpened is still in scope.
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      dialogOpened = true;
      dialog->reject();
    }
  });
  programs.FileScheduletoFile();
  QApplication::processEvents();
  EXPECT_FALSE(dialogOpened);
  EXPECT_EQ(linesWith("Build to Program File of \"Morning Drive\" not started: a build is running"),
            1);
  Module1::Scheduling = false;
  // Two refusals, one from the menu and one from the direct handler call; the two "started on "
  // lines are those of the earlier successful builds.
  EXPECT_EQ(linesWith("Manually Build of \"Morning Drive\" not started: a build is running"), 2);
  EXPECT_EQ(linesWith("started on "), 2);
  EXPECT_FALSE(QFileInfo::exists(handOffPath()));
  EXPECT_EQ(drive.currentStarttime, 40);
}

TEST_F(BuildCommands, buildToFileWritesTheChosenProgramFileOrBundleAndCancelWritesNothing) {
  writeLibrary();
  ASSERT_TRUE(writeBuildable(1, "Rock:Pop"));  // the store reads ":" as "/"
  openPrograms();
  // The folder must be missing here, or finding it after the cancelled dialog would not show that
  // the command made it.
  ASSERT_FALSE(QFileInfo::exists(programsFolder()));
  ASSERT_EQ(Module1::FormatSet.size(), 1u);
  FormatSegment& program = *Module1::FormatSet[0];

  // Cancel: the folders are made, nothing else changes.
  selectStart(0, 1);
  DialogSeen seen;
  // The answer is queued before the command because the dialog blocks inside chooseFromMenu; seen
  // is filled through its pointer and so has to outlive that call.
  answerCopyDialog({}, &seen);
  ASSERT_TRUE(chooseFromMenu("FileScheduletoFile"));
  EXPECT_EQ(seen.title, "Program Copy Location");
  EXPECT_EQ(seen.directory, programsFolder());
  EXPECT_EQ(seen.suggested, "Rock:Pop.kvprg");  // a "/" would name a subfolder
  EXPECT_EQ(seen.prompt, "Choose the location and name for the Program");
  EXPECT_EQ(seen.filters,
            QStringList({"Program File (*.kvprg)", "Portable Program Bundle (*.kvppb)"}));
  EXPECT_TRUE(QFileInfo(programsFolder()).isDir());
  EXPECT_EQ(QDir(programsFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList());
  EXPECT_EQ(program.currentStarttime, 0);
  EXPECT_FALSE(program.ManualBuild);
  EXPECT_EQ(linesWith("started on "), 0);

  // A typed name is used as it stands: "plain" gets no extension added, and a .kvppb name becomes
  // a folder holding program.kvprg.
  const struct {
    QString typed;
    bool bundle;
  } cases[] = {{"x.kvprg", false}, {"plain", false}, {"b.kvppb", true}};
  for (const auto& c : cases) {
    answerCopyDialog(c.typed);
    ASSERT_TRUE(chooseFromMenu("FileScheduletoFile"));
    ASSERT_TRUE(waitForIdle());
    const QString written = programsFolder() + "/" + c.typed;
    const QString file = c.bundle ? written + "/program.kvprg" : written;
    EXPECT_TRUE(readFile(file).startsWith("Duration:")) << c.typed.toStdString();
    EXPECT_EQ(QFileInfo(written).isDir(), c.bundle);
    // Row 1 of 12/26/40 is still selected from the cancelled attempt, hence slot 26 in each case.
    EXPECT_EQ(program.currentStarttime, 26);
    EXPECT_TRUE(program.ManualBuild);
    EXPECT_TRUE(noProgramFileSet());
  }
  EXPECT_FALSE(QFileInfo::exists(handOffPath()));
  EXPECT_FALSE(QFileInfo::exists(programsFolder() + "/plain.kvprg"));

  // A place that cannot be written: the builder logs it, and the next build is the DJ's.
  ASSERT_TRUE(writeFile(programsFolder() + "/afile", "not a folder"));
  answerCopyDialog(programsFolder() + "/afile/x.kvprg");
  ASSERT_TRUE(chooseFromMenu("FileScheduletoFile"));
  ASSERT_TRUE(waitForIdle());
  EXPECT_EQ(linesWith("Unable to write program file " + programsFolder() + "/afile/x.kvprg"), 1)
      << log();
  // The failed write must clear the program's output file too; if it stayed set, the next ordinary
  // build would go there instead of to the hand-off.
  EXPECT_TRUE(noProgramFileSet());
  EXPECT_FALSE(QFileInfo::exists(handOffPath()));

  // An existing bundle is replaced as a file, after the dialog's question, not entered.
  ASSERT_TRUE(writeFile(programsFolder() + "/b.kvppb/old.txt", "old"));
  // The inner answer is registered before accept, since accept itself raises the overwrite
  // question and waits for it. The cast reaches the public QDialog::accept, as QFileDialog's
  // override is protected.
  answerModal<QFileDialog>([this](QFileDialog* dialog) {
    answerModal<QMessageBox>([](QMessageBox* box) {
      EXPECT_TRUE(box->text().contains("b.kvppb"));
      box->button(QMessageBox::Yes)->click();
    });
    dialog->selectFile("b.kvppb");
    static_cast<QDialog*>(dialog)->accept();
  });
  ASSERT_TRUE(chooseFromMenu("FileScheduletoFile"));
  ASSERT_TRUE(waitForIdle());
  EXPECT_FALSE(QFileInfo::exists(programsFolder() + "/b.kvppb/old.txt"));
  EXPECT_TRUE(readFile(programsFolder() + "/b.kvppb/program.kvprg").startsWith("Duration:"));
  // Three table cases and the replaced bundle make four; the unwritable path adds none.
  EXPECT_EQ(linesWith("Writing program file: "), 4) << log();
}

// What the dialog's event loop lets happen before the build: each case ends with no
// output file set anywhere, and the next Manually Build writes the hand-off.
TEST_F(BuildCommands, aDialogThatOutlivesItsMomentBuildsNothingAndLeavesNoOutputFileSet) {
  writeLibrary();
  ASSERT_TRUE(writeBuildable(1, "Drive"));
  ASSERT_TRUE(writeBuildable(2, "Other", "14"));
  ProgramsPage& programs = openPrograms();
  const QString output = programsFolder() + "/x.kvprg";
  // Declared outside the table because one lambda takes the lock while the dialog is open and
  // another releases it afterwards.
  std::unique_ptr<QLockFile> otherProcess;
  const struct {
    const char* what;
    std::function<void()> duringDialog;
    QString logged;
    std::function<void()> after;
  } cases[] = {
      {"a build queued by the clock", [] { Module1::StartBuild(1, 14, false); },
       "Build to Program File of \"Drive\" not started: a build started while the file dialog "
       "was open",
       [] {}},
      {"a build running", [] { Module1::Scheduling = true; },
       "Build to Program File of \"Drive\" not started: a build started while the file dialog "
       "was open",
       [] { Module1::Scheduling = false; }},
      {"a program inserted above",
       [] {
         // Inserting the second program's pointer at the front moves "Drive" from index 0 to 1
         // while the dialog is open, so an index remembered from before would name another
         // program.
         const auto other = Module1::FormatSet[1];
         Module1::FormatSet.insert(Module1::FormatSet.begin(), other);
       },
       "Build to Program File of \"Drive\" not started: the program moved or was removed while "
       "the file dialog was open",
       [] { Module1::FormatSet.erase(Module1::FormatSet.begin()); }},
      {"another process holding the build lock",
       [&] {
         // A second QLockFile on the same path fails to lock even within one process, so it can
         // play the other process; tryLock(0) does not wait.
         otherProcess = std::make_unique<QLockFile>(supportFolder() + "/Build.lock");
         ASSERT_TRUE(otherProcess->tryLock(0));
       },
       "Build of \"Drive\" (1:00 PM) refused: another process of this station is building a "
       "program",
       [&] { otherProcess.reset(); }},
  };
  QDir().mkpath(supportFolder());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the log so that the counts of one below belong to this case alone.
    Logging::ResetState();
    selectStart(0, 1);
    answerCopyDialog("x.kvprg", nullptr, c.duringDialog);
    ASSERT_TRUE(chooseFromMenu("FileScheduletoFile"));
    EXPECT_EQ(linesWith(c.logged), 1) << log();
    // The imitated state is undone before the follow-up build, which would otherwise be refused as
    // well.
    c.after();
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_EQ(linesWith("\"Drive\" (Start time:"), 0);
    EXPECT_TRUE(noProgramFileSet());

    // The clock's build may have written a hand-off of its own; removing it makes the file found
    // below proof of the manual build.
    QFile::remove(handOffPath());
    ASSERT_TRUE(programs.ScheduleButton->isEnabled());
    QTest::mouseClick(programs.ScheduleButton, Qt::LeftButton);
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(QFileInfo::exists(handOffPath()));
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_EQ(linesWith("\"Drive\" (Start time: " + Module1::HourArray[26]), 1) << log();
  }
  // The clock's queued build of the other program ran once the dialog had closed.
  EXPECT_EQ(Module1::FormatSet[1]->currentStarttime, 14);
}

}  // namespace
