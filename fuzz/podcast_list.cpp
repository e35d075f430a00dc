// The reader of a podcast channel's episode list: the input is the whole "list.txt". It
// is read from the Episodes folder, then each entry is written as a line and read back:
// the line must come back as it was written.
#include <cstdlib>

#include "FuzzSupport.h"
#include "podcasts/PodcastModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  PodcastChannelClass channel;
  channel.episodesFolder = fuzz::home() + QStringLiteral("/Episodes");
  if (!fuzz::writeInput(channel.episodesFolder + QStringLiteral("/list.txt"), data, size)) return 0;
  channel.GetEpisodeReferences(channel.FolderName);

  for (const PodcastEpisode& entry : PodcastModule::ReadListText(fuzz::input(data, size))) {
    const QByteArray line = PodcastModule::ListFileLine(*entry);
    const std::vector<PodcastEpisode> again = PodcastModule::ReadListText(line);
    if (again.size() != 1 || PodcastModule::ListFileLine(*again[0]) != line) std::abort();
  }
  return 0;
}
