/*
 * Takes a build from its start to the point where script lines can be placed, working on the one
 * FormatSegment that the BuildRun carries. Prepare runs the small steps below in a fixed order:
 * log the header, get Quillstone DJ running, split the script, settle the start time, read the
 * queue and past plays, and work out totaltime, the position the build starts from. A step that
 * finds no reason to go on finishes or cancels the build through the BuildRun, and Prepare asks
 * run.ended() before it does more.
 */
#include <QFileInfo>

#include "engine/builder/BuildDisplay.h"
#include "engine/builder/BuildEnds.h"
#include "engine/builder/BuildPhases.h"
#include "engine/builder/BuildWait.h"
#include "engine/builder/Builder.h"
#include "engine/builder/DJLaunch.h"
#include "engine/output/Bundles.h"
#include "engine/output/ItemLine.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "settings/WindowSettings.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/SystemServices.h"
#include "store/Utilities.h"

namespace engine::builder {
namespace {

using platform::LocalSeconds;

constexpr double kDJWaitTicks = 1800;         // 30 s for a DJ that was just launched
// In ticks of 1/60 s, so the file is looked at about twice a second at most.
constexpr double kQueuePointCheckTicks = 30;  // how often its "Queue Point" is looked at

QString timeText(double seconds) { return platform::longTimeText(LocalSeconds::time(seconds)); }

void showLogWhenWanted() {
  if (Preferences::Window().ShowLogBuildingButton) CurrentBuildDisplay().ShowLogPage();
}

void resetVoiceAndContingentTriggers(FormatSegment& seg) {
  seg.ContingentTrigger = false;
  seg.introtrigger = 0;
  platform::DoEvents();
}

// A failure here (a slot without a time text, say) only costs the header line.
void logHeader(FormatSegment& seg) {
  try {
    // Inside the try as well, so a failure to hold the machine awake is logged and the build still
    // goes on.
    WakeForActivity(seg.ManualBuild ? WakeHold::Manual : WakeHold::Automatic);
    // The program being built gives its own slot: a trigger refused during this build may
    // have moved Module1::programnumber meanwhile.
    if (seg.currentStarttime < 0 || seg.currentStarttime >= Module1::HourArray.size()) return;
    const QString slotText = Module1::HourArray[seg.currentStarttime];
    Logging::LogIt(QStringLiteral("\r----------- Programming Segment \"") + seg.name +
                   QStringLiteral("\" (Start time: ") + slotText + QStringLiteral(" Length: ") +
                   QString::number(seg.Lengthmins) +
                   QStringLiteral(" mins) started on <timebegin> ") +
                   (seg.ManualBuild ? QStringLiteral("(Manual)") : QStringLiteral("(Auto)")) +
                   QStringLiteral(" -----------"));
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Logging the build's header"), error);
  }
}

void logVersion() {
  Logging::LogIt(QStringLiteral("Scheduler version ") + Logging::ShortVersion() +
                 QStringLiteral(" (") + QString::number(Logging::NonReleaseVersion()) +
                 QStringLiteral(") macOS version ") + Module1::CurrentOSVersion);
}

void logSeparations(const FormatSegment& seg) {
  Logging::LogIt(QStringLiteral("Separations: Artist=%1, Album=%2, Title=%3")
                     .arg(seg.artistsepmin)
                     .arg(seg.AlbumSepMin)
                     .arg(seg.TitleSepMin));
}

void logPreferenceSetAndVoices(const FormatSegment& seg) {
  Logging::LogIt(QStringLiteral("DJ Preference Set=") + seg.preferenceset +
                 QStringLiteral(", DJ Voices=") + seg.DJVoiceFolder +
                 QStringLiteral(", Silence Sensor=") + seg.SilSenProf);
}

void runPreScheduleScript(const FormatSegment& seg) {
  Module1::DoNamedAppleScript(seg.PreScheduleScriptName, 0, QStringLiteral("Pre-schedule"));
}

void prepareUpNext(FormatSegment& seg) { seg.CreateUpNextAudio(); }

// A "Queue Point" that is missing (Quillstone DJ may delete and write it anew while it
// starts) counts as not yet rewritten.
bool queuePointRewrittenSince(const QString& path, const QDateTime& launch) {
  // Made anew for each look, because a QFileInfo keeps the file details it has once read and would
  // go on reporting the old time.
  const QFileInfo info(path);
  return info.exists() && info.lastModified() > launch;
}

// Waits until the launched Quillstone DJ rewrites its "Queue Point", for 30 s at most.
// The file is looked at whenever 30 ticks have passed since the last look.
void waitForLaunchedDJ(BuildRun& run) {
  // Taken once the launch has been answered; only a rewrite later than this moment ends the wait
  // early.
  const QDateTime launch = Logging::Now();
  const QString queuePoint =
      platform::Folders::data(platform::SpecialFolder::Preferences, Module1::KVFolder) +
      QStringLiteral("/Queue Point");
  Logging::LogIt(Module1::KVDJName +
                 QStringLiteral(" found not running. Launching and waiting for DJ to be ready..."));
  const double deadline = Ticks() + kDJWaitTicks;
  double lastLook = Ticks();
  for (;;) {
    Pause(50);
    // Looked at after each pause, before the file, so a cancel during the wait takes effect
    // without waiting for the deadline. Prepare tests run.ended() right after this step.
    if (Module1::CancelScheduling) {
      CancelBuild(run);
      return;
    }
    if (Ticks() - lastLook >= kQueuePointCheckTicks) {
      lastLook = Ticks();
      if (queuePointRewrittenSince(queuePoint, launch)) {
        Pause(50);
        return;
      }
    }
    platform::DoEvents();
    // Running out of time is not an error: the build goes on just as it does after a rewrite and
    // uses whatever the queue files hold by then.
    if (deadline < Ticks()) return;
  }
}

// With MonitorDJ or RemoteDJ set, nothing is launched and nothing is waited for. Only the answer
// "launched" leads to a wait; after "not found", or an answer not listed here, the build simply
// goes on.
void makeSureDJRuns(BuildRun& run) {
  if (Module1::MonitorDJ || Module1::RemoteDJ) return;
  const QString answer = Module1::SendAEtoDJ(true);
  if (answer.compare(u"launched", Qt::CaseInsensitive) == 0)
    waitForLaunchedDJ(run);
  else if (answer.compare(u"running", Qt::CaseInsensitive) == 0)
    Logging::LogIt(Module1::KVDJName + QStringLiteral(" found running"));
  else if (answer.compare(u"not found", Qt::CaseInsensitive) == 0)
    Logging::LogIt(Module1::KVDJName + QStringLiteral(" not found"));
}

void readOverlap(FormatSegment& seg) { seg.GetOverlapFromPref(); }

void splitScript(FormatSegment& seg) {
  // Splitting an empty text would give a list with one empty line, so an empty script is given an
  // empty list here and the test below can see it.
  seg.segs = seg.Script.isEmpty() ? QStringList() : seg.Script.split(u'\r');
  if (seg.segs.isEmpty()) Logging::LogIt(QStringLiteral("This program has no script lines"));
}

void findInterruptTimes(BuildRun& run) {
  for (const QString& line : run.seg.segs) {
    // One line with a text in field 2 settles it. The flag later keeps endWhenAlreadyCovered from
    // ending the build, so this has to run after splitScript and before that step.
    if (!ItemLine::field(line, 2).isEmpty()) {
      run.hasInterruptTimes = true;
      return;
    }
  }
}

void clearRunStateAndFixTopTime(FormatSegment& seg) {
  seg.Deconstruct();
  seg.GetTOTP();
}

// A copy, so the occurrence being built keeps its date even if seg.TOTP changes later. It has to
// follow GetTOTP; the repeat test and the past-week search both use it.
void fixStartDate(BuildRun& run) { run.startDate = run.seg.TOTP; }

QString sqlText(double seconds) {
  return platform::sqlDateTimeText(LocalSeconds::toDateTime(seconds));
}

// An automatic build of an occurrence whose items Quillstone DJ already holds from the
// last build is not made again.
void readQueueAndSuppressRepeat(BuildRun& run) {
  FormatSegment& seg = run.seg;
  // Called before the manual test on purpose: it also fills QueueEndTime and AlreadyQueued, which
  // a manual build needs too.
  const bool queued = seg.GetAlreadyQueued();
  // All three must hold: the program and start time are in the queue, the build is automatic, and
  // the last mark names the same date and time. If a 14:00 program was last marked yesterday,
  // today's text differs and the build goes on.
  if (!queued || seg.ManualBuild ||
      Module1::LastScheduledMark.compare(sqlText(run.startDate), Qt::CaseInsensitive) != 0)
    return;
  Logging::LogIt(QStringLiteral(
      "Suppressing this automatic scheduling after finding tracks in DJ's queue already present "
      "from this program and time last time it scheduled."));
  FinishBuild(run, false);
  // Set after FinishBuild, so this reason stands whatever that call leaves in run.end.
  run.end = BuildEnd::Suppressed;
}

void queueEndOrTopTime(FormatSegment& seg) {
  // Zero means that the queue files gave no end time. Using the program start instead makes
  // totaltime 0 in setBaseTime, as if the queue ended exactly at the start.
  if (seg.QueueEndTime == 0) seg.QueueEndTime = seg.TOTP;
}

// GetSameDayWeek throws when a play log is there but cannot be opened or read. Prepare does not
// catch that, so it reaches the caller.
void readPastWeekPlays(BuildRun& run) { run.seg.GetSameDayWeek(run.startDate); }

// A bundle is built in a folder of its own beside the chosen name; a folder that cannot
// be made ends the build, since nothing could be written.
void prepareBundleTarget(BuildRun& run) {
  if (engine::PrepareBundle(run.seg)) return;
  FinishBuild(run, false);
  run.end = BuildEnd::Aborted;
}

void setBaseTime(FormatSegment& seg) {
  if (seg.QueueEndTime <= 0) return;
  // Positive when the queue runs past the program start, negative when it ends before it: a queue
  // ending at 14:03 for a 14:00 program gives 180, one ending at 13:50 gives -600.
  seg.totaltime = seg.QueueEndTime - seg.TOTP;
  Logging::LogIt(QStringLiteral("DJ Program Queue End Time: ") + timeText(seg.QueueEndTime) +
                 QStringLiteral(" - Scheduling Program Start Time: ") + timeText(seg.TOTP) +
                 QStringLiteral(" = Total Time: ") + Module1::SecsToTime(qint64(seg.totaltime)));
  // The queue may end up to schBMins + 5 minutes early and still be the base. With schBMins 10 the
  // limit is -900: a queue ending 14 minutes early (-840) is kept, one ending 20 minutes early
  // (-1200) is dropped for 0, and exactly -900 is kept.
  if (-60.0 * Module1::schBMins - 300 > seg.totaltime) {
    seg.totaltime = 0;
    Logging::LogIt(
        QStringLiteral("<time>Current DJ program queue end is more than auto schedule time %1+5=%2 "
                       "minutes before program start time")
            .arg(Module1::schBMins)
            .arg(Module1::schBMins + 5));
    Logging::LogIt(QStringLiteral(
        "Therefore Scheduling Program Start Time will be used as the base time for this "
        "scheduling"));
  } else {
    Logging::LogIt(QStringLiteral("<time>Current DJ program queue ends at ") +
                   Module1::SecsToTime(qint64(seg.totaltime)) +
                   QStringLiteral(" relative to start time"));
  }
}

void endWhenAlreadyCovered(BuildRun& run) {
  const FormatSegment& seg = run.seg;
  // A 60 minute program is covered from 3600 s on; at 3599 it is still built. Interrupt times rule
  // this out, since such a line can move the running position to its own time.
  if (seg.totaltime < 60.0 * seg.Lengthmins || run.hasInterruptTimes) return;
  Logging::LogIt(QStringLiteral(
      "Current program in DJ already extends beyond the scope of this segment so exiting"));
  FinishBuild(run, false);
  run.end = BuildEnd::Covered;
}

}  // namespace

// The order carries data from step to step: the DJ must be up before its queue is read, TOTP must
// be settled before startDate and the queue end are derived from it, and the queue end must be
// filled in before setBaseTime subtracts. The last step needs no test after it, as the caller
// finds the result in run.end.
void Prepare(BuildRun& run) {
  FormatSegment& seg = run.seg;
  showLogWhenWanted();
  resetVoiceAndContingentTriggers(seg);
  logHeader(seg);
  logVersion();
  logSeparations(seg);
  logPreferenceSetAndVoices(seg);
  runPreScheduleScript(seg);
  prepareUpNext(seg);
  makeSureDJRuns(run);
  if (run.ended()) return;
  readOverlap(seg);
  splitScript(seg);
  findInterruptTimes(run);
  clearRunStateAndFixTopTime(seg);
  fixStartDate(run);
  readQueueAndSuppressRepeat(run);
  if (run.ended()) return;
  queueEndOrTopTime(seg);
  readPastWeekPlays(run);
  prepareBundleTarget(run);
  if (run.ended()) return;
  setBaseTime(seg);
  endWhenAlreadyCovered(run);
}

}  // namespace engine::builder
