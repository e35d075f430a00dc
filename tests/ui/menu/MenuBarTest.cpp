/*
 * Checks the application's menu bar as built: its items, captions, shortcuts and roles, and which
 * code answers an item. Tests register handlers and enabling rules on a control, on the window or
 * on the application (nullptr or qApp), then bring the menu to act through EnableMenuItems,
 * choose, an opening menu or a key press. They read the result from the QAction states and from
 * counters or lists that the handlers change. The Menu instance and its registry are shared, so
 * MenuWindow empties the registry before and after each test. Focus decides who is asked first, so
 * the window has to be active before a test body runs.
 */
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTranslator>
#include <stdexcept>

#include "log/Logging.h"
#include "support/TestStation.h"
#include "ui/menu/MenuFixture.h"

namespace {

// One expected line of the bar. Rows are compared in order, so a new, moved or renamed item needs
// the same change in the table.
struct Row {
  // Title of the top-level menu, repeated on each row so that an item under the wrong menu shows
  // up as a difference.
  const char* menu;
  // The action's objectName, which is also the key for registering handlers.
  const char* name;  // empty for a separator
  const char* caption;
  const char* keys;  // as Qt writes them
  // True when a reachable handler is enough to enable the item; false when an enabling rule must
  // also ask for it. Separators carry false to match the row built for them from the live bar.
  bool automatic;
};

// The bar as the user finds it, menu by menu; "-" is a separator.
const Row kBar[] = {
    {"File", "FileSave", "Save", "Ctrl+S", true},
    {"File", "", "-", "", false},
    {"File", "FileBuildNow", "Manually Build", "Ctrl+B", false},
    {"File", "FileScheduletoFile", "Build to Program File…", "Ctrl+Shift+B", false},
    {"File", "", "-", "", false},
    {"File", "FileRefreshPopupMenus", "Refresh Menus", "Ctrl+Alt+R", true},
    {"File", "FilePruneCombosFolder", "Remove Combos older than 1 week", "", true},
    {"File", "", "-", "", false},
    {"File", "FileGetProcessSettingsfromiTunesSelection",
     "Get Process Settings from iTunes Selection", "Ctrl+I", true},
    {"File", "FileTrackPrepProcess", "Track Prep Process", "Ctrl+T", true},
    {"File", "FileSetRamps", "Set Ramps…", "", true},
    {"File", "", "-", "", false},
    {"File", "FileSnapshotTrackProperties", "Snapshot Track Properties…", "", false},
    {"File", "FileRestoreTrackProperties", "Restore Track Properties…", "", false},
    {"File", "", "-", "", false},
    {"File", "FileBackupScheduleTraffic", "Backup Programs && Traffic", "", true},
    {"File", "FileShowBackups", "Show Backups", "", true},
    {"File", "FileRestoreAllProgramsfromBackup", "Restore All Programs from Backup…", "", true},
    {"File", "FileRestoreSelectedProgramfromBackup", "Restore Selected Program from Backup…", "",
     false},
    {"File", "", "-", "", false},
    {"File", "FileShowinFinder", "Show in Finder", "Ctrl+Shift+R", false},
    {"File", "FileShowQuillstoneFolder", "Show Quillstone Folder", "", true},
    {"File", "", "-", "", false},
    {"File", "FileCloseWindow", "Close Window", "Ctrl+W", true},
    {"File", "", "-", "", false},
    {"File", "FileQuit", "Quit", "Ctrl+Q", true},
    {"Edit", "EditUndo", "Undo", "Ctrl+Z", false},
    {"Edit", "", "-", "", false},
    {"Edit", "EditCut", "Cut", "Ctrl+X", false},
    {"Edit", "EditCopy", "Copy", "Ctrl+C", false},
    {"Edit", "EditPaste", "Paste", "Ctrl+V", false},
    {"Edit", "EditClear", "Clear", "", false},
    {"Edit", "", "-", "", false},
    {"Edit", "EditSelectAll", "Select All", "Ctrl+A", true},
    {"Edit", "EditFindReplaceMenu", "Find && Replace…", "Ctrl+F", false},
    {"Edit", "EditAboutQuillstoneScheduler", "About Quillstone Scheduler", "", true},
    {"Edit", "", "-", "", false},
    {"Edit", "EditCheckForUpdate", "Check for update…", "", true},
    {"Edit", "", "-", "", false},
    {"Edit", "EditPreferences", "Preferences…", "", true},
    {"View", "ViewPrograms", "Programs", "Ctrl+1", true},
    {"View", "ViewPodcasts", "Podcasts", "Ctrl+2", true},
    {"View", "ViewTraffic", "Traffic", "Ctrl+3", true},
    {"View", "ViewWeekView", "Week View", "Ctrl+4", true},
    {"View", "ViewLog", "Log", "Ctrl+5", true},
    {"View", "ViewTasks", "Tasks", "Ctrl+6", true},
    {"View", "ViewSilenceSensor", "Silence Sensor", "Ctrl+7", true},
    {"View", "ViewTrackPrep", "Track Prep", "Ctrl+8", true},
    {"View", "ViewVoicework", "Intros && Outros", "Ctrl+9", true},
    {"View", "ViewTrackPropertiesBackup", "Track Properties Backup", "Ctrl+0", true},
    {"View", "", "-", "", false},
    {"View", "WindowEnterFullScreen", "Enter Full Screen", "F11", true},
    {"Window", "WindowMinimize", "Minimize", "Ctrl+M", true},
    {"Window", "WindowZoom", "Zoom", "Ctrl+Alt+L", true},
    {"Window", "", "-", "", false},
    {"Window", "WindowProgramList", "Scheduler", "Ctrl+Alt+1", false},
    {"Window", "WindowPreflight", "Preflight", "", true},
    {"Help", "HelpQuillstoneSchedulerHelp", "Quillstone Scheduler Help", "", true},
    {"Help", "HelpTipsTroubleshooting", "Tips && Troubleshooting", "", true},
    {"Help", "", "-", "", false},
    {"Help", "HelpOnlineTutorials", "Online Tutorials", "", true},
    {"Help", "HelpUserForums", "User Forums", "", true},
    {"Help", "HelpProductSite", "Quillstone Website", "", true},
};

// Gives expected and found rows the same text form, such as "File | FileSave | Save | Ctrl+S |
// auto", so one comparison covers all five fields.
QString rowText(const QString& menu, const QString& name, const QString& caption,
                const QString& keys, bool automatic) {
  return QStringList{menu, name, caption, keys, automatic ? "auto" : "off"}.join(" | ");
}

// Errors of rules and commands go to the station's error log, so each test has its own.
class MenuBar : public TestStation {
 protected:
  // The station is set up before the window is shown. A failed ASSERT here keeps the test body
  // from running, since focus and shortcuts mean nothing in a window that never became active.
  void SetUp() override {
    TestStation::SetUp();
    ASSERT_TRUE(w.showFrontmost());
  }
  Menu& bar() { return MenuWindow::bar(); }
  bool enabled(const QString& item) { return MenuWindow::enabled(item); }

