#include "engine/timing/TrackTiming.h"

#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <mutex>

#include "engine/timing/AudioDuration.h"
#include "engine/timing/TrackProperties.h"
#include "library/LibraryLoad.h"
#include "log/Logging.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/StateReset.h"
#include "store/TextValues.h"
#include "store/Utilities.h"

namespace {
// GetInOutReduction's file read, which may run on any thread; its result finishes the
// call on a program.
Library::InOutReduction readReduction(const QString& url, bool withDefaultOverlap, qint64 fileSize);

// The files whose reduction was bounded, each logged once.
std::mutex boundedFilesMutex;
QSet<QString> boundedFiles;

bool firstBoundOf(const QString& file) {
  std::lock_guard lock(boundedFilesMutex);
  if (boundedFiles.contains(file)) return false;
  boundedFiles.insert(file);
  return true;
}

// A trailer or a preference set can claim any trims and overlap; what they take off a
// track lies between nothing and the whole track, so no track counts less than 0 s or
// more than its own length. Milliseconds.
double boundedReduction(double reduction, double length, const QString& file) {
  const double bounded = std::clamp(reduction, 0.0, std::max(length, 0.0));
  if (bounded != reduction && firstBoundOf(file))
    Logging::LogError(QStringLiteral("Trims and overlap of %1 seconds do not fit a track of %2 "
                                     "seconds; %3 seconds counted in file: ")
                          .arg(reduction / 1000, 0, 'f', 3)
                          .arg(length / 1000, 0, 'f', 3)
                          .arg(bounded / 1000, 0, 'f', 3) +
                      file);
  return bounded;
}
}  // namespace

namespace engine {

QString fileURL(const QString& path) {
  return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

void registerLibraryHooks() { Library::setSizedInOutReductionHook(readReduction); }

double PlayedLength(FormatSegment& program, const QString& file, double length,
                    bool withDefaultOverlap) {
  const int reduction = program.GetInOutReduction(fileURL(file), withDefaultOverlap);
  return length - boundedReduction(reduction, length * 1000, file) / 1000.0;
}

void ResetTrackTiming() {
  std::lock_guard lock(boundedFilesMutex);
  boundedFiles.clear();
}

}  // namespace engine

namespace {

// The trailer of the file a location names. A location that is not plain ASCII counts as
// a missing file; one that names no local file is a failure.
SaveRestoreResources::TrailerText trailerOf(const QString& location, QString& file,
                                            qint64 fileSize = -1) {
  const QString cleaned = Module1::CleanURLPath(location);
  file.clear();
  if (cleaned.isEmpty()) return {};
  return SaveRestoreResources::FindTrailerOfURL(cleaned, &file, fileSize);
}

// The trailer's values that GetInOutReduction reads, taken from its text.
struct ReductionValues {
  SaveRestoreResources::TrailerStatus status = SaveRestoreResources::TrailerStatus::NotFound;
  double start = 0, stop = 0, chain = -1;
};

ReductionValues reductionValues(const SaveRestoreResources::TrailerText& trailer) {
  ReductionValues values;
  values.status = trailer.status;
  if (trailer.status != SaveRestoreResources::TrailerStatus::Found) return values;
  values.start = store::leadingNumber(TrackProperties::field(trailer.text, 2));
  values.stop = store::leadingNumber(TrackProperties::field(trailer.text, 3));
  values.chain = store::leadingNumber(TrackProperties::field(trailer.text, 5));
  return values;
}

// GetInOutReduction from the values of a trailer already read from `file`.
int reductionFrom(FormatSegment& program, const ReductionValues& values, const QString& file,
                  const QString& path, bool withDefaultOverlap) {
  program.start = 0;
  program.stop = 0;
  program.chain = -1;
  program.reusablef = file;
  if (values.status == SaveRestoreResources::TrailerStatus::Failed) {
    Logging::LogError("Exception caught trying to get track properties for " + path);
    return store::truncatedToInt(program.overlap * 1000);
  }
  if (values.status == SaveRestoreResources::TrailerStatus::NotFound)
    return withDefaultOverlap ? store::truncatedToInt(program.overlap * 1000) : 0;

  program.start = values.start;
  program.stop = values.stop;
  program.chain = values.chain;
  int tenths = store::truncatedToInt(program.start);
  tenths = store::truncatedToInt(double(tenths) + program.stop);
  // -10 marks a file without an overlap of its own: the program's overlap counts.
  tenths = store::truncatedToInt(double(tenths) +
                                 (program.chain == -10 ? program.overlap * 10 : program.chain));
  return store::truncatedToInt(double(tenths) * 100);
}

// The trailer is read and its values taken on the calling thread; what is left for the
// program is a few sums.
Library::InOutReduction readReduction(const QString& url, bool withDefaultOverlap,
                                      qint64 fileSize) {
  QString file;
  const ReductionValues values = reductionValues(trailerOf(url, file, fileSize));
  return [values, file = std::move(file), url, withDefaultOverlap](FormatSegment& program,
                                                                   qint64 length) {
    const int reduction = reductionFrom(program, values, file, url, withDefaultOverlap);
    return int(boundedReduction(reduction, double(length), file.isEmpty() ? url : file));
  };
}

}  // namespace

double FormatSegment::GetRampTime(const QString& path) {
  tone = 0;
  const auto trailer = trailerOf(path, reusablef);
  if (trailer.status != SaveRestoreResources::TrailerStatus::Found) return 0;
  return store::leadingNumber(TrackProperties::field(trailer.text, 1)) * 0.1;
}

int FormatSegment::GetInOutReduction(const QString& path, bool withDefaultOverlap) {
  QString file;
  const auto trailer = trailerOf(path, file);
  return reductionFrom(*this, reductionValues(trailer), file, path, withDefaultOverlap);
}

double FormatSegment::GetRealDuration(const QString& file, double duration,
                                      bool withDefaultOverlap) {
  if (file.isEmpty() || !QFileInfo::exists(file)) return 0;
  const double length =
      Module1::OpenAudioFilesToGetTimes ? Module1::GetDurationFromFile(file) : duration;
  if (length == 0) return 0;
  return engine::PlayedLength(*this, file, length, withDefaultOverlap);
}

namespace {

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Engine, "track timing", &engine::ResetTrackTiming);

}  // namespace
