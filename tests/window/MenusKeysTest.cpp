#include <utime.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include "platform/Calendar.h"
#include "support/VoiceworkRows.h"
#include "support/WindowFixture.h"
#include "support/WindowManagerDisplay.h"
#include "ui/controls/Listbox.h"
#include "ui/menu/Menu.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/script/ScriptTab.h"
#include "voicework/ui/IntrosOutrosPage.h"

// The window's menu enabling, its menu commands and its key handler.
namespace {

class MenusAndKeys : public WindowTest {
 protected:
  // A list of the window's under its name, made on its page when the page has none yet.
  static ui::Listbox* list(ProgramList& window, const QString& name, int page, int rows) {
    auto* found = window.findChild<ui::Listbox*>(name);
    if (!found) {
      found = new ui::Listbox(window.PagePanel1->widget(page));
      found->setObjectName(name);
      found->setColumnCount(9);
      found->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    found->deleteAllRows();
    for (int row = 0; row < rows; ++row) found->addRow({QString::number(row)});
    return found;
  }
  static void bindListsToPages(ProgramList& window) {
    window.programsPage()->ProgramListBox = list(window, "ProgramListBox", 0, 3);
    showVoiceworkRows(*window.introsOutrosPage(), {{"0"}, {"1"}, {"2"}});
    list(window, "TimeListbox", 0, 2);
    list(window, "OverlapListBox", 4, 2);
  }
  static bool enabled(const char* item) {
    Menu::instance().EnableMenuItems();
    return Menu::instance().item(item)->isEnabled();
  }
  // Handlers of the later subsystems for the items the window only enables.
  static void bindLaterHandlers(ProgramList& window, QStringList* ran) {
    for (const char* name : {"FileBuildNow", "FileScheduletoFile", "EditSelectAll",
                             "EditFindReplaceMenu", "FileRestoreSelectedProgramfromBackup"})
      Menu::registerHandler(&window, name, [ran, name] { *ran << name; });
  }
};

TEST_F(MenusAndKeys, enablesItemsBySelectionAndPage) {
  ProgramList& window = frontWindow();
  bindListsToPages(window);
  QStringList ran;
  bindLaterHandlers(window, &ran);
  auto* times = window.findChild<ui::Listbox*>("TimeListbox");
  auto* programs = window.programsPage()->ProgramListBox;
  auto* overlaps = window.findChild<ui::Listbox*>("OverlapListBox");
  auto* voicework = window.introsOutrosPage()->VoiceworkList;
  const struct Row {
    const char* what;
    std::function<void()> set;
    std::map<QString, bool> items;
  } rows[] = {
      {"nothing selected",
       [] {},
       {{"FileBuildNow", false},
        {"FileScheduletoFile", false},
        {"FileShowinFinder", false},
        {"EditFindReplaceMenu", false},
        {"FileRestoreSelectedProgramfromBackup", false}}},
      {"one program, no start time",
       [&] { programs->setListIndex(0); },
       {{"FileBuildNow", false},
        {"FileScheduletoFile", false},
        {"EditFindReplaceMenu", true},
        {"FileRestoreSelectedProgramfromBackup", true}}},
      {"two programs",
       [&] { programs->setSelected(1, true); },
       {{"EditFindReplaceMenu", true}, {"FileRestoreSelectedProgramfromBackup", false}}},
      // The program list's load emptied the time list for two programs: rows again.
      {"a start time",
       [&] {
         list(window, "TimeListbox", 0, 2);
         times->setListIndex(1);
       },
       {{"FileBuildNow", true}, {"FileScheduletoFile", true}}},
      {"the start time deselected",
       [&] { times->setListIndex(-1); },
       {{"FileBuildNow", false}, {"FileScheduletoFile", false}}},
      {"a track-prep row on Programs",
       [&] { overlaps->setListIndex(0); },
       {{"FileShowinFinder", false}}},
      {"a track-prep row on Track Prep",
       [&] { window.viewTrackPrep(); },
       {{"FileShowinFinder", true}}},
      {"Track Prep without a row",
       [&] { overlaps->setListIndex(-1); },
       {{"FileShowinFinder", false}}},
      {"Intros & Outros with a track",
       [&] {
         window.viewVoicework();
         voicework->setListIndex(2);
       },
       {{"FileShowinFinder", true}}},
      {"a track on another page",
       [&] {
         window.viewTraffic();
         voicework->setListIndex(2);
       },
       {{"FileShowinFinder", false}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.set();
    for (const auto& [item, on] : row.items)
      EXPECT_EQ(enabled(qPrintable(item)), on) << item.toStdString();
  }
  const ScriptTab* script = window.programsPage()->script;
  // Select All enables itself once its handler is reached; the rule adds nothing then.
  if (script && script->ScriptListBox) {
    script->ScriptListBox->setEnabled(true);
    window.viewPrograms();
    EXPECT_TRUE(enabled("EditSelectAll"));
  }
}

// The shortcut runs the enabling first: Ctrl+B works with a start time selected and is dead
// again once it is deselected.
TEST_F(MenusAndKeys, ctrlBIsDeadAgainAfterTheStartTimeIsDeselected) {
  ProgramList& window = frontWindow();
  bindListsToPages(window);
  QStringList ran;
  bindLaterHandlers(window, &ran);
  auto* times = window.findChild<ui::Listbox*>("TimeListbox");
  QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(ran, QStringList());
  times->setListIndex(0);
  QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(ran, QStringList{"FileBuildNow"});
  times->setListIndex(-1);
  QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ran, QStringList{"FileBuildNow"});
}

TEST_F(MenusAndKeys, theBackupsCaptionCarriesTheFoldersTime) {
  frontWindow();
  Menu::instance().EnableMenuItems();
  EXPECT_EQ(Menu::instance().item("FileShowBackups")->text(), "Show Backups");
  const QString backups = supportFolder() + "/Backups";
  ASSERT_TRUE(QDir().mkpath(backups));
  const QDateTime when(QDate(2026, 3, 8), QTime(2, 30, 5).addSecs(3600));
  const struct utimbuf times = {when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
  ASSERT_EQ(::utime(QFile::encodeName(backups).constData(), &times), 0);
  Menu::instance().EnableMenuItems();
  EXPECT_EQ(Menu::instance().item("FileShowBackups")->text(),
            "Show Backups (" + platform::sqlDateTimeText(when) + ")");
  EXPECT_EQ(Menu::instance().item("FileShowBackups")->text(), "Show Backups (2026-03-08 03:30:05)");
}

// Help and F1 open the help on every page; every key that reaches the window ends there.
TEST_F(MenusAndKeys, helpOpensTheHelpOnEveryPage) {
  ProgramList& window = frontWindow();
  QStringList anchors;
  window.setHelpOpener([&anchors](const QString& anchor) { anchors << anchor; });
  for (int page = 0; page < 10; ++page) {
    window.PagePanel1->setCurrentIndex(page);
    QTest::keyClick(&window, Qt::Key_F1);
  }
  QTest::keyClick(&window, Qt::Key_Help);
  EXPECT_EQ(anchors, QStringList(11, QString()));
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, "r");
  EXPECT_TRUE(window.KeyDown(&letter));
  QCoreApplication::sendEvent(&window, &letter);
  EXPECT_TRUE(letter.isAccepted());
}

// The attribute letters tick their boxes on the script tab only, with the line editor and
// its attributes enabled, also while the script list has the focus.
TEST_F(MenusAndKeys, theAttributeLettersClickTheirBoxesOnTheScriptTabOnly) {
  ProgramList& window = frontWindow();
  ScriptTab* script = window.programsPage()->script;
  QTabWidget* tabs = window.programsPage()->TabPanel1;
  if (!script || !tabs || !script->BuildGroupBox || !script->RandomCheckbox)
    GTEST_SKIP() << "the script tab is not built on this branch";
  const struct {
    Qt::Key key;
    const char* text;
    QCheckBox* box;
  } letters[] = {
      {Qt::Key_D, "d", script->DependentCheckbox}, {Qt::Key_C, "C", script->ContingentCheckbox},
      {Qt::Key_F, "f", script->FailoverCheckbox},  {Qt::Key_R, "R", script->RandomCheckbox},
      {Qt::Key_N, "n", script->noLoopCheckbox},    {Qt::Key_U, "u", script->UniqueCheckbox},
      {Qt::Key_A, "a", script->ArtistCheckbox},    {Qt::Key_H, "H", script->HourAvoidanceCheckbox},
      {Qt::Key_I, "i", script->IDCheckbox}};
  auto press = [&](Qt::Key key, const char* text) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(target, key, Qt::NoModifier);
    (void)text;
  };
  auto states = [&] {
    QList<bool> ticked;
    for (const auto& letter : letters) ticked << (letter.box && letter.box->isChecked());
    return ticked;
  };
  window.viewPrograms();
  tabs->setCurrentIndex(1);
  // A pick line, selected: the line editor is laid out with its boxes enabled.
  script->AddScriptLineButton_Action();
  script->BuildGroupBox->setEnabled(true);
  script->AttributesGroupBox->setEnabled(true);
  for (QCheckBox* box : {script->RandomCheckbox}) box->setEnabled(true);
  script->ScriptListBox->setFocus();
  const bool before = script->RandomCheckbox->isChecked();
  press(Qt::Key_R, "r");
  EXPECT_NE(script->RandomCheckbox->isChecked(), before);
  press(Qt::Key_R, "R");
  EXPECT_EQ(script->RandomCheckbox->isChecked(), before);
  for (const auto& letter : letters) {
    if (!letter.box || !letter.box->isEnabled()) continue;
    SCOPED_TRACE(letter.text);
    const bool was = letter.box->isChecked();
    QKeyEvent key(QEvent::KeyPress, letter.key, Qt::NoModifier, letter.text);
    window.KeyDown(&key);
    EXPECT_NE(letter.box->isChecked(), was);
    window.KeyDown(&key);
  }
  // A box disabled on its own, its group enabled: the letter still sets it to the opposite
  // value and its click handler runs.
  {
    QCheckBox* box = script->RandomCheckbox;
    box->setEnabled(false);
    ASSERT_TRUE(box->parentWidget()->isEnabled());
    int clicks = 0;
    const auto counted = QObject::connect(box, &QCheckBox::clicked, [&] { ++clicks; });
    const bool was = box->isChecked();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, "r");
    window.KeyDown(&key);
    EXPECT_NE(box->isChecked(), was);
    EXPECT_EQ(clicks, 1);
    window.KeyDown(&key);
    EXPECT_EQ(box->isChecked(), was);
    QObject::disconnect(counted);
    box->setEnabled(true);
  }
  // With the line editor disabled, on another tab or page, nothing changes.
  const QList<bool> kept = states();
  script->BuildGroupBox->setEnabled(false);
  press(Qt::Key_R, "r");
  script->BuildGroupBox->setEnabled(true);
  tabs->setCurrentIndex(0);
  press(Qt::Key_R, "r");
  tabs->setCurrentIndex(1);
  window.viewLog();
  press(Qt::Key_R, "r");
  EXPECT_EQ(states(), kept);
}

// Show in Finder reveals a local file of the selected row; a cell that names no local file
// reveals nothing.
TEST_F(MenusAndKeys, showInFinderRevealsOnlyLocalFiles) {
  ProgramList& window = frontWindow();
  bindListsToPages(window);
  // An xdg-open of our own records the folder the reveal falls back to without a file manager.
  const QString bin = home() + "/bin";
  ASSERT_TRUE(QDir().mkpath(bin));
  const QString opened = home() + "/opened";
  ASSERT_TRUE(writeFile(bin + "/xdg-open",
                        "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + opened.toUtf8() + "\"\n"));
  QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin) + ":" + path);
  const QString audio = home() + "/Voice & <b>Outro.mp3";
  ASSERT_TRUE(writeFile(audio, "x"));
  ui::Listbox* voicework = window.introsOutrosPage()->VoiceworkList;
  auto located = [](const QString& url) {
    return QStringList{"", "", "", "", "", "", "", "", url};
  };
  showVoiceworkRows(*window.introsOutrosPage(),
                    {located(QUrl::fromLocalFile(audio).toString()),
                     located("http://example.com/outro.mp3"), located("Outro.mp3")});
  window.viewVoicework();
  for (int row : {1, 2}) {
    voicework->setListIndex(row);
    EXPECT_TRUE(Menu::instance().choose("FileShowinFinder"));
  }
  serveUntil([] { return false; }, 800);
  EXPECT_FALSE(QFile::exists(opened));
  voicework->setListIndex(0);
  EXPECT_TRUE(Menu::instance().choose("FileShowinFinder"));
  EXPECT_TRUE(serveUntil([&] { return QFile::exists(opened); }, 30000));
  EXPECT_EQ(QString::fromUtf8(readFile(opened)).toStdString(), (home() + "\n").toStdString());
  // The track-prep list holds plain paths in its "File Path" column.
  QFile::remove(opened);
  ui::Listbox* overlaps = window.findChild<ui::Listbox*>("OverlapListBox");
  overlaps->setCell(0, 7, "relative/Outro.mp3");
  overlaps->setCell(1, 7, audio);
  window.viewTrackPrep();
  overlaps->setListIndex(0);
  EXPECT_TRUE(Menu::instance().choose("FileShowinFinder"));
  serveUntil([] { return false; }, 800);
  EXPECT_FALSE(QFile::exists(opened));
  overlaps->setListIndex(1);
  EXPECT_TRUE(Menu::instance().choose("FileShowinFinder"));
  EXPECT_TRUE(serveUntil([&] { return QFile::exists(opened); }, 30000));
  EXPECT_EQ(QString::fromUtf8(readFile(opened)).toStdString(), (home() + "\n").toStdString());
  qputenv("PATH", path);
}

