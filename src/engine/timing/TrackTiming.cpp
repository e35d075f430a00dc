#include "engine/timing/TrackTiming.h"

#include <QFileInfo>
#include <QUrl>

#include "engine/timing/AudioDuration.h"
#include "engine/timing/TrackProperties.h"
#include "library/LibraryLoad.h"
#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "store/Utilities.h"

namespace engine {

QString fileURL(const QString& path) {
  return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

void registerLibraryHooks() {
  Library::setInOutReductionHook([](FormatSegment& program, const QString& url, bool overlap) {
    return program.GetInOutReduction(url, overlap);
  });
}

}  // namespace engine

namespace {

// The trailer of the file a location names. A location that is not plain ASCII counts as
// a missing file; one that names no local file is a failure.
SaveRestoreResources::TrailerText trailerOf(const QString& location, QString& file) {
  const QString cleaned = Module1::CleanURLPath(location);
  file.clear();
  if (cleaned.isEmpty()) return {};
  const auto path = Logging::PathFromURL(cleaned);
  if (!path) {
    SaveRestoreResources::TrailerText failed;
    failed.status = SaveRestoreResources::TrailerStatus::Failed;
    failed.error = "not a file URL";
    return failed;
  }
  file = *path;
  return SaveRestoreResources::FindTrailer(*path);
}

}  // namespace

double FormatSegment::GetRampTime(const QString& path) {
  tone = 0;
  const auto trailer = trailerOf(path, reusablef);
  if (trailer.status != SaveRestoreResources::TrailerStatus::Found) return 0;
  return store::leadingNumber(TrackProperties::field(trailer.text, 1)) * 0.1;
}

int FormatSegment::GetInOutReduction(const QString& path, bool withDefaultOverlap) {
  start = 0;
  stop = 0;
  chain = -1;
  const auto trailer = trailerOf(path, reusablef);
  if (trailer.status == SaveRestoreResources::TrailerStatus::Failed) {
    Logging::LogError("Exception caught trying to get track properties for " + path);
    return store::truncatedToInt(overlap * 1000);
  }
  if (trailer.status == SaveRestoreResources::TrailerStatus::NotFound)
    return withDefaultOverlap ? store::truncatedToInt(overlap * 1000) : 0;

  start = store::leadingNumber(TrackProperties::field(trailer.text, 2));
  stop = store::leadingNumber(TrackProperties::field(trailer.text, 3));
  chain = store::leadingNumber(TrackProperties::field(trailer.text, 5));
  int tenths = store::truncatedToInt(start);
  tenths = store::truncatedToInt(double(tenths) + stop);
  // -10 marks a file without an overlap of its own: the program's overlap counts.
  tenths = store::truncatedToInt(double(tenths) + (chain == -10 ? overlap * 10 : chain));
  return store::truncatedToInt(double(tenths) * 100);
}

double FormatSegment::GetRealDuration(const QString& file, double duration,
                                      bool withDefaultOverlap) {
  if (file.isEmpty() || !QFileInfo::exists(file)) return 0;
  const double length =
      Module1::OpenAudioFilesToGetTimes ? Module1::GetDurationFromFile(file) : duration;
  if (length == 0) return 0;
  return length - GetInOutReduction(engine::fileURL(file), withDefaultOverlap) / 1000.0;
}
