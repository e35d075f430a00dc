#include "engine/builder/Builder.h"

#include <QLockFile>
#include <exception>
#include <memory>

#include "engine/builder/BuildDisplay.h"
#include "engine/builder/BuildEnds.h"
#include "engine/builder/BuildPhases.h"
#include "engine/output/Bundles.h"
#include "engine/voice/VoiceInserts.h"
#include "library/SchedulingDatabase.h"
#include "log/LogMaintenance.h"
#include "log/Logging.h"
#include "platform/Folders.h"
#include "settings/Preferences.h"
#include "settings/WindowSettings.h"
#include "store/FormatSegment.h"
#include "store/LockFiles.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/SafeFile.h"

namespace engine {
namespace {

BuildOutcome& lastOutcome() {
  static BuildOutcome outcome;
  return outcome;
}

std::function<void(WakeHold)>& wakeHook() {
  static std::function<void(WakeHold)> hook;
  return hook;
}

}  // namespace

BuildOutcome LastBuildOutcome() { return lastOutcome(); }

void ForgetLastBuildOutcome() { lastOutcome() = {}; }

void SetWakeForActivityHook(std::function<void(WakeHold)> hook) { wakeHook() = std::move(hook); }

void WakeForActivity(WakeHold hold) {
  if (wakeHook()) wakeHook()(hold);
}

void RecordBuildEnd() {
  // The window's build watcher records the same end when it sees it first.
  if (!Module1::Scheduling && !Module1::stopScheduling) return;
  Module1::CancelScheduling = false;
  Module1::Scheduling = false;
  Module1::WritePreferences();
  Module1::stopScheduling = false;
  Module1::SaveLog();
  WakeForActivity(WakeHold::Release);
}

}  // namespace engine

namespace engine::builder {

void CancelBuild(BuildRun& run) {
  run.seg.Cancel();
  run.end = BuildEnd::Cancelled;
}

}  // namespace engine::builder

namespace Module1 {
namespace {

using engine::builder::BuildEnd;

// Two processes of one instance share the scheduling database file, so each holds this
// lock for its build.
QString buildLockFolder() {
  return platform::Folders::data(platform::SpecialFolder::ApplicationSupport, KVFolder);
}

QString refusalLine(const QString& name, const QString& slotText, const QString& reason) {
  return QStringLiteral("Build of \"") + name + QStringLiteral("\" (") + slotText +
         QStringLiteral(") refused: ") + reason;
}

void recordRefusal(const QString& startError) {
  engine::BuildOutcome refused;
  refused.end = BuildEnd::Refused;
  refused.startError = startError;
  engine::lastOutcome() = refused;
}

bool refuse(const QString& name, const QString& slotText, const QString& reason) {
  Logging::LogIt(refusalLine(name, slotText, reason));
  recordRefusal({});
  return false;
}

// A refusal that the station's own files caused (a full disk, say), not another build:
// it goes to the error log too, and whoever asked for the build is told why.
bool failToStart(const QString& name, const QString& slotText, const QString& reason) {
  LogHook::LogBoth(refusalLine(name, slotText, reason));
  recordRefusal(reason);
  return false;
}

// Why the build lock could not be written. QLockFile tells a lock held by another process
// from one it could not write, but not why: a probe file in the same folder names the
// cause (a full disk, no free inodes, a read-only disk).
QString lockWriteFailure(const QLockFile& lock, const QString& path) {
  QString why = store::whyFolderRefusesFiles(buildLockFolder());
  if (why.isEmpty())
    why = lock.error() == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                                     : QStringLiteral("an unknown error");
  return QStringLiteral("the build lock ") + path + QStringLiteral(" cannot be written: ") + why;
}

}  // namespace

bool BeginScheduling(const QString& outputFile) {
  // The build keeps its own hold on the program: a removal from FormatSet while the
  // build serves events then cannot free the record it works on.
  const std::shared_ptr<FormatSegment> program =
      programnumber >= 0 && programnumber < int(FormatSet.size())
          ? FormatSet[std::size_t(programnumber)]
          : nullptr;
  const QString name =
      program ? program->name : QStringLiteral("program number %1").arg(programnumber + 1);
  const int slot = program ? program->currentStarttime : -1;
  const bool slotInRange = slot >= 0 && slot < HourArray.size() && slot <= 47;
  const QString slotText = slotInRange ? HourArray[slot] : QStringLiteral("slot %1").arg(slot);

  if (Scheduling) return refuse(name, slotText, QStringLiteral("a build is already running"));
  if (!program) return refuse(name, slotText, QStringLiteral("there is no such program"));
  if (!slotInRange)
    return refuse(name, slotText, QStringLiteral("the start slot is outside 0 to 47"));
  // Without its folder no lock can be taken, and the build could not keep its database.
  if (!platform::Folders::ensure(buildLockFolder()))
    return failToStart(
        name, slotText,
        QStringLiteral("the folder ") + buildLockFolder() + QStringLiteral(" cannot be made"));
  const QString lockPath = buildLockFolder() + QStringLiteral("/Build.lock");
  // QLockFile would wait for ever on a FIFO in the lock's place.
  if (const QString obstacle = store::lockFileObstacle(lockPath); !obstacle.isEmpty())
    return failToStart(
        name, slotText,
        QStringLiteral("the build lock ") + lockPath + QStringLiteral(" is ") + obstacle);
  QLockFile lock(lockPath);
  // The lock is held for the whole build, however long: one left by a process that has
  // died is taken over, one that is only old is not.
  lock.setStaleLockTime(0);
  if (!lock.tryLock(0)) {
    if (lock.error() == QLockFile::LockFailedError)
      return refuse(name, slotText,
                    QStringLiteral("another process of this station is building a program"));
    return failToStart(name, slotText, lockWriteFailure(lock, lockPath));
  }

  // The building state empties the next/last label; the watcher's label rule reads it.
  Preferences::Window().NextLastScheduleLabel.clear();
  engine::CurrentBuildDisplay().ShowBuilding();
  stopScheduling = false;
  Scheduling = true;
  engine::CurrentBuildDisplay().RestartBuildTimers();
  program->programFile = outputFile;
  program->ScheduleMe();
  return true;
}

}  // namespace Module1

