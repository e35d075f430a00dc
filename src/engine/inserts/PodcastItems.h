#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// What a "podcast" script line needs of the podcast subscriptions. The engine lies below
// them, so they answer through a hook they register at start-up.
namespace engine {

// A file of this many bytes or fewer is a broken download, never an episode to air.
inline constexpr qint64 kLargestBrokenEpisodeBytes = 16384;

// The episode a channel has selected, as its record holds it.
struct PodcastEpisodeSource {
  QString title;
  QString guid;
  QString path;              // the native path of its audio file; the file may be missing
  qint64 downloaded = 0;     // the record's download state: -1 queued or being fetched
  bool partialFile = false;  // a transfer's ".download" file lies beside the audio file
};

// The first channel of a name, as a build reads it.
struct PodcastChannelSource {
  QString serial;
  QString title;
  bool hasEpisodes = false;
  // The episode at the channel's selected index; none when the index is outside the list.
  std::optional<PodcastEpisodeSource> selected;
};

// Answers, for a channel name, the first channel of the list with that name (letter case
// ignored), or none. Without a hook no channel is found.
using PodcastSourceHook = std::function<std::optional<PodcastChannelSource>(const QString& name)>;
// Replaces the hook; an empty function removes it.
void SetPodcastSourceHook(PodcastSourceHook hook);

}  // namespace engine
