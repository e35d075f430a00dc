/*
 * Runs the application's menu commands against a real menu bar and checks their effects: what gets
 * enabled, saved, opened, shown or copied. The fixture puts its own xdg-open first on the PATH and
 * points the session bus at an address where nothing answers, so each address a command opens ends
 * up as a line in a record file. Handlers are registered once the window is up, and tests then
 * choose items by name, press their shortcuts or call the command directly. Opening runs in
 * another process, so those tests wait for the record to fill before they compare it.
 */
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QUrl>
#include <algorithm>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/Stores.h"
#include "support/ServeUntil.h"
#include "support/TestStation.h"
#include "ui/menu/AppCommands.h"
#include "ui/menu/MenuFixture.h"

namespace {

// What the application answers as it is built now (with the Edit items of a text field
// that has something to undo, a selection and a clipboard to paste from), and what waits
// for the windows and pages of later work.
const QStringList kNow = {"FileSave",
                          "FileRefreshPopupMenus",
                          "FilePruneCombosFolder",
                          "FileBackupScheduleTraffic",
                          "FileShowBackups",
                          "FileShowQuillstoneFolder",
                          "FileCloseWindow",
                          "FileQuit",
                          "EditUndo",
                          "EditCut",
                          "EditCopy",
                          "EditPaste",
                          "EditClear",
                          "EditSelectAll",
                          "EditCheckForUpdate",
                          "WindowEnterFullScreen",
                          "WindowMinimize",
                          "WindowZoom",
                          "WindowProgramList",
                          "HelpOnlineTutorials",
                          "HelpUserForums",
                          "HelpProductSite"};
// Together with the list above this has to name each item of the bar exactly once; the first test
// fails for an item found in neither list or in both. An item that gets its handler moves from
// here to the other list.
const QStringList kLater = {
    // the program list, the editors and the dialogs
    "FileBuildNow", "FileScheduletoFile", "FileRestoreAllProgramsfromBackup",
    "FileRestoreSelectedProgramfromBackup", "EditFindReplaceMenu",
    // track preparation
    "FileGetProcessSettingsfromiTunesSelection", "FileTrackPrepProcess", "FileSetRamps",
    "FileSnapshotTrackProperties", "FileRestoreTrackProperties", "FileShowinFinder",
    // the window's frame
    "ViewPrograms", "ViewPodcasts", "ViewTraffic", "ViewWeekView", "ViewLog", "ViewTasks",
    "ViewSilenceSensor", "ViewTrackPrep", "ViewVoicework", "ViewTrackPropertiesBackup",
    // the dialogs and the traffic editor
    "EditAboutQuillstoneScheduler", "EditPreferences", "HelpQuillstoneSchedulerHelp",
    "HelpTipsTroubleshooting", "WindowPreflight"};

// Owns the menu window, the folder with the recording opener and the old environment values. The
// environment belongs to the whole process, so TearDown has to put it back for the tests that
// follow.
class AppCommandsTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    // An opener of our own records what it was asked to open: nothing really opens.
    ASSERT_TRUE(bin_.isValid());
    record_ = bin_.filePath("opened");
    // Each call appends its first argument as one line to the file named by QS_TEST_OPENED, so the
    // number of lines is the number of calls.
    ASSERT_TRUE(writeFile(bin_.filePath("xdg-open"),
                          "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$QS_TEST_OPENED\"\n"));
    // The shell has to read the script as well as run it, so the execute right alone would not do.
    QFile::setPermissions(bin_.filePath("xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
    oldPath_ = qgetenv("PATH");
    // Placed in front, so this xdg-open is found before an installed one; the rest of the PATH
    // stays for the tools the script needs.
    qputenv("PATH", QFile::encodeName(bin_.path()) + ":" + oldPath_);
    qputenv("QS_TEST_OPENED", QFile::encodeName(record_));
    // No file manager is asked either: revealing falls back to opening the folder.
    oldBus_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillstone-test-bus");
    ASSERT_TRUE(w.showFrontmost());
    AppCommands::registerHandlers();
  }
  void TearDown() override {
    // Tests hand in functions that refer to their own local variables. Those variables are gone by
    // now, so the functions have to be dropped before anything can call them again.
    AppCommands::setQuit({});
    AppCommands::setCheckForUpdate({});
    AppCommands::setTrackPropertiesRunning({});
    // The stores registered by a test also hold references to its local variables.
    store::ResetStores();
    qputenv("PATH", oldPath_);
    qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus_);
    qunsetenv("QS_TEST_OPENED");
    TestStation::TearDown();
  }
  // Gives an empty list as long as nothing has been recorded, since empty lines are skipped.
  QStringList opened() const {
    return QString::fromUtf8(readFile(record_)).split('\n', Qt::SkipEmptyParts);
  }
  // Waits for at least this many calls, so a test that rules out further ones still has to compare
  // the whole record afterwards.
  bool waitOpened(qsizetype count) {
    return serveUntil([&] { return opened().size() >= count; });
  }
  Menu& bar() { return MenuWindow::bar(); }
  // The state of an item is worked out only when EnableMenuItems runs, so it is refreshed before
  // each look; without that the answer could date from an earlier moment.
  bool enabled(const QString& item) {
    bar().EnableMenuItems();
    return MenuWindow::enabled(item);
  }
  void writeMenuPicture(const QString& menuName, const QString& file);

