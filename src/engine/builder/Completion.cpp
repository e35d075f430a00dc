/*
 * Ends a build and hands its results back through the run. FinishBuild writes the program when
 * asked, corrects the list of written files, closes the database, records the build as the last
 * scheduled, starts the segment's script and logs the finish. Complete is the writing form;
 * passing false gives the same closing steps without output. The item count and total time are
 * read from the segment before Deconstruct is called on it.
 */
#include "engine/builder/BuildEnds.h"
#include "engine/builder/BuildPhases.h"
#include "engine/output/Bundles.h"
#include "engine/output/WriteProgram.h"
#include "library/SchedulingDatabase.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/SystemServices.h"

namespace engine::builder {
namespace {

// Builds whose library load needed more tries than this are not recorded as the last.
constexpr int kMostFailedLoadsRecorded = 5;

void recordLastScheduled(const BuildRun& run) {
  const QDateTime now = Logging::Now();
  Module1::LastScheduledText =
      QStringLiteral("Last scheduled: \"") + run.seg.name + QStringLiteral("\" (") +
      Module1::HourArray.value(run.seg.currentStarttime) + QStringLiteral(") on ") +
      Module1::WeekArray.value(platform::dayOfWeek(now.date()) - 1) + u' ' +
      platform::abbreviatedDateText(now.date()) + QStringLiteral(" @ ") +
      platform::longTimeText(now.time());
  // The mark holds the time the build started, while the text above tells when it finished.
  Module1::LastScheduledMark =
      platform::sqlDateTimeText(platform::LocalSeconds::toDateTime(run.startDate));
}

}  // namespace

void FinishBuild(BuildRun& run, bool writeProgram) {
  FormatSegment& seg = run.seg;
  if (writeProgram) {
    // The path is taken before WriteProgram and FinishBundle run, because the bundle may have
    // another name afterwards.
    const QString bundleProgram =
        seg.bundleFiles ? seg.bundlefolder + QStringLiteral("/program.kvprg") : QString();
    seg.WriteProgram();
    run.filesWritten = engine::LastWrittenFiles();
    if (!bundleProgram.isEmpty()) {
      // The bundle's program file is listed under the name the bundle now has.
      const QString placed = engine::FinishBundle(seg, run.filesWritten.contains(bundleProgram));
      // The old path is dropped even when FinishBundle returns an empty name, so the list then has
      // no entry for the bundle's program.
      run.filesWritten.removeAll(bundleProgram);
      if (!placed.isEmpty()) run.filesWritten.append(placed);
    }
  }
  Module1::CloseDatabase();
  if (run.libraryTries <= kMostFailedLoadsRecorded) recordLastScheduled(run);
  Module1::DoNamedAppleScript(seg.PostScheduleScriptName, 0, QStringLiteral("PostSchedule"));
  Logging::LogIt(QStringLiteral("----------- Programming Segment ") + seg.name +
                 QStringLiteral(" finished at <timeend> -----------\r"));
  // Counts carriage returns: "A\rB\r" gives 2, and text after the last one adds nothing.
  run.itemCount = int(seg.outprogram.count(u'\r'));
  run.totaltime = seg.totaltime;
  seg.Deconstruct();
  Module1::stopScheduling = true;
  // An end that was already set is kept.
  if (!run.ended()) run.end = BuildEnd::Completed;
}

void Complete(BuildRun& run) { FinishBuild(run, true); }

}  // namespace engine::builder
