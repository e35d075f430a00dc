#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"

PodcastTimer::PodcastTimer(QObject* parent) : QTimer(parent) {
  setInterval(5000);
  connect(this, &QTimer::timeout, this, [this] { Action(); });
}
void PodcastTimer::Action() {}

namespace PodcastModule {

PodcastTimer& PodcastTimer1() {
  static PodcastTimer timer;
  return timer;
}

}  // namespace PodcastModule
