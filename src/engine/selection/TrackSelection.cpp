#include <SQLiteCpp/Statement.h>

#include <exception>

#include "engine/selection/RandomSource.h"
#include "engine/selection/SelectionState.h"
#include "engine/selection/Separation.h"
#include "log/Logging.h"
#include "platform/DoEvents.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace engine::selection {

Selection::Selection(FormatSegment& program, int mode, bool single, const QString& letters)
    : program(program), mode(mode), single(single), letters(letters), duplicates(program) {}

Selection::~Selection() = default;

void Selection::setCurrent(const PlaylistCont* playlist, int count) {
  current = playlist;
  trackCount = count;
  placedTracks = 0;
  firstPosition.clear();
}

int Selection::firstPositionOf(const QString& key) {
  // An empty table is made (again) on use; for an empty playlist that costs nothing.
  if (firstPosition.isEmpty() && current) {
    firstPosition.reserve(current->ids.size());
    // From the last position to the first, so that a repeated id keeps its first one.
    for (int i = int(current->ids.size()) - 1; i >= 0; --i)
      firstPosition.insert(idKey(current->ids[i]), i);
  }
  return firstPosition.value(key, -1);
}

void Selection::makeShuffledOrder() {
  shuffled.clear();
  for (int i = 0; i < trackCount; ++i) shuffled.append(i);
  if (mode == SelectionMode::kRandom && trackCount >= 2) Shuffle(shuffled);
}

}  // namespace engine::selection

