// The "Settings" tab of the Podcasts page: the shown channel's card.
#include <QLabel>
#include <QPushButton>

#include "podcasts/ui/PodcastsPage.h"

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
  PodcastArtCanvas->setFocusPolicy(Qt::NoFocus);

  PodcastCheckEveryLabel =
      label(tab, QStringLiteral("PodcastCheckEveryLabel"), QRect(251, 322, 102, 20),
            QStringLiteral("Check every:"), Size::Standard, true);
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
  PodcastLatestDownloadLabel = place(new QLabel(tab), QStringLiteral("PodcastLatestDownloadLabel"),
                                     QRect(365, 382, 667, 20), stretch);
  PodcastLatestDownloadLabel->setFont(standardFont());
  PodcastLastDownloadedLabel = label(tab, QStringLiteral("PodcastLastDownloadedLabel"),
                                     QRect(378, 405, 250, 20), QString(), Size::Small);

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
