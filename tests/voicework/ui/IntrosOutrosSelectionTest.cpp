#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <vector>

#include "engine/timing/TrackProperties.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "settings/PreferenceValues.h"
#include "support/AudioFixtures.h"
#include "support/SoundServerProcess.h"
#include "support/TestPlayer.h"
#include "support/VoiceworkRows.h"
#include "support/WindowFixture.h"
#include "voicework/ListRows.h"
#include "voicework/Plibsearch.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkImport.h"
#include "voicework/ui/IntrosOutrosPage.h"

// Choosing a track of the Intros & Outros list and one of its voice files, on the real
// window with simulated players: what the page's controls show and what the players hold.
namespace {

// A menu row chosen as a user does.
void choose(QComboBox* menu, int row) {
  menu->setCurrentIndex(row);
  emit menu->activated(row);
}

class IntrosOutrosRows : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Voicework::Rows().clear();
    voices = home() + "/Voices";
    ASSERT_TRUE(QDir().mkpath(voices));
    Voicework::VoiceworkFolder = voices;
    window = &ProgramList::instance();
    page = window->introsOutrosPage();
    window->viewVoicework();
  }

  // A list row with the coverage tags of its key cells as the list shows them
  // ("2:1000000001").
  struct Row : Voicework::ListRow {
    std::array<QString, Voicework::kListColumns> tags;
  };
  // A track file and a list row for it: the texts given, the location of the file.
  Row trackRow(const QString& file, const QString& artist, const QString& album = QString()) {
    const QString path = home() + "/" + file;
    writeFile(path, QByteArray(4096, '\0'));
    Row row;
    static_cast<Voicework::ListRow&>(row) =
        Voicework::ListRow::FromTexts({"12.0", "3:05.2", artist + " - Song", artist, album, "Jazz",
                                       "1999", "None", QUrl::fromLocalFile(path).toString()});
    return row;
  }
  void voiceFile(const QString& name) { writeFile(voices + "/" + name, "voice"); }
  void show(const std::vector<Row>& rows) {
    std::vector<Voicework::ListRow> shown;
    std::vector<Voicework::Coverage> coverage;
    for (const Row& row : rows) {
      shown.push_back(row);
      Voicework::Coverage& flags = coverage.emplace_back();
      for (int c = Voicework::kFirstKeyColumn; c <= Voicework::kLastKeyColumn; ++c) {
        const QString marks = row.tags[size_t(c)].section(u':', 1);
        for (qsizetype n = 0; n < marks.size(); ++n)
          if (marks.at(n) == u'1') flags[size_t(c - Voicework::kFirstKeyColumn)] |= 1u << n;
      }
    }
    Voicework::Rows().replace(std::move(shown), std::move(coverage));
    page->ListReset();
  }
  QStringList menuItems() const {
    QStringList items;
    for (int i = 0; i < page->VoiceFilesMenu->count(); ++i)
      items << page->VoiceFilesMenu->itemText(i);
    return items;
  }
  static QString picture(const ui::BevelButton* b) { return IntrosOutrosPage::pictureOf(b); }

  QString voices;
  ProgramList* window = nullptr;
  IntrosOutrosPage* page = nullptr;
};

// The rows on simulated players.
class IntrosOutrosSelection : public IntrosOutrosRows {
 protected:
  TestPlayers players;
};

