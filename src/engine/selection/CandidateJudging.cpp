/*
 * Decides what becomes of the row a search pass found: turn it down or hand it to PlaceTrack.
 * JudgeCandidate takes its tests in order, first the break marker, then timing, duplicates and the
 * file on disk, and leaves at the first that settles the matter. Nothing is returned; the outcome
 * lies in the flags and counters of the shared Selection, where windowWidth also tells whether the
 * row came from an end-time window.
 */
#include <QFileInfo>
#include <QStringMatcher>

#include "engine/selection/SelectionState.h"
#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/Utilities.h"

namespace engine::selection {

namespace {

bool containsMissingValue(const QString& location) {
  // Every candidate is searched, most twice: the pattern's tables are made once.
  static const QStringMatcher missingValue(u"missing%20value", Qt::CaseInsensitive);
  return missingValue.indexIn(location) >= 0;
}

// Below a width of 9501 only a missing-value location counts here; a narrow end-time window that
// yields nothing is not an attempt in itself.
void refusalRule(Selection& s) {
  if (s.windowWidth >= 9501) {
    ++s.attempts;
  } else if (containsMissingValue(s.row.location)) {
    Logging::LogIt(QStringLiteral("<line>*URL Missing value: ") + s.row.location);
    ++s.attempts;
  }
}

// The timing test; false when the candidate is turned down.
bool timingTest(Selection& s) {
  FormatSegment& p = s.program;
  const CandidateRow& row = s.row;
  const double end = p.totaltime + row.length;
  if (p.minsecs == p.maxsecs) {
    const bool windowCandidate = s.windowWidth >= 1 && s.windowWidth <= 10499;
    if (windowCandidate) {
      s.stop = true;
      s.placed = true;
      Logging::LogIt(QStringLiteral("Attempting track ") + row.artist + QStringLiteral(" - ") +
                     row.title + QStringLiteral(" within a ") +
                     QString::number(s.windowWidth / 500) +
                     QStringLiteral(" second window of target."));
      if (p.filltoid) Logging::LogIt(QStringLiteral("TOTH is best after this next track"));
      return true;
    }
    if (p.minsecs > end) return true;
    // The track goes first while its midpoint lies before TOTHSecs. With totaltime 3500 and
    // TOTHSecs 3600, a track of 180 has its midpoint at 3590 and passes; one of 240 has it at 3620
    // and is refused.
    if (p.filltoid && p.TOTHSecs > p.totaltime + row.length / 2) {
      Logging::LogIt(QStringLiteral("TOTH is best after this next track"));
      return true;
    }
    if (p.filltoid) {
      s.refused = true;
      s.stop = true;
      s.placed = true;
      Logging::LogIt(QStringLiteral("TOTH is best here"));
      return false;
    }
    s.stop = true;
    s.placed = true;
    return true;
  }
  // Both limits are exclusive. With minsecs 100 and maxsecs 200, an end at 90 is refused for a
  // single track but passes in a fill, which can still grow.
  const bool fits =
      (s.single && p.minsecs >= 1) ? (p.minsecs < end && end < p.maxsecs) : end < p.maxsecs;
  if (fits) return true;
  s.refused = true;
  ++s.attempts;
  return false;
}

// A turned-down candidate of the later checks: the line goes on unless it is single.
void turnDown(Selection& s) {
  if (!s.single) s.stop = false;
  s.placed = false;
}

}  // namespace

void ApplyStopRule(Selection& s) {
  if (s.program.totaltime > s.program.minsecs) s.stop = true;
}

void JudgeCandidate(Selection& s, const std::vector<CandidateRow>& rows) {
  if (rows.empty()) {
    if (s.windowWidth == 0 || s.windowWidth > 9500) ++s.attempts;
    s.refused = true;
    refusalRule(s);
    return;
  }

  // A row without a location gives way to the row after it.
  s.row = rows.front();
  if (s.row.location.isEmpty() && rows.size() > 1) s.row = rows[1];
  const CandidateRow& row = s.row;

  // The marker ends the fill without being placed itself: refused goes together with stop and
  // placed.
  if (s.mode >= SelectionMode::kRotation && !s.single &&
      row.title.compare(QLatin1String("-break-"), Qt::CaseInsensitive) == 0) {
    s.refused = true;
    s.stop = true;
    s.placed = true;
    Logging::LogIt(QStringLiteral("Found \"-break-\" track in playlist. Fill is complete"));
    refusalRule(s);
    return;
  }

  // A zero length costs an attempt but does not turn the row down; the tests below still judge it.
  if (row.length == 0) {
    ++s.attempts;
    if (!row.location.isEmpty())
      Logging::LogIt(QStringLiteral("<line>*Found try time of 0 seconds in file: ") + row.location);
  }

  const bool timingPassed = timingTest(s);
  if (!timingPassed || containsMissingValue(row.location)) {
    refusalRule(s);
    return;
  }

  // Duplicates are turned down only while attempts is below trackCount; after that a repeat is let
  // through.
  if (s.duplicates.refused(row.location, row.artist, row.composer, row.title, row.album,
                           s.separation, s.unique, s.hourAvoidance) &&
      s.attempts < s.trackCount) {
    if (!s.single) s.stop = false;
    s.placed = false;
    if (s.windowWidth == 0 || s.windowWidth > 9500) ++s.attempts;
    ApplyStopRule(s);
    return;
  }

  // Past the duplicate test the width starts over, so the next widening begins at 500 again.
  s.windowWidth = 0;
  const auto path = Logging::PathFromURL(Module1::CleanURLPath(row.location));
  const QFileInfo info(path.value_or(QString()));
  if (!path || !info.isFile() || info.size() < 1) {
    // The same location failing several times in a row is logged once.
    if (row.location != s.lasterrorURL) {
      const QString message = QStringLiteral("Unable to get file with path: ") + row.location;
      Logging::LogIt(message);
      Logging::LogError(message);
      s.lasterrorURL = row.location;
    }
    turnDown(s);
    ++s.attempts;
    ApplyStopRule(s);
    return;
  }
  PlaceTrack(s, *path);
  if (s.endCall) return;
  ApplyStopRule(s);
}

}  // namespace engine::selection
