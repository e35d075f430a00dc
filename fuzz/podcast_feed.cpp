// The feed parser: the input is a channel's stored feed text, parsed as at start-up and
// again after it changed by one byte, in a channel folder that holds a downloaded episode.
#include "FuzzSupport.h"
#include "podcasts/PodcastModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  PodcastModule::ResetState();
  auto channel = std::make_shared<PodcastChannelClass>();
  channel->Name = QStringLiteral("Fuzz");
  channel->Serial = QStringLiteral("FUZZ1");
  channel->FolderName = QStringLiteral("Fuzz - FUZZ1");
  channel->URL = QStringLiteral("https://feeds.example/show/feed.xml");
  PodcastModule::PodcastChannels.push_back(channel);
  channel->RAWfeed = fuzz::input(data, size);
  channel->ParseXMLtoChannel();
  channel->RAWfeed.append('\n');
  channel->ParseXMLtoChannel();
  PodcastModule::ResetState();
  return 0;
}
