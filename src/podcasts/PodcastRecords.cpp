/*
 * Holds the podcast state that the rest of the module shares, with a replaceable clock and the
 * current page view behind accessor functions. ResetState returns the records and the clock to
 * their starting values but leaves the registered view in place. It is registered with the store's
 * reset during static initialisation.
 */
#include "podcasts/PodcastRecords.h"

#include <QElapsedTimer>

#include "log/Logging.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastPageView.h"
#include "store/StateReset.h"

namespace PodcastModule {

std::vector<PodcastChannel> PodcastChannels;
bool PodcastListBoxChanging = false;
PodcastChannel SelectedPodcast;
double MarkPlaysLastModified = 0;
QString selectedTrack;
bool podSliderBlock = false;
bool EpisodeListChanging = false;
bool CanCloseGetterWindow = false;

namespace {

std::function<double()>& clockOverride() {
  static std::function<double()> clock;
  return clock;
}

PodcastPageView*& registeredView() {
  static PodcastPageView* view = nullptr;
  return view;
}

}  // namespace

double MonotonicSeconds() {
  if (clockOverride()) return clockOverride()();
  // Started once, by the first unreplaced reading: that one gives about 1,000,000, and one 2.5
  // seconds later about 1,000,002.5.
  static QElapsedTimer started = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  // An offset keeps every moment above 0, which the records use for "never".
  return 1.0e6 + started.nsecsElapsed() / 1.0e9;
}

void SetMonotonicClock(std::function<double()> clock) { clockOverride() = std::move(clock); }

void ResetState() {
  // Must precede the clear: a failed save finds its channel through PodcastChannels and may set
  // the logged-once flag that ResetStoreState clears.
  FinishSaves();
  PodcastChannels.clear();
  PodcastListBoxChanging = false;
  SelectedPodcast.reset();
  MarkPlaysLastModified = 0;
  selectedTrack.clear();
  podSliderBlock = false;
  EpisodeListChanging = false;
  CanCloseGetterWindow = false;
  SetMonotonicClock({});
  ResetStoreState();
}

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "podcasts", &ResetState);

// Kept without ownership; null means no page.
void SetPodcastPageView(PodcastPageView* view) { registeredView() = view; }
PodcastPageView* CurrentPodcastPageView() { return registeredView(); }

void LogFailure(const QString& step, const std::exception& failure) {
  Logging::LogError(QStringLiteral("Podcasts: ") + step + QStringLiteral(" ended early: ") +
                    QString::fromLocal8Bit(failure.what()));
}

}  // namespace PodcastModule
