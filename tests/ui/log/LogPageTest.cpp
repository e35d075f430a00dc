#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardItem>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "store/Module1.h"
#include "support/PageHarness.h"
#include "support/PrivateBus.h"
#include "support/ServeUntil.h"
#include "support/TestStation.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/log/LogPage.h"

// The Log page offscreen: its controls, the run's log view and the log history browser
// on a log folder the test writes.
namespace {

const QString kFileManager = "org.freedesktop.FileManager1";

// A file manager on the session bus that records what it was asked to show.
class FileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
 public:
  QStringList shown;
 public slots:
  // The object is registered with ExportScriptableSlots, so without Q_SCRIPTABLE this slot could
  // not be reached over the bus. Addresses are appended, which lets a test count reveals across
  // several calls.
  Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

// Holds the window that carries the page for the length of one test. Pointers to the page and its
// controls are good only until TearDown drops the harness.
class LogPageTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Module1::KVFolder = "Quillstone";
  }
  void TearDown() override {
    // Drops the window and its page while the station still stands, the reverse of the order in
    // which they were built.
    harness.reset();
    TestStation::TearDown();
  }
  // Replaces the harness member, so a second call in one test would leave the pointers from the
  // first one dangling.
  LogPage* makePage() {
    harness = std::make_unique<PageHarness>();
    auto* page = new LogPage(harness->page(3));
    harness->showPage(3);
    harness->show();
    return page;
  }
  // The log folder of the browser cases: the scheduler's year folders, play logs, a
  // folder that is left out and loose files.
  void writeLogTree() {
    // Each file holds its own relative path as its first line, so the text in the view tells which
    // file was loaded. ASSERT_TRUE leaves only this helper: after a failed write the failure is
    // recorded, but the calling test goes on.
    const QString logs = logsFolder();
    for (const QString& file :
         {"scheduler/2024/2024-05-01.log", "scheduler/2024/2024-05-02.log",
          "scheduler/2024/old/2024-01-01.log", "scheduler/2025-01-03.log",
          "scheduler/2024/notes.txt", "PLAY LOGS/2024-05-01.log", "Traffic/flight.log",
          "Errors.log", "old.LOG", "notes.txt", ".hidden.log", "scheduler/.secret.log"})
      ASSERT_TRUE(writeFile(logs + "/" + file, (file + " first line\n").toUtf8()));
    QDir().mkpath(logs + "/scheduler/.hiddenfolder");
  }
  static QStringList names(const QList<QStandardItem*>& rows) {
    QStringList out;
    for (QStandardItem* row : rows) out << row->text();
    return out;
  }
  // Gives the first shown row with this text, or null when there is none, which includes rows
  // inside a closed folder. The tree has a 2024-05-01.log in both "PLAY LOGS" and
  // "scheduler/2024", so such a name is clear only while one of the two folders is closed.
  static QStandardItem* row(VolumeBrowserList* list, const QString& name) {
    for (QStandardItem* item : list->shownRows())
      if (item->text() == name) return item;
    return nullptr;
  }
  static bool isOpen(VolumeBrowserList* list, const QString& name) {
    QStandardItem* item = row(list, name);
    return item && list->isExpanded(item->index());
  }

  std::unique_ptr<PageHarness> harness;
};

