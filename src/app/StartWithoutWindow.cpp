#include "app/StartWithoutWindow.h"

#include "app/SystemVersion.h"
#include "engine/output/OutputHooks.h"
#include "engine/timing/TrackTiming.h"
#include "log/LogMaintenance.h"
#include "podcasts/PodcastModule.h"
#include "settings/Preferences.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/Stores.h"
#include "store/SystemServices.h"
#include "trackprep/Presets.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficModule.h"
#include "voicework/Voicework.h"

namespace app {

namespace {

QStringList playlistFields() {
  QStringList fields;
  for (const auto& program : Module1::FormatSet)
    fields.append(program ? program->PlayiTunesPlaylist : QString());
  return fields;
}

QList<qint64> folderRotations() {
  QList<qint64> rotations;
  for (const auto& flight : TrafficModule::Flight)
    rotations.append(flight ? flight->folderRotation : 0);
  return rotations;
}

}  // namespace

void StartWithoutWindow() {
  // The instance names are the caller's; without them this is the first instance.
  if (Module1::KVDJName.isEmpty()) Module1::KVDJName = QStringLiteral("Quillstone DJ");
  // The music library's road, as the window's start-up chooses it before the preferences.
  ReadSystemVersion(Module1::KVFolder);
  Module1::BuildTimeArrays();
  Module1::ReadPreferences();
  Logging::ReadLog();
  Module1::ReadFormatSegmentSettings();
  Module1::ReadTrafficFiles();
  Module1::RescanScripts();
  trackprep::RegisterPresetsStore();
  store::ReadStores({trackprep::kPresetsStore});
  PodcastModule::RegisterStore();
  engine::registerLibraryHooks();
  engine::registerBuildHooks();
  // The channels with their stored feeds are read when a build first asks for one, so
  // that it places their selected episodes; a build without a podcast line never parses
  // the feeds (50 channels of 1 MB feeds take about a second).
  PodcastModule::registerBuildHooks(&ReadPodcastChannels);
  Voicework::Initialize();
}

void ReadPodcastChannels() {
  static bool read = false;
  if (read) return;
  read = true;
  store::ReadStores({QString::fromLatin1(PodcastModule::kStoreName)});
}

void printLine(const QString& text, std::FILE* stream) {
  std::fputs(text.toUtf8().constData(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

void printLogLine(const QString& lineWithCr, std::FILE* stream) {
  QString text = lineWithCr;
  if (text.endsWith(u'\r')) text.chop(1);
  text.replace(u'\r', u'\n');
  printLine(text, stream);
}

SavePoint::SavePoint() : playlists_(playlistFields()), folderRotations_(folderRotations()) {}

void SavePoint::save() const {
  if (playlistFields() != playlists_) Module1::SaveSettings();
  if (folderRotations() != folderRotations_) Module1::SaveTraffic();
  Module1::WritePreferences();
}

}  // namespace app
