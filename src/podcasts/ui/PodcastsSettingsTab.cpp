// The "Settings" tab of the Podcasts page: the shown channel's card.
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "platform/Desktop.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/ui/PodcastsPage.h"
#include "podcasts/ui/PodcastsPageParts.h"
#include "store/TextValues.h"

// Builds the controls only; connectSettingsTab wires them afterwards. Qt's Tab key order follows
// creation order by default, so moving a block also moves its place in that order. The design
// rects share a right edge at 1032: the title field is 365 + 667, the buttons 952 + 80, the
// artwork 882 + 150.
void PodcastsPage::createSettingsTab(QWidget* tab) {
  using namespace ui;
  const Anchors stretch = ui::kLeftTopRight;
  const Anchors right = ui::kTopRight;

  PodcastURLLabel = label(tab, QStringLiteral("PodcastURLLabel"), QRect(229, 76, 114, 20),
                          QStringLiteral("URL:"), Size::Standard, true);
  PodcastURLField = place(new TextField(tab), QStringLiteral("PodcastURLField"),
                          QRect(365, 75, 568, 22), stretch);
  PodcastURLField->setFont(standardFont());
  PodcastURLField->setPlaceholderText(QStringLiteral("https:// or http://"));
  // Stays disabled until ShowChannel has a channel to put in it.
  PodcastURLField->setEnabled(false);
  PodcastURLGetButton = place(new QPushButton(tab), QStringLiteral("PodcastURLGetButton"),
                              QRect(952, 75, 80, 20), right);
  PodcastURLGetButton->setFont(standardFont());
  PodcastURLGetButton->setText(QStringLiteral("Get"));
  PodcastURLGetButton->setEnabled(false);

  PodcastLinkLabel = label(tab, QStringLiteral("PodcastLinkLabel"), QRect(241, 105, 102, 20),
                           QStringLiteral("Link:"), Size::Standard, true);
  PodcastLinkField = place(new TextField(tab), QStringLiteral("PodcastLinkField"),
                           QRect(365, 104, 568, 22), stretch);
  PodcastLinkField->setFont(standardFont());
  // The link comes from the channel, not from typing; read-only still lets the user select and
  // copy it.
  PodcastLinkField->setReadOnly(true);
  PodcastLinkButton = place(new QPushButton(tab), QStringLiteral("PodcastLinkButton"),
                            QRect(952, 105, 80, 20), right);
  PodcastLinkButton->setFont(standardFont());
  PodcastLinkButton->setText(QStringLiteral("Visit"));
  PodcastLinkButton->setEnabled(false);

  PodcastTitleLabel = label(tab, QStringLiteral("PodcastTitleLabel"), QRect(241, 134, 102, 20),
                            QStringLiteral("Title:"), Size::Standard, true);
  PodcastTitleField = place(new TextField(tab), QStringLiteral("PodcastTitleField"),
                            QRect(365, 133, 667, 22), stretch);
  PodcastTitleField->setFont(standardFont());
  PodcastTitleField->setReadOnly(true);

  PodcastSummaryLabel = label(tab, QStringLiteral("PodcastSummaryLabel"), QRect(241, 163, 102, 20),
                              QStringLiteral("Summary:"), Size::Standard, true);
  // The width of 509 is the one beside the artwork: it ends at 874, 8 short of the square at 882.
  // connectSettingsTab soon widens it through placeDescription, as no artwork shows yet.
  PodcastDescriptionField = place(new TextArea(tab), QStringLiteral("PodcastDescriptionField"),
                                  QRect(365, 162, 509, 150), stretch);
  PodcastDescriptionField->setFont(standardFont());
  PodcastDescriptionField->setReadOnly(true);
  PodcastDescriptionField->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The artwork paints over the page's background, beside the summary.
  PodcastArtCanvas =
      place(new Canvas(tab), QStringLiteral("PodcastArtCanvas"), QRect(882, 162, 150, 150), right);
  PodcastArtCanvas->setFont(standardFont());
  PodcastArtCanvas->setAutoFillBackground(false);
  // The canvas takes no input, so it is kept out of the Tab order and a click leaves the focus
  // where it was.
  PodcastArtCanvas->setFocusPolicy(Qt::NoFocus);

  PodcastCheckEveryLabel =
      label(tab, QStringLiteral("PodcastCheckEveryLabel"), QRect(251, 322, 102, 20),
            QStringLiteral("Check every:"), Size::Standard, true);
  // The rows are matched by position to kCheckEveryMinutes in PodcastsPageView.cpp: row 4, "6
  // hours", stands for 360. Adding or moving a row means changing that table and kOneHourRow with
  // it.
  PodcastCheckEveryMenu =
      menu(tab, QStringLiteral("PodcastCheckEveryMenu"), QRect(365, 324, 120, 20), Size::Standard,
           {QStringLiteral("5 minutes"), QStringLiteral("15 minutes"), QStringLiteral("30 minutes"),
            QStringLiteral("1 hour"), QStringLiteral("6 hours"), QStringLiteral("12 hour"),
            QStringLiteral("1 day")});
  Label34 = label(tab, QStringLiteral("Label34"), QRect(497, 322, 142, 20),
                  QStringLiteral("and download newest"), Size::Standard);
  Label37 = label(tab, QStringLiteral("Label37"), QRect(651, 320, 381, 31),
                  QStringLiteral("The top episode, any new episodes found on update check and "
                                 "any episodes selected on select criteria are automatically "
                                 "downloaded."),
                  Size::Small, true);
  Label37->setWordWrap(true);
  PodcastLastCheckedLabel =
      label(tab, QStringLiteral("PodcastLastCheckedLabel"), QRect(378, 348, 250, 20),
            QStringLiteral("Last checked:"), Size::Small);

  PodcastLatestDownloadStatic =
      label(tab, QStringLiteral("PodcastLatestDownloadStatic"), QRect(243, 382, 110, 20),
            QStringLiteral("Latest Download:"), Size::Standard, true);
  // Placed directly, not through label(), because label() takes no anchors and this line needs the
  // same ones as the long fields.
  PodcastLatestDownloadLabel = place(new QLabel(tab), QStringLiteral("PodcastLatestDownloadLabel"),
                                     QRect(365, 382, 667, 20), stretch);
  PodcastLatestDownloadLabel->setFont(standardFont());
  PodcastLastDownloadedLabel = label(tab, QStringLiteral("PodcastLastDownloadedLabel"),
                                     QRect(378, 405, 250, 20), QString(), Size::Small);

  // The row number is what the channel stores as KeepEpisodes, 0 for Archive and 1 for Delete, so
  // reordering the rows would change the meaning of stored settings.
  PodcastKeepDownloadsMenu =
      menu(tab, QStringLiteral("PodcastKeepDownloadsMenu"), QRect(365, 437, 120, 20),
           Size::Standard, {QStringLiteral("Archive"), QStringLiteral("Delete")});
  PodcastKeepDownloadsLabel =
      label(tab, QStringLiteral("PodcastKeepDownloadsLabel"), QRect(497, 435, 305, 20),
            QStringLiteral("episode audio files no longer published in feed"), Size::Standard);

  PodcastSelectedEpisodeStatic =
      label(tab, QStringLiteral("PodcastSelectedEpisodeStatic"), QRect(243, 472, 110, 20),
            QStringLiteral("Selected Episode:"), Size::Standard, true);
  PodcastSelectedEpisodeCanvas =
      place(new Canvas(tab), QStringLiteral("PodcastSelectedEpisodeCanvas"),
            QRect(365, 471, 667, 24), stretch);
  PodcastSelectedEpisodeCanvas->setFont(standardFont());
  PodcastSelectedEpisodeCanvas->setAutoFillBackground(false);
  PodcastSelectedEpisodeCanvas->setFocusPolicy(Qt::NoFocus);

  PodcastTrackPrepStatic =
      label(tab, QStringLiteral("PodcastTrackPrepStatic"), QRect(237, 514, 116, 20),
            QStringLiteral("Track Prep Preset:"), Size::Standard, true);
  // Its rows are the track-prep presets, filled once they are loaded.
  PodcastTrackPrepMenu = menu(tab, QStringLiteral("PodcastTrackPrepMenu"), QRect(365, 516, 120, 20),
                              Size::Standard, {});
}

