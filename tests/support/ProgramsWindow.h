#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QItemSelectionModel>
#include <QList>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "clock/ClockTimers.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/Stores.h"
#include "support/ChildTest.h"
#include "support/DemoPrograms.h"
#include "support/WindowFixture.h"
#include "ui/controls/Listbox.h"
#include "ui/menu/AppCommands.h"
#include "ui/menu/Menu.h"
#include "ui/programs/ProgramsPage.h"

// The main window on a test station whose program files the test wrote first: the store
// is read and the window made as start-up makes them. Controls are found by name.
class ProgramsWindowTest : public WindowTest {
 protected:
  // As start-up leaves things before the window: the time tables, File > Save (the
  // application's menu commands over the program store) and the clock's timers, made but
  // not running, so that refresh requests stay in Timer1's counter.
  void SetUp() override {
    WindowTest::SetUp();
    Module1::BuildTimeArrays();
    registerFileSave();
    Module1::CreateClockTimers(&clockOwner_);
  }
  void TearDown() override {
    WindowTest::TearDown();
    Menu::resetRegistry();
  }

  // Reads the Schedule folder into FormatSet, then makes, opens and shows the window on
  // the Programs page; the page.
  ProgramsPage& openPrograms() {
    EXPECT_TRUE(Module1::ReadFormatSegmentSettings());
    ProgramList& window = frontWindow();
    return *window.programsPage();
  }
  static ProgramList& window() { return ProgramList::instance(); }
  static ProgramsPage& page() { return *ProgramList::instance().programsPage(); }

  template <class W = QWidget>
  static W* control(const QString& name) {
    return ProgramList::instance().findChild<W*>(name);
  }

  // Selects exactly these rows of a list in one change of its selection (as a click or a
  // shift-click does), so its selection handler runs once.
  static void selectRows(ui::Listbox* list, const QList<int>& rows) {
    QItemSelection selection;
    for (int row : rows) {
      const QModelIndex first = list->model()->index(row, 0);
      const QModelIndex last = list->model()->index(row, list->model()->columnCount() - 1);
      selection.select(first, last);
    }
    const auto flags = QItemSelectionModel::ClearAndSelect;
    if (!rows.isEmpty())
      list->selectionModel()->setCurrentIndex(list->model()->index(rows.first(), 0),
                                              QItemSelectionModel::NoUpdate);
    list->selectionModel()->select(selection, flags);
    QApplication::processEvents();
  }
  static void selectProgram(int row) { selectRows(page().ProgramListBox, {row}); }

  // File > Save through the menu item, as a user chooses it.
  static bool saveFromMenu() { return Menu::instance().choose(QStringLiteral("FileSave")); }

  // Answers the next modal dialog (a sheet, a file or colour dialog, a message box; of
  // kind T, also one opened inside another's loop) from a zero-delay timer once it is the
  // active modal widget; gives up after `ms`.
  template <class T = QWidget>
  static void answerModal(std::type_identity_t<std::function<void(T*)>> answer, int ms = 5000) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(0);
    auto deadline = std::make_shared<QDeadlineTimer>(ms);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, answer] {
      T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!modal && !deadline->hasExpired()) return;
      timer->stop();
      timer->deleteLater();
      if (modal)
        answer(modal);
      else
        ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " appeared";
    });
    timer->start();
  }
  // File > Save as start-up sets it up: the application's menu commands and the program
  // store (the window fixture starts with no stores), before the window opens.
  static void registerFileSave() {
    Menu::resetRegistry();
    AppCommands::registerHandlers();
    store::RegisterStore(
        QStringLiteral("programs"),
        [] {
          return store::StoreResult{Module1::ReadFormatSegmentSettings(), {}};
        },
        [] {
          return store::StoreResult{Module1::SaveSettings(), {}};
        });
  }

  QObject clockOwner_;

  // Runs the current test again in a child process on the minimal platform, where a drag
  // runs its own event loop as on a desktop (offscreen ends a drag at once). True in the
  // parent, once it checked that the child passed: the test then returns. False in the
  // child, which goes on with the test.
  static bool ranInAChildOnTheMinimalPlatform() {
    if (childtest::isChildOn("minimal")) return false;
    childtest::runCurrentTestInChild(QProcessEnvironment::systemEnvironment(), "minimal");
    return true;
  }

  // A drag with the mouse in a list's viewport, as a user makes it: a press at `from`,
  // moves that start the view's drag, then, in the drag's own loop, moves to `to` and the
  // release there. Only on the minimal platform. The three late steps are queued at once,
  // so they run in turn whichever of them the drag's loop starts in.
  static void dragWithTheMouse(QAbstractItemView* view, const QPoint& from, const QPoint& to) {
    QWidget* top = view->window();
    QWindow* handle = top->windowHandle();
    ASSERT_TRUE(handle);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top, childtest::kChildTestSeconds * 1000 / 4));
    const QPoint start = view->viewport()->mapTo(top, from);
    const QPoint end = view->viewport()->mapTo(top, to);
    bool released = false;
    QTimer::singleShot(50, handle, [handle, end] { QTest::mouseMove(handle, end); });
    QTimer::singleShot(100, handle,
                       [handle, end] { QTest::mouseMove(handle, end + QPoint(0, 1)); });
    QTimer::singleShot(150, handle, [handle, end, &released] {
      QTest::mouseRelease(handle, Qt::LeftButton, {}, end);
      released = true;
    });
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 20 && !released; ++step)
      QTest::mouseMove(handle, start + QPoint(0, 2 * step));
    ASSERT_TRUE(
        QTest::qWaitFor([&released] { return released; }, childtest::kChildTestSeconds * 1000 / 2))
        << "the drag did not end";
    QApplication::processEvents();
  }
};