TEST_F(MenusAndKeys, zoomMaximizesAndRestoresBelowTheTopEdge) {
  ProgramList& window = frontWindow();
  window.setGeometry(30, 40, 1100, 760);
  serveUntil([&] { return window.geometry() == QRect(30, 40, 1100, 760); }, 30000);
  window._WindowZoom_Action();
  // The platform's zoomed bounds have come.
  ASSERT_TRUE(serveUntil(
      [&] { return window.zoomed && window.geometry() != QRect(30, 40, 1100, 760); }, 30000));
  EXPECT_TRUE(window.isMaximized());
  window._WindowZoom_Action();
  ASSERT_TRUE(serveUntil([&] { return !window.zoomed; }, 30000));
  // The content's top (the preferences' coordinates) goes to 100, the size kept.
  serveUntil([&] { return window.geometry().top() == 100; }, 30000);
  serveUntil([] { return false; }, 100);
  EXPECT_EQ(window.geometry(), QRect(30, 100, 1100, 760));
  ASSERT_TRUE(Menu::instance().choose("WindowMinimize"));
  EXPECT_TRUE(window.isMinimized());
}

// A window manager answers a zoom and its restore some time after the state has changed;
// each Zoom must still undo the one before, with the normal size back and the top below
// the edge. Only a real one shows it, so the test runs itself under one in a child.
TEST_F(MenusAndKeys, zoomUnderAWindowManagerGivesTheNormalSizeBackEachTime) {
  if (WindowManagerDisplay::runsInAChildUnderAWindowManager()) return;
  constexpr int kWait = 30000;
  ProgramList& window = ProgramList::instance();
  window.setGeometry(40, 40, 1052, 726);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWait));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, kWait))
      << "no window manager framed the window";
  QTest::qWait(200);
  const QRect normal = window.geometry();
  for (int round = 1; round <= 2; ++round) {
    window._WindowZoom_Action();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.zoomed && window.height() > normal.height(); }, kWait))
        << "round " << round << ": " << ::testing::PrintToString(window.geometry());
    window._WindowZoom_Action();
    const QRect restored(normal.left(), std::max(normal.top(), 100), normal.width(),
                         normal.height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == restored; }, kWait))
        << "round " << round << ": " << ::testing::PrintToString(window.geometry()) << " for "
        << ::testing::PrintToString(restored);
    // Nothing late moves it again.
    QTest::qWait(300);
    EXPECT_EQ(window.geometry(), restored) << "round " << round;
    EXPECT_FALSE(window.zoomed);
    EXPECT_LE(window.frameGeometry().bottom(), WindowManagerDisplay::kScreenHeight);
  }
  EXPECT_TRUE(writePicture(window, "zoom-restored-under-a-window-manager"));
}

}  // namespace
