/*
 * Reads, erases and prunes the track properties held in a file's resource fork, and decides from
 * stored properties whether a file needs processing. Each fork operation starts with forkOf, which
 * folds "no fork" and "unreadable fork" into one empty result. ResourceQualifies asks for the
 * trailer first and turns to the fork only when there is none.
 */
#include "trackprep/ForkProperties.h"

#include "engine/timing/TrackProperties.h"
#include "log/Logging.h"
#include "log/VisibleText.h"
#include "platform/ResourceFork.h"

namespace {

using platform::ResourceFork;

const QByteArray kStringType = "STR ";

// The fork of a file, or nullopt when it has none; a fork that cannot be read or
// parsed is logged and counts as none.
std::optional<ResourceFork> forkOf(const QString& path) {
  ResourceFork fork;
  const ResourceFork::Reading reading = ResourceFork::read(path, &fork);
  if (reading.status == ResourceFork::Status::Read) return fork;
  if (reading.status == ResourceFork::Status::Failed)
    Logging::LogError("Unable to read resource fork: " + reading.error + " " +
                      Logging::VisibleText(path));
  return std::nullopt;
}

}  // namespace

namespace SaveRestoreResources {

bool ReadResource(const QString& path, TrackProperties& values) {
  if (path.isEmpty()) return false;
  const std::optional<ResourceFork> fork = forkOf(path);
  if (!fork) return false;
  // Pairs each resource name with the member it fills, so one loop serves them all. For example,
  // the bytes 2, '3', '5' under "Custom Overlap" become the chain "35".
  const struct {
    const char* name;
    QByteArray TrackProperties::*value;
  } kNames[] = {
      {"Talk Time", &TrackProperties::ramp},       {"Start Trim", &TrackProperties::start},
      {"End Trim", &TrackProperties::stop},        {"Fade Out Duration", &TrackProperties::fade},
      {"Custom Overlap", &TrackProperties::chain}, {"Fade In Duration", &TrackProperties::fadein},
      {"End Note", &TrackProperties::endnote},     {"Process", &TrackProperties::process},
      {"Badge", &TrackProperties::badge}};
  // Each value is a Pascal string: its length byte is dropped.
  for (const auto& n : kNames) values.*n.value = fork->namedData(kStringType, n.name).mid(1);
  return true;
}

bool EraseResourceFork(const QString& path) {
  if (path.isEmpty() || !forkOf(path)) return false;
  QString error;
  if (ResourceFork::erase(path, &error)) return true;
  Logging::LogError("Unable to erase resource fork: " + error + " " + Logging::VisibleText(path));
  return false;
}

}  // namespace SaveRestoreResources

namespace ProcessOverlaps {

bool RemoveTPResources(const QString& path) {
  if (path.isEmpty()) return false;
  std::optional<ResourceFork> fork = forkOf(path);
  if (!fork) return false;
  // When nothing was removed, the file is not written and the answer is still true.
  if (fork->remove(kStringType, {2002, 2003, 2004, 2005, 2006, 2008}) == 0) return true;
  QString error;
  if (fork->write(path, &error)) return true;
  Logging::LogError("Unable to write resource fork: " + error + " " + Logging::VisibleText(path));
  return false;
}

bool ResourceQualifies(const QString& path, const QString& setting, TrackProperties& values,
                       QString* error) {
  // Cleared first, so values from an earlier file cannot decide this one.
  values = {};
  QString why;
  const SaveRestoreResources::TrailerStatus status =
      SaveRestoreResources::ReadProperties(path, values, &why);
  if (status == SaveRestoreResources::TrailerStatus::Failed) {
    if (error) *error = why;
    return false;
  }
  // The result is not needed: without a fork `values` stays empty, and the tests below treat the
  // file as never processed.
  if (status == SaveRestoreResources::TrailerStatus::NotFound)
    SaveRestoreResources::ReadResource(path, values);
  // An empty `setting` also matches a file without a settings text.
  if (QString::fromUtf8(values.process).compare(setting, Qt::CaseInsensitive) == 0) return false;
  // With no settings text, a chain of "35" refuses the file and an empty chain lets it through. A
  // file with a different settings text qualifies whatever its chain.
  if (values.process.isEmpty() && !values.chain.isEmpty()) return false;
  return true;
}

}  // namespace ProcessOverlaps
