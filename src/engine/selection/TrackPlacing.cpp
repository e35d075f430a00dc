/*
 * Turns a judged candidate into a placed item: it measures the track, adds its time to the
 * program, records it in the histories and appends the item. An unmeasurable track, or a dependent
 * rule that ends the call, leaves PlaceTrack before the histories change. The snapshot functions
 * save and put back the program's state around contingent placing.
 */
#include "engine/selection/TrackPlacing.h"

#include <QHash>
#include <algorithm>

#include "engine/output/AddedLine.h"
#include "engine/output/ItemLine.h"
#include "engine/selection/SelectionState.h"
#include "engine/selection/Separation.h"
#include "log/Logging.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace engine {

// Whatever is saved here must also be put back in RestoreContingentSnapshot, so the two lists have
// to be changed together.
void TakeContingentSnapshot(FormatSegment& p) {
  p.ContingentTrigger = true;
  p.ContingentOutProgram = p.outprogram;
  p.ContingentTotaltime = p.totaltime;
  p.ContingentLastArtist = Module1::lastartist;
  p.ContingentLastTitle = Module1::lasttitle;
  p.ContingentLastAlbum = Module1::lastalbum;
  p.ContingentLastGenre = Module1::lastGenre;
  p.ContingentLastYear = Module1::lastYear;
  p.ContingentArtistProtect = p.ArtistProtect;
  p.ContingentTitleProtect = p.TitleProtect;
  p.ContingentComposerProtect = p.ComposerProtect;
  p.ContingentAlbumProtect = p.AlbumProtect;
  p.ContingentAlreadyQueued = p.AlreadyQueued;
  p.ContingentQualifiedFlights = Module1::QualifiedFlights;
}

// ContingentTrigger stays set, and while it is set PlaceTrack takes no new snapshot.
void RestoreContingentSnapshot(FormatSegment& p) {
  p.outprogram = p.ContingentOutProgram;
  p.totaltime = p.ContingentTotaltime;
  Module1::lastartist = p.ContingentLastArtist;
  Module1::lasttitle = p.ContingentLastTitle;
  Module1::lastalbum = p.ContingentLastAlbum;
  Module1::lastGenre = p.ContingentLastGenre;
  Module1::lastYear = p.ContingentLastYear;
  p.ArtistProtect = p.ContingentArtistProtect;
  p.TitleProtect = p.ContingentTitleProtect;
  p.ComposerProtect = p.ContingentComposerProtect;
  p.AlbumProtect = p.ContingentAlbumProtect;
  p.AlreadyQueued = p.ContingentAlreadyQueued;
  Module1::QualifiedFlights = p.ContingentQualifiedFlights;
}

}  // namespace engine

