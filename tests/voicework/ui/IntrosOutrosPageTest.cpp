#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "support/PageChecks.h"
#include "support/PageHarness.h"
#include "support/PaintCount.h"
#include "support/PaintedTexts.h"
#include "support/TestStation.h"
#include "support/VoiceworkRows.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/resources/Pictures.h"
#include "voicework/Voicework.h"
#include "voicework/ui/IntrosOutrosPage.h"
#include "voicework/ui/VoiceworkListModel.h"
#include "voicework/ui/VoiceworkListView.h"

// The Intros & Outros page as the window builds it on page 5: its controls, their first
// state and how they follow the window.
namespace {

namespace kinds = page_checks::kinds;
using page_checks::Control;

// Every control on the page itself, in its order of creation (the wheel lies in the list).
std::vector<Control> controlsOf(const IntrosOutrosPage& p) {
  return {
      {"VoiceworkList", p.VoiceworkList, kinds::Listbox},
      {"Label27", p.Label27, kinds::Label},
      {"Label21", p.Label21, kinds::Label},
      {"VoiceworkPlaylistMenu", p.VoiceworkPlaylistMenu, kinds::PopupMenu},
      {"Label20", p.Label20, kinds::Label},
      {"VoiceworkDJVoiceMenu", p.VoiceworkDJVoiceMenu, kinds::PopupMenu},
      {"VoiceworkIntroOutroMenu", p.VoiceworkIntroOutroMenu, kinds::PopupMenu},
      {"VoiceworkInnerFolderMenu", p.VoiceworkInnerFolderMenu, kinds::PopupMenu},
      {"VoiceworkOpenButton", p.VoiceworkOpenButton, kinds::PushButton},
      {"Label26", p.Label26, kinds::Label},
      {"VoiceworkCueButton", p.VoiceworkCueButton, kinds::BevelButton},
      {"VoiceworkPlayButton", p.VoiceworkPlayButton, kinds::BevelButton},
      {"VoiceworkRWButton", p.VoiceworkRWButton, kinds::BevelButton},
      {"VoiceworkFFButton", p.VoiceworkFFButton, kinds::BevelButton},
      {"VoiceworkTPlayerRampLabel", p.VoiceworkTPlayerRampLabel, kinds::Label},
      {"Label24", p.Label24, kinds::Label},
      {"VoiceworkSetRampButton", p.VoiceworkSetRampButton, kinds::BevelButton},
      {"VoiceworkTPlayerTimeLabel", p.VoiceworkTPlayerTimeLabel, kinds::Label},
      {"Label23", p.Label23, kinds::Label},
      {"AddAIFButton(2)", p.AddAIFButton[2], kinds::PushButton},
      {"AddAIFButton(3)", p.AddAIFButton[3], kinds::PushButton},
      {"AddAIFButton(4)", p.AddAIFButton[4], kinds::PushButton},
      {"AddAIFButton(5)", p.AddAIFButton[5], kinds::PushButton},
      {"AddAIFButton(6)", p.AddAIFButton[6], kinds::PushButton},
      {"Label25", p.Label25, kinds::Label},
      {"VoiceworkVCueButton", p.VoiceworkVCueButton, kinds::BevelButton},
      {"VoiceworkVPlayButton", p.VoiceworkVPlayButton, kinds::BevelButton},
      {"VoiceworkVPlayerTimeLabel", p.VoiceworkVPlayerTimeLabel, kinds::Label},
      {"Label22", p.Label22, kinds::Label},
      {"VoiceworkPreviewMixButton", p.VoiceworkPreviewMixButton, kinds::BevelButton},
      {"VoiceFilesMenu", p.VoiceFilesMenu, kinds::PopupMenu},
      {"VoiceFileEditButton", p.VoiceFileEditButton, kinds::PushButton},
      {"VoiceFileRevealButton", p.VoiceFileRevealButton, kinds::PushButton},
      {"VoiceworkPathLabel", p.VoiceworkPathLabel, kinds::Label},
      {"VoiceworkPlayerNotice", p.VoiceworkPlayerNotice, kinds::Label},
      {"VoiceworkTrackCountLabel", p.VoiceworkTrackCountLabel, kinds::Label},
  };
}

class IntrosOutrosPageTest : public ::testing::Test {
 protected:
  // The list shows the core's rows: none before each test.
  bool fresh_ = (Voicework::ResetState(), Voicework::Rows().clear(), true);
  PageHarness h;
  IntrosOutrosPage* p = new IntrosOutrosPage(h.page(5));
};

TEST_F(IntrosOutrosPageTest, hasEveryControlUnderItsNameAndKindInCreationOrder) {
  page_checks::expectControls(h.root(), h.page(5), controlsOf(*p), page_checks::Others::None);
  for (const Control& c : controlsOf(*p)) EXPECT_TRUE(c.member->toolTip().isEmpty()) << c.name;

  // The busy wheel belongs to the list; the Add buttons have only the list's key columns.
  auto* wheel = p->VoiceworkList->findChild<ui::ProgressWheel*>(QStringLiteral("iTunesLibProgress"),
                                                                Qt::FindDirectChildrenOnly);
  EXPECT_EQ(wheel, p->iTunesLibProgress);
  EXPECT_EQ(p->AddAIFButton[0], nullptr);
  EXPECT_EQ(p->AddAIFButton[1], nullptr);
  EXPECT_EQ(h.page(5)->findChild<QWidget*>(QStringLiteral("AddAIFButton(1)")), nullptr);
}

TEST_F(IntrosOutrosPageTest, startsWithNoTrackChosen) {
  h.showPage(5);
  h.show();
  page_checks::expectTexts(h.root(), {
                                         {p->Label21, "Playlist:"},
                                         {p->Label20, "DJ Voice:"},
                                         {p->VoiceworkOpenButton, "Show folder"},
                                         {p->Label26, "Track:"},
                                         {p->VoiceworkTPlayerRampLabel, "0.0"},
                                         {p->Label24, "Ramp"},
                                         {p->VoiceworkSetRampButton, "Set"},
                                         {p->VoiceworkTPlayerTimeLabel, "0:00.0"},
                                         {p->Label23, "Remaining"},
                                         {p->AddAIFButton[2], "Add Artist-Title.aif"},
                                         {p->AddAIFButton[3], "Add Artist.aif"},
                                         {p->AddAIFButton[4], "Add (Album).aif"},
                                         {p->AddAIFButton[5], "Add [Genre].aif"},
                                         {p->AddAIFButton[6], "Add [Year].aif"},
                                         {p->Label25, "Voiceover:"},
                                         {p->VoiceworkVPlayerTimeLabel, "0.0"},
                                         {p->Label22, "Remaining"},
                                         {p->VoiceworkPreviewMixButton, "Preview Mix"},
                                         {p->VoiceFileEditButton, "Edit"},
                                         {p->VoiceFileRevealButton, "Show in Finder"},
                                         {p->VoiceworkPathLabel, ""},
                                         {p->VoiceworkTrackCountLabel, "0/0 (0.0%)"},
                                     });
  EXPECT_FALSE(p->Label27->text().isEmpty());

  // Menus: their first rows, chosen.
  EXPECT_EQ(p->VoiceworkPlaylistMenu->listCount(), 0);
  EXPECT_EQ(p->VoiceworkDJVoiceMenu->currentText(), "Default");
  EXPECT_EQ(p->VoiceworkIntroOutroMenu->listCount(), 2);
  EXPECT_EQ(p->VoiceworkIntroOutroMenu->rowText(1), "Outros");
  EXPECT_EQ(p->VoiceworkIntroOutroMenu->currentText(), "Intros");
  EXPECT_EQ(p->VoiceworkInnerFolderMenu->currentText(), "/");
  EXPECT_EQ(p->VoiceFilesMenu->listCount(), 0);

  // No track: the players, the Add buttons and Preview Mix wait for one.
  const std::set<std::string> disabled = {
      "VoiceworkCueButton",        "VoiceworkPlayButton", "VoiceworkRWButton",
      "VoiceworkFFButton",         "VoiceworkVCueButton", "VoiceworkVPlayButton",
      "VoiceworkPreviewMixButton", "AddAIFButton(2)",     "AddAIFButton(3)",
      "AddAIFButton(4)",           "AddAIFButton(5)",     "AddAIFButton(6)"};
  std::vector<page_checks::Ref> controls;
  for (const Control& c : controlsOf(*p)) {
    controls.push_back(c.member);
    // The players' notice shows only once a player could not play.
    EXPECT_EQ(c.member->isVisible(), c.member != p->VoiceworkPlayerNotice) << c.name;
  }
  page_checks::expectEnabledUnlessListed(h.root(), controls, disabled);
  EXPECT_FALSE(p->iTunesLibProgress->isVisible());
  EXPECT_FALSE(p->iTunesLibProgress->isEnabled());
  EXPECT_FALSE(p->iTunesLibProgress->animating());
  EXPECT_EQ(p->VoiceworkList->listCount(), 0);

  page_checks::expectFonts(
      h.root(),
      {
          // The row captions, the players' labels, "Set" and "Preview Mix" take the standard
          // size; the captions under the players are smaller, the rest keep the page's 11.
          {p->Label21, 13, false},
          {p->Label20, 13, false},
          {p->Label26, 13, false},
          {p->Label25, 13, false},
          {p->VoiceworkTPlayerRampLabel, 13, false},
          {p->VoiceworkTPlayerTimeLabel, 13, false},
          {p->VoiceworkVPlayerTimeLabel, 13, false},
          {p->VoiceworkSetRampButton, 13, false},
          {p->VoiceworkPreviewMixButton, 13, true},
          {p->Label24, 10, false},
          {p->Label23, 10, false},
          {p->Label22, 10, false},
          {p->Label27, 11, false},
          {p->VoiceworkOpenButton, 11, false},
          {p->AddAIFButton[2], 11, false},
          {p->VoiceworkTrackCountLabel, 11, false},
          {p->VoiceworkList, 11, false},
      });
}

TEST_F(IntrosOutrosPageTest, setsUpTheTrackListAndTheButtons) {
  ui::Listbox* list = p->VoiceworkList;
  // Seven columns shown; the label name and the file URL are data columns.
  EXPECT_EQ(list->columnCount(), 9);
  const std::vector<int> widths = {55, 65, 294, 193, 193, 107, 87};
  const QStringList headings = {"Ramp",  "Length", "Artist-Title", "Artist",
                                "Album", "Genre",  "Year"};
  for (int c = 0; c < 7; ++c) {
    EXPECT_FALSE(list->isColumnHidden(c)) << c;
    EXPECT_EQ(list->columnWidth(c), widths[c]) << c;
    EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(), headings[c]);
  }
  EXPECT_TRUE(list->isColumnHidden(7));
  EXPECT_TRUE(list->isColumnHidden(8));
  EXPECT_FALSE(list->isHeaderHidden());
  EXPECT_EQ(list->rowHeight(), 18);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);

  // Transport buttons: a picture, no caption, never the focus.
  for (ui::BevelButton* b :
       {p->VoiceworkCueButton, p->VoiceworkPlayButton, p->VoiceworkRWButton, p->VoiceworkFFButton,
        p->VoiceworkVCueButton, p->VoiceworkVPlayButton}) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(b->kind(), ui::BevelButton::Push);
  }
  EXPECT_NE(p->VoiceworkSetRampButton->focusPolicy(), Qt::NoFocus);
  EXPECT_NE(p->VoiceworkPreviewMixButton->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(p->VoiceworkPreviewMixButton->kind(), ui::BevelButton::Toggle);
  for (QLabel* l : {p->Label21, p->Label26, p->Label25, p->VoiceworkTPlayerRampLabel,
                    p->VoiceworkTrackCountLabel})
    EXPECT_TRUE(l->alignment() & Qt::AlignRight) << l->objectName().toStdString();
}