  // Built before SetUp and destroyed after the test body. Its destructor empties the registry, so
  // handlers that captured a test's local variables by reference do not reach the next test.
  MenuWindow w;
};

}  // namespace

TEST_F(MenuBar, holdsEveryItemInOrderWithItsCaptionShortcutAndEnabling) {
  // Every item answered by the application, nothing else, and the focus in a list: what
  // is then enabled is what enables itself.
  w.list->setFocus();
  // Separators have an empty name and get no handler. With no enabling rule registered, items
  // marked false in the table must stay disabled although they have a handler.
  for (const Row& row : kBar)
    if (*row.name) Menu::registerHandler(qApp, row.name, [] {});
  bar().EnableMenuItems();

  // Both lists are filled in bar order, so a swapped pair fails just as a missing item does.
  QStringList expected, found;
  for (const Row& row : kBar)
    expected << rowText(row.menu, row.name, row.caption, row.keys, row.automatic);
  QStringList menus;
  for (QAction* top : bar().actions()) {
    menus << top->text();
    for (QAction* action : top->menu()->actions()) {
      // A separator has no name or caption to compare; its position among the rows is what counts.
      if (action->isSeparator()) {
        found << rowText(top->text(), "", "-", "", false);
        continue;
      }
      // PortableText gives "Ctrl+S" on every platform, where the native form would follow the
      // desktop's own notation.
      found << rowText(top->text(), action->objectName(), action->text(),
                       action->shortcut().toString(QKeySequence::PortableText),
                       action->isEnabled());
      // ApplicationShortcut lets the key work from any window of the application, not just the one
      // that holds the bar.
      if (!action->shortcut().isEmpty()) {
        EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut) << action->objectName();
      }
    }
  }
  // Titles are checked on their own because a menu without items would add no row to the found
  // list.
  EXPECT_EQ(menus, QStringList({"File", "Edit", "View", "Window", "Help"}));
  // As one multi-line string each, a mismatch is printed by GoogleTest as a line-by-line
  // difference.
  EXPECT_EQ(found.join('\n').toStdString(), expected.join('\n').toStdString());
  // Menus are found by name whatever the case, and a top-level title is itself an item that can be
  // looked up.
  EXPECT_EQ(bar().menu("filemenu"), bar().item("FileMenu")->menu());
}

