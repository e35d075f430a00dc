#include <gtest/gtest.h>

#include <QSignalSpy>

#include "library/MenuLists.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/QtPrinters.h"
#include "ui/programs/LoadFixture.h"

namespace {

using Audit = LoadFixture;

const QStringList kLibrary = {"Rock", "Jazz", "Pop", QStringLiteral("\u2022Break (silence)"),
                              QStringLiteral("\u2022Rotated Playlist")};

// Lines by command: checked ones name missing playlists in field 6 or 7, others never.
const QStringList kScript = {
    "play\t\t\t\t\tRock\tClassic Rock",  // the fallback only; "Rock" ends it
    "load\t\t\t\t\tGone\tGone",          // not checked
    "date+2\t\t\t\t\tgone list",         // no field 7
    "month\t\t\t\t\trock \tROCK",        // a trailing blank is another name; case is not
    QStringLiteral("PICK\t\t\t\t\t\u2022Break (silence)\t\u2022Rotated Playlist"),
    "play\t\t\t\t\tGone List",  // missing twice, in two spellings
    "podcast\t\t\t\t\tNothing",
};
const QString kMark = "Classic Rock\tgone list\trock \tGone List\t";

class AuditTest : public Audit {
 protected:
  void SetUp() override {
    Audit::SetUp();
    FormatSegment a, empty, fine;
    a.name = QStringLiteral("Missing some");
    a.Script = kScript.join(QChar(u'\r'));
    empty.name = QStringLiteral("No script");
    fine.name = QStringLiteral("All there");
    fine.Script = QStringLiteral("fill\t\t\t\t\tjazz\tPOP");
    ASSERT_TRUE(saveProgram(1, a));
    ASSERT_TRUE(saveProgram(2, empty));
    ASSERT_TRUE(saveProgram(3, fine));
    openPrograms();
  }

  static QString programTag(int row) { return page().ProgramListBox->cellTag(row, 0).toString(); }
  static ui::Listbox* scriptList() { return page().script->ScriptListBox; }
  // The script list's rows for program i's lines, as the script list shows them.
  static void showScriptRows(int i) {
    scriptList()->deleteAllRows();
    const QString script = program(i).Script;
    if (script.isEmpty()) return;
    for (const QString& line : script.split(QChar(u'\r'))) scriptList()->addRow(line.split('\t'));
  }
  static QStringList cellTags(int column) {
    QStringList tags;
    for (int r = 0; r < scriptList()->listCount(); ++r)
      tags << scriptList()->cellTag(r, column).toString();
    return tags;
  }
};

TEST_F(AuditTest, marksEachProgramRowAndTheSelectedProgramsPlaylistCells) {
  load({0});
  showScriptRows(0);
  // Marks of lines whose command names no playlist are left as they are.
  scriptList()->setCellTag(1, 5, QStringLiteral("kept"));
  scriptList()->setCellTag(0, 5, QStringLiteral("orphan"));  // stale: "Rock" exists
  page().ProgramListBox->setCellTag(2, 0, QStringLiteral("Stale\t"));
  Module1::ExistingPlaylists = kLibrary;

  page().AuditPlaylists();
  EXPECT_EQ(programTag(0), kMark);
  EXPECT_EQ(programTag(1), "");
  EXPECT_EQ(programTag(2), "");
  EXPECT_EQ(cellTags(5), QStringList({"", "kept", "orphan", "orphan", "", "orphan", ""}));
  EXPECT_EQ(cellTags(6), QStringList({"orphan", "", "", "", "", "", ""}));
}

TEST_F(AuditTest, anEmptyLibraryListChangesNoMark) {
  load({0});
  showScriptRows(0);
  page().ProgramListBox->setCellTag(1, 0, QStringLiteral("Old\t"));
  scriptList()->setCellTag(0, 5, QStringLiteral("orphan"));
  Module1::ExistingPlaylists.clear();
  page().AuditPlaylists();
  EXPECT_EQ(programTag(0), "");
  EXPECT_EQ(programTag(1), "Old\t");
  EXPECT_EQ(scriptList()->cellTag(0, 5).toString(), "orphan");
}

TEST_F(AuditTest, withSeveralRowsSelectedOnlyTheProgramRowsAreMarked) {
  load({0, 2});
  // The rows of a script left in the list: none of them is marked.
  showScriptRows(0);
  Module1::ExistingPlaylists = kLibrary;
  page().AuditPlaylists();
  EXPECT_EQ(programTag(0), kMark);
  EXPECT_EQ(cellTags(5), QStringList(kScript.size(), QString()));
  EXPECT_EQ(cellTags(6), QStringList(kScript.size(), QString()));
}

TEST_F(AuditTest, aRowIsRepaintedOnlyWhenItsMarkChanges) {
  Module1::ExistingPlaylists = kLibrary;
  page().AuditPlaylists();
  QSignalSpy changes(page().ProgramListBox->model(), &QAbstractItemModel::dataChanged);
  page().AuditPlaylists();
  EXPECT_EQ(changes.count(), 0);

  Module1::ExistingPlaylists.removeOne("Jazz");
  page().AuditPlaylists();
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].toModelIndex().row(), 2);
  EXPECT_EQ(programTag(2), "jazz\t");
}

TEST_F(AuditTest, theWeekRefreshRunsTheAudit) {
  Module1::ExistingPlaylists = kLibrary;
  window().refreshweek();
  EXPECT_EQ(programTag(0), kMark);
}

}  // namespace
