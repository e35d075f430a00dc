// The play marks: the input is the "mark" file that Quillstone DJ writes, applied to a
// channel with two episodes.
#include "FuzzSupport.h"
#include "podcasts/PodcastModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  PodcastModule::ResetState();
  auto channel = std::make_shared<PodcastChannelClass>();
  channel->Name = QStringLiteral("Fuzz");
  channel->Serial = QStringLiteral("FUZZ1");
  channel->FolderName = QStringLiteral("Fuzz - FUZZ1");
  channel->RAWfeed = QByteArrayLiteral(
      "<rss><channel><title>Fuzz</title>"
      "<item><title>One</title><guid>ep1</guid><enclosure url=\"https://a.example/1.mp3\"/></item>"
      "<item><title>Two</title><guid>ep2</guid><enclosure url=\"https://a.example/2.mp3\"/></item>"
      "</channel></rss>");
  PodcastModule::PodcastChannels.push_back(channel);
  channel->ParseXMLtoChannel();
  if (!fuzz::writeInput(PodcastModule::PodcastsFolder() + QStringLiteral("/mark"), data, size))
    return 0;
  PodcastModule::MarkPlays();
  PodcastModule::ResetState();
  return 0;
}