TEST_F(MenuBar, takesTheLocalisedCaptionsOfTheUsersLanguageWhenBuilt) {
  // A translation of two texts; the others keep their English defaults.
  class German : public QTranslator {
   public:
    // Texts are looked up by key, not by their English wording. A null result means no
    // translation, and the captions checked below must then come out in English rather than as the
    // key.
    QString translate(const char* context, const char* key, const char*, int) const override {
      if (qstrcmp(context, "LocalizedStrings") != 0) return {};
      if (qstrcmp(key, "dkSave") == 0) return "Sichern";
      if (qstrcmp(key, "dkFindandReplace") == 0) return "Suchen && Ersetzen…";
      return {};
    }
    // A QTranslator without a loaded file counts as empty. This one answers from code, so it has
    // to report otherwise for installTranslator to accept it.
    bool isEmpty() const override { return false; }
  } german;
  // The translator must be in place before the new window is built, because the captions are taken
  // at that point.
  QCoreApplication::installTranslator(&german);
  w.window.reset();  // the bar goes with its window; the next one is built anew
  MenuWindow translated;
  // Removed before the checks, so the German texts must already be stored in the actions.
  QCoreApplication::removeTranslator(&german);
  EXPECT_EQ(translated.bar().item("FileSave")->text(), "Sichern");
  EXPECT_EQ(translated.bar().item("EditFindReplaceMenu")->text(), "Suchen && Ersetzen…");
  EXPECT_EQ(translated.bar().item("EditCopy")->text(), "Copy");
  EXPECT_EQ(translated.bar().item("FilePruneCombosFolder")->text(),
            "Remove Combos older than 1 week");
}

TEST_F(MenuBar, givesTheApplicationsOwnItemsTheirRolesAtTheEndOfFileAndEdit) {
  const QList<QAction*> file = bar().menu("FileMenu")->actions();
  const QList<QAction*> edit = bar().menu("EditMenu")->actions();
  EXPECT_EQ(file.last()->objectName(), "FileQuit");
  EXPECT_EQ(file.last()->menuRole(), QAction::QuitRole);
  // Edit ends with About, separator, Check for update, separator, Preferences. With 14 entries
  // these items sit at 9, 11 and 13, that is size - 5, size - 3 and last.
  const QStringList last = {edit[edit.size() - 5]->objectName(),
                            edit[edit.size() - 3]->objectName(), edit.last()->objectName()};
  EXPECT_EQ(last,
            QStringList({"EditAboutQuillstoneScheduler", "EditCheckForUpdate", "EditPreferences"}));
  EXPECT_EQ(bar().item("EditAboutQuillstoneScheduler")->menuRole(), QAction::AboutRole);
  EXPECT_EQ(bar().item("EditCheckForUpdate")->menuRole(), QAction::ApplicationSpecificRole);
  EXPECT_EQ(bar().item("EditPreferences")->menuRole(), QAction::PreferencesRole);
  // No other item is moved by its caption on desktops that have an application menu.
  EXPECT_EQ(bar().item("HelpQuillstoneSchedulerHelp")->menuRole(), QAction::NoRole);
  // The "&&" of a caption shows as one "&".
  EXPECT_EQ(bar().item("FileBackupScheduleTraffic")->iconText(), "Backup Programs & Traffic");
}