TEST_F(IntrosOutrosSelection, aRowLoadsItsTrackAndListsItsVoiceFilesInTheKeysOrder) {
  players.deck.durations["Tom & Ann.aif"] = 4.25;
  Row row = trackRow("Tom & Ann - Song.mp3", "Tom & Ann", "Blue");
  row.tags[2] = "1:1000000000";
  row.tags[3] = "2:1000000001";
  row.tags[4] = "2:1010000000";
  for (const char* name :
       {"Tom & Ann - Song.aif", "Tom & Ann.aif", "Tom & Ann-9.aif", "(Blue).aif", "(Blue)-2.aif"})
    voiceFile(name);
  show({row});
  page->VoiceworkList->setListIndex(0);

  ASSERT_NE(Voicework::tplayer, nullptr);
  const QString path = home() + "/Tom & Ann - Song.mp3";
  EXPECT_EQ(Voicework::selectedTrack, path);
  EXPECT_EQ(page->VoiceworkPathLabel->text(), path);
  EXPECT_TRUE(page->VoiceworkPlayButton->isEnabled());
  EXPECT_EQ(picture(page->VoiceworkPlayButton), "playbtn");
  for (ui::BevelButton* b : {page->VoiceworkCueButton, page->VoiceworkRWButton,
                             page->VoiceworkFFButton, page->VoiceworkVCueButton})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_EQ(page->VoiceworkTPlayerTimeLabel->text(), "3:05.2");
  EXPECT_EQ(page->VoiceworkTPlayerRampLabel->text(), "12.0");
  // The names as they are, artist-title first, then artist and album, base name first.
  EXPECT_EQ(menuItems(), QStringList({"Tom & Ann - Song.aif", "Tom & Ann.aif", "Tom & Ann-9.aif",
                                      "(Blue).aif", "(Blue)-2.aif"}));
  EXPECT_EQ(page->VoiceFilesMenu->currentIndex(), 0);
  EXPECT_EQ(page->VoiceFilesMenu->itemData(1).toString(), voices + "/Tom & Ann.aif");
  EXPECT_TRUE(page->VoiceFilesMenu->isEnabled());
  // The first voice file is loaded.
  ASSERT_NE(Voicework::vplayer, nullptr);
  EXPECT_TRUE(page->VoiceworkVPlayButton->isEnabled());
  EXPECT_EQ(picture(page->VoiceworkVPlayButton), "playbtn");
  EXPECT_TRUE(page->VoiceworkPreviewMixButton->isEnabled());
  EXPECT_TRUE(page->VoiceFileEditButton->isEnabled());
  EXPECT_TRUE(page->VoiceFileRevealButton->isEnabled());
  // Choosing another voice file loads it.
  page->VoiceFilesMenu->setCurrentIndex(1);
  EXPECT_EQ(page->VoiceworkVPlayerTimeLabel->text(), "4.2");
}

TEST_F(IntrosOutrosSelection, aVoiceFileCountedUnderAnotherSpellingIsListedAtItsRealName) {
  // The scan counts names by their folded key, so "abba.AIF" and a decomposed "Björk"
  // are the files of "Abba" and of the composed "Björk".
  Row row = trackRow("a.mp3", "Abba", QString::fromUtf8("Bj\xc3\xb6rk"));
  row.tags[3] = "1:1000000000";
  row.tags[4] = "1:0100000000";
  voiceFile("abba.AIF");
  const QString decomposed = QString::fromUtf8("(Bjo\xcc\x88rk)-1.aif");
  voiceFile(decomposed);
  show({row});
  page->VoiceworkList->setListIndex(0);
  EXPECT_EQ(menuItems(), QStringList({"Abba.aif", QString::fromUtf8("(Bj\xc3\xb6rk)-1.aif")}));
  EXPECT_EQ(page->VoiceFilesMenu->itemData(0).toString(), voices + "/abba.AIF");
  EXPECT_EQ(page->VoiceFilesMenu->itemData(1).toString(), voices + "/" + decomposed);
  // The first one is loaded for preview.
  EXPECT_TRUE(page->VoiceworkVPlayButton->isEnabled());
}