// The columns of a grab of a button that differ from a grab of the same button without
// a picture: where its picture is drawn. {-1, -1} when none differs.
std::pair<int, int> pictureColumns(const QImage& withPicture, const QImage& without) {
  int first = -1, last = -1;
  for (int x = 0; x < withPicture.width(); ++x)
    for (int y = 0; y < withPicture.height(); ++y)
      if (withPicture.pixel(x, y) != without.pixel(x, y)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(IntrosOutrosPageTest, cueAndPlayButtonsDrawTheirPicture12PixelsLeftOfTheCentre) {
  h.showPage(5);
  h.show();
  struct Case {
    ui::BevelButton* button;
    QPixmap picture;
    int shift;
  };
  const std::vector<Case> cases = {
      {p->VoiceworkCueButton, Pictures::cuedisbtn(), 12},
      {p->VoiceworkPlayButton, Pictures::playdisbtn(), 12},
      {p->VoiceworkRWButton, Pictures::back5disbtn(), 0},
      {p->VoiceworkFFButton, Pictures::forward5disbtn(), 0},
      {p->VoiceworkVCueButton, Pictures::cuedisbtn(), 12},
      {p->VoiceworkVPlayButton, Pictures::playdisbtn(), 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->objectName().toStdString());
    ASSERT_FALSE(c.picture.isNull());
    EXPECT_EQ(c.button->iconSize(), QSize(c.picture.width() + 2 * c.shift, c.picture.height()));
    EXPECT_EQ(ui::windowRect(c.button).size(), QSize(38, 29));

    // The same button with the picture centred, and with none, drawn alike.
    auto reference = [&c](const QPixmap& picture) {
      ui::BevelButton b(nullptr);
      b.setToolButtonStyle(Qt::ToolButtonIconOnly);
      b.setEnabled(false);
      b.resize(c.button->size());
      if (!picture.isNull()) {
        b.setIcon(picture);
        b.setIconSize(picture.size());
      }
      return b.grab().toImage();
    };
    const QImage none = reference(QPixmap());
    const auto centred = pictureColumns(reference(c.picture), none);
    const auto shown = pictureColumns(c.button->grab().toImage(), none);
    ASSERT_GE(centred.first, 0);
    EXPECT_EQ(shown.second, centred.second - c.shift);
    // A picture shifted past the button's left edge is cut at its frame.
    if (centred.first >= c.shift)
      EXPECT_EQ(shown.first, centred.first - c.shift);
    else
      EXPECT_LE(shown.first, 2);
  }
}

class IntrosOutrosPageWithoutPictures : public TestStation {};

TEST_F(IntrosOutrosPageWithoutPictures, showsEmptyPicturesOfTheButtonsSizeAndLogsEachOnce) {
  QTemporaryDir empty;
  Pictures::SetFolder(empty.path());
  Pictures::ResetCache();
  Logging::ResetState();
  {
    PageHarness h;
    auto* p = new IntrosOutrosPage(h.page(5));
    // Both cue buttons show the one missing picture (the cue picture 12 pixels left of
    // the centre), named once in the log.
    EXPECT_EQ(p->VoiceworkCueButton->iconSize(), QSize(38 + 24, 29));
    EXPECT_EQ(p->VoiceworkVCueButton->iconSize(), QSize(38 + 24, 29));
    EXPECT_EQ(p->VoiceworkFFButton->iconSize(), QSize(38, 29));
    EXPECT_FALSE(p->VoiceworkFFButton->icon().isNull());
  }
  Pictures::SetFolder({});
  Pictures::ResetCache();
  const QString log = Logging::OnScreen().text();
  Logging::ResetState();
  for (const char* name :
       {"\"cuedisbtn\"", "\"playdisbtn\"", "\"back5disbtn\"", "\"forward5disbtn\""})
    EXPECT_EQ(log.count(QString::fromLatin1(name)), 1) << name;
}

TEST_F(IntrosOutrosPageTest, followsTheWindowByItsAnchors) {
  h.showPage(5);
  h.show();
  const std::vector<page_checks::Move> cases = {
      {p->VoiceworkList, 0, 0, 300, 200},
      // The wheel keeps its place, away from the middle of the grown list.
      {p->iTunesLibProgress, 0, 0, 0, 0},
      {p->VoiceworkInnerFolderMenu, 0, 0, 300, 0},
      {p->VoiceFilesMenu, 0, 0, 300, 0},
      {p->VoiceworkPathLabel, 0, 200, 300, 0},
      {p->AddAIFButton[2], 300, 0, 0, 0},
      {p->AddAIFButton[3], 300, 0, 0, 0},
      {p->AddAIFButton[4], 300, 0, 0, 0},
      {p->AddAIFButton[5], 300, 0, 0, 0},
      {p->AddAIFButton[6], 300, 0, 0, 0},
      {p->VoiceworkOpenButton, 300, 0, 0, 0},
      {p->VoiceFileEditButton, 300, 0, 0, 0},
      {p->VoiceFileRevealButton, 300, 0, 0, 0},
      {p->VoiceworkTrackCountLabel, 300, 200, 0, 0},
      // The players and the other menus of the source row stay.
      {p->Label27, 0, 0, 0, 0},
      {p->VoiceworkPlaylistMenu, 0, 0, 0, 0},
      {p->VoiceworkDJVoiceMenu, 0, 0, 0, 0},
      {p->VoiceworkIntroOutroMenu, 0, 0, 0, 0},
      {p->VoiceworkCueButton, 0, 0, 0, 0},
      {p->VoiceworkPlayButton, 0, 0, 0, 0},
      {p->VoiceworkRWButton, 0, 0, 0, 0},
      {p->VoiceworkFFButton, 0, 0, 0, 0},
      {p->VoiceworkSetRampButton, 0, 0, 0, 0},
      {p->VoiceworkTPlayerTimeLabel, 0, 0, 0, 0},
      {p->VoiceworkVCueButton, 0, 0, 0, 0},
      {p->VoiceworkVPlayButton, 0, 0, 0, 0},
      {p->VoiceworkPreviewMixButton, 0, 0, 0, 0},
      {p->VoiceworkVPlayerTimeLabel, 0, 0, 0, 0},
      {p->VoiceworkTPlayerRampLabel, 0, 0, 0, 0},
      // The row captions and the captions under the players stay too.
      {p->Label21, 0, 0, 0, 0},
      {p->Label20, 0, 0, 0, 0},
      {p->Label26, 0, 0, 0, 0},
      {p->Label24, 0, 0, 0, 0},
      {p->Label23, 0, 0, 0, 0},
      {p->Label25, 0, 0, 0, 0},
      {p->Label22, 0, 0, 0, 0},
  };
  // At the design size every control lies on its design rect, except "Voiceover:",
  // whose caption does not fit at the standard size: right-aligned, it widens to the left.
  page_checks::expectAtDesignRects(h.root(), page_checks::controlsOf(cases),
                                   {{"Label25", page_checks::Edge::Right}});
  page_checks::expectAnchors(h, cases);
}

// The search orders the rows: a heading click only sets the sort column and direction the
// heading shows, the list keeps the rows in the order they came.
TEST_F(IntrosOutrosPageTest, keepsTheTracksInOrderWhenAHeadingIsClicked) {
  h.showPage(5);
  h.show();
  ui::Listbox* list = p->VoiceworkList;
  EXPECT_FALSE(list->isSortingEnabled());
  QHeaderView* header = list->header();
  // Artist-Title, ascending, from the start.
  EXPECT_EQ(header->sortIndicatorSection(), 2);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  const QStringList artists = {"Nina", "Ella", "Sarah"};
  std::vector<QStringList> rows;
  for (const QString& artist : artists) rows.push_back({"0.0", "3:00", "", artist});
  showVoiceworkRows(*p, rows);
  auto column3 = [list] {
    QStringList cells;
    for (int r = 0; r < list->listCount(); ++r) cells << list->cell(r, 3);
    return cells;
  };
  EXPECT_EQ(column3(), artists);
  auto click = [header](int column) {
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
               header->height() / 2));
  };
  const struct Click {
    int column;
    Qt::SortOrder order;
  } clicks[] = {{3, Qt::AscendingOrder}, {3, Qt::DescendingOrder}, {3, Qt::AscendingOrder},
                {5, Qt::AscendingOrder}, {2, Qt::AscendingOrder},  {2, Qt::DescendingOrder}};
  for (const Click& c : clicks) {
    click(c.column);
    EXPECT_EQ(header->sortIndicatorSection(), c.column);
    EXPECT_EQ(header->sortIndicatorOrder(), c.order) << c.column;
    EXPECT_EQ(column3(), artists);
  }
}

