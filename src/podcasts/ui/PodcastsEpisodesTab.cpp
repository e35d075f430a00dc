// The "Episodes" tab of the Podcasts page: the rules that choose the channel's selected
// episode, the episode list and its preview player.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QSlider>

#include "podcasts/ui/PodcastsPage.h"
#include "ui/controls/PaletteKeeper.h"
#include "ui/resources/Pictures.h"

namespace {

// A bevel button of the player row showing only its picture.
void setPlayerPicture(ui::BevelButton* button, const QPixmap& picture, const QString& name) {
  const QPixmap shown = ui::pictureOrEmpty(picture, button->size(), name);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIcon(QIcon(shown));
  button->setIconSize(shown.size());
}

}  // namespace

void PodcastsPage::createEpisodesTab(QWidget* tab) {
  createEpisodeRules(tab);
  createEpisodeList(tab);
}

// The two lines that read as one sentence choosing the selected episode.
void PodcastsPage::createEpisodeRules(QWidget* tab) {
  using namespace ui;
  PodcastKeepDownloadsLabel1 = label(tab, QStringLiteral("PodcastKeepDownloadsLabel1"),
                                     QRect(241, 75, 37, 20), QStringLiteral("Limit:"), Size::Small);
  PodcastLimitEpisodesMenu = menu(
      tab, QStringLiteral("PodcastLimitEpisodesMenu"), QRect(279, 75, 100, 20), Size::Small,
      {QStringLiteral("1 episode"), QStringLiteral("2 episodes"), QStringLiteral("5 episodes"),
       QStringLiteral("10 episodes"), QStringLiteral("15 episodes"), QStringLiteral("25 episodes"),
       QStringLiteral("50 episodes"), QStringLiteral("All episodes")});
  PodcastReverseCheckbox =
      place(new QCheckBox(tab), QStringLiteral("PodcastReverseCheckbox"), QRect(398, 75, 67, 20));
  PodcastReverseCheckbox->setText(QStringLiteral("Reverse"));
  PodcastReverseCheckbox->setChecked(false);
  PodcastReverseCheckbox->setEnabled(false);
  Separator5 =
      place(new Shape(tab, Shape::Separator), QStringLiteral("Separator5"), QRect(469, 68, 13, 65));

  PodcastSelectLabel = label(tab, QStringLiteral("PodcastSelectLabel"), QRect(486, 75, 40, 20),
                             QStringLiteral("Select:"), Size::Small);
  PodcastSelectOrderMenu =
      menu(tab, QStringLiteral("PodcastSelectOrderMenu"), QRect(530, 75, 60, 20), Size::Small,
           {QStringLiteral("First"), QStringLiteral("Last")});
  PodcastSelectDurationLabel =
      label(tab, QStringLiteral("PodcastSelectDurationLabel"), QRect(602, 75, 72, 20),
            QStringLiteral("with duration"), Size::Small);
  PodcastSelectDurationMenu =
      menu(tab, QStringLiteral("PodcastSelectDurationMenu"), QRect(686, 75, 100, 20), Size::Small,
           {QStringLiteral("greater than"), QStringLiteral("less than")});
  PodcastSelectDurationField =
      place(new TextField(tab), QStringLiteral("PodcastSelectDurationField"),
            QRect(798, 74, 50, 20), AnchorLeft);
  PodcastSelectDurationField->setPlaceholderText(QStringLiteral("mm:ss"));
  PodcastSelectDurationField->setMaxLength(6);
  PodcastSelectDurationField->setEnabled(false);
  PodcastSelectPlaycountLabel =
      label(tab, QStringLiteral("PodcastSelectPlaycountLabel"), QRect(860, 75, 108, 20),
            QStringLiteral("and plays less than"), Size::Small);
  PodcastSelectPlaysMenu =
      menu(tab, QStringLiteral("PodcastSelectPlaysMenu"), QRect(972, 75, 60, 20), Size::Small,
           {QStringLiteral("any"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
            QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
            QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10")});

  PodcastHelpLabel = label(
      tab, QStringLiteral("PodcastHelpLabel"), QRect(241, 102, 208, 31),
      QStringLiteral("The podcast command uses the episode highlighted in green"), Size::Small);
  PodcastHelpLabel->setWordWrap(true);
  PodcastSelectTitleLabel =
      label(tab, QStringLiteral("PodcastSelectTitleLabel"), QRect(486, 108, 50, 20),
            QStringLiteral("and title"), Size::Small);
  PodcastSelectTitleMenu =
      menu(tab, QStringLiteral("PodcastSelectTitleMenu"), QRect(543, 108, 114, 20), Size::Small,
           {QStringLiteral("contains"), QStringLiteral("doesn't contain")});
  PodcastSelectTitleField = place(new TextField(tab), QStringLiteral("PodcastSelectTitleField"),
                                  QRect(669, 107, 363, 20));
  PodcastSelectTitleField->setEnabled(false);
}

// The episode list, the preview player under it and the episode's text.
void PodcastsPage::createEpisodeList(QWidget* tab) {
  using namespace ui;
  PodcastEpisodeListbox = place(new Listbox(tab), QStringLiteral("PodcastEpisodeListbox"),
                                QRect(241, 140, 791, 322), kAllSides);
  PodcastEpisodeListbox->setFont(standardFont());
  PodcastEpisodeListbox->setColumnCount(7);
  PodcastEpisodeListbox->setHeadings(
      QStringLiteral("Episode\tSize\tDate\tLength\tPlays\tLast Played\t"));
  // The seventh column gets no width, so it stays hidden.
  PodcastEpisodeListbox->setColumnWidths(QStringLiteral("*,65,100,75,50,150"));
  PodcastEpisodeListbox->setRowHeight(24);
  PodcastEpisodeListbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  PodcastEpisodeListbox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  PodcastEpisodeListbox->setSelectionMode(QAbstractItemView::SingleSelection);
  PodcastEpisodeListbox->header()->setSectionResizeMode(QHeaderView::Fixed);
  PodcastEpisodeListbox->setAttribute(Qt::WA_MacShowFocusRect, false);
  ui::keepActiveLook(PodcastEpisodeListbox);

  const Anchors bottomLeft = ui::kLeftBottom;
  const Anchors bottomRight = ui::kRightBottom;
  const Anchors bottomStretch = ui::kLeftRightBottom;

  // Their pictures come first, before any other setting.
  PodcastCueButton = place(new BevelButton(tab), QStringLiteral("PodcastCueButton"),
                           QRect(241, 474, 38, 29), bottomLeft);
  setPlayerPicture(PodcastCueButton, Pictures::cuedisbtn(), QStringLiteral("cuedisbtn"));
  PodcastCueButton->setEnabled(false);
  ui::keepActiveLook(PodcastCueButton);
  PodcastPlayButton = place(new BevelButton(tab), QStringLiteral("PodcastPlayButton"),
                            QRect(286, 474, 38, 29), bottomLeft);
  setPlayerPicture(PodcastPlayButton, Pictures::playdisbtn(), QStringLiteral("playdisbtn"));
  PodcastPlayButton->setEnabled(false);
  ui::keepActiveLook(PodcastPlayButton);

  PodcastElapsedLabel = place(new QLabel(tab), QStringLiteral("PodcastElapsedLabel"),
                              QRect(336, 474, 50, 28), bottomLeft);
  PodcastElapsedLabel->setText(QStringLiteral("0:00:00"));
  PodcastElapsedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PodcastPlayerSlider =
      place(new QSlider(Qt::Horizontal, tab), QStringLiteral("PodcastPlayerSlider"),
            QRect(398, 480, 575, 23), bottomStretch);
  PodcastPlayerSlider->setRange(0, 500);
  PodcastPlayerSlider->setValue(0);
  PodcastPlayerSlider->setSingleStep(1);
  PodcastPlayerSlider->setPageStep(20);
  // A drag moves playback once, when the slider is released.
  PodcastPlayerSlider->setTracking(false);
  PodcastPlayerSlider->setEnabled(false);
  PodcastRemainingLabel = place(new QLabel(tab), QStringLiteral("PodcastRemainingLabel"),
                                QRect(982, 474, 50, 28), bottomRight);
  PodcastRemainingLabel->setText(QStringLiteral("0:00:00"));
  PodcastRemainingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  PodcastEpisodeDescField = place(new TextArea(tab), QStringLiteral("PodcastEpisodeDescField"),
                                  QRect(241, 514, 791, 95), bottomStretch);
  PodcastEpisodeDescField->setReadOnly(true);
  PodcastEpisodeDescField->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}
