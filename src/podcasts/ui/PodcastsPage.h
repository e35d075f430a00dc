#pragma once

#include <QObject>
#include <vector>

#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

namespace trackprep {
struct MenuRow;
}

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;

// The Podcasts page (panel value 9): the channels, their settings, episodes and feed.
// The controls are members under their names, created in their order with their
// settings, then connected.
class PodcastsPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit PodcastsPage(QWidget* page);
  QWidget* page() const { return page_; }

  // PodcastTrackPrepMenu's rows, names as they are; the preset shown before stays chosen
  // when a row still bears its name (letter case ignored), else no row is. No handler runs.
  void setTrackPrepPresetRows(const std::vector<trackprep::MenuRow>& rows);

  // The tabs of PodcastTabPanel, by index.
  enum Tab { SettingsTab = 0, EpisodesTab = 1, FeedXmlTab = 2 };

  // Channel column and status line.
  ui::Listbox* PodcastListbox = nullptr;
  ui::BevelButton* NewPodcastButton = nullptr;
  ui::BevelButton* DeletePodcastButton = nullptr;
  QTabWidget* PodcastTabPanel = nullptr;
  QLabel* PodcastDownloadLabel = nullptr;
  QProgressBar* PodCastDownloadProgressBar = nullptr;

  // "Settings" tab.
  QLabel* PodcastURLLabel = nullptr;
  ui::TextField* PodcastURLField = nullptr;
  QPushButton* PodcastURLGetButton = nullptr;
  QLabel* PodcastLinkLabel = nullptr;
  ui::TextField* PodcastLinkField = nullptr;
  QPushButton* PodcastLinkButton = nullptr;
  QLabel* PodcastTitleLabel = nullptr;
  ui::TextField* PodcastTitleField = nullptr;
  QLabel* PodcastSummaryLabel = nullptr;
  ui::TextArea* PodcastDescriptionField = nullptr;
  ui::Canvas* PodcastArtCanvas = nullptr;
  QLabel* PodcastCheckEveryLabel = nullptr;
  ui::PopupMenu* PodcastCheckEveryMenu = nullptr;
  QLabel* Label34 = nullptr;
  QLabel* Label37 = nullptr;
  QLabel* PodcastLastCheckedLabel = nullptr;
  QLabel* PodcastLatestDownloadStatic = nullptr;
  QLabel* PodcastLatestDownloadLabel = nullptr;
  QLabel* PodcastLastDownloadedLabel = nullptr;
  ui::PopupMenu* PodcastKeepDownloadsMenu = nullptr;
  QLabel* PodcastKeepDownloadsLabel = nullptr;
  QLabel* PodcastSelectedEpisodeStatic = nullptr;
  ui::Canvas* PodcastSelectedEpisodeCanvas = nullptr;
  QLabel* PodcastTrackPrepStatic = nullptr;
  ui::PopupMenu* PodcastTrackPrepMenu = nullptr;

  // "Episodes" tab.
  QLabel* PodcastKeepDownloadsLabel1 = nullptr;
  ui::PopupMenu* PodcastLimitEpisodesMenu = nullptr;
  QCheckBox* PodcastReverseCheckbox = nullptr;
  ui::Shape* Separator5 = nullptr;
  QLabel* PodcastSelectLabel = nullptr;
  ui::PopupMenu* PodcastSelectOrderMenu = nullptr;
  QLabel* PodcastSelectDurationLabel = nullptr;
  ui::PopupMenu* PodcastSelectDurationMenu = nullptr;
  ui::TextField* PodcastSelectDurationField = nullptr;
  QLabel* PodcastSelectPlaycountLabel = nullptr;
  ui::PopupMenu* PodcastSelectPlaysMenu = nullptr;
  QLabel* PodcastHelpLabel = nullptr;
  QLabel* PodcastSelectTitleLabel = nullptr;
  ui::PopupMenu* PodcastSelectTitleMenu = nullptr;
  ui::TextField* PodcastSelectTitleField = nullptr;
  ui::Listbox* PodcastEpisodeListbox = nullptr;
  ui::BevelButton* PodcastCueButton = nullptr;
  ui::BevelButton* PodcastPlayButton = nullptr;
  QLabel* PodcastElapsedLabel = nullptr;
  QSlider* PodcastPlayerSlider = nullptr;
  QLabel* PodcastRemainingLabel = nullptr;
  ui::TextArea* PodcastEpisodeDescField = nullptr;

  // "Feed XML" tab.
  ui::TextArea* PodcastXMLField = nullptr;

 private:
  // The page's texts: the system font at its standard size (13 px), or the small lines
  // at the window's default of 11 px.
  enum class Size { Standard, Small };
  static QFont standardFont(bool bold = false);
  // A label placed at its design rect; right-aligned ones end next to their control.
  static QLabel* label(QWidget* parent, const QString& name, const QRect& design,
                       const QString& text, Size size, bool rightAligned = false);
  // A disabled pop-up menu with its rows and no row chosen.
  static ui::PopupMenu* menu(QWidget* parent, const QString& name, const QRect& design, Size size,
                             const QStringList& rows);

  void createChannelColumn();
  void createStatusLine();
  void createSettingsTab(QWidget* tab);
  void createEpisodesTab(QWidget* tab);
  void createEpisodeRules(QWidget* tab);
  void createEpisodeList(QWidget* tab);
  void createFeedXmlTab(QWidget* tab);
  void connectHandlers();

  QWidget* page_;
};