namespace {

using engine::builder::BuildEnd;
using engine::builder::BuildRun;

// The abort path: the failure is logged to both logs with the phase it stopped, the
// build gets a footer of its own and the database is closed, so nothing is dropped
// silently.
void abortBuild(BuildRun& run, const QString& text) {
  const QString what = QStringLiteral("*****The build stopped on an error in ") + run.phase +
                       QStringLiteral(": ") + text;
  LogHook::LogBoth(QStringLiteral("<line>") + what, what);
  Logging::LogIt(QStringLiteral("----------- Programming Segment ") + run.seg.name +
                 QStringLiteral(" stopped by an error at <timeend> -----------\r"));
  Module1::CloseDatabase();
  run.end = BuildEnd::Aborted;
  Module1::stopScheduling = true;
}

}  // namespace

void FormatSegment::ScheduleMe() {
  using namespace engine::builder;
  BuildRun run(*this);
  struct Phase {
    const char* name;
    void (*run)(BuildRun&);
  };
  static constexpr Phase kPhases[] = {{"the preparation", Prepare},
                                      {"the library load", LoadLibrary},
                                      {"the spot pre-pass", SpotPrePass},
                                      {"the script lines", RunInterpreter},
                                      {"the completion", Complete}};
  // No line is being built until the interpreter starts; "<line>" must not name a line
  // of the previous build.
  Module1::CurrentScriptLine = 0;
  try {
    for (const Phase& phase : kPhases) {
      run.phase = QString::fromLatin1(phase.name);
      phase.run(run);
      if (run.ended()) break;
    }
  } catch (const std::exception& error) {
    try {
      abortBuild(run, QString::fromLocal8Bit(error.what()));
    } catch (const std::exception& second) {
      Logging::LogQuietFailure(QStringLiteral("Ending the build after an error"), second);
    }
  } catch (...) {
    // Not a standard exception: the build still ends as a failed one, so scheduling stops.
    try {
      abortBuild(run, QStringLiteral("an unknown error"));
    } catch (const std::exception& second) {
      Logging::LogQuietFailure(QStringLiteral("Ending the build after an error"), second);
    }
  }
  Module1::stopScheduling = true;
  // A build that ended before its program was written keeps the old bundle.
  try {
    engine::FinishBundle(*this, false);
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Finishing the program's bundle"), error);
  }
  // A manual output file belongs to this build only, however it ended.
  programFile.clear();

  engine::BuildOutcome outcome;
  outcome.end = run.end == BuildEnd::Running ? BuildEnd::Completed : run.end;
  outcome.filesWritten = run.filesWritten;
  outcome.itemCount = run.itemCount;
  outcome.totaltime = run.totaltime;
  engine::lastOutcome() = outcome;
}

void FormatSegment::Cancel() {
  Logging::LogIt(QStringLiteral("----------- Programming Segment ") + name +
                 QStringLiteral(" canceled by user at <timeend> -----------\r"));
  if (Module1::db) Module1::CloseDatabase();
  Deconstruct();
  Module1::stopScheduling = true;
}

void FormatSegment::Deconstruct() {
  Module1::DeleteDatabases();
  AlreadyQueued.clear();
  QueuedSchedulerSegmentsinDJ.clear();
  ArtistProtect.clear();
  ComposerProtect.clear();
  TitleProtect.clear();
  AlbumProtect.clear();
  totaltime = 0;
  QueueEndTime = 0;
  outprogram.clear();
  retrying.clear();
  previouslinefailed = false;
  playlistrotationCurrent.clear();
  playlistrotationName.clear();
  playlistrotationTotal.clear();
  reusablef.clear();
  reusablet.reset();
  PlaylistsInScript.clear();
  PlaylistContents.clear();
  twinArtist.clear();
  // A voice file added during a build counts from the next one.
  engine::voice::ForgetListings();
}