// Needs the controls and PodcastTabPanel to exist already, as it uses them without a test.
void PodcastsPage::connectSettingsTab() {
  // Write-back runs on what the user does; the page's own fills store nothing.
  for (ui::PopupMenu* menu :
       {PodcastCheckEveryMenu, PodcastKeepDownloadsMenu, PodcastTrackPrepMenu})
    connect(menu, &QComboBox::activated, this, [] { PodcastModule::PodcastInterfaceChange(); });
  // textEdited comes from the user's editing and not from setText, so neither the page's fills nor
  // the trim inside the handler comes back through this connection.
  connect(PodcastURLField, &QLineEdit::textEdited, this, &PodcastsPage::PodcastURLField_TextChange);
  // The hook makes itself a child of the field and is deleted with it, so no pointer is kept. A
  // true result stops the key from reaching the field.
  new PodcastEventHook(PodcastURLField, [this](QEvent* event) {
    return event->type() == QEvent::KeyPress &&
           PodcastURLField_KeyDown(static_cast<QKeyEvent*>(event)->key());
  });
  connect(PodcastURLGetButton, &QPushButton::clicked, this,
          &PodcastsPage::PodcastURLGetButton_Action);
  connect(PodcastLinkButton, &QPushButton::clicked, this, &PodcastsPage::PodcastLinkButton_Action);
  PodcastArtCanvas->onPaint = [this](QPainter& g) { PodcastArtCanvas_Paint(g); };
  // No channel shows yet, so no artwork either.
  placeDescription(false);
  PodcastSelectedEpisodeCanvas->onPaint = [this](QPainter& g) {
    PodcastSelectedEpisodeCanvas_Paint(g);
  };
  // Every tab change calls this; fillFeedXml itself checks which tab is in front. Filling late
  // spares the work of setting a long feed text that nobody is looking at.
  connect(PodcastTabPanel, &QTabWidget::currentChanged, this, [this] { fillFeedXml(); });
}