namespace {

using engine::selection::Selection;

const PlaylistCont* findPlaylist(const FormatSegment& program, const QString& name) {
  for (const PlaylistCont& entry : program.PlaylistContents)
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

// The position a pass takes, or -1 for none.
int takePosition(Selection& s) {
  switch (s.mode) {
    case SelectionMode::kInOrder:
      ++s.sequence;
      if (s.sequence == s.trackCount - 1) s.stop = true;
      return s.sequence;
    case SelectionMode::kRandom:
      if (s.trackCount < 2) return 0;
      s.orderPosition = s.orderPosition < s.trackCount ? s.orderPosition + 1 : 1;
      return s.shuffled.value(s.orderPosition - 1, 0);
    case SelectionMode::kTwin: return 0;
    default: return s.program.FindRotationPoint(s.current->name, s.trackCount, s.noLoop);
  }
}

// The fallback ladder after a pass; false when the sweep that failed was the last one.
bool ladderCheck(Selection& s) {
  FormatSegment& p = s.program;
  if (s.attempts < s.trackCount) return true;
  s.tried.clear();
  const QString& steps = p.fallbacksteps;
  if (s.current != s.fallback && s.current &&
      s.current->name.compare(p.fallbackplaylist, Qt::CaseInsensitive) != 0 &&
      !p.fallbackplaylist.isEmpty() && s.fallbackCount >= 1) {
    s.setCurrent(s.fallback, s.fallbackCount);
    s.makeShuffledOrder();
    Logging::LogIt(
        QStringLiteral("<line>*Failed to find qualifying tracks, trying fallback playlist"));
  } else if (s.separation && steps.contains(u'a', Qt::CaseInsensitive)) {
    s.separation = false;
    Logging::LogIt(
        QStringLiteral("<line>*Failed to find qualifying tracks, trying all separation off"));
  } else if (s.hourAvoidance && steps.contains(u'h', Qt::CaseInsensitive)) {
    s.hourAvoidance = false;
    Logging::LogIt(QStringLiteral(
        "<line>*Failed to find qualifying tracks, trying without regard to whether it played "
        "this hour of yesterday or last week"));
  } else if (s.unique && steps.contains(u'u', Qt::CaseInsensitive)) {
    s.unique = false;
    Logging::LogIt(
        QStringLiteral("<line>*Failed to find qualifying tracks, trying unique tracks off"));
  } else {
    return false;
  }
  s.attempts = 0;
  s.orderPosition = 0;
  return true;
}

// After a placement: a line ends once a track added no time (its trims and overlap take
// up its whole length), or once it placed as many tracks as its playlist holds, so that
// no line places tracks without end. A single line ends anyway; a play line's walk is
// bounded by its playlist.
bool endsAfterPlacement(const Selection& s, double timeBefore) {
  if (s.single || s.mode == SelectionMode::kInOrder) return false;
  const QString line =
      QStringLiteral(", ending this script line (") + Module1::CurrentScriptLineText + u')';
  if (s.program.totaltime <= timeBefore) {
    Logging::LogIt(QStringLiteral("<line>*The track added no time to the program") + line);
    return true;
  }
  if (s.placedTracks >= s.trackCount) {
    Logging::LogIt(QStringLiteral("<line>*Placed as many tracks as playlist \"") + s.current->name +
                   QStringLiteral("\" holds") + line);
    return true;
  }
  return false;
}

}  // namespace

void FormatSegment::GetTracks(int mode, bool single, const QString& letters, const QString& marks,
                              const QString& studioTimer, const QString& streamProfile) {
  previouslinefailed = false;
  // Everything the call does, the making of its state included, stays inside: an error
  // ends the line, never the build.
  try {
    Selection s(*this, mode, single, letters);
    s.marks = marks;
    s.studioTimer = studioTimer;
    s.streamProfile = streamProfile;
    s.separation = letters.contains(u'a');
    s.unique = letters.contains(u'u');
    s.hourAvoidance = letters.contains(u'h');
    s.noLoop = letters.contains(u'n');
    s.contingent = letters.contains(u'c');
    s.stop = single;

    s.fallback = findPlaylist(*this, fallbackplaylist);
    s.fallbackCount = s.fallback ? int(s.fallback->ids.size()) : 0;
    const PlaylistCont* current = findPlaylist(*this, playlist);
    s.setCurrent(current, current ? int(current->ids.size()) : 0);
    if (s.trackCount == 0) {
      if (s.fallbackCount == 0) {
        Logging::LogIt(QStringLiteral("<line>*****Failing this script line (") +
                       Module1::CurrentScriptLineText +
                       QStringLiteral(") because no tracks were found in the playlists"));
        previouslinefailed = true;
        return;
      }
      s.setCurrent(s.fallback, s.fallbackCount);
      Logging::LogIt(QStringLiteral("Using fallback playlist"));
    }
    s.makeShuffledOrder();

    bool complete = false;
    do {
      // A play line ends its walk at the playlist's last position.
      if (mode == SelectionMode::kInOrder && s.sequence + 1 >= s.trackCount) break;
      platform::DoEvents();
      ++s.passes;
      s.placed = false;
      s.refused = false;
      const int position = takePosition(s);
      if (position >= 0) {
        const double timeBefore = totaltime;
        const int placedBefore = s.placedTracks;
        const auto rows = engine::selection::FindCandidate(s, position);
        engine::selection::JudgeCandidate(s, rows);
        if (s.endCall) return;
        if (s.placedTracks > placedBefore && endsAfterPlacement(s, timeBefore)) s.stop = true;
      }
      const bool goOn = ladderCheck(s);
      if (s.stop && s.placed) {
        complete = true;
        break;
      }
      if (!goOn) break;
    } while (s.attempts < s.trackCount && s.passes <= 10000 && !Module1::CancelScheduling);

    if (!complete && !s.placed) previouslinefailed = true;
    if (s.attempts >= s.trackCount) {
      Logging::LogIt(QStringLiteral("<line>*****Exhausted all ") + QString::number(s.trackCount) +
                     QStringLiteral(" tracks of playlist \"") + s.current->name +
                     QStringLiteral("\" attempting to find qualifying tracks, exiting this "
                                    "script line (") +
                     Module1::CurrentScriptLineText + u')');
      previouslinefailed = true;
    }
    if (!previouslinefailed) introtrigger = 0;
  } catch (...) {
    introtrigger = 0;
    Logging::LogIt(
        QStringLiteral("<line>*****A Program error occurred (likely a bug), exiting this script "
                       "line (") +
        Module1::CurrentScriptLineText + u')');
  }
}