TEST_F(IntrosOutrosSelection, addButtonsFollowTheKeyCellsAndTheirCounts) {
  Row row = trackRow("a.mp3", "Nina");
  row.setCell(4, QString());
  row.tags[2] = "9:1111111110";
  row.tags[3] = "10:1111111111";
  show({row});
  page->VoiceworkList->setListIndex(0);
  EXPECT_TRUE(page->AddAIFButton[2]->isEnabled());   // nine files: one name is free
  EXPECT_FALSE(page->AddAIFButton[3]->isEnabled());  // all ten taken
  EXPECT_FALSE(page->AddAIFButton[4]->isEnabled());  // no album
  EXPECT_TRUE(page->AddAIFButton[5]->isEnabled());   // a genre without files
  EXPECT_TRUE(page->AddAIFButton[6]->isEnabled());
  // The menu lists the tags' files; none exist here, so nothing plays.
  EXPECT_EQ(page->VoiceFilesMenu->count(), 19);
  EXPECT_FALSE(page->VoiceworkVPlayButton->isEnabled());
  EXPECT_FALSE(page->VoiceworkPreviewMixButton->isEnabled());
  EXPECT_TRUE(page->VoiceFileEditButton->isEnabled());
}

TEST_F(IntrosOutrosSelection, aMissingFileKeepsThePreviousTrackAndNoRowStopsBoth) {
  Row loaded = trackRow("a.mp3", "Nina");
  loaded.tags[3] = "1:1000000000";
  voiceFile("Nina.aif");
  Row missing = trackRow("b.mp3", "Ella");
  QFile::remove(home() + "/b.mp3");
  Row bare = trackRow("c.mp3", "Sarah");
  show({loaded, missing, bare});
  page->VoiceworkList->setListIndex(0);
  platform::Player* track = Voicework::tplayer.get();
  ASSERT_NE(track, nullptr);
  ASSERT_TRUE(Voicework::vplayer->play());

  // The deleted file: selected, but the player, the path and Play stay the first track's.
  page->VoiceworkList->setListIndex(1);
  EXPECT_EQ(Voicework::selectedTrack, home() + "/b.mp3");
  EXPECT_EQ(Voicework::tplayer.get(), track);
  EXPECT_EQ(page->VoiceworkPathLabel->text(), home() + "/a.mp3");
  EXPECT_TRUE(page->VoiceworkPlayButton->isEnabled());
  EXPECT_EQ(page->VoiceworkTPlayerTimeLabel->text(), "0:00.0");
  // Its row has no voice files: the voice keeps playing, its buttons disabled.
  EXPECT_EQ(page->VoiceFilesMenu->count(), 0);
  EXPECT_TRUE(Voicework::vplayer->isPlaying());
  EXPECT_FALSE(page->VoiceworkVPlayButton->isEnabled());
  EXPECT_FALSE(page->VoiceFileEditButton->isEnabled());

  // No row: both players stop, everything is disabled and the labels start over.
  page->VoiceworkList->setListIndex(2);
  ASSERT_TRUE(Voicework::tplayer->play());
  page->VoiceworkList->setListIndex(-1);
  EXPECT_FALSE(Voicework::tplayer->isPlaying());
  EXPECT_FALSE(Voicework::vplayer->isPlaying());
  EXPECT_EQ(page->VoiceworkPathLabel->text(), "");
  EXPECT_EQ(page->VoiceworkTPlayerTimeLabel->text(), "0:00.0");
  EXPECT_EQ(page->VoiceworkTPlayerRampLabel->text(), "0.0");
  EXPECT_EQ(page->VoiceworkVPlayerTimeLabel->text(), "0.0");
  EXPECT_EQ(picture(page->VoiceworkPlayButton), "playdisbtn");
  for (QWidget* w : std::initializer_list<QWidget*>{
           page->VoiceworkPlayButton, page->VoiceworkCueButton, page->VoiceworkRWButton,
           page->VoiceworkFFButton, page->VoiceworkVPlayButton, page->VoiceworkVCueButton,
           page->VoiceworkPreviewMixButton, page->VoiceFileEditButton, page->VoiceFileRevealButton,
           page->VoiceFilesMenu, page->AddAIFButton[2], page->AddAIFButton[6]})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(page->VoiceworkPreviewMixButton->isChecked());
}