TEST_F(MenuBar, runsTheFocusedControlsHandlerBeforeTheWindowsAndTheApplications) {
  QStringList ran;
  // A nullptr owner stands for the application, the last to be asked.
  Menu::registerHandler(nullptr, "ViewPrograms", [&] { ran << "application"; });
  w.list->setFocus();
  EXPECT_TRUE(bar().choose("ViewPrograms"));
  // Handler names ignore case; the three spellings used here all mean the same item.
  Menu::registerHandler(w.window.get(), "viewprograms", [&] { ran << "window"; });
  EXPECT_TRUE(bar().choose("ViewPrograms"));
  Menu::registerHandler(w.list, "VIEWPROGRAMS", [&] { ran << "list"; });
  EXPECT_TRUE(bar().choose("ViewPrograms"));
  // A control without the focus is not asked.
  w.field->setFocus();
  EXPECT_TRUE(bar().choose("ViewPrograms"));
  // Each new handler sits nearer to the focus and takes over from the one before. The last entry
  // is "window" again because the field has no handler of its own and the search goes on to its
  // window.
  EXPECT_EQ(ran, QStringList({"application", "window", "list", "window"}));

  // A handler goes with its owner.
  Menu::unregisterHandler(w.window.get(), "ViewPrograms");
  // The window's handler is already unregistered and the list's goes here, which leaves the
  // application's to answer.
  delete w.list;
  w.list = nullptr;
  EXPECT_TRUE(bar().choose("ViewPrograms"));
  EXPECT_EQ(ran.last(), "application");
}

TEST_F(MenuBar, enablesAnItemOnlyWhileAReadyHandlerCanBeReached) {
  // The lambdas hold these flags by reference, so a test can change the answer without registering
  // anything again.
  bool ready = false;
  Menu::registerHandler(
      w.window.get(), "ViewLog", [] {}, [&] { return ready; });
  Menu::registerHandler(w.window.get(), "FileBuildNow", [] {});
  bool buildRule = false;
  // An enabling rule can ask for an item but cannot enable it without a handler, as
  // FileShowinFinder shows.
  Menu::registerEnablingRule(w.window.get(), [&](Menu& menu) {
    if (buildRule) menu.enable("FileBuildNow");
    menu.enable("FileShowinFinder");  // nothing answers it
  });
  bar().EnableMenuItems();
  EXPECT_FALSE(enabled("ViewPodcasts"));      // no handler
  EXPECT_FALSE(enabled("ViewLog"));           // a handler, not ready
  EXPECT_FALSE(enabled("FileBuildNow"));      // a handler, enabled by no rule
  EXPECT_FALSE(enabled("FileShowinFinder"));  // enabled by a rule, no handler
  // choose returns false for an item that is not enabled and runs nothing.
  EXPECT_FALSE(bar().choose("ViewLog"));

  ready = true;
  buildRule = true;
  // Changing the flags alone does not touch the actions; their states are worked out anew by this
  // call.
  bar().EnableMenuItems();
  EXPECT_TRUE(enabled("ViewLog"));
  EXPECT_TRUE(enabled("FileBuildNow"));
  EXPECT_FALSE(enabled("FileShowinFinder"));
}

TEST_F(MenuBar, appliesTheRulesBeforeAMenuOpens) {
  Menu::registerHandler(nullptr, "WindowZoom", [] {});
  QMenu* window = bar().menu("WindowMenu");
  // Leaves a wrong state behind on purpose, so that only a fresh run of the rules can make the
  // item enabled again.
  bar().enable("WindowZoom", false);
  // popup returns at once, unlike exec, so the states can be checked while the menu is open.
  window->popup(w.window->mapToGlobal(QPoint(10, 10)));
  EXPECT_TRUE(enabled("WindowZoom"));
  EXPECT_FALSE(enabled("WindowMinimize"));
  window->hide();
}

