/*
 * Drives the channel list of the Podcasts page and checks that the rows shown, the PodcastChannels
 * list behind them and the channel folders on disk stay in step. Tests seed channels with the
 * fixture's addChannel or the "+" button, act through clicks, keys or direct handler calls, then
 * compare the three. Where an action raises a modal box, its answer is set up before the action.
 * Channels, the selected podcast and the stores are shared module state, so a test that replays a
 * restart has to clear that state itself.
 */
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "podcasts/ui/PodcastsWindowFixture.h"
#include "ui/dialogs/SureDialog.h"
#include "window/HousekeepingTimer.h"

namespace {

using PodcastModule::PodcastChannels;

// The helpers read the widget and the module afresh at each call, so a result taken before an
// action does not follow later changes.
class PodcastsChannelListTest : public PodcastsWindowTest {
 protected:
  // The row's cell being edited: its editor.
  QLineEdit* editor() const {
    const QModelIndex at = page_->PodcastListbox->currentIndex();
    // indexWidget gives null when the current cell has no open editor, and qobject_cast passes
    // that null on. Tests therefore assert on editor() before typing into it.
    return qobject_cast<QLineEdit*>(page_->PodcastListbox->indexWidget(at));
  }
  // Presses "-" and answers the confirmation.
  void removeSelected(bool ok) {
    // Set up before the click, because the confirmation is modal and has to be answered while the
    // click is still being handled.
    answerModal<SureDialog>([ok](SureDialog* d) {
      EXPECT_EQ(d->StaticText1->text(), "Are you sure you want to remove the selected Podcast");
      (ok ? d->PushButton1 : d->PushButton2)->click();
    });
    page_->DeletePodcastButton->click();
    QApplication::processEvents();
  }
  // What the list widget shows, top to bottom.
  QStringList rows() const {
    QStringList texts;
    for (int r = 0; r < page_->PodcastListbox->listCount(); ++r)
      texts << page_->PodcastListbox->cell(r, 0);
    return texts;
  }
  // What the module holds, in its own order. Comparing this with rows() catches a change that
  // reached only one of the two.
  QStringList names() const {
    QStringList texts;
    for (const PodcastChannel& c : PodcastChannels) texts << c->Name;
    return texts;
  }
};

}  // namespace

