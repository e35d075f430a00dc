// The Podcasts page's two directions: a channel shown on the page, the page's settings
// stored into the channel, and the episode list refilled from the shown channel. The page
// is reached only through its view; without one these do nothing.
#include <QScopeGuard>

#include "podcasts/DurationField.h"
#include "podcasts/EpisodePlayer.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastPageView.h"
#include "store/Utilities.h"

namespace PodcastModule {
namespace {

// Sets a guard flag until the scope ends, on every way out.
auto guarded(bool& flag) {
  flag = true;
  return qScopeGuard([&flag] { flag = false; });
}

// The channel at the channel list's selected row; nullptr with no row or past the end.
PodcastChannel channelOfSelectedRow(const PodcastPageView& view) {
  const int row = view.SelectedChannelRow();
  if (row < 0 || row >= int(PodcastChannels.size())) return nullptr;
  return PodcastChannels[size_t(row)];
}

void showEmptyPage(PodcastPageView& view) {
  SelectedPodcast.reset();
  view.SetDeleteButtonEnabled(false);
  view.ShowEmptyPage();
}

}  // namespace

void PodcastListboxChange() {
  PodcastPageView* view = CurrentPodcastPageView();
  if (!view) return;
  const auto changing = guarded(PodcastListBoxChanging);
  try {
    const int row = view->SelectedChannelRow();
    if (row < 0) {
      showEmptyPage(*view);
      return;
    }
    // A row without a channel behind it changes nothing.
    if (row >= int(PodcastChannels.size())) return;
    const PodcastChannel c = PodcastChannels[size_t(row)];
    SelectedPodcast = c;
    view->SetDeleteButtonEnabled(true);
    c->ParseXMLtoChannel();
    // The parse cleared the guard around its own refill of the episode list.
    PodcastListBoxChanging = true;
    view->ShowChannel(*c);
    DisplayEpisodes();
  } catch (const std::exception& e) {
    // The controls set so far keep what they were given.
    LogFailure(QStringLiteral("showing the channel"), e);
  }
}

namespace {

// An episode's row, a cell for each column but the blank one.
QStringList episodeCells(const PodcastEpisodeClass& e) {
  QStringList cells(kEpisodeColumnCount - 1);
  cells[ColumnNumber(EpisodeColumn::Episode)] = e.title;
  cells[ColumnNumber(EpisodeColumn::Size)] = Module1::FileSizeDisplay(e.downloaded);
  cells[ColumnNumber(EpisodeColumn::Date)] = e.pubDate;
  cells[ColumnNumber(EpisodeColumn::Length)] = e.duration;
  cells[ColumnNumber(EpisodeColumn::Plays)] = QString::number(e.playCount);
  cells[ColumnNumber(EpisodeColumn::LastPlayed)] = e.lastPlayed;
  return cells;
}

}  // namespace

void DisplayEpisodes() {
  PodcastPageView* view = CurrentPodcastPageView();
  if (!view) return;
  const int selected = view->SelectedEpisodeRow();
  const QString remembered = selected >= 0 ? view->EpisodeRowTitle(selected) : QString();
  const PodcastChannel c = SelectedPodcast;
  if (!c) {
    view->DeleteAllEpisodeRows();
    selectedTrack.clear();
    return;
  }
  {
    const auto changing = guarded(EpisodeListChanging);
    view->DeleteAllEpisodeRows();
    view->ShowEpisodeOrder(c->SortColumn, c->Reverse);
  }
  try {
    const qint64 count = qint64(c->Episodes.size());
    const qint64 last = c->LimitEpisodes < count ? c->LimitEpisodes - 1 : count - 1;
    for (qint64 i = 0; i <= last; ++i) {
      // The row's handlers may change the list; each row takes its episode afresh.
      if (i >= qint64(c->Episodes.size())) break;
      const PodcastEpisode e = c->Episodes[size_t(i)];
      const bool bold =
          c->SelectedEpisode && c->SelectedEpisode->guid.compare(e->guid, Qt::CaseInsensitive) == 0;
      view->AddEpisodeRow(episodeCells(*e), bold, e->Checked);
      if (!remembered.isEmpty() && e->title.compare(remembered, Qt::CaseInsensitive) == 0)
        view->SelectEpisodeRow(int(i));
    }
  } catch (const std::exception& e) {
    // The rows added so far stay.
    LogFailure(QStringLiteral("listing the episodes"), e);
  }
  if (view->SelectedEpisodeRow() < 0) {
    Preview().reset();
    view->ShowPlayerReset(true);
  }
}

void PodcastInterfaceChange() {
  if (PodcastListBoxChanging) return;
  PodcastPageView* view = CurrentPodcastPageView();
  if (!view) return;
  try {
    const PodcastChannel c = channelOfSelectedRow(*view);
    if (!c) return;
    const PodcastSettingsControls s = view->SettingsControls();
    c->Name = s.Name.trimmed();
    c->URL = s.URL.trimmed();
    const qint64 kept = c->CheckEveryMinutes;
    c->CheckEveryMinutes = s.CheckEveryMinutes;
    // A new interval counts from now; an unchanged one leaves the due time alone.
    if (c->CheckEveryMinutes != kept)
      c->NextCheckTotalSeconds = MonotonicSeconds() + double(c->CheckEveryMinutes) * 60;
    c->KeepEpisodes = s.KeepEpisodes;
    c->TrackPrep = s.TrackPrep;
    c->LimitEpisodes = s.LimitEpisodes;
    c->Reverse = s.Reverse;
    c->SelectOrder = s.SelectOrder;
    c->SelectDuration = s.SelectDuration;
    c->SelectDurationSeconds = DurationFieldSeconds(s.SelectDurationText);
    c->SelectTitle = s.SelectTitle;
    c->SelectTitleText = s.SelectTitleText;
    c->SelectPlays = s.SelectPlays;
    c->MarkChanged();
    c->GetSelectedEpisode();
    // The automatic downloads wait three podcast timer ticks.
    c->downloadWait = 3;
  } catch (const std::exception& e) {
    // The values already set keep them.
    LogFailure(QStringLiteral("taking the channel's settings"), e);
  }
}

}  // namespace PodcastModule
