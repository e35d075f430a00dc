#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QTest>

#include "platform/Folders.h"
#include "store/Module1.h"
#include "support/PageHarness.h"
#include "support/TestPlayer.h"
#include "support/WindowFixture.h"
#include "ui/controls/MenuFill.h"
#include "voicework/ListRows.h"
#include "voicework/Plibsearch.h"
#include "voicework/Voicework.h"
#include "voicework/ui/IntrosOutrosPage.h"

// A new user on the demo station: the Intros & Outros page, a playlist chosen, its tracks
// in the list by Artist-Title with the voice files the station has marked.
namespace {

class IntrosOutrosWalkthrough : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const QString made = makeDemoStation();
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    platform::Folders::forgetKept();
    Voicework::Initialize();
    Module1::alreadyrunning = true;
    Module1::UseMusicAPI = false;
  }
  void TearDown() override {
    Module1::alreadyrunning = false;
    WindowTest::TearDown();
  }

  // The playlist chosen in the page's menu as a user does.
  static void choosePlaylist(IntrosOutrosPage& page, const QString& name) {
    ui::PopupMenu* menu = page.VoiceworkPlaylistMenu;
    int row = menu->findText(name, Qt::MatchStartsWith);
    if (row < 0) {
      menu->addItem(name, name);
      row = menu->count() - 1;
    }
    menu->setCurrentIndex(row);
    emit menu->activated(row);
  }

  TestPlayers players;
};

TEST_F(IntrosOutrosWalkthrough, currentHitsFillsTheListByArtistTitleWithItsVoiceFilesMarked) {
  ProgramList& window = frontWindow();
  window.viewVoicework();
  IntrosOutrosPage& page = *window.introsOutrosPage();
  Voicework::VoiceworkFolder = musicFolder() + "/Intros";
  choosePlaylist(page, "Current Hits");
  ui::Listbox* list = page.VoiceworkList;
  ASSERT_TRUE(serveUntil([&] { return list->listCount() == 40 && !SearchMod::busy; }, 60000))
      << list->listCount();
  // By Artist-Title, ascending, as the heading shows.
  EXPECT_EQ(list->header()->sortIndicatorSection(), 2);
  for (int row = 1; row < list->listCount(); ++row)
    EXPECT_LE(list->cell(row - 1, 2).compare(list->cell(row, 2), Qt::CaseInsensitive), 0) << row;
  // Every genre has its voice file; the four The Larks rows have their artist's too.
  int larks = 0;
  for (int row = 0; row < list->listCount(); ++row) {
    const Voicework::ListRow& cells = Voicework::Rows().row(row);
    EXPECT_TRUE(cells.bold[5]) << row;
    EXPECT_EQ(cells.tags[5].section(':', 0, 0), "1") << row;
    if (cells.cells[3] == "The Larks") {
      ++larks;
      EXPECT_TRUE(cells.bold[3]) << row;
    }
  }
  EXPECT_EQ(larks, 4);
  EXPECT_EQ(page.VoiceworkTrackCountLabel->text(), "40/40 (100.0%)");
  EXPECT_FALSE(page.iTunesLibProgress->isVisible());
  // A The Larks row lists its voice files and loads the first.
  int row = 0;
  while (row < list->listCount() && list->cell(row, 3) != "The Larks") ++row;
  ASSERT_LT(row, list->listCount());
  list->scrollTo(list->model()->index(row, 2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(row, 2)).center());
  ASSERT_EQ(list->listIndex(), row);
  ASSERT_GE(page.VoiceFilesMenu->count(), 2);
  EXPECT_EQ(page.VoiceFilesMenu->itemText(0), "The Larks.aif");
  EXPECT_TRUE(page.VoiceworkPlayButton->isEnabled());
  EXPECT_TRUE(page.VoiceworkPreviewMixButton->isEnabled());
  EXPECT_TRUE(grabScreen(&window, "window-page-5-intros-outros-current-hits.png"));
}

}  // namespace
