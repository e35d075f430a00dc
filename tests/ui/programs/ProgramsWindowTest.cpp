/*
 * Writes two program files, opens the page on the real window, and checks the list's row count,
 * the page's host and the lookup of the list box by name.
 */
#include <gtest/gtest.h>

#include "support/ProgramsWindow.h"

namespace {

using ProgramsWindow = ProgramsWindowTest;

TEST_F(ProgramsWindow, opensOnTheStationsProgramsWithThePageAsTheWindowsHost) {
  ASSERT_TRUE(writeProgramFile(1, "Morning Drive", {}));
  ASSERT_TRUE(writeProgramFile(2, "Night", {}));
  ProgramsPage& programs = openPrograms();
  EXPECT_EQ(programs.ProgramListBox->listCount(), 2);
  EXPECT_EQ(&programs.host(), static_cast<ProgramsPageHost*>(&window()));
  EXPECT_EQ(control<ui::Listbox>(QStringLiteral("ProgramListBox")), programs.ProgramListBox);
}

}  // namespace
