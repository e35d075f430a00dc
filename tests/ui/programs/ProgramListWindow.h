/*
 * Gives tests a program list loaded from files they write themselves: openWith writes numbered
 * program files and then opens the page on them. The readers built on page() need that page open,
 * while setNames and numbered look straight at Module1::FormatSet, so a test can compare what the
 * store holds with what the list box shows.
 */
#pragma once

#include <QDir>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/ProgramSet.h"
#include "store/Stores.h"
#include "support/ProgramsWindow.h"
#include "ui/menu/AppCommands.h"

// The window on programs named by the test.
class ProgramListWindowTest : public ProgramsWindowTest {
 protected:
  // Programs in files 001, 002 … with these names, and the window open on them.
  ProgramsPage& openWith(const QStringList& names, const ProgramFileFields& fields = {}) {
    // File numbers start at 1, so names[0] goes to file 001. A failed write is recorded and the
    // window still opens.
    for (int i = 0; i < names.size(); ++i) EXPECT_TRUE(writeProgramFile(i + 1, names[i], fields));
    return openPrograms();
  }

  static QStringList setNames() {
    QStringList names;
    for (const auto& program : Module1::FormatSet) names << program->name;
    return names;
  }
  static QStringList rowNames() {
    QStringList names;
    for (int row = 0; row < page().ProgramListBox->listCount(); ++row)
      names << page().ProgramListBox->cell(row, 0);
    return names;
  }
  static QList<int> selectedRows(const ui::Listbox* list = nullptr) {
    if (!list) list = page().ProgramListBox;
    QList<int> rows;
    for (int row = 0; row < list->listCount(); ++row)
      if (list->selected(row)) rows << row;
    return rows;
  }
  // Every program's myIndex is its index.
  static bool numbered() {
    for (size_t i = 0; i < Module1::FormatSet.size(); ++i)
      if (Module1::FormatSet[i]->myIndex != int(i)) return false;
    return true;
  }
  QStringList scheduleFiles() const {
    return QDir(musicFolder() + "/Schedule").entryList(QDir::Files, QDir::Name);
  }
  static QByteArray todaysLog() { return readFile(Logging::DailyLogPath(Logging::Now().date())); }

  // Whether a modal dialog showed while `work` ran; one that did is closed.
  static bool modalShownDuring(const std::function<void()>& work) {
    bool shown = false;
    QTimer watch;
    // A zero interval fires on each pass of the event loop, including the nested loop of a dialog
    // that blocks inside work(), so the dialog gets closed and work() can return.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        shown = true;
        modal->close();
      }
    });
    watch.start();
    work();
    // Gives a dialog that did not block work() one more chance to be seen.
    QApplication::processEvents();
    return shown;
  }
};