  MenuWindow w;
  // Its files go when the fixture is destroyed, which is after TearDown has taken the folder off
  // the PATH.
  QTemporaryDir bin_;
  QString record_;
  QByteArray oldPath_, oldBus_;
};

// The window with one menu open, as one picture, for a person to look at.
void AppCommandsTest::writeMenuPicture(const QString& menuName, const QString& file) {
  QMenu* menu = bar().menu(menuName);
  // Opens the menu from the bar, so that it drops down at its real place under its title.
  bar().setActiveAction(menu->menuAction());
  ASSERT_TRUE(serveUntil([&] { return menu->isVisible(); }, 30000));
  const QPixmap window = w.window->grab();
  const QPixmap open = menu->grab();
  // Both positions are on the screen; the difference is the menu's place inside the window's
  // picture.
  const QPoint at = menu->pos() - w.window->mapToGlobal(QPoint(0, 0));
  // Wide and high enough for a menu that reaches past the window: with a window 800 wide and a
  // menu 300 wide at 600, the picture is 900 wide.
  QImage picture(std::max(window.width(), at.x() + open.width()),
                 std::max(window.height(), at.y() + open.height()), QImage::Format_ARGB32);
  // A new QImage starts with undefined pixels, and the part beside a menu that sticks out is
  // covered by neither picture.
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, window);
  painter.drawPixmap(at, open);
  // The painter has to let go of the image before it is saved.
  painter.end();
  // An open popup would take the keys and clicks meant for the window in the steps that follow.
  menu->hide();
  ASSERT_TRUE(QDir().mkpath(QS_TEST_OUTPUT));
  EXPECT_TRUE(picture.save(QStringLiteral(QS_TEST_OUTPUT "/") + file));
}

}  // namespace

