#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <vector>

#include "podcasts/PodcastPageView.h"
#include "podcasts/PodcastRecords.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

namespace trackprep {
struct MenuRow;
}

class QCheckBox;
class QKeyEvent;
class QMimeData;
class QLabel;
class QPainter;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class PodcastChannelListDelegate;
class PodcastEpisodeListDelegate;

// The Podcasts page (panel value 9): the channels, their settings, episodes and feed.
// The controls are members under their names, created in their order with their
// settings, then connected. The podcast code reaches the page as its PodcastPageView.
class PodcastsPage : public QObject, public PodcastPageView {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit PodcastsPage(QWidget* page);
  QWidget* page() const { return page_; }

  // The window's preview player timer (ProgramList.PodcastPlayerTimer), which the player
  // switches on and off; its ticks go to PodcastPlayerTimer_Action.
  void setPlayerTimer(QTimer* timer);
  void PodcastPlayerTimer_Action();

  // PodcastPageView.
  void DeleteAllChannelRows() override;
  void AddChannelRow(const QString& name) override;
  int ChannelRowCount() const override;
  int SelectedChannelRow() const override;
  void RedrawChannelRow(int row) override;
  void SetTitleText(const QString& text) override;
  void SetLinkText(const QString& text) override;
  void SetDescriptionText(const QString& text) override;
  bool FeedXmlTabShown() const override;
  void SetFeedXmlText(const QString& text) override;
  void SetLastCheckedText(const QString& text) override;
  void SetLatestDownloadText(const QString& text) override;
  void SetLastDownloadedText(const QString& text) override;
  void RedrawSelectedEpisode() override;
  QString UrlFieldText() const override;
  void SetUrlFieldText(const QString& text) override;
  void SetGetButtonEnabled(bool enabled) override;
  void RedrawArtwork() override;
  void SetDownloadProgress(int value) override;
  void SetDownloadProgressVisible(bool visible) override;
  void SetDownloadLabelText(const QString& text) override;
  void SetDownloadLabelVisible(bool visible) override;
  int EpisodeRowCount() const override;
  QString EpisodeRowTitle(int row) const override;
  void SetEpisodeSizeCell(int row, const QString& text) override;
  void SetPlayerTimerRunning(bool running) override;
  void SetDeleteButtonEnabled(bool enabled) override;
  void ShowChannel(const PodcastChannelClass& channel) override;
  void ShowEmptyPage() override;
  PodcastSettingsControls SettingsControls() const override;
  int SelectedEpisodeRow() const override;
  void DeleteAllEpisodeRows() override;
  void ShowEpisodeOrder(qint64 sortColumn, bool reverse) override;
  void AddEpisodeRow(const QStringList& cells, bool bold, bool checked) override;
  void SelectEpisodeRow(int row) override;
  void ShowPlayerReset(bool description) override;

  // The channel list's handlers.
  void PodcastListbox_Change();
  void PodcastListbox_CellTextChange(int row, int column, const QString& text);
  // An edit of a row's name begins: the name it had is kept for a refusal.
  void PodcastListbox_CellEditStarted(int row);
  // The edit ends: the folder takes the name, or the name is refused with the reason.
  void PodcastListbox_CellLostFocus(int row, int column);
  // Moves the selected channel and its row to `position`; true when it moved.
  bool PodcastListbox_DragReorderRows(int position);
  void PodcastListbox_CellBackgroundPaint(QPainter& g, int row, int column) const;
  void PodcastListbox_CellTextPaint(QPainter& g, int row, int column) const;
  // Tab: to the address field on the Settings tab. True when the key was taken.
  bool PodcastListbox_KeyDown(int key);
  void NewPodcastButton_Action();
  void DeletePodcastButton_Action();

  // The Settings tab's handlers.
  void PodcastURLField_TextChange();
  bool PodcastURLField_KeyDown(int key);
  void PodcastURLGetButton_Action();
  void PodcastLinkButton_Action();
  void PodcastArtCanvas_Paint(QPainter& g);
  void PodcastSelectedEpisodeCanvas_Paint(QPainter& g);

