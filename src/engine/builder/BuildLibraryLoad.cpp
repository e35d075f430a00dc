#include "engine/builder/BuildEnds.h"
#include "engine/builder/BuildPhases.h"
#include "engine/builder/BuildWait.h"
#include "engine/output/ItemLine.h"
#include "library/SchedulingDatabase.h"
#include "log/Logging.h"
#include "platform/DoEvents.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

namespace engine::builder {
namespace {

constexpr int kLibraryRetries = 10;
constexpr double kRetryWaitTicks = 300;  // 5 s between tries of the library XML

// What a failed attempt leaves for the next one; `retrying` keeps its reason.
void resetAttempt(FormatSegment& seg) {
  Module1::DeleteDatabases();
  seg.outprogram.clear();
  seg.previouslinefailed = false;
  seg.playlistrotationCurrent.clear();
  seg.playlistrotationName.clear();
  seg.playlistrotationTotal.clear();
  seg.PlaylistsInScript.clear();
  seg.PlaylistContents.clear();
}

// False when the user cancelled during the wait.
bool waitBeforeRetry(BuildRun& run) {
  const double start = Ticks();
  while (Ticks() - start <= kRetryWaitTicks) {
    Pause(50);
    if (Module1::CancelScheduling) {
      CancelBuild(run);
      return false;
    }
  }
  return true;
}

// One try on the framework road; true when the library is loaded.
bool frameworkAttempt(FormatSegment& seg) {
  Pause(50);
  if (seg.GetMusicLibrary() && seg.CheckDatabaseIntegrity()) {
    Pause(50);
    return true;
  }
  return false;
}

// A load that failed on a full disk; another try would fail the same way.
bool failedOnFullDisk(const FormatSegment& seg) { return seg.retrying == Module1::kDiskFullMark; }

void logFullDisk() {
  const QString text = QStringLiteral(
      "The disk is full: the scheduling database cannot hold the library, so the load is "
      "not tried again");
  LogHook::LogBoth(QStringLiteral("<time>") + text, text);
}

// The library-XML road at one track line: tries until the load holds, the user cancels
// or the tries are used up (the build then ends). True when the library is loaded.
bool xmlAttempts(BuildRun& run) {
  FormatSegment& seg = run.seg;
  for (;;) {
    if (seg.GetXMLLibrary() && seg.CheckDatabaseIntegrity()) return true;
    if (Module1::CancelScheduling) {
      CancelBuild(run);
      return false;
    }
    const bool diskFull = failedOnFullDisk(seg);
    resetAttempt(seg);
    ++run.libraryTries;
    // A full disk fails every try alike: the load gives up at once, as after the last try.
    if (diskFull) {
      logFullDisk();
      run.libraryTries = kLibraryRetries + 1;
    } else if (run.libraryTries == kLibraryRetries + 1) {
      Logging::LogIt(QStringLiteral("10 attempts to read XML Library failed, stopping."));
    }
    if (run.libraryTries == kLibraryRetries + 1) {
      FinishBuild(run, false);
      run.end = BuildEnd::LibraryGaveUp;
      return false;
    }
    Logging::LogIt(QStringLiteral("<time>Retry %1/10 in 5 seconds").arg(run.libraryTries));
    if (!waitBeforeRetry(run)) return false;
  }
}

}  // namespace

bool IsTrackLine(const QString& line) {
  const QString command = ItemLine::field(line, 1);
  for (const char* word : {"play", "pick", "fill", "month", "twin"})
    if (command.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
  return command.contains(QLatin1String("date"), Qt::CaseSensitive);
}

void LoadLibrary(BuildRun& run) {
  FormatSegment& seg = run.seg;
  seg.GetArtistList();
  int frameworkFailures = 0;
  for (const QString& line : QStringList(seg.segs)) {
    if (!IsTrackLine(line)) continue;
    if (!Module1::UseMusicAPI) {
      xmlAttempts(run);
      return;
    }
    if (frameworkAttempt(seg)) return;
    if (Module1::CancelScheduling) {
      CancelBuild(run);
      return;
    }
    const bool diskFull = failedOnFullDisk(seg);
    resetAttempt(seg);
    ++frameworkFailures;
    if (diskFull) {
      logFullDisk();
      break;
    }
  }
  // The framework road goes on without a library; say so once.
  if (frameworkFailures > 0) {
    const QString text =
        QStringLiteral(
            "The music library could not be read at any of the %1 track lines; the "
            "build goes on without it")
            .arg(frameworkFailures);
    LogHook::LogBoth(QStringLiteral("<time>") + text, text);
  }
}

}  // namespace engine::builder
