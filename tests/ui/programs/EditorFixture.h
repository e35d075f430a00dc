#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "clock/ClockTimers.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/Stores.h"
#include "support/ProgramsWindow.h"
#include "ui/menu/AppCommands.h"

// The window on a station, with the program editor's own checks of the saved files.
class EditorTest : public ProgramsWindowTest {
 protected:
  static FormatSegment& program(int i) { return *Module1::FormatSet[size_t(i)]; }

  // File > Save with the window in front (as the desktop leaves it once a dialog or the
  // chooser has closed); the lines of one program's file.
  QStringList savedLines(int number, const QString& name) {
    frontWindow();
    EXPECT_TRUE(saveFromMenu());
    return QString::fromUtf8(readFile(programFilePath(number, name)))
        .split(QRegularExpression("[\r\n]"));
  }
};
