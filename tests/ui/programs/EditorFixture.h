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

// The window on a station with File > Save wired as the application wires it (its command
// and the programs store), the time tables built and the clock's timers made but not
// running, so that refresh requests stay in Timer1's counter.
class EditorTest : public ProgramsWindowTest {
 protected:
  void SetUp() override {
    ProgramsWindowTest::SetUp();
    static const bool registered = (AppCommands::registerHandlers(), true);
    (void)registered;
    store::RegisterStore(
        QStringLiteral("programs"),
        [] {
          return store::StoreResult{Module1::ReadFormatSegmentSettings(), {}};
        },
        [] {
          return store::StoreResult{Module1::SaveSettings(), {}};
        });
    Module1::BuildTimeArrays();
    Module1::CreateClockTimers(&clockOwner_);
  }

  static FormatSegment& program(int i) { return *Module1::FormatSet[size_t(i)]; }

  // File > Save with the window in front (as the desktop leaves it once a dialog or the
  // chooser has closed); the lines of one program's file.
  QStringList savedLines(int number, const QString& name) {
    frontWindow();
    EXPECT_TRUE(saveFromMenu());
    return QString::fromUtf8(readFile(programFilePath(number, name)))
        .split(QRegularExpression("[\r\n]"));
  }

  QObject clockOwner_;
};