TEST_F(IntrosOutrosSelection, aTrackStartsAtItsStartPointAndItsRampCountsFromThere) {
  Row row = trackRow("a.mp3", "Nina");
  TrackProperties values;
  values.ramp = "200";
  values.start = "125";
  values.stop = "0";
  ASSERT_TRUE(SaveRestoreResources::WriteProperties(home() + "/a.mp3", values));
  show({row});
  page->VoiceworkList->setListIndex(0);
  ASSERT_NE(Voicework::tplayer, nullptr);
  EXPECT_DOUBLE_EQ(Voicework::tplayer->position(), 12.5);
  EXPECT_DOUBLE_EQ(Voicework::ramp, 7.5);
}

// Set writes the player's position as the track's ramp: into the file, the list's cell
// and the library table; never into another track's file.
TEST_F(IntrosOutrosSelection, setStoresThePlayersPositionAsTheRampOfTheLoadedTrackOnly) {
  Row row = trackRow("it's.mp3", "Nina");
  const QString path = home() + "/it's.mp3";
  TrackProperties values;
  values.ramp = "0";
  values.start = "25";
  values.fade = "30";
  ASSERT_TRUE(SaveRestoreResources::WriteProperties(path, values));
  Row missing = trackRow("gone.mp3", "Ella");
  QFile::remove(home() + "/gone.mp3");
  show({row, missing});
  // The library table's rows of the file (its URL holds the "'").
  Voicework::OpenDatabase();
  ASSERT_NE(Voicework::db, nullptr);
  SQLite::Statement insert(*Voicework::db, "INSERT INTO library (filepath, ramp) VALUES (?, 0)");
  insert.bind(1, row.cell(8).toStdString());
  insert.exec();

  // No track loaded: nothing happens.
  page->VoiceworkSetRampButton->click();
  page->VoiceworkList->setListIndex(0);
  Voicework::tplayer->setPosition(83.46);
  page->VoiceworkTPlayerRampLabel->setText("9.9");
  page->VoiceworkSetRampButton->click();
  EXPECT_DOUBLE_EQ(Voicework::ramp, 81.0);
  EXPECT_EQ(Voicework::Rows().row(0).cell(0), "1:21.0");
  EXPECT_EQ(page->VoiceworkList->cell(0, 0), "1:21.0");
  EXPECT_EQ(page->VoiceworkTPlayerRampLabel->text(), "0.0");
  TrackProperties written;
  ASSERT_EQ(SaveRestoreResources::ReadProperties(path, written),
            SaveRestoreResources::TrailerStatus::Found);
  EXPECT_EQ(written.ramp, "835");
  EXPECT_EQ(written.start, "25");
  EXPECT_EQ(written.fade, "30");
  SQLite::Statement stored(*Voicework::db, "SELECT ramp, typeof(ramp) FROM library");
  ASSERT_TRUE(stored.executeStep());
  EXPECT_DOUBLE_EQ(stored.getColumn(0).getDouble(), 81.0);
  EXPECT_EQ(stored.getColumn(1).getString(), "real");

  // The deleted file's row: the player still holds the first track, so nothing is
  // written anywhere.
  page->VoiceworkList->setListIndex(1);
  Voicework::tplayer->setPosition(10);
  page->VoiceworkSetRampButton->click();
  EXPECT_EQ(Voicework::Rows().row(1).cell(0), "12.0");
  ASSERT_EQ(SaveRestoreResources::ReadProperties(path, written),
            SaveRestoreResources::TrailerStatus::Found);
  EXPECT_EQ(written.ramp, "835");
}

// The system's players, which refuse a text named as audio.
using IntrosOutrosSystemPlayers = IntrosOutrosRows;

