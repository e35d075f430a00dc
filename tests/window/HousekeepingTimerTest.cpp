/*
 * Drives the main window's periodic timer handler by hand and checks what a tick changes in logs,
 * menus, controls and stored state. The fixture builds the real window, stops its timers and fires
 * the timeout itself, so nothing depends on waiting. A test sets input in process-wide state
 * (module flags, handed-over transfer results, replaceable handlers) or in files, calls tick, then
 * reads widgets, flags or the error log. That shared state outlives a test, so setup and teardown
 * have to reset it. Work raised as a flag in one tick may run only in the next, which is why
 * several tests count ticks exactly.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <stdexcept>

#include "clock/BuildWatcher.h"
#include "engine/builder/BuildDisplay.h"
#include "library/MenuLists.h"
#include "library/PlaylistList.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "settings/WindowSettings.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"
#include "silence/ui/SilenceSensorPage.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/SystemServices.h"
#include "support/TestStation.h"
#include "tasks/TransferResults.h"
#include "tasks/ui/TasksPage.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"
#include "ui/log/LogPage.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/script/ScriptTab.h"
#include "window/HousekeepingTimer.h"
#include "window/ProgramList.h"

// The main window's housekeeping tick, driven tick by tick on the window with its pages.
namespace {

// These are object names, looked up with findChild in buildControls; a control renamed in the page
// fails setup there instead of silently dropping out of the checks.
const QStringList kTransferControls = {"TasksDownloadButton",
                                       "TasksUploadButton",
                                       "TasksURLPathField",
                                       "TasksUsernameField",
                                       "TasksPasswordField",
                                       "TasksFileTransferChooseButton",
                                       "TasksFileTransferRevealButton",
                                       "TasksFileTransferRemoveButton",
                                       "TasksListBox"};

class Housekeeping : public TestStation {
 protected:
  // The window is created after the station and the logging are in place, and the handlers are
  // emptied first so that none from an earlier test can run.
  void SetUp() override {
    TestStation::SetUp();
    // The store's lines reach the error log as in a run.
    Logging::Install();
    housekeeping::Later() = {};
    window = &ProgramList::instance();
    // Ticks run only when the test says so.
    window->LogTimer->stop();
    // The second timer is stopped too, since a test that runs the event loop would otherwise let
    // it change the window between ticks.
    window->Timer1W->stop();
    buildControls();
  }
  // The handlers are dropped first because they capture locals of the test that has just returned.
  // The window goes before the log hook and the station, so it is destroyed while both still
  // exist.
  void TearDown() override {
    ThreadsMod::GetPLThreadA.reset();
    housekeeping::Later() = {};
    FTModule::ResetTransferState();
    QApplication::setPalette(QPalette());
    ProgramList::destroyInstance();
    LogHook::Install({}, {});
    TestStation::TearDown();
  }

  // The page controls the tick reaches.
  void buildControls() {
    // The pointers are taken once per test from the freshly built pages. A fatal failure in this
    // helper leaves only the helper, but Google Test then skips the test body, so no test runs
    // with a null pointer.
    logPage = window->logPage();
    silenceLog = window->silenceSensorPage()->SilenceLogField;
    profiles = window->silenceSensorPage()->SilenceProfileListbox;
    profileMenu = window->programsPage()->SilenceSensorProfileMenu;
    TasksPage* tasks = window->tasksPage();
    bar = tasks->TasksFileTransferProgressBar;
    status = tasks->TasksFileTransferStatusLabel;
    runButton = tasks->TasksFileTransferRunButton;
    // The controls start disabled, so that a test can tell that the end of a transfer enabled
    // them.
    for (const QString& name : kTransferControls) {
      QWidget* control = window->findChild<QWidget*>(name);
      ASSERT_NE(control, nullptr) << name.toStdString();
      control->setEnabled(false);
      transferControls << control;
    }
    strip = window->programsPage()->script->ProgScriptRectangle;
    ASSERT_TRUE(logPage && silenceLog && profiles && profileMenu && bar && status && runButton &&
                strip);
    // The strip starts in the standard light colour. The tick swaps only the standard colours, so
    // any other starting colour would stay unchanged in the dark appearance test.
    strip->setFillColor(QColor(0xF6F6F6));
  }

  // The signal is invoked by name because QTimer's timeout is private to emit. Receivers on this
  // thread run before the call returns, so results can be checked straight away without an event
  // loop.
  void tick(int times = 1) {
    for (int i = 0; i < times; ++i)
      ASSERT_TRUE(QMetaObject::invokeMethod(window->LogTimer, "timeout"));
  }
  // Dropping empty parts keeps the final newline from counting as a line, so the size equals the
  // number of logged entries.
  QStringList errorLines() const {
    return QString::fromUtf8(readFile(logsFolder() + "/Errors.log"))
        .split('\n', Qt::SkipEmptyParts);
  }
  // Returns false when the file cannot be opened or fewer bytes are accepted than given. The file
  // closes when it goes out of scope, before the next tick reads it.
  static bool append(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size();
  }
  // The silence profiles in the store, which the page's list mirrors.
  void setProfiles(const QStringList& names) {
    SilenceSense::Profiles.clear();
    for (const QString& name : names) {
      SilenceSense::Profiles.push_back(std::make_shared<SilenceProfileClass>());
      SilenceSense::Profiles.back()->Name = name;
    }
    // The page's list is refreshed right after the store changes, so both hold the same names
    // before a tick rebuilds the menu.
    window->silenceSensorPage()->ShowProfiles();
  }
  // The tick needs both a thread object and the ready flag. The object is made once and kept,
  // while the flag is cleared by the tick that handles it, so each further refresh needs another
  // call.
  void refreshPlaylists() {
    if (!ThreadsMod::GetPLThreadA) ThreadsMod::GetPLThreadA = std::make_unique<GetPLThread>();
    Module1::PlaylistsReady = true;
  }

  // Apart from the list object itself, these are borrowed pointers into the window's widgets and
  // dangle once TearDown destroys the window.
  ProgramList* window = nullptr;
  LogPage* logPage = nullptr;
  ui::TextArea* silenceLog = nullptr;
  ui::Listbox* profiles = nullptr;
  ui::PopupMenu* profileMenu = nullptr;
  QProgressBar* bar = nullptr;
  QLabel* status = nullptr;
  QAbstractButton* runButton = nullptr;
  QList<QWidget*> transferControls;
  ui::Shape* strip = nullptr;
};

TEST_F(Housekeeping, showsTheSilenceLogOnTickTwoAndTheErrorLogOnTickFour) {
  ASSERT_TRUE(writeFile(logsFolder() + "/Errors.log", "an error\n"));
  ASSERT_TRUE(writeFile(logsFolder() + "/Silence Sensor.log", "silence\n"));
  // The counter wraps at four: the silence log is read when it reaches 2, and the error log when
  // it returns to 0.
  const QList<int> counter = {1, 2, 3, 0, 1, 2, 3, 0};
  for (int i = 0; i < counter.size(); ++i) {
    tick();
    EXPECT_EQ(window->ErrorLogTimerSkip, counter[i]) << "tick " << i + 1;
    // Both sides are booleans: on tick 1, 1 < 2 is true and the view must still be empty; from
    // tick 2 on it must be filled.
    EXPECT_EQ(silenceLog->toPlainText().isEmpty(), i + 1 < 2) << "tick " << i + 1;
    EXPECT_EQ(logPage->ErrorsLogField->toPlainText().isEmpty(), i + 1 < 4) << "tick " << i + 1;
  }
  EXPECT_EQ(logPage->ErrorsLogField->toPlainText(), "an error\n");
  EXPECT_EQ(silenceLog->toPlainText(), "silence\n");
  EXPECT_GT(window->ErrorLogDateModified, 0.0);
  EXPECT_GT(window->SilenceLogDateModified, 0.0);

  // Appended lines arrive whole at the end, with the insertion point after them; the
  // silence page's Clear empties its view.
  ASSERT_TRUE(append(logsFolder() + "/Errors.log", "second error\nhalf a"));
  ASSERT_TRUE(writeFile(logsFolder() + "/Silence Sensor.log", ""));
  // Four ticks are one full turn of the counter, so both logs are looked at again wherever the
  // count stands.
  tick(4);
  // The trailing "half a" has no newline yet, so it is held back until its line is complete.
  EXPECT_EQ(logPage->ErrorsLogField->toPlainText(), "an error\nsecond error\n");
  QPlainTextEdit* errors = logPage->ErrorsLogField;
  // The character count includes the document's closing separator, so the end position is one
  // less. Here the text has 22 characters, the count is 23 and the cursor stands at 22.
  EXPECT_EQ(errors->textCursor().position(), errors->document()->characterCount() - 1);
  EXPECT_EQ(silenceLog->toPlainText(), "");
  // A deleted log keeps its view.
  ASSERT_TRUE(QFile::remove(logsFolder() + "/Errors.log"));
  tick(4);
  EXPECT_EQ(logPage->ErrorsLogField->toPlainText(), "an error\nsecond error\n");
}

TEST_F(Housekeeping, aPlaylistRefreshRescansTheScriptsAndRequestsBothMenus) {
  int prefMenus = 0, paramMenus = 0, devices = 0;
  housekeeping::Later().ResetPrefSetMenu = [&] { ++prefMenus; };
  housekeeping::Later().PopulateMenus = [&] {
    // The state is set to 3 before the refresh below, so this proves that it is back to 0 by the
    // time the menus are populated.
    EXPECT_EQ(Module1::populateMenusState, 0);
    ++paramMenus;
  };
  housekeeping::Later().UpdateAudioInDevices = [&] { ++devices; };
  const QString scripts = Module1::ScriptsFolder();
  // The folder must be absent at first, because its appearance is the sign that a scan has run.
  ASSERT_FALSE(QFileInfo::exists(scripts));

  // Nothing happens without the playlist thread, nor before it has finished.
  Module1::PlaylistsReady = true;
  tick();
  EXPECT_TRUE(Module1::PlaylistsReady);
  EXPECT_FALSE(QFileInfo::exists(scripts));
  Module1::PlaylistsReady = false;
  ThreadsMod::GetPLThreadA = std::make_unique<GetPLThread>();
  tick();
  EXPECT_FALSE(QFileInfo::exists(scripts));

  // A missing Scripts folder is made and gives the empty list.
  Module1::Scripts = {"", "/stale.scpt"};
  // The stale entry shows that the list is replaced and not extended.
  refreshPlaylists();
  Module1::populateMenusState = 3;
  tick();
  EXPECT_FALSE(Module1::PlaylistsReady);
  EXPECT_TRUE(QFileInfo(scripts).isDir());
  EXPECT_EQ(Module1::Scripts, QStringList({""}));
  EXPECT_EQ(devices, 1);
  EXPECT_TRUE(window->ResetPrefMenuNow);
  EXPECT_TRUE(Module1::PopulateMenusNow);
  // The refresh tick only raises the two flags; the device update ran at once, but neither menu
  // handler has.
  EXPECT_EQ(prefMenus + paramMenus, 0);
  // The next tick carries out both requests, once.
  tick(2);
  EXPECT_EQ(prefMenus, 1);
  EXPECT_EQ(paramMenus, 1);
  EXPECT_FALSE(window->ResetPrefMenuNow);
  EXPECT_FALSE(Module1::PopulateMenusNow);

  struct Entry {
    QString name;
    bool listed;
  };
  // The names cover the accepted extensions in either case, an extension that is refused, and
  // event scripts that are left out by their prefix whatever their case.
  const QList<Entry> entries = {
      {"a.scpt", true},
      {"b.applescript", true},
      {"c.txt", true},
      {"d.scptd", true},  // a bundle: a folder
      {"e.sh", true},
      {"Track 10.scpt", true},
      {"Track 9.scpt", true},
      {"UPPER.SCPT", true},
      {"notes.rtf", false},
      {QString(QChar(0xF8FF)) + " DJEvent Start.scpt", false},
      {QString(QChar(0xF8FF)) + " djevent stop.sh", false},
  };
  for (const Entry& e : entries) {
    if (e.name.endsWith(".scptd"))
      ASSERT_TRUE(QDir().mkpath(scripts + "/" + e.name + "/Contents"));
    else
      ASSERT_TRUE(writeFile(scripts + "/" + e.name, "#!/bin/sh\n"));
  }
  ASSERT_TRUE(writeFile(scripts + "/.DS_Store", "finder"));
  refreshPlaylists();
  tick();
  // The first entry is always empty. Order ignores case, so "a.scpt" precedes "Track 9.scpt", and
  // digits compare as numbers, so 9 comes before 10.
  QStringList expected = {""};
  for (const QString& name : {"a.scpt", "b.applescript", "c.txt", "d.scptd", "e.sh", "Track 9.scpt",
                              "Track 10.scpt", "UPPER.SCPT"})
    expected << scripts + "/" + name;
  EXPECT_EQ(Module1::Scripts, expected);
  EXPECT_FALSE(QFileInfo::exists(scripts + "/.DS_Store"));
}

TEST_F(Housekeeping, anUnreadableScriptsFolderGivesTheEmptyListAndOneLine) {
  // A file where the folder should be cannot be listed, not even by root.
  const QString scripts = Module1::ScriptsFolder();
  ASSERT_TRUE(writeFile(scripts, "not a folder"));
  Module1::Scripts = {"", "/stale.scpt"};
  refreshPlaylists();
  tick();
  EXPECT_EQ(Module1::Scripts, QStringList({""}));
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines()[0].endsWith("The Scripts folder cannot be read: " + scripts));
  ASSERT_TRUE(QFile::remove(scripts));

  // A folder without the right to list it, where the rights hold.
  ASSERT_TRUE(writeFile(scripts + "/a.scpt", "x"));
  ASSERT_TRUE(QFile::setPermissions(scripts, QFileDevice::WriteOwner));
  // Root may list the folder despite its permissions, so the second half runs only if the one file
  // in it cannot be seen.
  const bool listable = QDir(scripts).entryList(QDir::Files).size() == 1;
  if (!listable) {
    refreshPlaylists();
    tick();
    EXPECT_EQ(Module1::Scripts, QStringList({""}));
    EXPECT_EQ(errorLines().size(), 2);
  }
  // The rights are restored so that the folder can be read and removed again after the test.
  QFile::setPermissions(scripts,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Housekeeping, theSilenceProfileMenuKeepsOnlyAProfileThatStillExists) {
  struct Case {
    QStringList before;  // the menu's rows; the last one is the row shown
    QStringList profiles;
    int selected;  // row after the refresh, -1 none
  };
  // Rows 0 and 1 are fixed, so profiles start at row 2: "Studio A" after "Night" is row 3.
  // Matching ignores case, the last of two equal names wins (row 4 for "Twin"), and the blank row,
  // the Off row or a vanished name leaves no selection.
  const QList<Case> cases = {
      {{"", "\u2022Off\u2022", "Studio A"}, {"Night", "Studio A"}, 3},
      {{"", "\u2022Off\u2022", "studio a"}, {"Studio A"}, 2},
      {{"", "\u2022Off\u2022"}, {"Night", "Studio A"}, -1},
      {{""}, {"Night"}, -1},
      {{"", "\u2022Off\u2022", "Gone"}, {"Night"}, -1},
      {{"", "\u2022Off\u2022", "Twin"}, {"Twin", "Other", "Twin"}, 4},
  };
  QSignalSpy changes(profileMenu, &QComboBox::currentIndexChanged);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.join('|').toStdString());
    profileMenu->clear();
    for (const QString& row : c.before) profileMenu->addItem(row);
    profileMenu->setCurrentIndex(profileMenu->count() - 1);
    setProfiles(c.profiles);
    // Filling the menu above emits index changes of its own; clearing the spy here leaves only
    // those of the tick, which must refill the menu silently.
    changes.clear();
    refreshPlaylists();
    tick();
    QStringList rows;
    for (int i = 0; i < profileMenu->count(); ++i) rows << profileMenu->itemText(i);
    EXPECT_EQ(rows, QStringList({"", "\u2022Off\u2022"}) + c.profiles);
    EXPECT_EQ(profileMenu->currentIndex(), c.selected);
    EXPECT_EQ(changes.count(), 0);
  }
  // Names show as they are: an ampersand, a "-" and a tag are no marks.
  setProfiles({"Rock && Roll", "-", "<b>Bold</b>"});
  refreshPlaylists();
  tick();
  EXPECT_EQ(profileMenu->itemText(2), "Rock && Roll");
  EXPECT_EQ(profileMenu->itemText(3), "-");
  EXPECT_EQ(profileMenu->itemText(4), "<b>Bold</b>");
}

TEST_F(Housekeeping, aFailingStepLogsWhereAndWhyAndTheNextTickRunsAgain) {
  int prefMenus = 0;
  // The count rises before the throw, so it records attempts and shows that a failed request is
  // not tried again.
  housekeeping::Later().ResetPrefSetMenu = [&] {
    ++prefMenus;
    throw std::runtime_error("the preference sets folder cannot be read");
  };
  window->ResetPrefMenuNow = true;
  tick();
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines()[0].endsWith(
      " : Housekeeping, preference-set menus: the preference sets folder cannot be read"))
      << errorLines()[0];
  // The rest of that tick was skipped; the request is not repeated, the next tick runs.
  EXPECT_EQ(window->ErrorLogTimerSkip, 0);
  tick();
  EXPECT_EQ(prefMenus, 1);
  EXPECT_EQ(window->ErrorLogTimerSkip, 1);

  // After a playlist refresh the line names the stage passed.
  housekeeping::Later().UpdateAudioInDevices = [] { throw std::runtime_error("no capture"); };
  // The throwing menu handler is still installed, but its request is raised in this very tick and
  // would run in the next, so just one new line is logged.
  refreshPlaylists();
  tick();
  ASSERT_EQ(errorLines().size(), 2);
  EXPECT_TRUE(errorLines()[1].endsWith(
      " : before UpdateaudioInDevices: Housekeeping, audio input devices: no capture"))
      << errorLines()[1];
  // The two menu requests were raised before the failure; the refresh is not retried.
  EXPECT_TRUE(window->ResetPrefMenuNow);
  EXPECT_FALSE(Module1::PlaylistsReady);
}

TEST_F(Housekeeping, startUpCompletesOnceShowingTheWindowAndReadingThePodcasts) {
  int podcasts = 0;
  housekeeping::Later().ReadPodcasts = [&] { ++podcasts; };
  bool opening = false;
  // The window receives the flag's address, so it sees the change made below and clears the flag
  // itself once start-up is done.
  window->setOpeningFlag(&opening);
  tick();
  EXPECT_FALSE(window->isVisible());
  opening = true;
  tick(3);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(opening);
  EXPECT_EQ(podcasts, 1);
}

TEST_F(Housekeeping, aFollowedTransferShowsItsResultAndOnlyErrorsAreLoggedEachOnce) {
  // A followed transfer under way moves the bar; without a transfer object it stays.
  FTModule::Test = true;
  // A value other than 0 tells a bar left alone from one that was reset.
  bar->setValue(7);
  tick();
  EXPECT_EQ(bar->value(), 7);
  FTModule::SetCurrentProgress(40);
  tick();
  EXPECT_EQ(bar->value(), 40);

  // It ends well: shown, controls back, nothing logged.
  FTModule::HandOverResult({"Upload Logs", true, "Success!"});
  tick();
  EXPECT_EQ(status->text(), "Success!");
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(runButton->text(), "Test Run");
  // Each control's own state (a group box around them may still be disabled).
  for (QWidget* control : transferControls)
    EXPECT_FALSE(control->testAttribute(Qt::WA_ForceDisabled))
        << control->objectName().toStdString();
  EXPECT_FALSE(FTModule::Test);
  tick(3);
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines();

  // An unfollowed transfer fails while a followed one runs and then fails too: each
  // error is logged once under its own task's name, the followed one shown at once.
  status->setText("Uploading");
  FTModule::Test = true;
  FTModule::HandOverResult({"Nightly Fetch", false, "Login denied (67)"});
  // Both results are handed over before any tick, so the second must not overwrite the first; they
  // are logged in the order given.
  FTModule::HandOverResult({"Test Upload", true, "Couldn't create local file"});
  tick();
  EXPECT_EQ(status->text(), "Couldn't create local file");
  tick(4);
  const QStringList lines = errorLines();
  ASSERT_EQ(lines.size(), 2) << lines;
  EXPECT_TRUE(
      lines[0].endsWith(" : Task \"Nightly Fetch\" File Transfer Error: Login denied (67)"));
  EXPECT_TRUE(
      lines[1].endsWith(" : Task \"Test Upload\" File Transfer Error: Couldn't create local file"));
}

TEST_F(Housekeeping, aFailedTransferAlsoLogsLibcurlsDetailInTheSameTick) {
  FTModule::TransferResult failed{"Nightly Fetch", false, "Login denied (67)"};
  // The detail is optional: the first result gives an error line and a detail line, the second
  // just an error line, three in all.
  failed.detail = "Access denied: 530";
  FTModule::HandOverResult(failed);
  FTModule::HandOverResult({"Morning Fetch", false, "Couldn't connect (7)"});
  tick();
  const QStringList lines = errorLines();
  ASSERT_EQ(lines.size(), 3) << lines;
  EXPECT_TRUE(
      lines[1].endsWith(" : Task \"Nightly Fetch\" File Transfer detail: Access denied: 530"))
      << lines[1];
  EXPECT_TRUE(
      lines[2].endsWith(" : Task \"Morning Fetch\" File Transfer Error: Couldn't connect (7)"));
}

TEST_F(Housekeeping, theScriptHeaderFollowsTheDarkAppearance) {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  QApplication::setPalette(dark);
  // Confirms that the palette really counts as dark, since otherwise the colour check would fail
  // for a reason unrelated to the tick.
  ASSERT_TRUE(ui::isDarkAppearance());
  tick();
  EXPECT_EQ(strip->fillColor(), QColor(0x222222));
  QApplication::setPalette(QPalette(QColor(0xEE, 0xEE, 0xEE)));
  ASSERT_FALSE(ui::isDarkAppearance());
  tick();
  EXPECT_EQ(strip->fillColor(), QColor(0xF6F6F6));
  // A colour of its own is left alone.
  strip->setFillColor(QColor(0x336699));
  QApplication::setPalette(dark);
  tick();
  EXPECT_EQ(strip->fillColor(), QColor(0x336699));
}

TEST_F(Housekeeping, ticksComeEveryFiftyMillisecondsDuringABuildAndFiveHundredAfter) {
  engine::SetBuildDisplay(window);
  window->RestartBuildTimers();
  EXPECT_EQ(window->LogTimer->interval(), 50);
  EXPECT_TRUE(window->LogTimer->isActive());
  // Clearing this flag marks the build as over, and the watcher's next tick then slows the timer
  // from 50 to 500 ms.
  Module1::Scheduling = false;
  Module1::BuildWatcherTick(platform::LocalSeconds::now());
  EXPECT_EQ(window->LogTimer->interval(), 500);
  window->LogTimer->stop();
  // The display is unset before TearDown destroys the window, so the engine keeps no pointer to a
  // dead object.
  engine::SetBuildDisplay(nullptr);
}

}  // namespace
