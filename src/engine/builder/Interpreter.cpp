/*
 * Runs a segment's script from the first line to the last. Each line is split into fields, its
 * leftovers from the line before are reset, its names are resolved and logged, and its letters
 * decide whether it runs. A line that runs is timed first and reaches DispatchCommand only if
 * timing does not skip it. The flag previouslinefailed carries the outcome from line to line and
 * steers both the letters and the contingent rule.
 */
#include "engine/builder/Interpreter.h"

#include "engine/builder/BuildEnds.h"
#include "engine/builder/BuildPhases.h"
#include "engine/builder/LineTiming.h"
#include "engine/selection/TrackPlacing.h"
#include "log/Logging.h"
#include "platform/DoEvents.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace engine::builder {

namespace {

// The bullet is part of the name; a line with this playlist uses the segment's rotatedPlaylist
// instead.
const QString kRotatedPlaylist = QStringLiteral("\u2022Rotated Playlist");

// Clears per-line values only. The running total, TOTHSecs and previouslinefailed must survive
// into the next line.
void resetLine(FormatSegment& p) {
  p.interruptTime = -1;
  p.minsecs = -1;
  p.maxsecs = -1;
  p.filltoid = false;
  p.playlist.clear();
  p.fallbackplaylist.clear();
}

// Puts the line's times on the program; false when the line gives way to a later time.
bool timeTheLine(FormatSegment& p, int line) {
  const LineTimes times = TimeLine(p.segs, line, p.totaltime, p.currentStarttime);
  p.totaltime = times.totaltime;
  p.interruptTime = times.interruptTime;
  p.minsecs = times.minsecs;
  p.maxsecs = times.maxsecs;
  p.filltoid = times.filltoid;
  if (times.filltoid) p.TOTHSecs = times.TOTHSecs;
  // The times are already stored here, so a skipped line with an interrupt time still moves the
  // running total.
  if (!times.skipped) return true;
  Logging::LogIt(QStringLiteral(
      "Already beyond this minimum time with a potentially accomplishable minimum time in a "
      "subsequent script line, skipping this script line"));
  Module1::lastartist.clear();
  Module1::lasttitle.clear();
  Module1::lastalbum.clear();
  Module1::lastGenre.clear();
  Module1::lastYear.clear();
  // Counts as a failure, so a "d" line that follows is held back.
  p.previouslinefailed = true;
  return false;
}

// A contingent run keeps its items only when the line after it succeeds.
void applyContingentRule(FormatSegment& p, const QString& letters) {
  // Further "c" lines extend the run; the first line without the letter settles it. After two "c"
  // lines, a failing plain line restores the snapshot, while a successful one keeps their items.
  if (letters.contains(u'c')) return;
  if (p.ContingentTrigger && p.previouslinefailed) {
    Logging::LogIt(QStringLiteral("Removed c=contingent track(s) due to failed line"));
    engine::RestoreContingentSnapshot(p);
  }
  p.ContingentTrigger = false;
}

}  // namespace

void RunInterpreter(BuildRun& run) {
  FormatSegment& p = run.seg;
  for (int i = 0; i < p.segs.size(); ++i) {
    // Pending events are handled before the test, so a cancel request among them stops the build
    // before this line starts.
    platform::DoEvents();
    if (Module1::CancelScheduling) {
      CancelBuild(run);
      return;
    }

    const ScriptLine line(p.segs[i]);
    resetLine(p);
    p.playlist = line.playlist;
    p.fallbackplaylist = line.fallback;
    p.fallbacksteps = line.steps;
    p.applescript = line.script;
    if (!p.applescript.isEmpty()) p.applescript = ResolveAppleScript(p.applescript);

    LineValues values;
    values.studioTimer = p.MakeStudioTime(line.timer, run.startDate);
    values.streamProfile = line.profile;
    values.letters = line.letters;
    values.command = line.command;

    Module1::CurrentScriptLine = i + 1;
    // Replaced before the summary is made, so the log shows the real playlist.
    if (p.playlist.compare(kRotatedPlaylist, Qt::CaseInsensitive) == 0)
      p.playlist = p.rotatedPlaylist;
    Module1::CurrentScriptLineText = LineSummary(line, p.playlist, p.applescript);
    Logging::LogIt(QStringLiteral("<line>") + Module1::CurrentScriptLineText);

    const QString& letters = line.letters;
    const bool previousFailed = p.previouslinefailed;
    if (letters.contains(u'd') && previousFailed) {
      p.introtrigger = 0;
      Logging::LogIt(
          QStringLiteral("Skipped due to d=dependent and no success from previous line"));
    }
    if (LineRuns(letters, previousFailed)) {
      // After a failed line, the intro trigger survives only into a line with the "f" letter.
      if (!letters.contains(u'f') && previousFailed) p.introtrigger = 0;
      values.marks = IdMarks(letters);
      values.mode = letters.contains(u'r') ? SelectionMode::kRandom : SelectionMode::kRotation;
      if (timeTheLine(p, i)) {
        p.search.clear();
        DispatchCommand(run, values);
      }
    }
    // Applied even when the line was held back or skipped, using the flag as it then stands.
    applyContingentRule(p, letters);
  }
}

}  // namespace engine::builder
