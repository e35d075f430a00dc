#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "platform/FileLabels.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "support/PageHarness.h"
#include "support/TestPlayer.h"
#include "support/WindowFixture.h"
#include "ui/controls/MenuFill.h"
#include "ui/programs/ProgramsPage.h"
#include "voicework/ListRows.h"
#include "voicework/Plibsearch.h"
#include "voicework/Voicework.h"
#include "voicework/ui/IntrosOutrosPage.h"

// A new user on the demo station: the Intros & Outros page, a playlist chosen, its tracks
// in the list by Artist-Title with the voice files the station has marked.
namespace {

// A menu row chosen as a user does.
void choose(QComboBox* menu, int row) {
  menu->setCurrentIndex(row);
  emit menu->activated(row);
}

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
    // The demo's tracks last 8 s, its voice files 3 s.
    players.deck.defaultDuration = 8;
    for (const char* voice : {"The Larks.aif", "[Pop].aif", "[Rock].aif"})
      players.deck.durations[voice] = 3;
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
    const Voicework::ListRows& shown = Voicework::Rows();
    EXPECT_TRUE(shown.bold(row, 5)) << row;
    EXPECT_EQ(shown.coverageTag(row, 5).section(':', 0, 0), "1") << row;
    if (shown.row(row).cell(3) == "The Larks") {
      ++larks;
      EXPECT_TRUE(shown.bold(row, 3)) << row;
    }
  }
  EXPECT_EQ(larks, 4);
  EXPECT_EQ(page.VoiceworkTrackCountLabel->text(), "40/40 (100.0%)");
  const QAbstractItemModel* model = list->model();
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "Artist - 4 (10.0%)");
  EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), "Album - 4 (10.0%)");
  EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), "Genre (100.0%)");
  EXPECT_FALSE(page.iTunesLibProgress->isVisible());
  // Length pressed twice: the search orders the rows by it, longest first.
  QHeaderView* header = list->header();
  const QPoint length(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                      header->height() / 2);
  auto lengthsDescending = [&] {
    if (list->listCount() != 40 || SearchMod::busy) return false;
    for (int r = 1; r < list->listCount(); ++r)
      if (Voicework::Rows().row(r - 1).tag(1).toDouble() <
          Voicework::Rows().row(r).tag(1).toDouble())
        return false;
    return true;
  };
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, length);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, length);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_TRUE(serveUntil(lengthsDescending, 60000));

  // A The Larks row lists its voice files and loads the first.
  int row = 0;
  while (row < list->listCount() && list->cell(row, 3) != "The Larks") ++row;
  ASSERT_LT(row, list->listCount());
  list->scrollTo(list->model()->index(row, 2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(row, 2)).center());
  ASSERT_EQ(list->listIndex(), row);
  QStringList voiceFiles;
  for (int i = 0; i < page.VoiceFilesMenu->count(); ++i)
    voiceFiles << page.VoiceFilesMenu->itemText(i);
  EXPECT_EQ(voiceFiles, QStringList({"The Larks.aif", "(The Larks Sessions)-1.aif", "[Rock].aif"}));
  EXPECT_TRUE(page.VoiceworkPlayButton->isEnabled());
  EXPECT_TRUE(page.VoiceworkPreviewMixButton->isEnabled());
  EXPECT_TRUE(grabScreen(&window, "window-page-5-intros-outros-current-hits.png"));

  // Preview Mix: the intro over its track, tick by tick, until the mix is over.
  page.VoiceworkPreviewMixButton->click();
  ASSERT_TRUE(page.VoiceworkPreviewMixButton->isChecked());
  int ticks = 0;
  while (page.VoiceworkPreviewMixButton->isChecked() && ticks < 2000) {
    players.deck.advance(0.05);
    page.VoiceworkPlayerTimer_Action();
    ++ticks;
  }
  EXPECT_FALSE(page.VoiceworkPreviewMixButton->isChecked()) << ticks;
  EXPECT_FALSE(Voicework::tplayer->isPlaying());

  // Add Artist.aif: the artist's next file, labelled as an intro, opened in the editor.
  const QString editor = home() + "/editor.sh";
  const QString opened = home() + "/opened";
  writeFile(editor, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + opened.toUtf8() +
                        "\"; done\n");
  QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  Module1::AudioEditor1 = editor;
  page.AddAIFButton[3]->click();
  const QString made = musicFolder() + "/Intros/The Larks-1.aif";
  ASSERT_TRUE(QFileInfo(made).isFile());
  ASSERT_TRUE(serveUntil([&] { return QFileInfo(opened).size() > 0; }, 30000));
  EXPECT_EQ(QString::fromUtf8(readFile(opened)).trimmed(), made);
  // Labels only where the file system takes user attributes.
  const QString probe = home() + "/probe";
  writeFile(probe, "x");
  if (platform::FileLabels::setLabel(probe, 1)) EXPECT_EQ(platform::FileLabels::label(made), 2);
  // The next scan (as the application's activation runs it) counts two artist files.
  Voicework::DigVoiceFiles();
  EXPECT_EQ(Voicework::Rows().coverageTag(row, 3).section(':', 0, 0), "2");

  // Outros: only the genre files are there.
  choose(page.VoiceworkIntroOutroMenu, 1);
  for (int r = 0; r < list->listCount(); ++r) {
    EXPECT_TRUE(Voicework::Rows().bold(r, 5)) << r;
    for (int column : {2, 3, 4, 6})
      EXPECT_FALSE(Voicework::Rows().bold(r, column)) << r << " " << column;
  }

  // The DJ voice Anna has outros only: her intro folder is made, and none of it is there.
  // The voices as the menus' refill after start-up lists them.
  window.programsPage()->ResetPrefSetMenu();
  const int anna = page.VoiceworkDJVoiceMenu->findText("Anna");
  ASSERT_GE(anna, 0);
  choose(page.VoiceworkIntroOutroMenu, 0);
  choose(page.VoiceworkDJVoiceMenu, anna);
  EXPECT_TRUE(QFileInfo(musicFolder() + "/DJ Voices/Anna/Intros").isDir());
  EXPECT_EQ(page.VoiceworkTrackCountLabel->text(), "0/40 (0.0%)");
  choose(page.VoiceworkIntroOutroMenu, 1);
  EXPECT_EQ(page.VoiceworkTrackCountLabel->text(), "26/40 (65.0%)");
}

}  // namespace
