#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class FormatSegment;

// What placing a track needs from subsystems above track selection. The voice inserts
// and the bundle output register these at start-up; without them no voice is placed and
// locations are not bundled.
namespace engine {

// FormatSegment::GetIntroOutro: ten texts (previous and next track's artist, title,
// album, genre, year) and the kind (1 intro, 3 combo); the seconds of the voice placed.
using IntroOutroHook =
    std::function<double(FormatSegment& program, const QStringList& texts, int kind)>;
void SetIntroOutroHook(IntroOutroHook hook);

// FormatSegment::BundleURL: the bundle location for a location.
using BundleURLHook =
    std::function<QString(FormatSegment& program, const QString& location, bool isAudio)>;
void SetBundleURLHook(BundleURLHook hook);

// The contingent snapshot: the item list, running length, last-track globals, the four
// separation histories and the queue list as they stand before a contingent line's
// first track. Taking it sets ContingentTrigger.
void TakeContingentSnapshot(FormatSegment& program);
// Puts the state of the snapshot back (the builder does so when the line after a
// contingent run fails).
void RestoreContingentSnapshot(FormatSegment& program);

}  // namespace engine
