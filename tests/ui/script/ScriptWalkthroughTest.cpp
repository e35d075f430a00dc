#include <gtest/gtest.h>

#include "ScriptWindow.h"
#include "store/ProgramFile.h"
#include "support/DemoPrograms.h"

// What a new user does on the demo station's "Morning Drive" script, through the real window.
namespace {

using ScriptWalkthrough = ScriptWindowTest;

// The list's rows as stored script lines.
QStringList listLines() {
  QStringList lines;
  const ScriptList& list = ScriptWindowTest::tab().scriptList();
  for (const ScriptRow& row : list.rows) lines << ScriptText::fromRows({row});
  return lines;
}

TEST_F(ScriptWalkthrough, morningDriveSpotChoiceUndoPasteAndSave) {
  const QString schedule = musicFolder() + QStringLiteral("/Schedule");
  ASSERT_TRUE(writeDemoPrograms(schedule));
  // As the demo's preferences leave it: category 0 is the default category.
  Module1::SpotCategories[0] = QStringLiteral("Default");
  ProgramsPage& p = openPrograms();
  int program = 0;
  while (program < p.ProgramListBox->listCount() &&
         p.ProgramListBox->cell(program, 0) != "Morning Drive")
    ++program;
  ASSERT_LT(program, p.ProgramListBox->listCount());
  QTest::mouseClick(
      p.ProgramListBox->viewport(), Qt::LeftButton, {},
      p.ProgramListBox->visualRect(p.ProgramListBox->model()->index(program, 0)).center());
  p.TabPanel1->setCurrentIndex(1);
  QApplication::processEvents();
  ScriptTab& s = *p.script;
  ListBoxScript* list = s.ScriptListBox;

  // Eight rows; row 3 the spot line, painted F6C8FE, with its category.
  ASSERT_EQ(list->listCount(), 8);
  EXPECT_EQ(list->cell(2, 0), "spot");
  EXPECT_EQ(list->cell(2, 5), "0-Default");
  const QImage picture = list->viewport()->grab().toImage();
  const int x = list->header()->sectionViewportPosition(5) + 140;
  EXPECT_EQ(picture.pixel(x, 2 * list->rowHeight() + 9) & 0xFFFFFF, 0xF6C8FEu);
  FormatSegment& morning = *Module1::FormatSet.at(std::size_t(program));
  const QString pickLine = morning.Script.split(u'\r').value(0);

  // Row 1, "spot" in Command.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(0, 2)).center());
  ASSERT_EQ(list->listIndex(), 0);
  const int spot = s.CommandMenu->findText("spot");
  s.CommandMenu->setCurrentIndex(spot);
  emit s.CommandMenu->activated(spot);
  EXPECT_EQ(s.PlaylistStatic->text(), "Category:");
  EXPECT_TRUE(s.spotSetStaticText->isVisible());
  const QStringList fields = morning.Script.split(u'\r').value(0).split(u'\t');
  for (int f : {2, 3, 4, 7, 8}) {
    EXPECT_TRUE(list->cell(0, f - 1).isEmpty()) << f;
    EXPECT_TRUE(fields.value(f - 1).isEmpty()) << f;
  }
  writePicture(window(), QStringLiteral("MorningDriveSpotChosen"));

  // Click the list, Edit > Undo: the pick line is back exactly.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(0, 2)).center());
  Menu::instance().EnableMenuItems();
  ASSERT_TRUE(Menu::instance().choose(QStringLiteral("EditUndo")));
  EXPECT_EQ(morning.Script.split(u'\r').value(0), pickLine);
  EXPECT_EQ(list->cell(0, 0), "pick");

  // Two LF-separated lines, row 8 selected, Edit > Paste: rows 8 and 9, both selected.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(7, 2)).center());
  QGuiApplication::clipboard()->setText(
      QStringLiteral("pick\t\t\t\ti\tStation IDs\nfill\t\t12:00\t16:00\tau\tGold"));
  Menu::instance().EnableMenuItems();
  ASSERT_TRUE(Menu::instance().choose(QStringLiteral("EditPaste")));
  ASSERT_EQ(list->listCount(), 10);
  EXPECT_EQ(list->cell(7, 0), "pick");
  EXPECT_EQ(list->cell(8, 0), "fill");
  EXPECT_TRUE(list->selected(7));
  EXPECT_TRUE(list->selected(8));
  EXPECT_FALSE(list->selected(9));

  // File > Save: the program file holds exactly the list's lines.
  ASSERT_TRUE(saveFromMenu());
  const QString path =
      schedule + QStringLiteral("/%1 - Morning Drive").arg(program + 1, 3, 10, QLatin1Char('0'));
  const Module1::ProgramFileRead saved = Module1::ReadProgramFile(path);
  ASSERT_TRUE(saved.record) << saved.reason.toStdString();
  EXPECT_EQ(saved.record->Script.split(u'\r'), listLines());
  EXPECT_EQ(saved.record->Script, morning.Script);
}

}  // namespace