TEST_F(LogPageTest, hasEveryControlOfThePageWithItsKindAndFirstState) {
  LogPage* page = makePage();
  QWidget* root = harness->root();
  // Ties three things together for each control: the object name, the page's member and the class.
  // The kind flag is worked out from the widget found by name, and the loop below then checks that
  // the member points to that same widget.
  struct Control {
    const char* name;
    QWidget* member;
    bool kind;
  };
  const QList<Control> controls = {
      {"LogTabPanel", page->LogTabPanel,
       qobject_cast<QTabWidget*>(root->findChild<QWidget*>("LogTabPanel")) != nullptr},
      {"LogField1", page->LogField1,
       qobject_cast<ui::TextArea*>(root->findChild<QWidget*>("LogField1")) != nullptr},
      {"ErrorsLogField", page->ErrorsLogField,
       qobject_cast<ui::TextArea*>(root->findChild<QWidget*>("ErrorsLogField")) != nullptr},
      {"LogHistoricalListBox", page->LogHistoricalListBox,
       qobject_cast<VolumeBrowserList*>(root->findChild<QWidget*>("LogHistoricalListBox")) !=
           nullptr},
      {"LogAllListRefresh", page->LogAllListRefresh,
       qobject_cast<ui::BevelButton*>(root->findChild<QWidget*>("LogAllListRefresh")) != nullptr},
      {"LogAllField", page->LogAllField,
       qobject_cast<ui::TextArea*>(root->findChild<QWidget*>("LogAllField")) != nullptr},
  };
  for (const Control& c : controls) {
    EXPECT_EQ(root->findChild<QWidget*>(c.name), c.member) << c.name;
    EXPECT_TRUE(c.kind) << c.name;
    EXPECT_TRUE(c.member->isEnabled()) << c.name;
    EXPECT_TRUE(c.member->toolTip().isEmpty()) << c.name;
  }

  ASSERT_EQ(page->LogTabPanel->count(), 3);
  EXPECT_EQ(page->LogTabPanel->tabText(0), "Scheduler");
  EXPECT_EQ(page->LogTabPanel->tabText(1), "Errors");
  EXPECT_EQ(page->LogTabPanel->tabText(2), "Browse All");
  EXPECT_EQ(page->LogTabPanel->currentIndex(), 0);
  EXPECT_EQ(page->LogTabPanel->font().pixelSize(), 13);
  for (ui::TextArea* area : {page->LogField1, page->ErrorsLogField, page->LogAllField}) {
    EXPECT_TRUE(area->isReadOnly()) << area->objectName().toStdString();
    EXPECT_TRUE(area->toPlainText().isEmpty());
    EXPECT_EQ(area->font().family(), ui::fixedFont(11).family());
    EXPECT_EQ(area->palette().color(QPalette::Base), QColor(Qt::white));
  }
  EXPECT_EQ(page->LogField1->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(page->ErrorsLogField->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(page->LogAllField->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(page->LogHistoricalListBox->listCount(), 0);
  EXPECT_TRUE(page->LogHistoricalListBox->isHeaderHidden());
  EXPECT_EQ(page->LogHistoricalListBox->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_TRUE(page->LogAllListRefresh->text().isEmpty());
  EXPECT_FALSE(page->LogAllListRefresh->icon().isNull());
  EXPECT_EQ(page->LogAllListRefresh->focusPolicy(), Qt::NoFocus);
  for (const QString& line : {"----------- Quillstone Scheduler started -----------",
                              "10:00:00 PM  Rock && Roll <b>Hour</b>: 12 tracks"})
    Logging::OnScreen().appendLine(line);
  // An empty document already counts one block, and so does a document with one line, so a count
  // of two means that both lines have arrived.
  ASSERT_TRUE(serveUntil([page] { return page->LogField1->blockCount() == 2; }, 30000));
  EXPECT_TRUE(harness->grab("page-3-log-scheduler.png"));
  page->LogTabPanel->setCurrentIndex(1);
  EXPECT_TRUE(harness->grab("page-3-log-errors.png"));
  // The files have to be there before the tab is chosen, because choosing it is what fills the
  // list.
  writeLogTree();
  page->LogTabPanel->setCurrentIndex(2);
  page->LogHistoricalListBox->selectRow(row(page->LogHistoricalListBox, "Errors.log"));
  EXPECT_TRUE(harness->grab("page-3-log-browse-all.png"));
}

TEST_F(LogPageTest, controlsFollowTheirAnchorsWhenTheWindowGrows) {
  LogPage* page = makePage();
  // The shift and the growth expected of a control when the window grows by 300 by 200. The
  // history list, with 0, 0, 0, 200, keeps its place and width and becomes 200 taller, while the
  // refresh button stays as it is.
  struct Case {
    QWidget* control;
    int dx, dy, dw, dh;
  };
  const QList<Case> cases = {
      {page->LogTabPanel, 0, 0, 300, 200},    {page->LogField1, 0, 0, 300, 200},
      {page->ErrorsLogField, 0, 0, 300, 200}, {page->LogHistoricalListBox, 0, 0, 0, 200},
      {page->LogAllListRefresh, 0, 0, 0, 0},  {page->LogAllField, 0, 0, 300, 200},
  };
  // Only the controls of the chosen tab are visible, and hidden ones are skipped, so each tab has
  // to be brought forward in turn to cover them all.
  for (int tab = 0; tab < 3; ++tab) {
    page->LogTabPanel->setCurrentIndex(tab);
    // Growth counts from the design size and does not add up: this call undoes the 300 by 200 of
    // the tab before.
    harness->grow(0, 0);
    for (const Case& c : cases)
      if (c.control->isVisible())
        EXPECT_EQ(ui::windowRect(c.control), ui::designRect(c.control))
            << c.control->objectName().toStdString();
    harness->grow(300, 200);
    for (const Case& c : cases)
      if (c.control->isVisible())
        EXPECT_EQ(ui::windowRect(c.control),
                  movedRect(ui::designRect(c.control), c.dx, c.dy, c.dw, c.dh))
            << c.control->objectName().toStdString();
  }
}

TEST_F(LogPageTest, theRunsLogShowsWhatWasLoadedAndFollowsThroughManyLines) {
  // Set before the page exists, so the page has to take over text that is already there. The log
  // ends its lines with CR; the view shows line feeds and no empty line after the last one.
  Logging::OnScreen().setText("saved one\rsaved two\r");
  LogPage* page = makePage();
  QPlainTextEdit* view = page->LogField1;
  EXPECT_EQ(view->toPlainText(), "saved one\nsaved two");
  // New lines reach the view within a moment, together.
  auto shows = [view](const QString& text) {
    return serveUntil([&] { return view->toPlainText() == text; }, 30000);
  };

  // A CR inside a line shows as a line break; the view stays at its end.
  Logging::OnScreen().appendLine("first\rsecond");
  EXPECT_TRUE(shows("saved one\nsaved two\nfirst\nsecond")) << view->toPlainText().toStdString();
  for (int i = 0; i < 1600; ++i) {
    Logging::OnScreen().appendLine(QString("line %1").arg(i));
    if (i % 7 == 0) QCoreApplication::processEvents();
  }
  // The view holds the log's text, cut as the log cuts it, and shows its end.
  QString expected = Logging::OnScreen().text();
  // Turns the log's form into the view's: the closing CR goes and the others become line feeds, so
  // "a\rb\r" is compared as "a\nb".
  expected.chop(1);
  expected.replace('\r', '\n');
  EXPECT_TRUE(shows(expected));
  EXPECT_LE(view->blockCount(), OnScreenLog::kTrimAbove);
  EXPECT_TRUE(view->toPlainText().endsWith("\nline 1599"));
  // characterCount includes the closing paragraph mark, so the last cursor position is one less:
  // for "after" it is 6 and the cursor stands at 5.
  EXPECT_EQ(view->textCursor().position(), view->document()->characterCount() - 1);
  QScrollBar* bar = view->verticalScrollBar();
  // Without a scroll range the next check would pass as 0 against 0, even if the view never
  // followed its end.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  // A new text replaces the view whole, lines not yet shown included; an empty log
  // starts the view afresh.
  Logging::OnScreen().appendLine("not yet shown");
  // The line before is still waiting for the event loop here. No events are served before the next
  // check, so the new text has to replace the view within this call.
  Logging::OnScreen().setText("");
  EXPECT_EQ(view->toPlainText(), "");
  Logging::OnScreen().appendLine("after");
  EXPECT_TRUE(shows("after"));
  // The condition never holds, so this simply serves events for a while. A line left waiting from
  // before setText would turn up now, next to "after".
  serveUntil([] { return false; }, 100);
  EXPECT_EQ(view->toPlainText(), "after");
}

TEST_F(LogPageTest, browseAllListsTheLogFoldersAndLooseLogsWhenItsTabIsChosen) {
  LogPage* page = makePage();
  VolumeBrowserList* list = page->LogHistoricalListBox;
  // No log folder: it is made and the list stays empty.
  ASSERT_FALSE(QFileInfo::exists(logsFolder()));
  page->LogTabPanel->setCurrentIndex(2);
  EXPECT_TRUE(QFileInfo(logsFolder()).isDir());
  EXPECT_EQ(list->listCount(), 0);

  writeLogTree();
  page->LogAllListRefresh->click();
  // Folders come first, then files. "Traffic", "notes.txt" and the hidden entries are left out,
  // while "old.LOG" stays, so the suffix counts in either case.
  EXPECT_EQ(names(list->shownRows()),
            QStringList({"PLAY LOGS", "scheduler", "Errors.log", "old.LOG"}));
  EXPECT_EQ(VolumeBrowserList::rowPath(row(list, "Errors.log")), logsFolder() + "/Errors.log");
  // Opening a folder lists its visible folders, then its ".log" entries.
  list->openRow(row(list, "scheduler"));
  EXPECT_EQ(names(list->shownRows()), QStringList({"PLAY LOGS", "scheduler", "2024",
                                                   "2025-01-03.log", "Errors.log", "old.LOG"}));
  list->openRow(row(list, "2024"));
  // Rows are given in display order: the contents of "2024" stand right after it and before
  // "2025-01-03.log", which belongs to the folder above.
  EXPECT_EQ(names(list->shownRows()),
            QStringList({"PLAY LOGS", "scheduler", "2024", "old", "2024-05-01.log",
                         "2024-05-02.log", "2025-01-03.log", "Errors.log", "old.LOG"}));
  // Closing drops the children; the next opening lists the folder afresh.
  list->collapse(row(list, "scheduler")->index());
  EXPECT_EQ(names(list->shownRows()),
            QStringList({"PLAY LOGS", "scheduler", "Errors.log", "old.LOG"}));

  // The application comes to the front: refilled only while "Browse All" is chosen.
  ASSERT_TRUE(writeFile(logsFolder() + "/later.log", "x\n"));
  page->LogTabPanel->setCurrentIndex(0);
  page->ApplicationActivated();
  // "later.log" is on disk but not listed yet, as the first tab is chosen. Moving to the browser
  // tab below fills the list again and brings the fifth row.
  EXPECT_EQ(list->listCount(), 4);
  page->LogTabPanel->setCurrentIndex(2);
  EXPECT_EQ(list->listCount(), 5);
  ASSERT_TRUE(QFile::remove(logsFolder() + "/later.log"));
  page->LogTabPanel->setCurrentIndex(1);
  // With its signals blocked the tab comes forward without telling the page, so the list keeps its
  // five stale rows. Only the activation call can then bring it down to four.
  page->LogTabPanel->blockSignals(true);
  page->LogTabPanel->setCurrentIndex(2);
  page->LogTabPanel->blockSignals(false);
  page->ApplicationActivated();
  EXPECT_EQ(list->listCount(), 4);
}

TEST_F(LogPageTest, aRefreshSelectsThePreviousFileAgainWithJustItsFoldersOpen) {
  LogPage* page = makePage();
  VolumeBrowserList* list = page->LogHistoricalListBox;
  writeLogTree();
  page->PopulateBrowseLogs();
  const QString daily = logsFolder() + "/scheduler/2024/2024-05-02.log";

  // Names the row selected before the refresh, the folders that should be open afterwards and the
  // row that should be selected then. An empty last field stands for no selection and an empty
  // view.
  struct Case {
    QString select;  // the path of the row selected before the refresh; empty: none
    QStringList open;
    QString selected;
  };
  const QList<Case> cases = {
      {"", {}, ""},
      {daily, {"scheduler", "2024"}, "2024-05-02.log"},
      {logsFolder() + "/Errors.log", {}, "Errors.log"},
      {logsFolder() + "/scheduler", {"scheduler"}, ""},
      // Four levels down: the highest name kept matches no top-level row.
      {logsFolder() + "/scheduler/2024/old/2024-01-01.log", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select.toStdString());
    page->PopulateBrowseLogs();
    if (!c.select.isEmpty()) {
      // Cuts the logs folder and the slash after it from the path: "scheduler/2024/2024-05-02.log"
      // gives three parts. The first two are opened in that order, as a row is listed only once
      // its parent is open, and the last is selected.
      const QStringList parts = c.select.mid(logsFolder().size() + 1).split('/');
      for (int i = 0; i + 1 < parts.size(); ++i) list->openRow(row(list, parts[i]));
      list->selectRow(row(list, parts.last()));
      ASSERT_EQ(VolumeBrowserList::rowPath(list->selectedItem()), c.select);
    }
    // Lines written since show after the refresh; a folder open elsewhere is closed.
    list->openRow(row(list, "PLAY LOGS"));
    // False for the empty path and for the folder case, which have no file to append to.
    if (QFileInfo(c.select).isFile()) {
      // The file is closed at the end of this block, which puts the new line on disk before the
      // refresh reads it.
      QFile f(c.select);
      ASSERT_TRUE(f.open(QIODevice::Append));
      f.write("written since\n");
    }
    page->LogAllListRefresh->click();
    QStringList open;
    for (QStandardItem* item : list->shownRows())
      if (list->isExpanded(item->index())) open << item->text();
    EXPECT_EQ(open, c.open);
    // No selection becomes a null string, which Qt treats as equal to the empty one in the table.
    EXPECT_EQ(list->selectedItem() ? list->selectedItem()->text() : QString(), c.selected);
    if (!c.selected.isEmpty()) {
      EXPECT_TRUE(page->LogAllField->toPlainText().endsWith("written since\n"));
      EXPECT_EQ(page->LogAllField->textCursor().position(),
                page->LogAllField->document()->characterCount() - 1);
    } else {
      EXPECT_EQ(page->LogAllField->toPlainText(), "");
    }
  }
}

TEST_F(LogPageTest, anotherDataFolderNameStillSelectsATopLevelFileAgain) {
  // Set before the page is made, and the file's path is asked from Logging, so that the file lies
  // where the page looks for it. The second PopulateBrowseLogs below is the refresh that has to
  // find the row again.
  Module1::KVFolder = "North";
  LogPage* page = makePage();
  VolumeBrowserList* list = page->LogHistoricalListBox;
  ASSERT_TRUE(writeFile(Logging::LogsFolder() + "/Errors.log", "north\n"));
  page->PopulateBrowseLogs();
  list->selectRow(row(list, "Errors.log"));
  page->PopulateBrowseLogs();
  ASSERT_NE(list->selectedItem(), nullptr);
  EXPECT_EQ(list->selectedItem()->text(), "Errors.log");
  EXPECT_EQ(page->LogAllField->toPlainText(), "north\n");
}

TEST_F(LogPageTest, selectingAFolderEmptiesTheViewAndAGoneFileLeavesIt) {
  LogPage* page = makePage();
  VolumeBrowserList* list = page->LogHistoricalListBox;
  writeLogTree();
  page->PopulateBrowseLogs();
  list->selectRow(row(list, "old.LOG"));
  EXPECT_EQ(page->LogAllField->toPlainText(), "old.LOG first line\n");
  list->selectRow(row(list, "scheduler"));
  EXPECT_EQ(page->LogAllField->toPlainText(), "");
  list->selectRow(row(list, "old.LOG"));
  ASSERT_TRUE(QFile::remove(logsFolder() + "/Errors.log"));
  // The row is still listed, because nothing has refreshed the list since the file was removed.
  // Selecting it finds nothing to read, and the text of the earlier file stays, unlike with a
  // folder or no selection, which empty the view.
  list->selectRow(row(list, "Errors.log"));
  EXPECT_EQ(page->LogAllField->toPlainText(), "old.LOG first line\n");
  list->setListIndex(-1);
  EXPECT_EQ(page->LogAllField->toPlainText(), "");
}

TEST_F(LogPageTest, showInFinderRevealsTheSelectedRowWhateverRowIsUnderThePointer) {
  // A bus of its own: the file manager's name is served by other tests running beside it.
  PrivateBus privateBus;
  ASSERT_FALSE(privateBus.address().isEmpty()) << "no dbus-daemon";
  // Has to come before sessionBus() is first asked for, since Qt opens that connection once and
  // keeps it.
  ScopedEnvironment sessionBus("DBUS_SESSION_BUS_ADDRESS", privateBus.address());
  if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
  FileManager manager;
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "log-page-fm");
  ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &manager,
                                 QDBusConnection::ExportScriptableSlots));
  ASSERT_TRUE(bus.registerService(kFileManager)) << bus.lastError().message().toStdString();

  LogPage* page = makePage();
  VolumeBrowserList* list = page->LogHistoricalListBox;
  writeLogTree();
  page->LogTabPanel->setCurrentIndex(2);
  // Nothing selected: no menu, the list handles the click.
  EXPECT_FALSE(list->Event_MouseDown(QPoint(10, 10), true));

  list->selectRow(row(list, "old.LOG"));
  // The second argument tells a context click from a plain one: even with a row selected, a plain
  // click is left to the list.
  EXPECT_FALSE(list->Event_MouseDown(QPoint(10, 10), false));
  // Pick the menu's one item as soon as it is up.
  QStringList offered;
  // Event_MouseDown returns only after the menu has closed, so the choice has to be queued
  // beforehand and runs inside the menu's own event loop.
  QTimer::singleShot(100, [&offered] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* action : menu->actions()) offered << action->text();
      menu->setActiveAction(menu->actions().first());
      QTest::keyClick(menu, Qt::Key_Return);
    }
  });
  // The click lands on "Errors.log" while "old.LOG" is selected, so the address received shows
  // which of the two decides.
  const QPoint onErrorsRow =
      list->viewport()->mapToGlobal(list->visualRect(row(list, "Errors.log")->index()).center());
  EXPECT_TRUE(list->Event_MouseDown(onErrorsRow, true));
  EXPECT_EQ(offered, QStringList({"Show in Finder"}));
  const QString expected =
      QUrl::fromLocalFile(logsFolder() + "/old.LOG").toString(QUrl::FullyEncoded);
  EXPECT_TRUE(serveUntil([&] { return !manager.shown.isEmpty(); }, 30000));
  EXPECT_EQ(manager.shown, QStringList({expected}));

  // A dismissed menu reveals nothing and still takes the click.
  QTimer::singleShot(100, [] {
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  EXPECT_TRUE(list->Event_MouseDown(onErrorsRow, true));
  // Leaves time for an unwanted reveal to arrive; the count has to stay at the one from the first
  // menu.
  serveUntil([] { return false; }, 200);
  EXPECT_EQ(manager.shown.size(), 1);
  bus.unregisterService(kFileManager);
  QDBusConnection::disconnectFromBus("log-page-fm");
}

}  // namespace

#include "LogPageTest.moc"