TEST_F(MenuBar, firesAShortcutOnlyWhenItsItemIsEnabledAtThatMoment) {
  int builds = 0, saves = 0;
  // The two items cover both ways of enabling: FileBuildNow waits for a rule, FileSave for its
  // handler to be ready.
  bool saveReady = false, buildRule = false;
  Menu::registerHandler(w.window.get(), "FileBuildNow", [&] { ++builds; });
  Menu::registerEnablingRule(w.window.get(), [&](Menu& menu) {
    if (buildRule) menu.enable("FileBuildNow");
  });
  Menu::registerHandler(
      nullptr, "FileSave", [&] { ++saves; }, [&] { return saveReady; });
  w.list->setFocus();

  // Nothing opens a menu in between: the rules run as each key comes.
  QTest::keyClick(w.list, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(w.list, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(builds, 0);
  EXPECT_EQ(saves, 0);
  // No call to EnableMenuItems follows. Had the states from the earlier key presses been kept,
  // both items would still be disabled and the counts would stay 0.
  buildRule = saveReady = true;
  QTest::keyClick(w.list, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(w.list, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(saves, 1);
  // The opposite case: the item was enabled at the last key press, yet this one must not save.
  saveReady = false;
  QTest::keyClick(w.list, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 1);
  // The application-wide shortcut reaches the application's handler with no focus too.
  saveReady = true;
  w.list->clearFocus();
  QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 2);
}

TEST_F(MenuBar, letsTheFocusedTextFieldAnswerTheEditItems) {
  // Refreshes the bar and returns one digit per item, in the order Undo, Cut, Copy, Paste, Clear,
  // Select All. "011011" thus means all but Undo and Paste.
  const auto editStates = [&] {
    bar().EnableMenuItems();
    QString states;
    for (const char* item :
         {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
      states += enabled(item) ? '1' : '0';
    return states;
  };
  // Paste depends on the clipboard, so leftover text would turn the fourth digit on.
  QGuiApplication::clipboard()->clear();
  w.list->setFocus();
  EXPECT_EQ(editStates(), "000000");

  w.field->setFocus();
  w.field->setText("Morning Show");
  EXPECT_EQ(editStates(), "000001");  // Select All; nothing selected, nothing to paste
  ASSERT_TRUE(bar().choose("EditSelectAll"));
  // Undo stays off because setText clears the field's undo history, and Paste because the
  // clipboard is still empty.
  EXPECT_EQ(editStates(), "011011");
  ASSERT_TRUE(bar().choose("EditCut"));
  EXPECT_EQ(w.field->text(), "");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Morning Show");
  // The field is now empty, so Select All goes off as well; the cut can be undone and its text
  // pasted.
  EXPECT_EQ(editStates(), "100100");  // Undo, Paste
  ASSERT_TRUE(bar().choose("EditPaste"));
  ASSERT_TRUE(bar().choose("EditPaste"));
  EXPECT_EQ(w.field->text(), "Morning ShowMorning Show");
  // Each paste is an undo step of its own, so one of the two copies remains.
  ASSERT_TRUE(bar().choose("EditUndo"));
  EXPECT_EQ(w.field->text(), "Morning Show");
  // Eight characters are "Morning " with its blank, which leaves "Show".
  w.field->setSelection(0, 8);
  ASSERT_TRUE(bar().choose("EditClear"));
  EXPECT_EQ(w.field->text(), "Show");

  // Read-only and password fields hand out what they may.
  w.field->setReadOnly(true);
  w.field->selectAll();
  // Copy and Select All remain. Paste is off although the clipboard still holds text, because the
  // field cannot be changed.
  EXPECT_EQ(editStates(), "001001");
  w.field->setReadOnly(false);
  w.field->setEchoMode(QLineEdit::Password);
  w.field->selectAll();
  // Cut and Copy would give the hidden text away and are off; Paste, Clear and Select All stay on.
  EXPECT_EQ(editStates(), "000111");
  w.field->setEchoMode(QLineEdit::Normal);

  // A handler registered on the field itself comes before its own commands.
  int own = 0;
  Menu::registerHandler(w.field, "EditSelectAll", [&] { ++own; });
  ASSERT_TRUE(bar().choose("EditSelectAll"));
  EXPECT_EQ(own, 1);
}

TEST_F(MenuBar, letsTextAreasHtmlViewsAndTheTextOfCombosAndSpinBoxesAnswerTheEditItems) {
  auto* plain = new QPlainTextEdit("Drive Time");
  auto* html = new QTextBrowser;
  html->setHtml("<p>Tips</p>");
  // The layout gives the widgets to the central widget, which deletes them with the window.
  w.window->centralWidget()->layout()->addWidget(plain);
  w.window->centralWidget()->layout()->addWidget(html);
  // Widgets added to a window already on screen are not visible at once, and a hidden widget
  // cannot take the focus.
  plain->show();
  html->show();
  plain->setFocus();
  plain->selectAll();
  ASSERT_TRUE(bar().choose("EditCut"));
  EXPECT_EQ(plain->toPlainText(), "");
  ASSERT_TRUE(bar().choose("EditPaste"));
  EXPECT_EQ(plain->toPlainText(), "Drive Time");

  html->setFocus();
  bar().EnableMenuItems();
  EXPECT_FALSE(enabled("EditCopy"));  // nothing selected yet
  ASSERT_TRUE(bar().choose("EditSelectAll"));
  bar().EnableMenuItems();
  EXPECT_TRUE(enabled("EditCopy"));
  // A text browser is read-only, so Cut and Paste stay off even with a selection and with "Drive
  // Time" on the clipboard.
  EXPECT_FALSE(enabled("EditCut"));
  EXPECT_FALSE(enabled("EditPaste"));
  ASSERT_TRUE(bar().choose("EditCopy"));
  // The copy is read back as plain text, without the paragraph markup.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Tips");

  // The text parts of an editable combo box and a spin box.
  auto* combo = new QComboBox;
  combo->setEditable(true);
  combo->setEditText("Morning Show");
  auto* spin = new QSpinBox;
  spin->setValue(42);
  w.window->centralWidget()->layout()->addWidget(combo);
  w.window->centralWidget()->layout()->addWidget(spin);
  combo->show();
  spin->show();
  // Qt keeps the focus on the combo box itself, not on the line edit inside it, so the menu has to
  // find the inner text. The same holds for the spin box below.
  combo->setFocus();
  ASSERT_TRUE(bar().choose("EditSelectAll"));
  ASSERT_TRUE(bar().choose("EditCopy"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Morning Show");
  spin->setFocus();
  ASSERT_TRUE(bar().choose("EditSelectAll"));
  ASSERT_TRUE(bar().choose("EditCopy"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "42");
}

TEST_F(MenuBar, aFailingRuleOrCommandEndsOnlyItself) {
  // Three places can throw: a command, an enabling rule and a readiness check. Each has a working
  // neighbour or a check of its own below.
  Menu::registerHandler(nullptr, "ViewLog", [] { throw std::runtime_error("broken"); });
  Menu::registerHandler(nullptr, "WindowProgramList", [] {});
  Menu::registerEnablingRule(w.window.get(), [](Menu&) { throw std::runtime_error("rule"); });
  // WindowProgramList needs a rule to be enabled, so it shows that this rule still ran although
  // the window's rule threw.
  Menu::registerEnablingRule(nullptr, [](Menu& menu) { menu.enable("WindowProgramList"); });
  Menu::registerHandler(
      nullptr, "ViewTasks", [] {}, []() -> bool { throw std::runtime_error("?"); });
  bar().EnableMenuItems();
  EXPECT_TRUE(enabled("WindowProgramList"));
  EXPECT_TRUE(enabled("ViewLog"));
  // A readiness check that throws counts as not ready.
  EXPECT_FALSE(enabled("ViewTasks"));
  // choose reports that a handler was found and run, not that it succeeded; the exception is
  // caught and does not reach the caller.
  EXPECT_TRUE(bar().choose("ViewLog"));
  EXPECT_TRUE(bar().choose("WindowProgramList"));
  // Read after the commands have run, since both the rule's and the command's messages are
  // expected in it, each with the exception's own text at the end.
  const QString errors = QString::fromUtf8(readFile(Logging::ErrorLogPath()));
  EXPECT_TRUE(errors.contains("Exception in the menu command ViewLog: broken")) << errors;
  EXPECT_TRUE(errors.contains("Exception in the menu's enabling rules: rule")) << errors;
}