TEST_F(PodcastsChannelListTest, addingPutsAnEditedNewChannelOnTopAndRenumbersTheOthers) {
  for (const char* name : {"One", "Two", "Three"}) addChannel(name);
  showTab(PodcastsPage::EpisodesTab);
  page_->NewPodcastButton->click();
  QApplication::processEvents();

  EXPECT_EQ(rows(), (QStringList{"New Podcast", "One", "Two", "Three"}));
  ASSERT_EQ(PodcastChannels.size(), 4u);
  // A handle to the channel itself, so the edits made further down show through it.
  const PodcastChannel added = PodcastChannels[0];
  EXPECT_EQ(added->Name, "New Podcast");
  EXPECT_FALSE(added->Serial.isEmpty());
  EXPECT_FALSE(added->Serial.contains(u'='));
  EXPECT_EQ(added->FolderName, "New Podcast - " + added->Serial);
  EXPECT_FALSE(added->FirstURLGet);
  EXPECT_DOUBLE_EQ(added->NextCheckTotalSeconds, clock_ + 30 * 60);
  // The new channel takes order 0 and pushes the rest down by one: One becomes 1, Two 2 and Three
  // 3.
  for (size_t i = 0; i < PodcastChannels.size(); ++i)
    EXPECT_EQ(PodcastChannels[i]->order, qint64(i)) << i;
  EXPECT_TRUE(QFileInfo(QDir(PodcastModule::PodcastsFolder()).filePath(added->FolderName)).isDir());
  EXPECT_EQ(page_->PodcastTabPanel->currentIndex(), PodcastsPage::SettingsTab);
  // Selected and shown, its name open for typing.
  EXPECT_EQ(page_->PodcastListbox->listIndex(), 0);
  EXPECT_EQ(PodcastModule::SelectedPodcast, added);
  EXPECT_TRUE(page_->DeletePodcastButton->isEnabled());
  ASSERT_NE(editor(), nullptr);

  // Typing reaches the channel; the end of the edit renames its folder, blanks dropped.
  editor()->selectAll();
  QTest::keyClicks(editor(), " Morning News ");
  // While the editor is open the name holds the raw text, blanks included; trimming waits for
  // Return.
  EXPECT_EQ(added->Name, " Morning News ");
  QTest::keyClick(editor(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(added->Name, "Morning News");
  EXPECT_EQ(added->FolderName, "Morning News - " + added->Serial);
  EXPECT_TRUE(QFileInfo(QDir(PodcastModule::PodcastsFolder()).filePath(added->FolderName)).isDir());
  // The old path must be gone as well, which tells a moved folder from a second one created beside
  // it.
  EXPECT_FALSE(
      QFileInfo(QDir(PodcastModule::PodcastsFolder()).filePath("New Podcast - " + added->Serial))
          .exists());
}

TEST_F(PodcastsChannelListTest, aFolderThatCannotTakeTheNameKeepsNameAndFolderName) {
  const PodcastChannel c = addChannel("news");
  const QString folder = makeFolder(*c);
  // A folder of the new name is there already.
  QDir().mkpath(QDir(PodcastModule::PodcastsFolder()).filePath("Sport - " + c->Serial));
  // An empty marker file, used below to show that the channel's folder is still at its old path
  // with its contents.
  QFile(folder + "/keep").open(QIODevice::WriteOnly);
  selectChannel(0);
  page_->PodcastListbox->setCell(0, 0, "Sport");
  PodcastModule::RenameFolder(0, "Sport");
  EXPECT_EQ(c->Name, "news");
  EXPECT_EQ(c->FolderName, "news - " + c->Serial);
  EXPECT_TRUE(QFileInfo(folder + "/keep").exists());
  // No folder: nothing happens either.
  PodcastModule::RenameFolder(5, "Other");
}

// A typed name that cannot name the channel's folder, or cannot be stored, is refused at
// the end of the edit with the reason; the channel, its row and its folder keep the name.
// A name with a leading "." is a name like any other.
TEST_F(PodcastsChannelListTest, aNameThatCannotBeKeptIsRefusedWithTheReason) {
  const PodcastChannel c = addChannel("News");
  const QString folder = makeFolder(*c);
  selectChannel(0);
  const struct {
    QString typed;
    QString reason;
  } cases[] = {
      {".", "\".\" and \"..\" cannot name a folder"},
      {"..", "\".\" and \"..\" cannot name a folder"},
      {"   ", "a channel needs a name"},
  };
  for (const auto& r : cases) {
    SCOPED_TRACE(r.typed.toStdString());
    // Return closes the editor, so each round opens a new one.
    page_->PodcastListbox->edit(page_->PodcastListbox->model()->index(0, 0));
    ASSERT_NE(editor(), nullptr);
    editor()->selectAll();
    QTest::keyClicks(editor(), r.typed);
    QString alerted;
    // Ready before Return is pressed, since ending the edit is what brings up the message.
    answerModal<QMessageBox>([&alerted](QMessageBox* box) {
      alerted = box->text();
      box->accept();
    });
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();
    // The message quotes the trimmed text, so three blanks appear as an empty pair of quotes
    // followed by "a channel needs a name".
    EXPECT_EQ(alerted, "The podcast cannot be named \"" + r.typed.trimmed() + "\": " + r.reason);
    // Typing writes into the name as it goes, so a refusal has to put the old name back and not
    // merely skip the folder rename.
    EXPECT_EQ(c->Name, "News");
    EXPECT_EQ(rows(), QStringList{"News"});
    EXPECT_EQ(c->FolderName, "News - " + c->Serial);
    EXPECT_TRUE(QFileInfo(folder).isDir());
  }

  // A pasted tab reaches the cell, not the name.
  page_->PodcastListbox->setCell(0, 0, "News\tDesk");
  QString alerted;
  answerModal<QMessageBox>([&alerted](QMessageBox* box) {
    alerted = box->text();
    box->accept();
  });
  // setCell opens no editor whose closing would end the edit, so the handler is called directly.
  page_->PodcastListbox_CellLostFocus(0, 0);
  EXPECT_EQ(alerted,
            "The podcast cannot be named \"News\tDesk\": it holds a tab, a line break or another "
            "control character");
  EXPECT_EQ(rows(), QStringList{"News"});
  EXPECT_EQ(c->FolderName, "News - " + c->Serial);

  page_->PodcastListbox->edit(page_->PodcastListbox->model()->index(0, 0));
  ASSERT_NE(editor(), nullptr);
  editor()->selectAll();
  QTest::keyClicks(editor(), ".News");
  QTest::keyClick(editor(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(c->Name, ".News");
  EXPECT_EQ(c->FolderName, ".News - " + c->Serial);
  EXPECT_TRUE(QFileInfo(QDir(PodcastModule::PodcastsFolder()).filePath(c->FolderName)).isDir());
}

TEST_F(PodcastsChannelListTest, removingSelectsTheRowAboveAndTrashesTheFolder) {
  for (const char* name : {"A", "B", "C"}) addChannel(name);
  const QString folderB = makeFolder(*PodcastChannels[1]);

  selectChannel(1);
  // Cancelling must leave both the row and the folder alone.
  removeSelected(false);
  EXPECT_EQ(rows(), (QStringList{"A", "B", "C"}));
  EXPECT_TRUE(QFileInfo(folderB).isDir());

  removeSelected(true);
  EXPECT_EQ(rows(), (QStringList{"A", "C"}));
  EXPECT_EQ(names(), rows());
  EXPECT_FALSE(QFileInfo(folderB).exists());
  // Trash/files under the data home is where the freedesktop.org layout keeps trashed items; the
  // folder is expected there under its own name.
  EXPECT_TRUE(QFileInfo(home() + "/xdg/Trash/files/" + QFileInfo(folderB).fileName()).isDir());
  // Row 1 was removed, so the selection moves up to row 0.
  EXPECT_EQ(page_->PodcastListbox->listIndex(), 0);
  EXPECT_EQ(PodcastModule::SelectedPodcast->Name, "A");

  // The top row: the new top; a folder already gone changes nothing of that.
  removeSelected(true);
  EXPECT_EQ(rows(), QStringList{"C"});
  EXPECT_EQ(page_->PodcastListbox->listIndex(), 0);
  EXPECT_EQ(PodcastModule::SelectedPodcast->Name, "C");

  removeSelected(true);
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_TRUE(PodcastChannels.empty());
  EXPECT_EQ(page_->PodcastListbox->listIndex(), -1);
  EXPECT_EQ(PodcastModule::SelectedPodcast, nullptr);
  // With nothing selected there is nothing to remove, so "-" is disabled.
  EXPECT_FALSE(page_->DeletePodcastButton->isEnabled());
}

TEST_F(PodcastsChannelListTest, aDraggedRowTakesItsChannelAlong) {
  for (const char* name : {"A", "B", "C"}) addChannel(name);
  selectChannel(2);
  // Kept to compare by identity: the selection must follow the same channel from row 2 to row 0.
  const PodcastChannel shown = PodcastModule::SelectedPodcast;
  ASSERT_TRUE(page_->PodcastListbox_DragReorderRows(0));
  EXPECT_EQ(rows(), (QStringList{"C", "A", "B"}));
  EXPECT_EQ(names(), rows());
  EXPECT_EQ(page_->PodcastListbox->listIndex(), 0);
  EXPECT_EQ(PodcastModule::SelectedPodcast, shown);
  // The order is the next save's to set.
  EXPECT_EQ(PodcastChannels[0]->order, 0);
  // This is the telling check: renumbering on the drag would have given A, now second, order 1.
  EXPECT_EQ(PodcastChannels[1]->order, 0);
}

TEST_F(PodcastsChannelListTest, tabGoesToTheAddressOnTheSettingsTab) {
  addChannel("A");
  selectChannel(0);
  // Tab is tried from the list itself and from an open cell editor, which receives the key in
  // place of the list.
  for (bool editing : {false, true}) {
    SCOPED_TRACE(editing);
    // Starting each round on another tab makes the switch to Settings visible.
    showTab(PodcastsPage::FeedXmlTab);
    page_->PodcastListbox->setFocus();
    if (editing) page_->PodcastListbox->edit(page_->PodcastListbox->items()->index(0, 0));
    // The cast gives both branches one type, as the editor and the list are unrelated pointer
    // types.
    QWidget* target = editing ? editor() : static_cast<QWidget*>(page_->PodcastListbox);
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(page_->PodcastTabPanel->currentIndex(), PodcastsPage::SettingsTab);
    EXPECT_TRUE(page_->PodcastURLField->hasFocus());
  }
}

TEST_F(PodcastsChannelListTest, rowsAreBandedWithAnEpisodeBadge) {
  addChannel("Many", 1234);
  addChannel("None");
  addChannel("One", 1);
  // Clears the selection so that no highlight covers the colours sampled below.
  page_->PodcastListbox->setListIndex(-1);
  QApplication::processEvents();
  const QImage shot = picture(page_->PodcastListbox->viewport());
  // Rows are 24 pixels high and y counts from the top of the row, so at(205, 2, 3) samples y = 2 *
  // 24 + 3 = 51.
  auto at = [&](int x, int row, int y) { return shot.pixelColor(x, row * 24 + y); };
  // The badge's right end (past the count, which ends at 180) on each row; the band at
  // the right edge of the list on even rows.
  EXPECT_EQ(at(182, 0, 12), QColor(0x55, 0x55, 0x55));
  EXPECT_EQ(at(182, 1, 12), QColor(0x55, 0x55, 0x55));  // an empty badge, 8 wide
  // x = 170 lies left of the empty badge, so it matches the plain row background at x = 200.
  EXPECT_EQ(at(170, 1, 12), at(200, 1, 12));
  EXPECT_EQ(at(205, 2, 3), QColor(0xF3, 0xF6, 0xFA));
  // 1,234 is wider than 1: its badge starts further left.
  EXPECT_EQ(at(160, 0, 12), QColor(0x55, 0x55, 0x55));
  // The badge for a count of 1 does not reach back to x = 160, where the one for 1,234 does.
  EXPECT_NE(at(160, 2, 12), QColor(0x55, 0x55, 0x55));
}

// The window reads the channels once it shows, through the "podcasts" store, into its list.
TEST_F(PodcastsChannelListTest, theWindowReadsTheStoredChannelsIntoItsList) {
  PodcastModule::RegisterStore();
  // The test makes no save call of its own, so the read below relies on what adding the channel
  // has stored.
  page_->NewPodcastButton->click();
  QApplication::processEvents();
  ASSERT_EQ(PodcastChannels.size(), 1u);
  const QString serial = PodcastChannels[0]->Serial;
  PodcastModule::ResetState();
  // Module state and rows are both emptied, so whatever reappears has come from the store.
  page_->DeleteAllChannelRows();
  // Checked before the call because the hook may be unset.
  ASSERT_TRUE(housekeeping::Later().ReadPodcasts);
  housekeeping::Later().ReadPodcasts();
  ASSERT_EQ(PodcastChannels.size(), 1u);
  // The serial shows it is the same channel; a freshly added one would also be called "New
  // Podcast".
  EXPECT_EQ(PodcastChannels[0]->Serial, serial);
  EXPECT_EQ(rows(), QStringList{"New Podcast"});
}
