/*
 * Carries out one script line on the program being built. DispatchCommand looks up the command
 * word and switches on its id to a small handler, which sets fields on the FormatSegment where
 * needed and calls the operation. The track commands all end in GetTracks and differ in mode,
 * letters, the single flag and the search condition. Lines influence later ones through fields
 * that stay on the program, such as previouslinefailed, twinArtist and totaltime, so their order
 * matters.
 */
#include <QStringList>
#include <cmath>
#include <utility>

#include "engine/builder/DateConditions.h"
#include "engine/builder/Interpreter.h"
#include "engine/output/ItemLine.h"
#include "log/Logging.h"
#include "store/CommandLayout.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

// The commands of the script lines. Each hands the line to the one operation that does
// its work; the line's outcome is left in previouslinefailed.
namespace engine::builder {

namespace {

// Here `single` is what separates a pick line (true) from a fill line (false); the rest comes
// unchanged from the line.
void pickTracks(FormatSegment& p, const LineValues& v, bool single) {
  p.GetTracks(v.mode, single, v.letters, v.marks, v.studioTimer, v.streamProfile);
}

void pick(BuildRun& run, const LineValues& v) { pickTracks(run.seg, v, true); }
void fill(BuildRun& run, const LineValues& v) { pickTracks(run.seg, v, false); }

void load(BuildRun& run, const LineValues&) { run.seg.GetProgram(run.seg.playlist); }

// The whole playlist in its own order; only its end, or 12 hours, ends the line.
void play(BuildRun& run, const LineValues& v) {
  FormatSegment& p = run.seg;
  p.minsecs = 44100;
  p.maxsecs = 44101;
  p.GetTracks(SelectionMode::kInOrder, false, QStringLiteral("n"), v.marks, v.studioTimer,
              v.streamProfile);
}

// Two twin lines share one artist; the second line closes the pair.
void twin(BuildRun& run, const LineValues& v) {
  FormatSegment& p = run.seg;
  // Read before GetTracks runs, because that call may change twinArtist. If the first line leaves
  // it empty, the next twin line counts as a first line again.
  const bool pairOpen = !p.twinArtist.isEmpty();
  QString letters = v.letters;
  // Works on a copy, as the line's values are const. Each lower-case "a" goes and "ru" is added,
  // so "abn" becomes "bnru".
  letters.remove(u'a');
  letters += QStringLiteral("ru");
  p.GetTracks(SelectionMode::kTwin, false, letters, v.marks, v.studioTimer, v.streamProfile);
  if (pairOpen) p.twinArtist.clear();
}

void podcast(BuildRun& run, const LineValues& v) {
  FormatSegment& p = run.seg;
  // The line's AppleScript goes with the episode only when the line asks for it; letters
  // are looked for exactly.
  const QString script = v.letters.contains(u's') ? p.applescript : QString();
  // Growth of outprogram is the sign that an episode was placed; without growth previouslinefailed
  // keeps its value.
  const qsizetype before = p.outprogram.size();
  p.GetPodcast(p.playlist, script, v.studioTimer);
  // A placed episode is a success, whatever the line before it did.
  if (p.outprogram.size() > before) p.previouslinefailed = false;
}

void timeAnnouncement(BuildRun& run, const LineValues& v) {
  FormatSegment& p = run.seg;
  p.DJVoiceFolderByLine = p.playlist;
  const QString path = p.GetTimeStub();
  // Without a stub nothing is added and previouslinefailed stays as it was, but the voice folder
  // set above remains.
  if (path.isEmpty()) return;
  p.previouslinefailed = false;
  // A fixed length is counted for each announcement, whatever the file's real length.
  p.totaltime += 1.2;
  Logging::LogIt(QStringLiteral("Added Time Announcement"));
  ItemLine item;
  item.location = path;
  item.interruptTime = p.interruptTime;
  item.marks = v.marks;
  item.appleScript = p.applescript;
  item.programAndStart = ItemLine::programAndStartOf(p);
  item.appendTo(p);
}

// A pick line among the tracks whose titles match the condition.
void pickMatching(BuildRun& run, const LineValues& v, const QString& condition) {
  // The condition replaces the program's search text, and the single flag is always true, so these
  // lines pick as a pick line does.
  FormatSegment& p = run.seg;
  p.search = condition;
  p.GetTracks(v.mode, true, v.letters, v.marks, v.studioTimer, v.streamProfile);
}

// The offset shifts the day taken from the program's TOTP: -1 searches for the day before it, 2
// for two days after.
void dateSearch(BuildRun& run, const LineValues& v, int offsetDays) {
  pickMatching(run, v, DateSearchCondition(SearchDate(run.seg.TOTP, offsetDays)));
}

void fullDate(BuildRun& run, const LineValues& v) {
  pickMatching(run, v, FullDateCondition(SearchDate(run.seg.TOTP, 0)));
}

void month(BuildRun& run, const LineValues& v) {
  pickMatching(run, v, MonthCondition(SearchDate(run.seg.TOTP, 0)));
}

// Adds no item itself: it leaves the kind in introtrigger, 2 for intro and 3 for combo. Clearing
// previouslinefailed also means an outro line straight after is not skipped.
void armVoice(FormatSegment& p, int kind) {
  p.introtrigger = kind;
  p.previouslinefailed = false;
  p.DJVoiceFolderByLine = p.playlist;
}

void intro(BuildRun& run, const LineValues&) { armVoice(run.seg, 2); }
void combo(BuildRun& run, const LineValues&) { armVoice(run.seg, 3); }

void outro(BuildRun& run, const LineValues&) {
  FormatSegment& p = run.seg;
  // An outro speaks about the last track, so it is skipped when the line before it failed.
  if (p.previouslinefailed) return;
  p.DJVoiceFolderByLine = p.playlist;
  const double length = p.GetIntroOutro(
      {Module1::lastartist, Module1::lasttitle, Module1::lastalbum, Module1::lastGenre,
       Module1::lastYear, QString(), QString(), QString(), QString(), QString()},
      2);
  // Without this return a zero length would take the overlap off totaltime.
  if (length == 0) return;
  // The overlap is not counted twice, and the fraction is dropped: length 7.8 with overlap 1.5
  // adds 6.
  p.totaltime += std::trunc(length - p.overlap);
}

void upNext(BuildRun& run, const LineValues&) {
  FormatSegment& p = run.seg;
  p.totaltime += p.GetUpNext();
  p.previouslinefailed = false;
}

}  // namespace

void DispatchCommand(BuildRun& run, const LineValues& line) {
  const CommandLayout::CommandEntry* entry = CommandLayout::find(line.command);
  // An unknown command changes nothing, so previouslinefailed still tells of the line before.
  if (!entry) return;
  using CommandLayout::Command;
  switch (entry->id) {
    case Command::Pick: return pick(run, line);
    case Command::Fill: return fill(run, line);
    case Command::Load: return load(run, line);
    case Command::Play: return play(run, line);
    case Command::Twin: return twin(run, line);
    case Command::Podcast: return podcast(run, line);
    case Command::Time: return timeAnnouncement(run, line);
    case Command::Date: return dateSearch(run, line, 0);
    case Command::DateWithYear: return fullDate(run, line);
    case Command::DateMinus1: return dateSearch(run, line, -1);
    case Command::DateMinus2: return dateSearch(run, line, -2);
    case Command::DatePlus1: return dateSearch(run, line, 1);
    case Command::DatePlus2: return dateSearch(run, line, 2);
    case Command::Month: return month(run, line);
    case Command::Intro: return intro(run, line);
    case Command::Outro: return outro(run, line);
    case Command::Combo: return combo(run, line);
    case Command::UpNext: return upNext(run, line);
    case Command::Spot: return PlaceSpots(run, line);
  }
}

}  // namespace engine::builder
