#pragma once

#include <QDir>
#include <QFileInfo>

#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/ProgramsWindow.h"
#include "ui/menu/AppCommands.h"

// The window on a station whose programs were written by the store's own writer, with
// the time tables start-up builds.
class LoadFixture : public ProgramsWindowTest {
 protected:
  QString scheduleFolder() const { return musicFolder() + QStringLiteral("/Schedule"); }

  // Writes the program as program number `number` (file "NNN - name").
  bool saveProgram(int number, FormatSegment& program) const {
    QDir().mkpath(scheduleFolder());
    return program.SaveSettings(number);
  }

  // Every file of the Schedule folder by name, with its bytes.
  QMap<QString, QByteArray> scheduleFiles() const {
    QMap<QString, QByteArray> files;
    for (const QFileInfo& file : QDir(scheduleFolder()).entryInfoList(QDir::Files))
      files.insert(file.fileName(), readFile(file.filePath()));
    return files;
  }

  static FormatSegment& program(int i) { return *Module1::FormatSet[static_cast<size_t>(i)]; }

  // Selects the rows in one change, which loads them; rows selected already (the test
  // changed the program under them) are loaded again.
  static void load(const QList<int>& rows) {
    ui::Listbox* list = page().ProgramListBox;
    QList<int> selected;
    for (int row = 0; row < list->listCount(); ++row)
      if (list->selected(row)) selected << row;
    if (selected == rows)
      page().ProgramListBoxSelChange();
    else
      selectRows(list, rows);
  }
};