// Strips blanks around the address while it is being edited or after a fill, so " abc " becomes
// "abc". PodcastInterfaceChange comes last, when the field already holds the trimmed text.
void PodcastsPage::PodcastURLField_TextChange() {
  const QString text = PodcastURLField->text();
  if (!text.isEmpty() && text.trimmed() != text) {
    const QSignalBlocker quiet(PodcastURLField);
    PodcastURLField->setText(text.trimmed());
  }
  // Asks the field again because `text` is still the untrimmed copy: a field of blanks only is
  // empty by now and must disable the button.
  PodcastURLGetButton->setEnabled(!PodcastURLField->text().isEmpty());
  PodcastModule::PodcastInterfaceChange();
}

// Return or Enter fetches the selected channel's feed, like the Get button. The key counts as
// taken even when no channel is selected; other keys go on to the field.
bool PodcastsPage::PodcastURLField_KeyDown(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  PodcastURLField->clearFocus();
  const int row = SelectedChannelRow();
  // A list row is used directly as an index into PodcastChannels, so both must keep the same
  // order. The bounds test covers no selection (-1) and a row beyond the channels.
  if (row >= 0 && row < int(PodcastModule::PodcastChannels.size())) {
    const PodcastChannel c = PodcastModule::PodcastChannels[size_t(row)];
    // Set before the call so that the flag is already in place when GetFeed runs.
    c->FirstURLGet = true;
    c->GetFeed(true);
  }
  return true;
}

void PodcastsPage::PodcastURLGetButton_Action() {
  try {
    const int row = SelectedChannelRow();
    if (row < 0 || row >= int(PodcastModule::PodcastChannels.size())) return;
    // Keeps a second click from asking again. The button comes back through SetGetButtonEnabled,
    // an edit of the address, or showing a channel that has one. It follows the row test, so a
    // click without a channel leaves the button as it was.
    PodcastURLGetButton->setEnabled(false);
    const PodcastChannel c = PodcastModule::PodcastChannels[size_t(row)];
    c->FirstURLGet = true;
    c->GetFeed(true);
  } catch (const std::exception& e) {
    // The exception ends here in the log, because Qt does not support exceptions passing out of a
    // handler into its event loop.
    PodcastModule::LogFailure(QStringLiteral("getting the feed"), e);
  }
}

