#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class PodcastChannelClass;

// What the settings and rule controls of the Podcasts page hold, each already turned into
// its channel value by the page's table (a menu without a row gives that table's value
// for none); the duration field as its text.
struct PodcastSettingsControls {
  QString Name;  // the selected row's name cell
  QString URL;
  qint64 CheckEveryMinutes = 0;
  qint64 KeepEpisodes = -1;
  QString TrackPrep;
  qint64 LimitEpisodes = 0;
  bool Reverse = false;
  bool SelectOrder = false;
  bool SelectDuration = false;
  QString SelectDurationText;
  bool SelectTitle = false;
  QString SelectTitleText;
  qint64 SelectPlays = -1;
};

// What the podcast code reads and sets on the Podcasts page. The page implements this and
// registers itself; without a window none is registered and the core works on its records
// alone. Rows of the channel list are positions in PodcastModule::PodcastChannels.
class PodcastPageView {
 public:
  virtual ~PodcastPageView() = default;

  // Records and store (pcore)

  // The channel list: emptied, then one row per channel with its Name, the name cell
  // editable in place.
  virtual void DeleteAllChannelRows() = 0;
  virtual void AddChannelRow(const QString& name) = 0;
  virtual int ChannelRowCount() const = 0;
  // The selected row, -1 when none.
  virtual int SelectedChannelRow() const = 0;

  // Parser, local state, selection, play marks (pparse)

  // Draws a channel row again (its badge may have changed).
  virtual void RedrawChannelRow(int row) = 0;
  virtual void SetTitleText(const QString& text) = 0;
  virtual void SetLinkText(const QString& text) = 0;
  virtual void SetDescriptionText(const QString& text) = 0;
  // The "Feed XML" tab: whether it shows, and its text.
  virtual bool FeedXmlTabShown() const = 0;
  virtual void SetFeedXmlText(const QString& text) = 0;
  virtual void SetLastCheckedText(const QString& text) = 0;
  virtual void SetLatestDownloadText(const QString& text) = 0;
  virtual void SetLastDownloadedText(const QString& text) = 0;
  virtual void RedrawSelectedEpisode() = 0;

  // Fetching and artwork (pnet)

  virtual QString UrlFieldText() const = 0;
  // Sets the address field and runs its text-change handling, as a typed change would.
  virtual void SetUrlFieldText(const QString& text) = 0;
  virtual void SetGetButtonEnabled(bool enabled) = 0;
  virtual void RedrawArtwork() = 0;

  // Downloads, archive, timer (pdown)

  // The status line's progress bar (0 … 200) and label.
  virtual void SetDownloadProgress(int value) = 0;
  virtual void SetDownloadProgressVisible(bool visible) = 0;
  virtual void SetDownloadLabelText(const QString& text) = 0;
  virtual void SetDownloadLabelVisible(bool visible) = 0;
  // The episode list: its rows, a row's title (column 0), a row's Size cell (column 1).
  virtual int EpisodeRowCount() const = 0;
  virtual QString EpisodeRowTitle(int row) const = 0;
  virtual void SetEpisodeSizeCell(int row, const QString& text) = 0;

  // Page operations (ppage)

  // The preview player's position timer.
  virtual void SetPlayerTimerRunning(bool running) = 0;
  virtual void SetDeleteButtonEnabled(bool enabled) = 0;
  // Fills the page from a channel after its parse: the address (and Get), title, link
  // (and Visit), description, both pictures, the feed text, the settings and rule
  // controls by their tables, the three status lines. No control's handler stores back.
  virtual void ShowChannel(const PodcastChannelClass& channel) = 0;
  // Empties and disables the same controls and empties the episode list; the list's
  // selection handler takes the loss of its selection.
  virtual void ShowEmptyPage() = 0;
  virtual PodcastSettingsControls SettingsControls() const = 0;
  // The episode list: the selected row (-1 when none); emptied without reaching the
  // selection handler; its heading showing the order; a row of the six texts, the title
  // bold or not, its check box; a row selected as the user would (its handler runs).
  virtual int SelectedEpisodeRow() const = 0;
  virtual void DeleteAllEpisodeRows() = 0;
  virtual void ShowEpisodeOrder(qint64 sortColumn, bool reverse) = 0;
  virtual void AddEpisodeRow(const QStringList& cells, bool bold, bool checked) = 0;
  virtual void SelectEpisodeRow(int row) = 0;
  // The preview player's controls back to their empty state; with `description` also
  // the episode text emptied and scrolled to its top.
  virtual void ShowPlayerReset(bool description) = 0;
};

namespace PodcastModule {

// The registered page (not owned); nullptr when none.
void SetPodcastPageView(PodcastPageView* view);
PodcastPageView* CurrentPodcastPageView();

}  // namespace PodcastModule