namespace engine::selection {

namespace {

bool endsWithNoCase(const QString& text, QLatin1String ending) {
  return text.endsWith(ending, Qt::CaseInsensitive);
}

// The current playlist must be set, as its name is read unchecked. One matching ending is enough.
bool isVoiceOver(const Selection& s, const CandidateRow& row) {
  const QLatin1String vo("-vo");
  return endsWithNoCase(s.current->name, vo) || endsWithNoCase(row.title, vo) ||
         endsWithNoCase(row.artist, vo) || endsWithNoCase(row.album, vo) ||
         endsWithNoCase(row.comment, vo);
}

bool isBed(const CandidateRow& row) {
  const QLatin1String bed("-bed");
  return endsWithNoCase(row.title, bed) || endsWithNoCase(row.artist, bed) ||
         endsWithNoCase(row.album, bed) || endsWithNoCase(row.comment, bed);
}

}  // namespace

void PlaceTrack(Selection& s, const QString& file) {
  FormatSegment& p = s.program;
  const CandidateRow row = s.row;

  // Taken once, before this function changes anything, so later placements do not overwrite the
  // state saved first.
  if (s.contingent && !p.ContingentTrigger) TakeContingentSnapshot(p);

  // The track is measured and accepted before a pending voice is placed, so that a
  // refused track never leaves a voice item in front of the next one.
  const bool voiceOver = isVoiceOver(s, row);
  // A bed counts by its fade, not its length. With FadeDownTime 4 and overlap 1 it counts 4.5 when
  // voSubtract exceeds the row's length, otherwise 3.5.
  double real = 0;
  if (voiceOver)
    real = p.GetRealDuration(file, row.length, false);
  else if (isBed(row))
    real =
        p.voSubtract > row.length ? p.FadeDownTime + 1.5 - p.overlap : p.FadeDownTime * 0.5 + 1.5;
  else
    real = p.GetRealDuration(file, row.length, true);
  // When the setting is off, a zero is accepted and the row's own length is used below.
  if (real == 0 && Module1::OpenAudioFilesToGetTimes) {
    if (row.location != s.lasterrorURL) {
      const QString message =
          QStringLiteral("Unable to open media of file with path: ") + row.location;
      Logging::LogIt(message);
      Logging::LogError(message);
      s.lasterrorURL = row.location;
    }
    if (!s.single) s.stop = false;
    s.placed = false;
    ++s.attempts;
    return;
  }

  // This must come before the last-track values are replaced, since trigger 3 passes the previous
  // track along with the new one.
  if (p.introtrigger > 0) {
    double voice = 0;
    if (p.introtrigger == 2)
      voice = p.GetIntroOutro({QString(), QString(), QString(), QString(), QString(), row.artist,
                               row.title, row.album, row.genre, row.year},
                              1);
    else if (p.introtrigger == 3)
      voice = p.GetIntroOutro(
          {Module1::lastartist, Module1::lasttitle, Module1::lastalbum, Module1::lastGenre,
           Module1::lastYear, row.artist, row.title, row.album, row.genre, row.year},
          3);
    double ramp = 0;
    if (voice > 0) {
      ramp = p.GetRampTime(row.location);
      // Only the part of the voice beyond the ramp adds time: a voice of 12 over a ramp of 8 adds
      // 4.
      if (voice > ramp) p.totaltime += voice - ramp;
    }
    p.introtrigger = 0;
    // The ramp is also 0 when there was no voice, so that case ends the call too.
    if (ramp == 0 && s.letters.contains(u'd')) {
      s.endCall = true;
      return;
    }
  }

  p.totaltime += real != 0 ? real : row.length;

  if (p.voSubtract > 0) {
    const double ramp = p.GetRampTime(row.location);
    // The voice overlaps the track by no more than the ramp: a voice of 10 takes off 6 for a ramp
    // of 6, and 10 for a ramp of 15.
    p.totaltime -= std::min(ramp, p.voSubtract);
    p.voSubtract = 0;
  }

  Logging::LogIt(engine::AddedLine(p, file));

  ItemLine item;
  item.voiceOver = QStringLiteral("False");
  if (Module1::CurrentScriptLineText.left(4).compare(QLatin1String("pick"), Qt::CaseInsensitive) ==
          0 &&
      voiceOver) {
    item.voiceOver = QStringLiteral("True");
    // Kept for the next track, whose time is then reduced; the former value was used up above.
    p.voSubtract = real;
  }
  QString location = row.location;
  // Only the item gets the bundled location; the queue history keeps the row's own, which later
  // candidates are compared with.
  if (p.bundleFiles) location = p.BundleURL(location, false);

  Module1::lastartist = row.artist;
  Module1::lasttitle = row.title;
  Module1::lastalbum = row.album;
  Module1::lastGenre = row.genre;
  Module1::lastYear = row.year;

  // All histories grow together, so one index means the same track in each; the separation log
  // lines depend on this.
  p.ArtistProtect.append(row.artist);
  p.TitleProtect.append(TitleKey(row.title));
  p.ComposerProtect.append(row.composer);
  p.AlbumProtect.append(row.album);
  p.AlreadyQueued.append(row.location);
  // Has to follow the appends, because it makes keys for the last entries.
  s.duplicates.tookTrack();

  item.location = location;
  item.interruptTime = p.interruptTime;
  item.marks = s.marks;
  item.appleScript = p.applescript;
  item.artist = row.artist;
  item.album = row.album;
  item.title = row.title;
  item.persistentID = row.persistentId;
  item.studioTimer = s.studioTimer;
  item.streamProfile = s.streamProfile;
  item.programAndStart = ItemLine::programAndStartOf(p);
  item.appendTo(p);

  // These values were for this item alone and are cleared once it is appended, so the next one
  // does not inherit them.
  p.interruptTime = -1;
  p.applescript.clear();
  s.marks.clear();
  s.attempts = 0;
  s.walk = 0;
  s.placed = true;
  ++s.placedTracks;
}

}  // namespace engine::selection
