// The reader of a podcast channel's settings file: the input is the whole file. It is
// read from a channel folder at load and saved back, then read from memory, written and
// read again: a second round must give the same text as the first.
#include <cstdlib>

#include "FuzzSupport.h"
#include "podcasts/PodcastModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  const QString folder = PodcastModule::PodcastsFolder() + QStringLiteral("/Fuzz - F");
  if (!fuzz::writeInput(folder + QStringLiteral("/settings.txt"), data, size) ||
      !fuzz::writeInput(folder + QStringLiteral("/feed.xml"), QByteArray()))
    return 0;
  PodcastModule::ResetState();
  PodcastModule::Read();
  PodcastModule::Save();
  PodcastModule::ResetState();

  PodcastChannelClass first;
  first.order = PodcastModule::ApplySettingsText(first, fuzz::input(data, size)).value_or(0);
  const QByteArray written = PodcastModule::SettingsFileText(first);
  PodcastChannelClass second;
  second.order = PodcastModule::ApplySettingsText(second, written).value_or(-1);
  if (PodcastModule::SettingsFileText(second) != written) std::abort();
  return 0;
}
