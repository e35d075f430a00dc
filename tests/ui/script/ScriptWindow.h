#pragma once

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTabWidget>

#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/ProgramsWindow.h"
#include "ui/script/ScriptTab.h"

// The script tab on the real window: one program on the station, loaded and shown on the
// Script tab.
class ScriptWindowTest : public ProgramsWindowTest {
 public:
  static ScriptTab& tab() { return *page().script; }

 protected:
  // Writes program 1 with these script lines (fields TAB-separated) and loads it.
  ScriptTab& openScript(const QStringList& lines, int lengthMins = 60) {
    ProgramFileFields fields;
    fields.script = lines;
    fields.lengthMins = lengthMins;
    EXPECT_TRUE(writeProgramFile(1, QStringLiteral("Morning Drive"), fields));
    ProgramsPage& p = openPrograms();
    selectProgram(0);
    p.TabPanel1->setCurrentIndex(1);
    QApplication::processEvents();
    return *p.script;
  }
  static QString& stored() { return Module1::FormatSet.at(0)->Script; }

  // Column 0 of every row of the list as it shows them.
  static QStringList commands() {
    QStringList out;
    for (int r = 0; r < tab().ScriptListBox->listCount(); ++r)
      out << tab().ScriptListBox->cell(r, 0);
    return out;
  }
  static QList<int> selectedRows() {
    QList<int> out;
    for (int r = 0; r < tab().ScriptListBox->listCount(); ++r)
      if (tab().ScriptListBox->selected(r)) out << r;
    return out;
  }
  // The stored script's lines, each with its fields up to the last TAB.
  static QStringList storedLines() {
    return stored().isEmpty() ? QStringList() : stored().split(u'\r');
  }
  // A stored line of these fields, padded to thirteen.
  static QString line(QStringList fields) {
    while (fields.size() < 13) fields << QString();
    return fields.join(u'\t') + u'\t';
  }

  // Chooses an Edit command with the focus in the script list, as a user does.
  static bool chooseInList(const char* item) {
    tab().ScriptListBox->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    Menu::instance().EnableMenuItems();
    return Menu::instance().choose(QString::fromLatin1(item));
  }
  static bool enabledInList(const char* item) {
    tab().ScriptListBox->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    Menu::instance().EnableMenuItems();
    QAction* action = Menu::instance().item(QString::fromLatin1(item));
    return action && action->isEnabled();
  }
};