TEST_F(AppCommandsTest, answersTheCommandsBuiltNowAndLeavesTheOthersDisabled) {
  int quits = 0, checks = 0;
  AppCommands::setQuit([&] { ++quits; });
  AppCommands::setCheckForUpdate([&] { ++checks; });
  Module1::OnlineTutorialsURL = "https://quillstone.example/tutorials";
  Module1::UserForumsURL = "https://quillstone.example/forums";
  Module1::ProductSiteURL = "http://quillstone.example/";
  QGuiApplication::clipboard()->setText("Drive Time");
  w.field->setFocus();
  // Typed rather than set, so that the field has an edit to undo. Selecting all of it then gives
  // Cut, Copy and Clear something to work on.
  QTest::keyClicks(w.field, "Morning");
  w.field->selectAll();

  bar().EnableMenuItems();
  for (QAction* top : bar().actions()) {
    for (QAction* action : top->menu()->actions()) {
      if (action->isSeparator()) continue;
      const QString name = action->objectName();
      // Two unequal answers mean that the name is in exactly one list. Being in both or in neither
      // gives equal answers and fails, which catches a new menu item that was added to no list.
      EXPECT_NE(kNow.contains(name), kLater.contains(name)) << name << " in neither or both";
      EXPECT_EQ(action->isEnabled(), kNow.contains(name)) << name;
    }
  }
  writeMenuPicture("FileMenu", "menu-file.png");
  writeMenuPicture("EditMenu", "menu-edit.png");

  QTest::keyClick(w.field, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(bar().choose("EditCheckForUpdate"));
  EXPECT_EQ(checks, 1);

  // Quit and the update check wait for the shell to hand them in; an address waits for
  // the settings.
  AppCommands::setQuit({});
  AppCommands::setCheckForUpdate({});
  Module1::UserForumsURL.clear();
  EXPECT_FALSE(enabled("FileQuit"));
  EXPECT_FALSE(enabled("EditCheckForUpdate"));
  EXPECT_FALSE(enabled("HelpUserForums"));
  // A disabled item does not answer its shortcut either, so the count stays at one.
  QTest::keyClick(w.field, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 1);
}

TEST_F(AppCommandsTest, savesEveryStoreOnItsOwnInOrderAndNotThePreferences) {
  QStringList saved;
  for (const QString name : {"programs", "traffic", "podcasts", "tasks", "silence profiles",
                             "preferences", "last log"}) {
    // Each store notes its name when it is saved. The first one reports a failure, and the four
    // after it still have to be saved, in the order of registration; "preferences" and "last log"
    // must not show up.
    store::RegisterStore(
        name, [] { return store::StoreResult{}; },
        [&saved, name] {
          saved << name;
          if (name == "programs") return store::StoreResult{false, "disk full"};
          return store::StoreResult{};
        });
  }
  w.list->setFocus();
  QTest::keyClick(w.list, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saved, QStringList({"programs", "traffic", "podcasts", "tasks", "silence profiles"}));
}

TEST_F(AppCommandsTest, opensTheStationsMusicFolderAsOneFileAddress) {
  // The blank, quotes, ampersand, dollar sign and semicolon would split or change the name if it
  // passed through a shell, and the umlaut has to survive the encoding. The opener must get one
  // argument that turns back into the same path.
  Module1::KVFolder = "Quillstone--North & 'Süd' $HOME;x";
  const QString folder = musicFolder();
  ASSERT_FALSE(QFileInfo::exists(folder));
  ASSERT_TRUE(bar().choose("FileShowQuillstoneFolder"));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  ASSERT_TRUE(waitOpened(1));
  ASSERT_EQ(opened().size(), 1);
  const QUrl url(opened().first());
  EXPECT_EQ(url.scheme(), "file");
  EXPECT_EQ(url.toLocalFile(), folder);
}

TEST_F(AppCommandsTest, opensNothingWhenAFileStandsWhereTheMusicFolderBelongs) {
  // A plain file takes the folder's path, so the folder cannot be made. The command has to leave
  // that file alone and open nothing.
  ASSERT_TRUE(writeFile(musicFolder(), "not a folder"));
  ASSERT_TRUE(bar().choose("FileShowQuillstoneFolder"));
  // Show Backups opens something after it, so the record shows whether the first did.
  ASSERT_TRUE(bar().choose("FileShowBackups"));
  ASSERT_TRUE(waitOpened(1));
  // The two openers run on their own, so the first one could still write after the second. The
  // extra time lets such a line arrive before the record is compared.
  QTest::qWait(200);
  EXPECT_EQ(opened(), QStringList({supportFolder()}));
  EXPECT_TRUE(QFileInfo(musicFolder()).isFile());
}

TEST_F(AppCommandsTest, makesTheBackupsFolderWhenMissingAndRevealsIt) {
  const QString backups = supportFolder() + "/Backups";
  ASSERT_FALSE(QFileInfo::exists(backups));
  ASSERT_TRUE(bar().choose("FileShowBackups"));
  EXPECT_TRUE(QFileInfo(backups).isDir());
  EXPECT_TRUE(QDir(backups).isEmpty());
  ASSERT_TRUE(waitOpened(1));
  // Without a file manager to select it, the folder holding it is opened.
  EXPECT_EQ(opened(), QStringList({supportFolder()}));
}

TEST_F(AppCommandsTest, opensOnlyWebAddressesFromTheSettings) {
  // Pairs an address with whether it may be opened. Refused are other schemes, no scheme, no host,
  // a blank inside and text in front that a program could take for an option.
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"https://quillstone.example/tutorials", true},
      {"  HTTP://Quillstone.example/forums?a=1&b=2  ", true},
      {"", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://quillstone.example/", false},
      {"quillstone.example", false},
      {"https://", false},
      {"https://quillstone.example/a b", false},
      {"-e https://quillstone.example/", false},
  };
  QStringList expected;
  for (const Case& c : cases) {
    Module1::OnlineTutorialsURL = c.address;
    EXPECT_EQ(enabled("HelpOnlineTutorials"), c.opened) << c.address;
    EXPECT_EQ(bar().choose("HelpOnlineTutorials"), c.opened) << c.address;
    // The command itself refuses too, whoever calls it.
    AppCommands::_HelpOnlineTutorials_Action();
    if (c.opened)
      expected << QUrl(QString(c.address).trimmed()).toString(QUrl::FullyEncoded)
               << QUrl(QString(c.address).trimmed()).toString(QUrl::FullyEncoded);
  }
  ASSERT_TRUE(waitOpened(expected.size()));
  QTest::qWait(200);
  QStringList got = opened();
  // The opener processes may finish in a different order than they were started, so both lists are
  // sorted and only their contents count.
  got.sort();
  expected.sort();
  EXPECT_EQ(got, expected);
}

