/*
 * Checks the podcasts page as it stands after being built, before a channel is shown: where each
 * control lies, its state, font, texts and rows, and how the lists, the slider and the player
 * buttons are set up. The table from PodcastControls() is the common yardstick. control() finds a
 * widget by name, while membersOf() gives the pointer the page itself holds, and the tests compare
 * the two or look up what they need through either. Checks that depend on the layout of a tab
 * bring that tab up first. The last test builds pages of its own with no pictures to load.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "podcasts/ui/PodcastsPageFixture.h"
#include "ui/controls/Controls.h"
#include "ui/resources/Pictures.h"

namespace {

// Each control of the page by name, as the page holds it.
std::map<std::string, QWidget*> membersOf(const PodcastsPage& p) {
  // Kept by hand, with one entry for each row of PodcastControls(). A new control has to be added
  // to both: membersAreTheNamedControls compares their sizes, and the place test looks names up
  // here. The key must match the control's name letter by letter, including the capital C in
  // "PodCastDownloadProgressBar".
  return {
      {"PodcastListbox", p.PodcastListbox},
      {"NewPodcastButton", p.NewPodcastButton},
      {"DeletePodcastButton", p.DeletePodcastButton},
      {"PodcastTabPanel", p.PodcastTabPanel},
      {"PodcastDownloadLabel", p.PodcastDownloadLabel},
      {"PodCastDownloadProgressBar", p.PodCastDownloadProgressBar},
      {"PodcastURLLabel", p.PodcastURLLabel},
      {"PodcastURLField", p.PodcastURLField},
      {"PodcastURLGetButton", p.PodcastURLGetButton},
      {"PodcastLinkLabel", p.PodcastLinkLabel},
      {"PodcastLinkField", p.PodcastLinkField},
      {"PodcastLinkButton", p.PodcastLinkButton},
      {"PodcastTitleLabel", p.PodcastTitleLabel},
      {"PodcastTitleField", p.PodcastTitleField},
      {"PodcastSummaryLabel", p.PodcastSummaryLabel},
      {"PodcastDescriptionField", p.PodcastDescriptionField},
      {"PodcastArtCanvas", p.PodcastArtCanvas},
      {"PodcastCheckEveryLabel", p.PodcastCheckEveryLabel},
      {"PodcastCheckEveryMenu", p.PodcastCheckEveryMenu},
      {"Label34", p.Label34},
      {"Label37", p.Label37},
      {"PodcastLastCheckedLabel", p.PodcastLastCheckedLabel},
      {"PodcastLatestDownloadStatic", p.PodcastLatestDownloadStatic},
      {"PodcastLatestDownloadLabel", p.PodcastLatestDownloadLabel},
      {"PodcastLastDownloadedLabel", p.PodcastLastDownloadedLabel},
      {"PodcastKeepDownloadsMenu", p.PodcastKeepDownloadsMenu},
      {"PodcastKeepDownloadsLabel", p.PodcastKeepDownloadsLabel},
      {"PodcastSelectedEpisodeStatic", p.PodcastSelectedEpisodeStatic},
      {"PodcastSelectedEpisodeCanvas", p.PodcastSelectedEpisodeCanvas},
      {"PodcastTrackPrepStatic", p.PodcastTrackPrepStatic},
      {"PodcastTrackPrepMenu", p.PodcastTrackPrepMenu},
      {"PodcastKeepDownloadsLabel1", p.PodcastKeepDownloadsLabel1},
      {"PodcastLimitEpisodesMenu", p.PodcastLimitEpisodesMenu},
      {"PodcastReverseCheckbox", p.PodcastReverseCheckbox},
      {"Separator5", p.Separator5},
      {"PodcastSelectLabel", p.PodcastSelectLabel},
      {"PodcastSelectOrderMenu", p.PodcastSelectOrderMenu},
      {"PodcastSelectDurationLabel", p.PodcastSelectDurationLabel},
      {"PodcastSelectDurationMenu", p.PodcastSelectDurationMenu},
      {"PodcastSelectDurationField", p.PodcastSelectDurationField},
      {"PodcastSelectPlaycountLabel", p.PodcastSelectPlaycountLabel},
      {"PodcastSelectPlaysMenu", p.PodcastSelectPlaysMenu},
      {"PodcastHelpLabel", p.PodcastHelpLabel},
      {"PodcastSelectTitleLabel", p.PodcastSelectTitleLabel},
      {"PodcastSelectTitleMenu", p.PodcastSelectTitleMenu},
      {"PodcastSelectTitleField", p.PodcastSelectTitleField},
      {"PodcastEpisodeListbox", p.PodcastEpisodeListbox},
      {"PodcastCueButton", p.PodcastCueButton},
      {"PodcastPlayButton", p.PodcastPlayButton},
      {"PodcastElapsedLabel", p.PodcastElapsedLabel},
      {"PodcastPlayerSlider", p.PodcastPlayerSlider},
      {"PodcastPlayerNotice", p.PodcastPlayerNotice},
      {"PodcastRemainingLabel", p.PodcastRemainingLabel},
      {"PodcastEpisodeDescField", p.PodcastEpisodeDescField},
      {"PodcastXMLField", p.PodcastXMLField},
  };
}

}  // namespace

TEST_F(PodcastsPageTest, hasEveryControlByNameWithItsKindContainerAndPlace) {
  // The controls whose caption is wider than their box at the design size, or fills it
  // to the pixel, with the edge they keep: right-aligned labels their right edge, others
  // their left. Every other control lies exactly at its design rect.
  using page_checks::Edge;
  // A control that is not listed here must match its design rect exactly, so a caption that
  // outgrows its box in a new wording needs an entry with the edge that stays put.
  const page_checks::Widened mayGrow = {
      {"Label34", Edge::Left},
      {"PodcastLatestDownloadStatic", Edge::Right},
      {"PodcastKeepDownloadsLabel", Edge::Left},
      {"PodcastSelectedEpisodeStatic", Edge::Right},
      {"PodcastTrackPrepStatic", Edge::Right},
      {"PodcastReverseCheckbox", Edge::Left},
      {"PodcastSelectDurationLabel", Edge::Left},
  };
  const auto members = membersOf(*page_);
  std::vector<page_checks::Control> rows;
  for (const PodcastControl& c : PodcastControls()) {
    // The expected container depends on the table: kOnPage means the page of the main window, any
    // other value is the index of the tab whose widget holds the control.
    const QWidget* container = c.tab == kOnPage
                                   ? harness_->page(static_cast<int>(ui::Page::Podcasts))
                                   : page_->PodcastTabPanel->widget(c.tab);
    // at() throws for a name that membersOf() lacks, so a gap in that map ends the test here
    // instead of passing a null widget on.
    rows.push_back({c.name, members.at(c.name), page_checks::kindNamed(c.kind), container});
  }
  page_checks::expectControls(harness_->root(), rows);
  // No tab has a negative index, so the first control that lies on a tab brings its tab up. After
  // that the tab changes when the table moves on to another one, and controls directly on the page
  // leave it as it is. A tab that has not been shown may not have its layout yet, and its rects
  // would mean nothing.
  int shownTab = -2;
  for (const PodcastControl& c : PodcastControls()) {
    if (c.tab != shownTab && c.tab != kOnPage) showTab(shownTab = c.tab);
    page_checks::expectAtDesignRect(control(c.name), mayGrow, page_checks::Growth::May, c.rect);
  }
}

TEST_F(PodcastsPageTest, membersAreTheNamedControls) {
  const auto members = membersOf(*page_);
  // The loop below walks through the table and would not notice an extra entry in the map; the
  // equal sizes rule that out.
  ASSERT_EQ(members.size(), PodcastControls().size());
  for (const PodcastControl& c : PodcastControls()) {
    SCOPED_TRACE(c.name);
    const auto member = members.find(c.name);
    ASSERT_NE(member, members.end());
    ASSERT_NE(member->second, nullptr);
    // The widget found by name and the one the member points to must be the same object. Two
    // widgets with one name, or a member set to the wrong control, would fail here.
    EXPECT_EQ(control(c.name), member->second);
  }
}

// Enabled and shown states, and the text size: the standard 13 px everywhere but on the
// lines drawn at 11 px (controls without text keep the window's default).
TEST_F(PodcastsPageTest, startsWithTheChannelsControlsDisabledInTheirTextSizes) {
  // The sets name the exceptions. A control in none of them must be enabled, shown and drawn at 13
  // pixels, so a new control needs an entry just where it departs from that. The disabled ones are
  // those that need a selected channel or a loaded episode; the button for a new podcast stays
  // enabled, as it needs neither.
  const std::set<std::string> disabled = {
      "DeletePodcastButton",    "PodcastURLField",           "PodcastURLGetButton",
      "PodcastLinkButton",      "PodcastCheckEveryMenu",     "PodcastKeepDownloadsMenu",
      "PodcastTrackPrepMenu",   "PodcastLimitEpisodesMenu",  "PodcastReverseCheckbox",
      "PodcastSelectOrderMenu", "PodcastSelectDurationMenu", "PodcastSelectDurationField",
      "PodcastSelectPlaysMenu", "PodcastSelectTitleMenu",    "PodcastSelectTitleField",
      "PodcastCueButton",       "PodcastPlayButton",         "PodcastPlayerSlider"};
  const std::set<std::string> hidden = {"PodcastDownloadLabel", "PodCastDownloadProgressBar",
                                        "PodcastPlayerNotice"};
  const std::set<std::string> small = {"PodcastDownloadLabel",
                                       "Label37",
                                       "PodcastLastCheckedLabel",
                                       "PodcastLastDownloadedLabel",
                                       "PodcastKeepDownloadsLabel1",
                                       "PodcastLimitEpisodesMenu",
                                       "PodcastReverseCheckbox",
                                       "PodcastSelectLabel",
                                       "PodcastSelectOrderMenu",
                                       "PodcastSelectDurationLabel",
                                       "PodcastSelectDurationMenu",
                                       "PodcastSelectDurationField",
                                       "PodcastSelectPlaycountLabel",
                                       "PodcastSelectPlaysMenu",
                                       "PodcastHelpLabel",
                                       "PodcastSelectTitleLabel",
                                       "PodcastSelectTitleMenu",
                                       "PodcastSelectTitleField",
                                       "PodcastElapsedLabel",
                                       "PodcastRemainingLabel",
                                       "PodcastPlayerNotice",
                                       "PodcastEpisodeDescField",
                                       "PodcastXMLField"};
  const std::set<std::string> textless = {"PodcastTabPanel",   "PodCastDownloadProgressBar",
                                          "Separator5",        "PodcastCueButton",
                                          "PodcastPlayButton", "PodcastPlayerSlider"};
  for (const PodcastControl& c : PodcastControls()) {
    SCOPED_TRACE(c.name);
    QWidget* w = control(c.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->isEnabled(), !disabled.count(c.name));
    // isHidden() tells whether the control itself was hidden. Controls on the two tabs at the back
    // are not visible at this point, but they do not count as hidden, which lets one loop check
    // the three tabs without switching.
    EXPECT_EQ(w->isHidden(), hidden.count(c.name) == 1);
    EXPECT_TRUE(w->toolTip().isEmpty());
    if (!textless.count(c.name)) {
      EXPECT_EQ(w->font().pixelSize(), small.count(c.name) ? 11 : 13);
    }
  }
  // The size check above says nothing about weight, so the bold "+" and "-" are checked here, with
  // a plain label for contrast.
  EXPECT_TRUE(page_->NewPodcastButton->font().bold());
  EXPECT_TRUE(page_->DeletePodcastButton->font().bold());
  EXPECT_FALSE(page_->PodcastURLLabel->font().bold());
}

TEST_F(PodcastsPageTest, menusHaveTheirRowsAndNoRowChosen) {
  // The order counts as much as the wording, since a chosen row is turned into a stored value: row
  // 3 of the first menu means 60 minutes. The Track Prep menu has no rows on a fresh page, because
  // they arrive later through setTrackPrepPresetRows.
  const std::vector<std::pair<const char*, QStringList>> menus = {
      {"PodcastCheckEveryMenu",
       {"5 minutes", "15 minutes", "30 minutes", "1 hour", "6 hours", "12 hour", "1 day"}},
      {"PodcastKeepDownloadsMenu", {"Archive", "Delete"}},
      {"PodcastTrackPrepMenu", {}},
      {"PodcastLimitEpisodesMenu",
       {"1 episode", "2 episodes", "5 episodes", "10 episodes", "15 episodes", "25 episodes",
        "50 episodes", "All episodes"}},
      {"PodcastSelectOrderMenu", {"First", "Last"}},
      {"PodcastSelectDurationMenu", {"greater than", "less than"}},
      {"PodcastSelectPlaysMenu", {"any", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"PodcastSelectTitleMenu", {"contains", "doesn't contain"}},
  };
  for (const auto& [name, rows] : menus) {
    SCOPED_TRACE(name);
    auto* menu = control<ui::PopupMenu>(name);
    ASSERT_NE(menu, nullptr);
    QStringList shown;
    for (int r = 0; r < menu->listCount(); ++r) shown << menu->rowText(r);
    EXPECT_EQ(shown, rows);
    // Qt's combo box moves to row 0 when it receives its first item, so a menu with rows that
    // shows none does not come about by itself. Without it, a page with no channel would seem to
    // hold settings such as "5 minutes".
    EXPECT_EQ(menu->listIndex(), -1);
    EXPECT_TRUE(menu->currentText().isEmpty());
  }
}

TEST_F(PodcastsPageTest, labelsShowTheirTextsAligned) {
  // The two flags stand for right alignment and for word wrap. A false in the first says just that
  // the label is not right-aligned.
  struct Row {
    const char* name;
    QString text;
    bool right;
    bool wrapped;
  };
  const std::vector<Row> labels = {
      {"PodcastDownloadLabel", "", true, false},
      {"PodcastURLLabel", "URL:", true, false},
      {"PodcastLinkLabel", "Link:", true, false},
      {"PodcastTitleLabel", "Title:", true, false},
      {"PodcastSummaryLabel", "Summary:", true, false},
      {"PodcastCheckEveryLabel", "Check every:", true, false},
      {"Label34", "and download newest", false, false},
      {"Label37",
       "The top episode, any new episodes found on update check and any episodes selected on "
       "select criteria are automatically downloaded.",
       true, true},
      {"PodcastLastCheckedLabel", "Last checked:", false, false},
      {"PodcastLatestDownloadStatic", "Latest Download:", true, false},
      {"PodcastLatestDownloadLabel", "", false, false},
      {"PodcastLastDownloadedLabel", "", false, false},
      {"PodcastKeepDownloadsLabel", "episode audio files no longer published in feed", false,
       false},
      {"PodcastSelectedEpisodeStatic", "Selected Episode:", true, false},
      {"PodcastTrackPrepStatic", "Track Prep Preset:", true, false},
      {"PodcastKeepDownloadsLabel1", "Limit:", false, false},
      {"PodcastSelectLabel", "Select:", false, false},
      {"PodcastSelectDurationLabel", "with duration", false, false},
      {"PodcastSelectPlaycountLabel", "and plays less than", false, false},
      {"PodcastHelpLabel", "The podcast command uses the episode highlighted in green", false,
       true},
      {"PodcastSelectTitleLabel", "and title", false, false},
      {"PodcastElapsedLabel", "0:00:00", true, false},
      {"PodcastRemainingLabel", "0:00:00", true, false},
  };
  for (const Row& row : labels) {
    SCOPED_TRACE(row.name);
    auto* label = control<QLabel>(row.name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), row.text);
    // Some labels show text that comes from a feed, such as the title of the latest download. Left
    // to detect the format, Qt would draw a title containing tags as rich text; plain text shows
    // the characters as they are.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The alignment also carries a vertical part, so the right flag is masked out instead of
    // comparing the whole value.
    EXPECT_EQ(bool(label->alignment() & Qt::AlignRight), row.right);
    EXPECT_EQ(label->wordWrap(), row.wrapped);
  }
}

TEST_F(PodcastsPageTest, fieldsAndTextAreasStartEmptyWithTheirSettings) {
  // 32767 is the length limit a Qt line edit has by default, so those fields are in effect left
  // unlimited. The duration field takes six characters, just enough for its longest tidy value,
  // "495:00". Link and Title are read-only because their text comes from the channel and is not
  // typed here.
  struct Row {
    const char* name;
    QString placeholder;
    bool readOnly;
    int maxLength;
  };
  const std::vector<Row> fields = {
      {"PodcastURLField", "https:// or http://", false, 32767},
      {"PodcastLinkField", "", true, 32767},
      {"PodcastTitleField", "", true, 32767},
      {"PodcastSelectDurationField", "mm:ss", false, 6},
      {"PodcastSelectTitleField", "", false, 32767},
  };
  for (const Row& row : fields) {
    SCOPED_TRACE(row.name);
    auto* field = control<ui::TextField>(row.name);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->placeholderText(), row.placeholder);
    EXPECT_EQ(field->isReadOnly(), row.readOnly);
    EXPECT_EQ(field->maxLength(), row.maxLength);
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
  }
  for (const char* name :
       {"PodcastDescriptionField", "PodcastEpisodeDescField", "PodcastXMLField"}) {
    SCOPED_TRACE(name);
    auto* area = control<ui::TextArea>(name);
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->toPlainText().isEmpty());
    EXPECT_TRUE(area->isReadOnly());
    // Lines wrap at the width of the area, so nothing runs out to the right and the horizontal bar
    // can stay off. Without the wrapping, long lines would be cut off with no way to scroll to
    // them.
    EXPECT_EQ(area->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  }
  // The feed's text takes the system's fixed-pitch font at 11 pixels, the summary the
  // page's standard font. The fonts are compared as set: which face a family resolves to
  // depends on the fonts a machine has.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  EXPECT_EQ(page_->PodcastXMLField->font().family(), fixed.family());
  EXPECT_EQ(page_->PodcastXMLField->font().pixelSize(), 11);
  EXPECT_EQ(page_->PodcastDescriptionField->font().family(), ui::standardFont().family());
  EXPECT_EQ(page_->PodcastDescriptionField->font().pixelSize(), ui::standardFont().pixelSize());
}

TEST_F(PodcastsPageTest, selectDurationFieldTakesAtMostSixCharacters) {
  auto* field = page_->PodcastSelectDurationField;
  // Without a channel the field is disabled, so it is enabled by hand to stand as it does when in
  // use.
  field->setEnabled(true);
  field->setFocus();
  // insert() puts the text in without key presses, so the filter for typed keys plays no part and
  // the length limit is tested alone. Of the eight characters the first six stay.
  field->insert(QStringLiteral("1234:567"));
  EXPECT_EQ(field->text(), QStringLiteral("1234:5"));
}

TEST_F(PodcastsPageTest, listsHaveTheirColumnsAndNoRows) {
  ui::Listbox* channels = page_->PodcastListbox;
  EXPECT_EQ(channels->listCount(), 0);
  EXPECT_EQ(channels->columnCount(), 1);
  EXPECT_FALSE(channels->isHeaderHidden());
  EXPECT_EQ(channels->items()->headerData(0, Qt::Horizontal).toString(), "Podcast");
  EXPECT_EQ(channels->rowHeight(), 24);
  EXPECT_EQ(channels->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(channels->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(channels->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  // Rows can be dragged to a new place within the list, but not to or from other widgets.
  EXPECT_EQ(channels->dragDropMode(), QAbstractItemView::InternalMove);
  EXPECT_NE(channels->frameShape(), QFrame::NoFrame);

  // The width of the first column is derived from the list's viewport, which has its real size
  // once the tab has been shown.
  showTab(PodcastsPage::EpisodesTab);
  ui::Listbox* episodes = page_->PodcastEpisodeListbox;
  EXPECT_EQ(episodes->listCount(), 0);
  // Asserted, because the loops below read seven headings and widths by column number.
  ASSERT_EQ(episodes->columnCount(), 7);
  const QStringList headings = {"Episode", "Size", "Date", "Length", "Plays", "Last Played", ""};
  for (int c = 0; c < 7; ++c)
    EXPECT_EQ(episodes->items()->headerData(c, Qt::Horizontal).toString(), headings[c]) << c;
  EXPECT_FALSE(episodes->isHeaderHidden());
  EXPECT_EQ(episodes->rowHeight(), 24);
  EXPECT_EQ(episodes->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(episodes->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(episodes->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  // Fixed means that neither the user nor Qt's own stretching changes a width. The list has to set
  // the first column itself whenever its size changes, as checked at the end.
  for (int c = 0; c < 7; ++c)
    EXPECT_EQ(episodes->header()->sectionResizeMode(c), QHeaderView::Fixed) << c;
  // Fixed widths on the right, the Episode column takes the rest, the seventh never shows.
  const std::vector<int> widths = {65, 100, 75, 50, 150};
  int fixed = 0;
  for (int c = 1; c <= 5; ++c) {
    EXPECT_EQ(episodes->columnWidth(c), widths[c - 1]) << c;
    fixed += widths[c - 1];
  }
  EXPECT_EQ(episodes->columnWidth(0), episodes->viewport()->width() - fixed);
  EXPECT_TRUE(episodes->isColumnHidden(6));
  // The growth must go to the title column, so the same sum still holds with the wider viewport,
  // and the seventh column must not come back when the widths are set anew.
  harness_->grow(300, 200);
  EXPECT_EQ(episodes->columnWidth(0), episodes->viewport()->width() - fixed);
  EXPECT_TRUE(episodes->isColumnHidden(6));
}

// The list reorders its rows by dragging; no row takes a drop, so a row dropped on
// another lands beside it, never as its child.
TEST_F(PodcastsPageTest, aChannelRowDraggedOntoAnotherStaysATopLevelRow) {
  ui::Listbox* channels = page_->PodcastListbox;
  for (const char* name : {"Morning Talk", "Evening News", "Weekend Mix"})
    channels->addRow({QString::fromLatin1(name)});
  EXPECT_TRUE(channels->dragEnabled());
  EXPECT_EQ(channels->dragDropMode(), QAbstractItemView::InternalMove);
  const QStandardItemModel* model = channels->items();
  // The invalid index stands for the list itself. It has to accept drops, or a row could not be
  // let go between two others and the order could not be changed at all.
  EXPECT_TRUE(model->flags(QModelIndex()).testFlag(Qt::ItemIsDropEnabled));
  for (int r = 0; r < channels->listCount(); ++r) {
    SCOPED_TRACE(r);
    const Qt::ItemFlags flags = model->flags(model->index(r, 0));
    EXPECT_TRUE(flags.testFlag(Qt::ItemIsDragEnabled));
    // Refusing drops on a row is what keeps it from gaining children. The flags are checked
    // instead of a real drag, because Qt's view decides by them where a row may land.
    EXPECT_FALSE(flags.testFlag(Qt::ItemIsDropEnabled));
  }
}

TEST_F(PodcastsPageTest, tabPanelShowsSettingsFirstWithLargerCaptions) {
  QTabWidget* tabs = page_->PodcastTabPanel;
  // The order of the tabs is part of the contract: PodcastControls() names a control's tab by this
  // index.
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), "Settings");
  EXPECT_EQ(tabs->tabText(1), "Episodes");
  EXPECT_EQ(tabs->tabText(2), "Feed XML");
  EXPECT_EQ(tabs->currentIndex(), 0);
  // Qt passes a widget's font on to its children, so the 11 pixels of the tab widget would reach
  // the tab bar too. The bar needs a font of its own to keep its captions at 13.
  EXPECT_EQ(tabs->tabBar()->font().pixelSize(), 13);
  EXPECT_EQ(tabs->font().pixelSize(), 11);
}

TEST_F(PodcastsPageTest, buttonsHaveTheirCaptionsPicturesAndNoFocus) {
  for (ui::BevelButton* b : {page_->NewPodcastButton, page_->DeletePodcastButton,
                             page_->PodcastCueButton, page_->PodcastPlayButton}) {
    SCOPED_TRACE(b->objectName());
    EXPECT_EQ(b->kind(), ui::BevelButton::Push);
    // A press on a button without focus leaves the keyboard in the field being edited. For the
    // duration field this matters, since losing the focus makes it store its text.
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  }
  EXPECT_EQ(page_->NewPodcastButton->text(), "+");
  EXPECT_EQ(page_->DeletePodcastButton->text(), "-");
  for (ui::BevelButton* b : {page_->PodcastCueButton, page_->PodcastPlayButton}) {
    SCOPED_TRACE(b->objectName());
    // The picture is the whole face of these two buttons, so a missing icon would leave them
    // blank; a caption, if one were set, would not be drawn in the icon-only style.
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
  }
  EXPECT_EQ(page_->PodcastURLGetButton->text(), "Get");
  EXPECT_EQ(page_->PodcastLinkButton->text(), "Visit");
  EXPECT_EQ(page_->PodcastReverseCheckbox->text(), "Reverse");
  EXPECT_FALSE(page_->PodcastReverseCheckbox->isChecked());
}

TEST_F(PodcastsPageTest, playerKeepsItsActiveLookInAnInactiveWindow) {
  const std::vector<QWidget*> player = {page_->PodcastEpisodeListbox, page_->PodcastCueButton,
                                        page_->PodcastPlayButton};
  // Run before and after the change of colours. It compares the two groups of each widget's own
  // palette, so it holds for any colours and needs no fixed values.
  auto expectActiveLook = [&] {
    for (QWidget* w : player) {
      SCOPED_TRACE(w->objectName());
      for (auto role : {QPalette::Highlight, QPalette::HighlightedText, QPalette::Button,
                        QPalette::ButtonText, QPalette::Base, QPalette::Text})
        EXPECT_EQ(w->palette().color(QPalette::Inactive, role),
                  w->palette().color(QPalette::Active, role));
    }
  };
  expectActiveLook();
  // Colours that change around them (a dark desktop) are followed, the inactive ones too.
  QPalette dark = harness_->root()->palette();
  // The active and inactive highlights are made different on purpose. With equal colours, a
  // control that simply inherits both would look the same as one that copies its active colours
  // over.
  dark.setColor(QPalette::Active, QPalette::Highlight, QColor(0x80, 0x10, 0x10));
  dark.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x40, 0x40, 0x40));
  // Set without naming a group, which gives the active, inactive and disabled groups the same
  // colour.
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  harness_->root()->setPalette(dark);
  QApplication::processEvents();
  expectActiveLook();
  for (QWidget* w : player) {
    // The inactive highlight must be the red given for the active group and not the grey that was
    // set for the inactive one. This shows that the copy was made again after the change, and not
    // just once when the page was built.
    EXPECT_EQ(w->palette().color(QPalette::Inactive, QPalette::Highlight),
              QColor(0x80, 0x10, 0x10));
    EXPECT_EQ(w->palette().color(QPalette::Inactive, QPalette::Base), QColor(0x20, 0x20, 0x20));
  }
  // Other controls keep the inactive colours they inherit.
  EXPECT_EQ(page_->PodcastListbox->palette().color(QPalette::Inactive, QPalette::Highlight),
            QColor(0x40, 0x40, 0x40));
}

TEST_F(PodcastsPageTest, canvasesAreTransparentAndTakeNoFocus) {
  for (ui::Canvas* c : {page_->PodcastArtCanvas, page_->PodcastSelectedEpisodeCanvas}) {
    SCOPED_TRACE(c->objectName());
    // A canvas that fills its own background would cover what lies behind it; the null backdrop
    // means that there is no picture to draw yet.
    EXPECT_FALSE(c->autoFillBackground());
    EXPECT_EQ(c->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(c->backdrop().isNull());
  }
}

TEST_F(PodcastsPageTest, progressBarCountsToTwoHundredWithoutText) {
  QProgressBar* bar = page_->PodCastDownloadProgressBar;
  EXPECT_EQ(bar->minimum(), 0);
  // With 200 steps one step is half a percent, so a value of 100 stands for half.
  EXPECT_EQ(bar->maximum(), 200);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_FALSE(bar->isTextVisible());
}

TEST_F(PodcastsPageTest, playerSliderReportsItsValueOnlyWhenReleased) {
  QSlider* slider = page_->PodcastPlayerSlider;
  EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  EXPECT_EQ(slider->minimum(), 0);
  // The player's place is mapped onto these 500 steps, whatever the length: in a file of 3000
  // seconds one step is 6 seconds. Changing the range changes that mapping too.
  EXPECT_EQ(slider->maximum(), 500);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(slider->singleStep(), 1);
  EXPECT_EQ(slider->pageStep(), 20);
  // Counts the signals from here on, so it has to be in place before the slider is moved.
  QSignalSpy changes(slider, &QSlider::valueChanged);
  // Marks the slider as held, as a mouse press does. Without tracking, Qt then moves the position
  // but leaves the value alone, so the stops at 120 and 250 are not reported and the value stays
  // 0.
  slider->setSliderDown(true);
  slider->setSliderPosition(120);
  slider->setSliderPosition(250);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(slider->value(), 0);
  // Letting go turns the last position into the value with a single signal. A drag therefore leads
  // to one seek, to where it ended, and not to one for each stop on the way.
  slider->setSliderDown(false);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.front().front().toInt(), 250);
}

// A picture that does not load leaves an empty one of the button's size, logged once.
TEST_F(PodcastsPageTest, missingPlayerPicturesAreEmptyAndLoggedOnce) {
  QTemporaryDir empty;
  // An empty folder makes each picture fail to load. The cache has to be dropped as well, or
  // pictures that earlier tests loaded would be served from it and nothing would be missing.
  Pictures::SetFolder(empty.path());
  Pictures::ResetCache();
  PageHarness other;
  auto* first = new PodcastsPage(other.page(static_cast<int>(ui::Page::Podcasts)));
  PageHarness third;
  // A second page asks for the same pictures again. Its misses must add nothing to the log, which
  // is what the counts of 1 at the end stand for.
  new PodcastsPage(third.page(static_cast<int>(ui::Page::Podcasts)));
  // The normal folder and a fresh cache are put back before the checks. The empty pictures kept in
  // the cache would otherwise be handed to the pages of later tests.
  Pictures::SetFolder(QString());
  Pictures::ResetCache();

  for (ui::BevelButton* b : {first->PodcastCueButton, first->PodcastPlayButton}) {
    SCOPED_TRACE(b->objectName());
    EXPECT_EQ(b->iconSize(), QSize(38, 29));
    // The substitute still has the full 38 by 29 pixels, so a button without its picture keeps its
    // size and layout.
    EXPECT_EQ(b->icon().pixmap(QSize(38, 29)).size(), QSize(38, 29));
  }
  const QString text = Logging::OnScreen().text();
  // The quotes are part of the search, so a longer name that merely contains this one is not
  // counted.
  EXPECT_EQ(text.count(QStringLiteral("\"cuedisbtn\"")), 1);
  EXPECT_EQ(text.count(QStringLiteral("\"playdisbtn\"")), 1);
}