  // The Episodes tab's handlers: the rule controls, the list, the player.
  void PodcastSelectionRule_Change();
  void PodcastSelectDurationField_TextChange();
  bool PodcastSelectDurationField_KeyDown(QKeyEvent* event);
  void PodcastSelectDurationField_LostFocus();
  void PodcastReverseCheckbox_Action();
  void PodcastEpisodeListbox_HeaderPressed(int column);
  void PodcastEpisodeListbox_CellTextPaint(QPainter& g, int row, int column) const;
  void PodcastEpisodeListbox_CellBackgroundPaint(QPainter& g, int row, int column) const;
  void PodcastEpisodeListbox_CellAction(int row, int column);
  void PodcastEpisodeListbox_CellClick(int row, int column);
  void PodcastEpisodeListbox_ContextualClick(const QPoint& at);
  // Starts the drag of the loaded episode file; false when there is none.
  bool PodcastEpisodeListbox_DragRow();
  // What that drag carries: the file's URL; nullptr without a loaded file.
  QMimeData* PodcastEpisodeDragData() const;
  void PodcastEpisodeListbox_Change();
  void PodcastPlayButton_Action();
  void PodcastCueButton_Action();
  void PodcastPlayerSlider_MouseDown();
  void PodcastPlayerSlider_ValueChanged();
  void PodcastPlayerSlider_MouseUp();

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
  QLabel* PodcastPlayerNotice = nullptr;
  QLabel* PodcastRemainingLabel = nullptr;
  ui::TextArea* PodcastEpisodeDescField = nullptr;

  // "Feed XML" tab.
  ui::TextArea* PodcastXMLField = nullptr;

 private:
  QString nameBeforeEdit_;  // the name of the row being edited, as it was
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
  void connectChannelList();
  void connectSettingsTab();
  void connectEpisodesTab();
  void openEpisodeList();
  // A press on the heading of `column`, by the user or by the program: the heading's
  // order as the list box turns it, then the heading handler.
  void pressEpisodeHeading(int column);
  void showEpisodeSortIndicator();

  // The player's buttons, slider and timer as its state has them.
  void showPlayerState();
  // The player reset of the selection handler.
  void resetPlayer();
  // The feed text on its tab, when the tab shows and the shown feed changed.
  void fillFeedXml();
  // The rule controls set from a channel, each enabled first.
  void showRules(const PodcastChannelClass& c);
  // The description as wide as the title field, less the artwork's square when shown.
  void placeDescription(bool besideArtwork);
  // The artwork's picture of the channel, decoded once per image.
  QPixmap artworkPicture(const PodcastChannelClass& c);

  QWidget* page_;
  QTimer* playerTimer_ = nullptr;
  PodcastChannelListDelegate* channelDelegate_ = nullptr;
  PodcastEpisodeListDelegate* episodeDelegate_ = nullptr;
  // The episode list's heading: its sorted column and each column's direction (true:
  // descending), as the list box keeps them.
  int sortedColumn_ = 0;
  bool descending_[kEpisodeColumnCount] = {};
  // The feed text shown on its tab: whose, and its bytes.
  QString shownFeedSerial_;
  QByteArray shownFeed_;
  // Artwork pictures by channel Serial, with the bytes they were made of.
  struct Artwork {
    QByteArray bytes;
    QPixmap picture;
  };
  QHash<QString, Artwork> artwork_;
  // The slider's value when the mouse went down on it, and whether it is down.
  int sliderPressValue_ = 0;
  bool sliderMouseDown_ = false;
  // Set while the refill adds a row, whose check box is no user's toggle.
  bool addingEpisodeRow_ = false;
  // Whether the description is laid out beside the artwork (-1: not laid out yet).
  int descriptionBeside_ = -1;
};