TEST_F(AppCommandsTest, togglesFullScreenAndTheItemFollows) {
  EXPECT_TRUE(enabled("WindowEnterFullScreen"));
  EXPECT_EQ(bar().item("WindowEnterFullScreen")->text(), "Enter Full Screen");
  w.list->setFocus();
  QTest::keyClick(w.list, Qt::Key_F11);
  EXPECT_TRUE(w.window->isFullScreen());
  // The item's text changes when the menu is refreshed, not at the moment the window changes.
  bar().EnableMenuItems();
  EXPECT_EQ(bar().item("WindowEnterFullScreen")->text(), "Exit Full Screen");
  // The name starts with a small letter here and still finds the item, so the lookup does not
  // depend on that difference in case.
  ASSERT_TRUE(bar().choose("windowEnterFullScreen"));
  EXPECT_FALSE(w.window->isFullScreen());
  bar().EnableMenuItems();
  EXPECT_EQ(bar().item("WindowEnterFullScreen")->text(), "Enter Full Screen");
}

TEST_F(AppCommandsTest, bringsTheHiddenMainWindowBackAfterCloseWindow) {
  w.list->setFocus();
  QTest::keyClick(w.list, Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(w.window->isHidden());
  EXPECT_FALSE(enabled("FileCloseWindow"));  // nothing is frontmost
  EXPECT_TRUE(enabled("WindowProgramList"));
  ASSERT_TRUE(bar().choose("WindowProgramList"));
  EXPECT_TRUE(w.window->isVisible());
  // Minimize and Zoom act on the frontmost window, so the main window has to be active again
  // before each of them is chosen.
  ASSERT_TRUE(w.showFrontmost());

  ASSERT_TRUE(bar().choose("WindowMinimize"));
  EXPECT_TRUE(w.window->isMinimized());
  ASSERT_TRUE(bar().choose("WindowProgramList"));
  EXPECT_FALSE(w.window->isMinimized());
  ASSERT_TRUE(w.showFrontmost());
  ASSERT_TRUE(bar().choose("WindowZoom"));
  EXPECT_TRUE(w.window->isMaximized());
  // The same command again puts the window back to its normal size.
  ASSERT_TRUE(bar().choose("WindowZoom"));
  EXPECT_FALSE(w.window->isMaximized());
}

TEST_F(AppCommandsTest, answersItsShortcutsInAnyWindowAlsoWithTheMainWindowHidden) {
  QStringList saved;
  store::RegisterStore(
      "programs", [] { return store::StoreResult{}; },
      [&saved] {
        saved << "programs";
        return store::StoreResult{};
      });
  w.list->setFocus();
  // Hides the main window, so that the shortcuts pressed below cannot be answered by way of its
  // focus.
  QTest::keyClick(w.list, Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(w.window->isHidden());
  QWidget other;
  other.resize(320, 200);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

  QTest::keyClick(&other, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saved, QStringList({"programs"}));
  // The shortcut of the Program List command, pressed in the other window, has to bring the hidden
  // main window back.
  QTest::keyClick(&other, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(w.window->isVisible());

  // An open menu is not handed the bar's items.
  QMenu* window = bar().menu("WindowMenu");
  window->popup(w.window->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(serveUntil([&] { return window->isVisible(); }, 30000));
  EXPECT_FALSE(window->actions().contains(bar().item("FileSave")));
  window->hide();
}

TEST_F(AppCommandsTest, buildsNoNewBarOnceTheMainWindowAndItsBarAreGone) {
  // As late in quit: the commands that look for the main window find none.
  const QPointer<Menu> old = &bar();
  w.window.reset();
  ASSERT_TRUE(old.isNull());
  ASSERT_EQ(Menu::existing(), nullptr);
  // Called directly, because there is no menu left to choose them from. None of them may create a
  // bar while looking for the main window.
  AppCommands::_WindowProgramList_Action();
  AppCommands::_windowEnterFullScreen_Action();
  AppCommands::_FileCloseWindow_Action();
  EXPECT_EQ(Menu::existing(), nullptr);
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_EQ(qobject_cast<Menu*>(window), nullptr);
}

TEST_F(AppCommandsTest, closesAnotherFrontmostWindowInsteadOfHidingIt) {
  QWidget other;
  // The window lives on the stack, so Qt must not delete it when it is closed.
  other.setAttribute(Qt::WA_DeleteOnClose, false);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_TRUE(bar().choose("FileCloseWindow"));
  EXPECT_FALSE(other.isVisible());
  EXPECT_TRUE(w.window->isVisible());
}

TEST_F(AppCommandsTest, offersSnapshotAndRestoreOnlyWhileNeitherRuns) {
  // With nothing to answer them, the rule never enables them.
  AppCommands::setTrackPropertiesRunning([] { return false; });
  for (const char* item : {"FileSnapshotTrackProperties", "FileRestoreTrackProperties"}) {
    EXPECT_FALSE(enabled(item)) << item;
    EXPECT_FALSE(bar().choose(item)) << item;
  }
  int runs = 0;
  Menu::registerHandler(nullptr, "FileSnapshotTrackProperties", [&] { ++runs; });
  Menu::registerHandler(nullptr, "FileRestoreTrackProperties", [&] { ++runs; });
  // Read through a reference, so a change of this variable shows at the next call of enabled
  // without handing in a new function.
  bool running = true;
  AppCommands::setTrackPropertiesRunning([&] { return running; });
  EXPECT_FALSE(enabled("FileSnapshotTrackProperties"));
  EXPECT_FALSE(enabled("FileRestoreTrackProperties"));
  running = false;
  EXPECT_TRUE(enabled("FileSnapshotTrackProperties"));
  EXPECT_TRUE(enabled("FileRestoreTrackProperties"));
}

TEST_F(AppCommandsTest, logsAroundPruningTheCombos) {
  ASSERT_TRUE(bar().choose("FilePruneCombosFolder"));
  const QString log = Logging::OnScreen().text();
  // indexOf gives -1 for missing text. Checking this position against 0 first makes the next
  // comparison prove both that the finish line exists and that it comes after the start line.
  const qsizetype started = log.indexOf("Started pruning Combos folder");
  EXPECT_GE(started, 0) << log;
  EXPECT_GT(log.indexOf("Finished pruning Combos folder"), started) << log;
  EXPECT_TRUE(QFileInfo(musicFolder() + "/Combos").isDir());
}

TEST_F(AppCommandsTest, backsUpProgramsAndTrafficWhenAsked) {
  ASSERT_TRUE(writeFile(musicFolder() + "/Schedule/001 - Morning Show", "program"));
  ASSERT_TRUE(writeFile(musicFolder() + "/Traffic/Spot", "flight"));
  ASSERT_TRUE(bar().choose("FileBackupScheduleTraffic"));
  // Read right after the command without serving events, so the copies have to be complete when
  // choose returns. Each file keeps its folder and name under "Backups".
  EXPECT_EQ(readFile(supportFolder() + "/Backups/Schedule/001 - Morning Show"), "program");
  EXPECT_EQ(readFile(supportFolder() + "/Backups/Traffic/Spot"), "flight");
}