TEST_F(IntrosOutrosPageTest, selectedTrackPathIsTheLocalPathOfAFileURLOnly) {
  struct Row {
    const char* url;
    std::optional<QString> path;
  };
  const Row rows[] = {
      {"file:///Music/a%20b.m4a", QStringLiteral("/Music/a b.m4a")},
      // The list holds file URLs: a bare path or a web address is no track's file.
      {"/Music/a.m4a", std::nullopt},
      {"https://example.com/a.m4a", std::nullopt},
      {"", std::nullopt},
  };
  ui::Listbox* list = p->VoiceworkList;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.url);
    showVoiceworkRows(*p, {{"0.0", "3:00", "", "Nina", "", "", "", "", r.url}});
    list->setListIndex(-1);
    EXPECT_EQ(p->SelectedTrackPath(), std::nullopt);
    list->setListIndex(0);
    EXPECT_EQ(p->SelectedTrackPath(), r.path);
  }
}

TEST_F(IntrosOutrosPageTest, writesAPictureOfThePage) {
  h.showPage(5);
  h.show();
  EXPECT_TRUE(h.grab("page-5-intros-outros.png"));
  // What the picture shows: no track, so the players and the Add buttons wait, the counts
  // read zero and the list is empty.
  EXPECT_EQ(p->VoiceworkList->listCount(), 0);
  EXPECT_TRUE(p->VoiceworkList->isVisible());
  page_checks::expectTexts(h.root(), {{p->VoiceworkTrackCountLabel, "0/0 (0.0%)"},
                                      {p->VoiceworkTPlayerTimeLabel, "0:00.0"},
                                      {p->VoiceworkVPlayerTimeLabel, "0.0"},
                                      {p->VoiceworkTPlayerRampLabel, "0.0"},
                                      {p->VoiceworkPathLabel, ""},
                                      {p->VoiceworkPreviewMixButton, "Preview Mix"}});
  page_checks::expectEnabled(h.root(), {{p->VoiceworkPlayButton, false},
                                        {p->VoiceworkVPlayButton, false},
                                        {p->VoiceworkPreviewMixButton, false},
                                        {p->AddAIFButton[2], false},
                                        {p->AddAIFButton[6], false},
                                        {p->VoiceworkOpenButton, true},
                                        {p->VoiceworkSetRampButton, true},
                                        {p->VoiceworkList, true}});
  EXPECT_EQ(p->VoiceworkIntroOutroMenu->currentText(), "Intros");
  EXPECT_EQ(p->VoiceworkDJVoiceMenu->currentText(), "Default");
  EXPECT_FALSE(p->iTunesLibProgress->isVisible());
}

}  // namespace

