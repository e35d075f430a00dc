/*
 * Works the editor's controls for the send-to target, the program file copy and the rotated
 * playlist, and follows each change from the control into the record in Module1::FormatSet and,
 * after a save from the menu, into the program's file. The tests write their programs first, open
 * the page and select a program, because the load is what fills and enables the controls. Settings
 * in Module1 are shared by the whole process, so some are set before the page opens and others are
 * put back within the test. The last test talks over the D-Bus session bus to a small player run
 * as a child process.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "library/MenuLists.h"
#include "platform/MusicApp.h"
#include "settings/PreferenceValues.h"
#include "store/ScopedFlag.h"
#include "ui/programs/BuildWindow.h"

namespace {

class ProgramFileRotated : public BuildWindowTest {
 protected:
  // Clears the music player's bus name after each test, so that a player started by one test is
  // not addressed by the next.
  void TearDown() override {
    platform::MusicApp::setPlayerBusName({});
    BuildWindowTest::TearDown();
  }

  // The controls of this part of the editor are on, as the editor's load leaves them for
  // one selected program while no build runs.
  static void expectEditorOn() {
    // A disabled control ignores clicks and keys, so the tests check this first; otherwise a
    // control left off would look like a handler that stores nothing.
    ProgramsPage& p = page();
    for (QWidget* w : std::initializer_list<QWidget*>{
             p.SendtoButton[0], p.SendtoButton[1], p.SendtoButton[2], p.ChooseProgramButton,
             p.ShowProgramButton, p.RemoveProgramButton, p.PlayiTunesPlaylistField,
             p.GlobalRotatedCheckbox, p.PlayRotatediniTunesCheckbox,
             p.PlayiTunesPlaylistTestButton})
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  }
  // Reads the file as it is on disk. Changes made in the editor are expected here only after
  // saveFromMenu().
  QString savedFile(int number, const QString& name) const {
    return QString::fromUtf8(readFile(programFilePath(number, name)));
  }
};

TEST_F(ProgramFileRotated, theSendToButtonsKeepOneTargetAndItIsSaved) {
  ASSERT_TRUE(writeBuildable(1, "Drive"));
  ProgramsPage& programs = openPrograms();
  selectProgram(0);
  expectEditorOn();
  ASSERT_TRUE(programs.SendtoButton[0]->value());  // ProgramTo 0, pressed by the load
  // A click on the pressed button releases it and keeps the target.
  const struct {
    int clicked;
    int programTo;
    int pressed;
  } clicks[] = {{1, 1, 1}, {1, 1, -1}, {2, 2, 2}, {0, 0, 0}, {1, 1, 1}};
  for (const auto& c : clicks) {
    QTest::mouseClick(programs.SendtoButton[size_t(c.clicked)], Qt::LeftButton);
    EXPECT_EQ(Module1::FormatSet[0]->ProgramTo, c.programTo);
    // With -1 as the pressed button no index matches, so all three must be up.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(programs.SendtoButton[size_t(i)]->value(), i == c.pressed) << c.clicked << i;
  }
  ASSERT_TRUE(saveFromMenu());
  // The line breaks on both sides tie the match to the whole line; without them "ProgramTo=10"
  // would pass too.
  EXPECT_TRUE(savedFile(1, "Drive").contains("\nProgramTo=1\n"));
}

TEST_F(ProgramFileRotated, createWritesAnEmptyProgramFileAndTheButtonShowsItsName) {
  // The name carries an "&" and a ":" on purpose: the dialog's suggestion must keep both, and the
  // button's text must escape the first.
  ASSERT_TRUE(writeBuildable(1, "Rock & Roll:Soul"));
  ProgramsPage& programs = openPrograms();
  selectProgram(0);
  expectEditorOn();
  FormatSegment& program = *Module1::FormatSet[0];

  DialogSeen seen;
  // Prepared before the click, as the dialog is answered while the click is still being handled.
  // `seen` keeps what the dialog offered for the checks after it.
  answerCopyDialog("Rock & Roll.kvprg", &seen);
  QTest::mouseClick(programs.ChooseProgramButton, Qt::LeftButton);
  EXPECT_EQ(seen.title, "Program Copy Location");
  EXPECT_EQ(seen.directory, programsFolder());
  EXPECT_EQ(seen.suggested, "Rock & Roll:Soul.kvprg");
  EXPECT_EQ(seen.filters, QStringList{"Program File (*.kvprg)"});
  const QString created = programsFolder() + "/Rock & Roll.kvprg";
  EXPECT_EQ(readFile(created), "Duration:0\r");
  EXPECT_EQ(program.ProgramFileCopy, created);
  // Qt takes a single "&" in a button's text as the mark of a shortcut key, so the name's own "&"
  // has to be doubled.
  EXPECT_EQ(programs.ShowProgramButton->text(), "Rock && Roll");  // shows one "&"

  // Cancel, and a place that cannot be written: the file set before stays.
  answerCopyDialog({});
  QTest::mouseClick(programs.ChooseProgramButton, Qt::LeftButton);
  // A plain file stands where the path needs a folder, so creating x.kvprg below it fails whatever
  // rights the user running the test has.
  ASSERT_TRUE(writeFile(programsFolder() + "/afile", "not a folder"));
  answerCopyDialog(programsFolder() + "/afile/x.kvprg");
  QTest::mouseClick(programs.ChooseProgramButton, Qt::LeftButton);
  EXPECT_EQ(linesWith("Unable to create the program file " + programsFolder() + "/afile/x.kvprg"),
            1)
      << log();
  EXPECT_EQ(program.ProgramFileCopy, created);
  EXPECT_EQ(programs.ShowProgramButton->text(), "Rock && Roll");

  // An existing file is replaced whole, after the dialog's question.
  ASSERT_TRUE(writeFile(programsFolder() + "/Old.kvprg", "Duration:3600:0\rline\r"));
  answerModal<QFileDialog>([](QFileDialog* dialog) {
    // The answer to the overwrite question must be ready before accept() is called, because
    // accept() itself asks it and waits for the reply.
    answerModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    dialog->selectFile("Old.kvprg");
    // accept() is protected in QFileDialog and public in QDialog, hence the cast. The call is
    // virtual, so the file dialog's own version still runs, with its question about the existing
    // file.
    static_cast<QDialog*>(dialog)->accept();
  });
  QTest::mouseClick(programs.ChooseProgramButton, Qt::LeftButton);
  EXPECT_EQ(readFile(programsFolder() + "/Old.kvprg"), "Duration:0\r");
  EXPECT_EQ(programs.ShowProgramButton->text(), "Old");
  ASSERT_TRUE(saveFromMenu());
  EXPECT_TRUE(savedFile(1, "Rock & Roll:Soul").contains("ProgramCopyPath="));
  EXPECT_TRUE(savedFile(1, "Rock & Roll:Soul").contains("Old.kvprg"));

  // The wastebasket clears the setting and keeps the file.
  QTest::mouseClick(programs.RemoveProgramButton, Qt::LeftButton);
  EXPECT_EQ(programs.ShowProgramButton->text(), "None");
  EXPECT_TRUE(program.ProgramFileCopy.isEmpty());
  // Clearing the setting must leave the user's file on disk.
  EXPECT_TRUE(QFileInfo::exists(programsFolder() + "/Old.kvprg"));
  // The ending is dropped from the shown name for .kvppb as it is for .kvprg, while an unrelated
  // one such as .txt stays.
  EXPECT_EQ(ProgramsPage::ProgramFileDisplayName(programsFolder() + "/b.kvppb"), "b");
  EXPECT_EQ(ProgramsPage::ProgramFileDisplayName(programsFolder() + "/notes.txt"), "notes.txt");
}

TEST_F(ProgramFileRotated, theRotatedFieldTakesNoTypedColonAndNoLineBreaks) {
  // Set before the page opens, since the captions checked below have to name the Music app from
  // the start.
  Module1::UseMusicAPI = true;
  ASSERT_TRUE(writeBuildable(1, "Drive"));
  ASSERT_TRUE(writeBuildable(2, "Night"));
  ProgramsPage& programs = openPrograms();
  EXPECT_EQ(programs.PlayRotatediniTunesCheckbox->text(),
            "Play Rotated Playlist in Music app at start time");
  EXPECT_EQ(programs.PlayiTunesPlaylistTestButton->text(), "Test Play Music");
  selectProgram(0);
  expectEditorOn();
  FormatSegment& program = *Module1::FormatSet[0];
  ui::TextField* field = programs.PlayiTunesPlaylistField;
  EXPECT_EQ(field->maxLength(), 250);

  QTest::keyClicks(field, "Jazz: 1/4");
  EXPECT_EQ(field->text(), "Jazz 1/4");
  EXPECT_EQ(program.PlayiTunesPlaylist, "Jazz 1/4");

  // Pasted text keeps its ":"; TAB, CR and LF become blanks, in the field and the record.
  field->clear();
  QGuiApplication::clipboard()->setText("Rock:Pop\tLive\r\n2/5");
  field->paste();
  // Each character is replaced by one blank, so the TAB gives one and the CR LF pair gives two.
  EXPECT_EQ(field->text(), "Rock:Pop Live  2/5");
  EXPECT_EQ(program.PlayiTunesPlaylist, "Rock:Pop Live  2/5");

  // Focus selects the whole text, also when a click gives it (a tab selects all anyway).
  field->deselect();
  QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(field, &focusIn);
  // The selection may come only after the focus event has been handled, so events are served until
  // it is there.
  EXPECT_TRUE(serveUntil([&] { return field->selectedText() == field->text(); }, 30000));

  QTest::mouseClick(programs.GlobalRotatedCheckbox, Qt::LeftButton);
  QTest::mouseClick(programs.PlayRotatediniTunesCheckbox, Qt::LeftButton);
  EXPECT_TRUE(program.GlobalRotated);
  EXPECT_TRUE(program.PlayRotatediniTunes);
  ASSERT_TRUE(saveFromMenu());
  // The text shares its line with a flag, parted by a TAB. A TAB or line break left in the text
  // would split the line in the wrong place, which is why the field turns them into blanks.
  EXPECT_TRUE(savedFile(1, "Drive").contains("\nRock:Pop Live  2/5\tTrue\n"));
  EXPECT_TRUE(savedFile(1, "Drive").contains("\nPlayRotatediniTunes=True\n"));

  // While the editor fills (DayClick) or with two programs selected nothing is stored.
  {
    ScopedFlag day(programs.host().dayClick());
    QTest::keyClicks(field, "x");
    // The box changes on screen while the record keeps True, so from here on the control and the
    // record differ, and the checks below read the record.
    QTest::mouseClick(programs.GlobalRotatedCheckbox, Qt::LeftButton);
  }
  selectRows(programs.ProgramListBox, {0, 1});
  QTest::keyClicks(field, "y");
  QTest::mouseClick(programs.PlayRotatediniTunesCheckbox, Qt::LeftButton);
  EXPECT_EQ(program.PlayiTunesPlaylist, "Rock:Pop Live  2/5");
  EXPECT_TRUE(program.GlobalRotated);
  EXPECT_TRUE(program.PlayRotatediniTunes);
  EXPECT_FALSE(Module1::FormatSet[1]->PlayRotatediniTunes);
}

TEST_F(ProgramFileRotated, testPlayStartsTheRotationOnThePlayerAndTheFieldFollows) {
  // The player is reached only through the session bus, so without one the test is skipped and
  // does not fail.
  if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
  QTemporaryDir dir;
  QProcess player;
  player.start(QStringLiteral(QS_MPRIS_TEST_PLAYER),
               {"--log", dir.filePath("calls.log"), "Classical 32", "Classical 33"});
  // The player is a child process: its start may be slow on a loaded machine.
  ASSERT_TRUE(player.waitForStarted(60000) && player.waitForReadyRead(60000));
  // The player's first line of output carries its bus name after six leading characters, which
  // mid(6) cuts off.
  Module1::MusicAppBusName = QString::fromUtf8(player.readLine()).trimmed().mid(6);
  Module1::FadeiTunes = false;

  // Three start times; selectStart(0, 1) below picks the second, 26, so the log must name
  // HourArray[26].
  ASSERT_TRUE(writeBuildable(1, "Classics", "12/26/40"));
  ASSERT_TRUE(writeBuildable(2, "Evening Classics", "36"));
  ProgramsPage& programs = openPrograms();
  // The names match the playlists given to the child process, so that both number 32 and the next
  // one, 33, exist.
  Module1::ExistingPlaylists = {"Classical 32", "Classical 33"};
  FormatSegment& classics = *Module1::FormatSet[0];
  FormatSegment& evening = *Module1::FormatSet[1];
  classics.PlayiTunesPlaylist = "Classical 32/60";
  classics.GlobalRotated = true;
  // The root differs in its capital and the number is far behind, yet the program counts as
  // sharing the rotation: after the play it holds the same text as the first, capital included.
  evening.PlayiTunesPlaylist = "classical 7/60";
  evening.GlobalRotated = true;
  selectStart(0, 1);
  expectEditorOn();
  EXPECT_EQ(programs.PlayiTunesPlaylistField->text(), classics.PlayiTunesPlaylist);

  // Waits until no start is under way. That is also true when none was ever begun, so the proof of
  // a real start is the player's own call log below.
  auto started = [] {
    return serveUntil([] { return !platform::MusicApp::instance().startInProgress(); }, 60000);
  };
  // A second press while the player is still being asked starts nothing.
  programs.PlayiTunesPlaylistTestButton_Action();
  // The handler is called directly, with no events served in between, so the first start is still
  // open when the second press comes.
  programs.PlayiTunesPlaylistTestButton_Action();
  ASSERT_TRUE(started());
  EXPECT_EQ(linesWith("Test Play of \"Classics\" not started: a playlist start is still under way"),
            1)
      << log();
  EXPECT_TRUE(readFile(dir.filePath("calls.log")).contains("ActivatePlaylist"));
  EXPECT_TRUE(readFile(dir.filePath("calls.log")).contains("Classical 32"));
  // The log line may say "Music app" or "iTunes". Adding both counts demands exactly one line,
  // whichever wording is in use.
  EXPECT_EQ(linesWith("Starting Music app Playlist \"Classical 32\" for Segment \"Classics\" "
                      "(Start time: " +
                      Module1::HourArray[26]) +
                linesWith("Starting iTunes Playlist \"Classical 32\" for Segment \"Classics\" "
                          "(Start time: " +
                          Module1::HourArray[26]),
            1)
      << log();
  EXPECT_EQ(linesWith("(Manual) -----------"), 1);
  EXPECT_EQ(Module1::programnumber, 0);
  // Playing number 32 moves the record on to 33, the playlist for the next start, and leaves the
  // part after the slash as it was.
  EXPECT_EQ(classics.PlayiTunesPlaylist, "Classical 33/60");
  EXPECT_EQ(evening.PlayiTunesPlaylist, "Classical 33/60");  // synced, same root
  // The build watcher shows the moved text, and the field writes nothing back.
  EXPECT_TRUE(serveUntil(
      [&] { return programs.PlayiTunesPlaylistField->text() == "Classical 33/60"; }, 30000));

  // During a build the button is off, and the press is refused and changes nothing.
  Module1::Scheduling = true;
  window().ShowBuilding();
  EXPECT_FALSE(programs.PlayiTunesPlaylistTestButton->isEnabled());
  // Called directly because the button is off and would take no click; this reaches the handler's
  // own refusal.
  programs.PlayiTunesPlaylistTestButton_Action();
  Module1::Scheduling = false;
  window().ShowIdle();
  EXPECT_TRUE(programs.PlayiTunesPlaylistTestButton->isEnabled());
  EXPECT_FALSE(platform::MusicApp::instance().startInProgress());
  EXPECT_EQ(linesWith("Test Play of \"Classics\" not started: a build is running"), 1);
  EXPECT_EQ(classics.PlayiTunesPlaylist, "Classical 33/60");
  // The one call is from the first press. Neither the press during the running start nor the one
  // during the build reached the player.
  EXPECT_EQ(int(readFile(dir.filePath("calls.log")).count("ActivatePlaylist")), 1);
  player.kill();
  // Gives the killed player up to five seconds to end, so that the QProcess is not destroyed while
  // its child still runs.
  player.waitForFinished(5000);
}

}  // namespace