TEST_F(IntrosOutrosSystemPlayers, aFileThePlayerRefusesKeepsThePreviousTrackValuesAndIsLogged) {
  Row playable = trackRow("good.wav", "Nina");
  ASSERT_TRUE(testaudio::makeTone(home() + "/good.wav", 44100));
  const QString notes = home() + "/notes.aif";
  Row refused = trackRow("notes.aif", "Ella");
  ASSERT_TRUE(writeFile(notes, "these are notes, not audio\n"));
  refused.tags[3] = "1:1000000000";
  voiceFile("Ella.aif");  // a text too
  show({playable, refused});
  page->VoiceworkList->setListIndex(0);
  ASSERT_TRUE(page->VoiceworkPlayButton->isEnabled()) << "the system's player opens a WAV";
  const platform::Player* first = Voicework::tplayer.get();
  Logging::ResetState();

  page->VoiceworkList->setListIndex(1);
  // The refusing player replaces the first; the path label shows the new file, the time
  // starts over, and Play, the ramp label and the track values stay the first track's.
  ASSERT_NE(Voicework::tplayer, nullptr);
  EXPECT_NE(Voicework::tplayer.get(), first);
  EXPECT_EQ(Voicework::tplayer->duration(), 0.0);
  EXPECT_FALSE(Voicework::tplayer->play());
  EXPECT_EQ(Voicework::selectedTrack, notes);
  EXPECT_EQ(page->VoiceworkPathLabel->text(), notes);
  EXPECT_EQ(page->VoiceworkTPlayerTimeLabel->text(), "0:00.0");
  EXPECT_EQ(page->VoiceworkTPlayerRampLabel->text(), "12.0");
  EXPECT_TRUE(page->VoiceworkPlayButton->isEnabled());
  // Set writes nothing into a file its player could not open.
  page->VoiceworkSetRampButton->click();
  EXPECT_EQ(readFile(notes), "these are notes, not audio\n");
  // The voice file is refused as well: only Edit and Show in Finder.
  ASSERT_EQ(page->VoiceFilesMenu->count(), 1);
  EXPECT_FALSE(page->VoiceworkVPlayButton->isEnabled());
  EXPECT_FALSE(page->VoiceworkPreviewMixButton->isEnabled());
  EXPECT_TRUE(page->VoiceFileEditButton->isEnabled());
  EXPECT_TRUE(page->VoiceFileRevealButton->isEnabled());
  EXPECT_EQ(page->VoiceworkVPlayerTimeLabel->text(), "0.0");
  // One line for each refused file.
  const QString log = Logging::OnScreen().text();
  EXPECT_EQ(log.count("The track " + notes + " cannot be played"), 1) << log.toStdString();
  EXPECT_EQ(log.count("The voice file " + voices + "/Ella.aif cannot be played"), 1)
      << log.toStdString();
  EXPECT_EQ(log.count("cannot be played"), 2) << log.toStdString();
}

}  // namespace

// The folder menus choose the voice folder; Add makes the key's next free name from the
// folder as it is at the press and opens it in the audio editor; Edit opens the chosen
// voice file there, the path one argument whatever it holds.
namespace {

class IntrosOutrosCommands : public IntrosOutrosSelection {
 protected:
  void SetUp() override {
    IntrosOutrosSelection::SetUp();
    // An editor that records each argument on a line of its own.
    editor = home() + "/editor.sh";
    opened = home() + "/opened";
    writeFile(editor, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" +
                          opened.toUtf8() + "\"; done\n");
    QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Module1::AudioEditor1 = editor;
  }
  QStringList openedPaths(int count) {
    serveUntil([&] { return QString::fromUtf8(readFile(opened)).count('\n') >= count; }, 30000);
    return QString::fromUtf8(readFile(opened)).split('\n', Qt::SkipEmptyParts);
  }