// The list's own painting, on a grab of its rows: the stripe on even rows, a label colour
// over it, the count badge in a key cell, the column separators, and the same stripes
// and separators on the empty rows below the last.
namespace {

class IntrosOutrosListPainting : public IntrosOutrosPageTest {
 protected:
  void SetUp() override {
    std::vector<QStringList> rows(4, QStringList{"0.0", "3:00.0", "Nina - Blue", "Nina", "Blue",
                                                 "Jazz", "1961", "", "file:///a.aif"});
    showVoiceworkRows(*p, rows);
    Voicework::ListRows& shown = Voicework::Rows();
    shown.edit(1).color = 0xFF94C7FE;
    shown.setCoverage(0, {0, 0b0000000110, 0, 0, 0});  // "2:0110000000"
    shown.setCoverage(2, {0, 0, 0b1111111111, 0, 0});  // "10:1111111111"
    p->ListCellsChanged(0, 3);
    h.showPage(5);
    h.show();
    // No current row: the view frames the current row of a focused list itself.
    p->VoiceworkList->clearFocus();
    p->VoiceworkList->selectionModel()->clear();
    image = p->VoiceworkList->viewport()->grab().toImage();
  }
  QRect cellRect(int row, int column) const {
    ui::Listbox* list = p->VoiceworkList;
    return list->visualRect(list->model()->index(row, column));
  }
  QColor at(int x, int y) const { return image.pixelColor(x, y); }