void PodcastsPage::PodcastLinkButton_Action() {
  try {
    if (SelectedChannelRow() < 0) return;
    const QString link = PodcastLinkField->text();
    // Tested here as well as in ShowChannel, because SetLinkText can change the field without
    // updating the button.
    if (link.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) return;
    platform::Desktop::openUrl(link);
  } catch (const std::exception& e) {
    PodcastModule::LogFailure(QStringLiteral("opening the channel's link"), e);
  }
}

// Called from painting, so the decoded picture is kept per channel and decoded again only when the
// image bytes differ. A channel without an image gives a null picture and adds no entry.
QPixmap PodcastsPage::artworkPicture(const PodcastChannelClass& c) {
  if (c.image.isNull()) return {};
  Artwork& kept = artwork_[c.Serial];
  // A new entry has a null picture and so is decoded at once. Bytes that failed to decode also
  // leave it null, so they are tried again on the next call.
  if (kept.bytes != c.image.bytes || kept.picture.isNull()) {
    kept.bytes = c.image.bytes;
    // Dropping the former picture first means that a failed decode gives no picture instead of the
    // old artwork.
    kept.picture = QPixmap();
    kept.picture.loadFromData(c.image.bytes,
                              c.image.kind == PodcastArtwork::Kind::Jpeg ? "JPEG" : "PNG");
  }
  return kept.picture;
}

void PodcastsPage::placeDescription(bool besideArtwork) {
  // The artwork canvas calls this on each paint, so an unchanged state returns before touching the
  // layout. The initial -1 equals neither 0 nor 1, which lets the first call through.
  if (descriptionBeside_ == int(besideArtwork)) return;
  descriptionBeside_ = int(besideArtwork);
  // In design units: the title field's width, less the square and its gap.
  constexpr int kTitleWidth = 667;
  // The square's 150 and a gap of 8: 667 - 158 = 509.
  constexpr int kArtworkRoom = 158;
  auto* layout = dynamic_cast<ui::AnchorLayout*>(PodcastDescriptionField->parentWidget()->layout());
  if (!layout) return;
  layout->setDesignRect(
      PodcastDescriptionField,
      QRect(365, 162, besideArtwork ? kTitleWidth - kArtworkRoom : kTitleWidth, 150));
}

// Painting also settles the description's width, so code that changes the artwork only has to
// request a repaint of this canvas.
void PodcastsPage::PodcastArtCanvas_Paint(QPainter& g) {
  const int row = PodcastListbox->listIndex();
  const auto& channels = PodcastModule::PodcastChannels;
  const QPixmap picture =
      row >= 0 && row < int(channels.size()) ? artworkPicture(*channels[size_t(row)]) : QPixmap();
  placeDescription(!picture.isNull());
  // Without artwork the square stays clear: the page's background shows.
  if (picture.isNull()) return;
  // The picture is scaled to fill the square, whatever its own size or proportions.
  g.drawPixmap(QRect(0, 0, 150, 150), picture);
}

// Draws the selected episode's number and title as light text on a green rounded bar, or nothing
// when no channel or episode is selected. Number 12 with the title "News" reads "12. News".
void PodcastsPage::PodcastSelectedEpisodeCanvas_Paint(QPainter& g) {
  const PodcastChannel c = PodcastModule::SelectedPodcast;
  if (!c || !c->SelectedEpisode) return;
  const PodcastEpisodeClass& e = *c->SelectedEpisode;
  const QString text =
      store::formatNumber(double(e.idx), QStringLiteral("#,###")) + QStringLiteral(". ") + e.title;
  // Measured in the painter's own font, the one drawText uses below, so the bar fits the text.
  const int w = QFontMetrics(g.font()).horizontalAdvance(text);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(QColor(0x00, 0x88, 0x00));
  // The bar is 5 wider than the text on each side: a text 200 wide gets a bar of 210 and runs from
  // 5 to 205. It spans 4 to 22 of the canvas's 24 design units in height.
  g.drawRoundedRect(QRectF(0, 4, w + 10, 18), 6, 6);
  // The bar was drawn without a pen to have no outline; text is drawn with the pen, so one must be
  // set again.
  g.setPen(QColor(0xEE, 0xEE, 0xEE));
  // The 17 is the text's baseline, not its top.
  g.drawText(5, 17, text);
}