  QString editor, opened;
};

TEST_F(IntrosOutrosCommands, theKindMenuChoosesTheFolderAndAddMakesTheNextFreeName) {
  choose(page->VoiceworkIntroOutroMenu, 1);
  EXPECT_EQ(Voicework::VoiceworkFolder, musicFolder() + "/Outros");
  choose(page->VoiceworkIntroOutroMenu, 0);
  const QString intros = musicFolder() + "/Intros";
  ASSERT_EQ(Voicework::VoiceworkFolder, intros);
  ASSERT_TRUE(writeFile(intros + "/blue.AIF", "a recording"));

  Row row = trackRow("a.mp3", "Blue");
  show({row});
  page->VoiceworkList->setListIndex(0);
  ASSERT_TRUE(page->AddAIFButton[3]->isEnabled());
  // Twice without a scan in between: two new names, the existing file untouched.
  page->AddAIFButton[3]->click();
  page->AddAIFButton[3]->click();
  EXPECT_TRUE(QFileInfo(intros + "/Blue-1.aif").isFile());
  EXPECT_TRUE(QFileInfo(intros + "/Blue-2.aif").isFile());
  EXPECT_EQ(readFile(intros + "/blue.AIF"), "a recording");
  EXPECT_EQ(openedPaths(2), QStringList({intros + "/Blue-1.aif", intros + "/Blue-2.aif"}));
}

TEST_F(IntrosOutrosCommands, editOpensTheChosenVoiceFileAsOneArgument) {
  const QString name = "Tom \"T\" & $HOME \\ Ann.aif";
  voiceFile(name);
  Row row = trackRow("a.mp3", "Tom \"T\" & $HOME \\ Ann");
  row.tags[3] = "1:1000000000";
  show({row});
  page->VoiceworkList->setListIndex(0);
  ASSERT_EQ(page->VoiceFilesMenu->count(), 1);
  EXPECT_EQ(page->VoiceFilesMenu->itemText(0), name);
  page->VoiceFileEditButton->click();
  EXPECT_EQ(openedPaths(1), QStringList({voices + "/" + name}));
  // A voice file deleted since the scan: Edit opens nothing.
  QFile::remove(voices + "/" + name);
  page->VoiceFileEditButton->click();
  serveUntil([] { return false; }, 500);
  EXPECT_EQ(openedPaths(1).size(), 1);
}

}  // namespace

// The preview players' buttons, the space bar and the players' timer on the page: the
// core's preview steps shown on the buttons and labels.
namespace {

using IntrosOutrosPreview = IntrosOutrosSelection;

TEST_F(IntrosOutrosPreview, theButtonsTheSpaceBarAndTheTimerWorkThePlayers) {
  players.deck.durations["a.mp3"] = 200;
  players.deck.durations["Nina.aif"] = 3;
  Row row = trackRow("a.mp3", "Nina");
  row.tags[3] = "1:1000000000";
  voiceFile("Nina.aif");
  show({row});
  page->VoiceworkList->setListIndex(0);
  ASSERT_NE(Voicework::tplayer, nullptr);
  ASSERT_NE(Voicework::vplayer, nullptr);

  // Play: the track plays, Cue, RW and FF come alive; the timer shows the time left.
  page->VoiceworkPlayButton->click();
  EXPECT_TRUE(Voicework::tplayer->isPlaying());
  EXPECT_EQ(picture(page->VoiceworkPlayButton), "pausebtn");
  EXPECT_TRUE(page->VoiceworkCueButton->isEnabled());
  EXPECT_EQ(picture(page->VoiceworkFFButton), "forward5btn");
  players.deck.advance(10);
  window->VoiceworkPlayerTimer->timeout({});
  EXPECT_EQ(page->VoiceworkTPlayerTimeLabel->text(), "3:10.0");
  page->VoiceworkCueButton->click();
  EXPECT_FALSE(Voicework::tplayer->isPlaying());
  EXPECT_EQ(picture(page->VoiceworkPlayButton), "playbtn");
  EXPECT_EQ(page->VoiceworkTPlayerTimeLabel->text(), "3:05.2");

  // The space bar on the list: the mix, which is enabled, goes down and the voice plays.
  page->VoiceworkList->setFocus();
  QTest::keyClick(page->VoiceworkList, Qt::Key_Space);
  EXPECT_TRUE(page->VoiceworkPreviewMixButton->isChecked());
  EXPECT_TRUE(Voicework::vplayer->isPlaying());
  EXPECT_EQ(picture(page->VoiceworkVPlayButton), "pausebtn");
  EXPECT_EQ(page->VoiceworkList->listIndex(), 0);
  // Pressed again it goes up and both stand at their starts.
  page->VoiceworkPreviewMixButton->click();
  EXPECT_FALSE(page->VoiceworkPreviewMixButton->isChecked());
  EXPECT_EQ(picture(page->VoiceworkVPlayButton), "playbtn");
  EXPECT_FALSE(page->VoiceworkVCueButton->isEnabled());
}

}  // namespace