  QImage image;
};

TEST_F(IntrosOutrosListPainting, stripesColoursBadgesAndSeparators) {
  const bool dark = ui::isDarkAppearance();
  const QColor stripe = dark ? QColor(0x22, 0x22, 0x22) : QColor(0xF3, 0xF6, 0xFA);
  const QColor separator = dark ? QColor(0x66, 0x66, 0x66) : QColor(0xCF, 0xCF, 0xCF);
  const QColor badge =
      dark ? p->VoiceworkList->palette().color(QPalette::Text) : QColor(0x33, 0x33, 0x33);
  ASSERT_FALSE(image.isNull());
  // Row 0 striped (in the empty Ramp cell's left), row 1 in its label colour, row 3 not.
  const QRect ramp0 = cellRect(0, 0);
  EXPECT_EQ(at(ramp0.left() + 2, ramp0.center().y()), stripe);
  const QRect ramp1 = cellRect(1, 0);
  EXPECT_EQ(at(ramp1.left() + 2, ramp1.center().y()), QColor(0x94, 0xC7, 0xFE));
  const QRect ramp3 = cellRect(3, 0);
  EXPECT_NE(at(ramp3.left() + 2, ramp3.center().y()), stripe);
  // Separators at each column's right edge, over the label colour too.
  for (int column : {0, 2, 6}) {
    EXPECT_EQ(at(cellRect(3, column).right(), cellRect(3, column).center().y()), separator)
        << column;
    EXPECT_EQ(at(cellRect(1, column).right(), cellRect(1, column).center().y()), separator)
        << column;
  }
  // The badges: 16 wide for "2", 20 wide for "10"; none where the cell has no tag.
  const QRect artist = cellRect(0, 3);
  EXPECT_EQ(at(artist.left() + 1, artist.top() + 9), badge);
  EXPECT_EQ(at(artist.left() + 14, artist.top() + 9), badge);
  EXPECT_NE(at(artist.left() + 18, artist.top() + 9), badge);
  const QRect album = cellRect(2, 4);
  EXPECT_EQ(at(album.left() + 18, album.top() + 9), badge);
  const QRect plain = cellRect(1, 3);
  EXPECT_NE(at(plain.left() + 1, plain.top() + 9), badge);
  EXPECT_TRUE(p->VoiceworkList->model()->index(0, 3).data(VoiceworkListModel::kBoldRole).toBool());
  EXPECT_FALSE(p->VoiceworkList->model()->index(0, 4).data(VoiceworkListModel::kBoldRole).toBool());
  // Below the last row: row 4 striped, row 5 not, both with separators.
  const int below = cellRect(3, 0).bottom() + 1;
  ASSERT_LT(below + 36, image.height());
  EXPECT_EQ(at(2, below + 9), stripe);
  EXPECT_NE(at(2, below + 18 + 9), stripe);
  EXPECT_EQ(at(cellRect(3, 1).right(), below + 18 + 9), separator);
  EXPECT_TRUE(grabScreen(h.root(), "page-5-intros-outros-rows.png"));

  // The texts of a plain row: the ramp and the length stand right in their cells, the five
  // key cells' texts start past the badge's place.
  const PaintedTexts::Texts painted = PaintedTexts::of(p->VoiceworkList->viewport());
  const QStringList texts = {"0.0", "3:00.0", "Nina - Blue", "Nina", "Blue", "Jazz", "1961"};
  for (int column = 0; column < texts.size(); ++column) {
    SCOPED_TRACE(column);
    const QRect cell = cellRect(3, column);
    std::vector<qreal> starts;
    for (const PaintedTexts::Text& t : painted.all)
      if (cell.contains(t.at.toPoint()) && t.text == texts[column]) starts.push_back(t.at.x());
    ASSERT_EQ(starts.size(), 1u);
    if (column <= 1)
      EXPECT_GT(starts[0] - cell.left(), cell.width() / 3.0);
    else
      EXPECT_EQ(qRound(starts[0]) - cell.left(), VoiceworkListDelegate::kKeyTextX);
  }
}

// A refill paints the new rows once the events after it have been served, refill after
// refill: the list never stays unpainted.
TEST_F(IntrosOutrosPageTest, aRefilledListPaintsItsNewRowsOnceEventsAreServed) {
  h.showPage(5);
  h.show();
  QWidget* rows = p->VoiceworkList->viewport();
  PaintCount paints;
  rows->installEventFilter(&paints);
  for (const QString title : {"Nina - Blue", "Tom - Red"}) {
    SCOPED_TRACE(title.toStdString());
    const int before = paints.paints;
    showVoiceworkRows(*p, {QStringList{"0.0", "3:00.0", title}});
    QDeadlineTimer deadline(10000);
    while (paints.paints == before && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GT(paints.paints, before);
    EXPECT_TRUE(rows->updatesEnabled());
  }

  // Cells changed in many rows, as a scan marks them: the rows in sight are painted anew.
  std::vector<QStringList> many(300, QStringList{"0.0", "3:00.0", "Nina - Blue"});
  showVoiceworkRows(*p, many);
  QDeadlineTimer shown(10000);
  while (!rows->updatesEnabled() && !shown.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
  for (const auto& [first, last] : {std::pair{0, 299}, std::pair{10, 299}, std::pair{0, 5}}) {
    const int before = paints.paints;
    p->ListCellsChanged(first, last);
    QDeadlineTimer deadline(10000);
    while (paints.paints == before && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GT(paints.paints, before) << first << "-" << last;
  }
  rows->removeEventFilter(&paints);
}

// The pointer is the arrow below the headings' band and when it leaves the list.
TEST_F(IntrosOutrosPageTest, setsTheArrowPointerBelowTheHeadingsAndOnLeaving) {
  h.showPage(5);
  h.show();
  QWidget* window = p->VoiceworkList->window();
  window->setCursor(Qt::IBeamCursor);
  p->VoiceworkList_MouseMove(10, 25);
  EXPECT_EQ(window->cursor().shape(), Qt::IBeamCursor);
  p->VoiceworkList_MouseMove(10, 26);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  window->setCursor(Qt::IBeamCursor);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(p->VoiceworkList, &leave);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