// The system's players where no audio output is: no sound server, or a real server with
// no sink. Play, VPlay and the mix say so in the path's place, nothing starts and the
// times stand still.
namespace {

class IntrosOutrosNoOutput : public IntrosOutrosRows {
 protected:
  void expectNoOutputSaid(const QString& reason) {
    Row row = trackRow("tone.wav", "Nina");
    ASSERT_TRUE(testaudio::makeTone(home() + "/tone.wav", 44100 * 3));
    row.tags[3] = "1:1000000000";
    ASSERT_TRUE(testaudio::makeTone(voices + "/Nina.aif", 44100 * 2));
    show({row});
    page->VoiceworkList->setListIndex(0);
    ASSERT_TRUE(page->VoiceworkPlayButton->isEnabled());
    ASSERT_TRUE(page->VoiceworkPreviewMixButton->isEnabled());
    const QString said = "No audio output device: " + reason;
    const QString time = page->VoiceworkTPlayerTimeLabel->text();
    const QString voiceTime = page->VoiceworkVPlayerTimeLabel->text();
    // The window is not shown here: what the page shows is what it does not hide.
    EXPECT_TRUE(page->VoiceworkPlayerNotice->isHidden());

    for (ui::BevelButton* button :
         {page->VoiceworkPlayButton, page->VoiceworkVPlayButton, page->VoiceworkPreviewMixButton}) {
      SCOPED_TRACE(button->objectName().toStdString());
      button->click();
      for (int tick = 0; tick < 10; ++tick) {
        window->VoiceworkPlayerTimer->timeout({});
        QTest::qWait(20);
      }
      EXPECT_EQ(picture(page->VoiceworkPlayButton), "playbtn");
      EXPECT_EQ(picture(page->VoiceworkVPlayButton), "playbtn");
      EXPECT_FALSE(page->VoiceworkPreviewMixButton->isChecked());
      EXPECT_EQ(page->VoiceworkTPlayerTimeLabel->text(), time);
      EXPECT_EQ(page->VoiceworkVPlayerTimeLabel->text(), voiceTime);
      EXPECT_FALSE(page->VoiceworkPlayerNotice->isHidden());
      EXPECT_EQ(page->VoiceworkPlayerNotice->text(), said);
      EXPECT_TRUE(page->VoiceworkPathLabel->isHidden());
    }
    EXPECT_TRUE(
        Logging::OnScreen().text().contains("The Intros & Outros preview cannot play: " + said));
  }
};

TEST_F(IntrosOutrosNoOutput, withoutASoundServerThePlayersSaySo) {
  if (InFreshProcess()) return expectNoOutputSaid("no sound server is reachable");
  ExpectPassesWithoutSoundServer("IntrosOutrosNoOutput.withoutASoundServerThePlayersSaySo");
}

TEST_F(IntrosOutrosNoOutput, aSoundServerWithoutASinkIsNamedAsSuch) {
  if (InFreshProcess()) return expectNoOutputSaid("the sound server lists no audio output");
  ExpectPassesWithBareSoundServer("IntrosOutrosNoOutput.aSoundServerWithoutASinkIsNamedAsSuch");
}

}  // namespace
