#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class FormatSegment;

namespace engine {

// The three artist names taken out of an artist text, and the text after normalisation.
struct ArtistNames {
  QString normalised;  // "(" and ")" removed, runs of blanks shortened
  QString first, second, third;
};

// Removes "(" and ")", then replaces three blanks by one and then two blanks by one.
QString NormaliseArtist(const QString& artist);
// Normalises the artist and splits it at the first artist separator it holds.
ArtistNames SplitArtist(const QString& artist);
// A title with every comma and apostrophe removed, as the title history holds it.
QString TitleKey(const QString& title);
// A queue location in the form the uniqueness test compares: the first "/localhost/"
// becomes "//".
QString UniqueForm(const QString& location);

// Lookup sets over a program's queue list and same-hour history, so that the uniqueness
// and hour tests do not scan the lists for every candidate. One index is active per
// program while its script line is being selected; HasDups uses it when it is active and
// falls back to scanning the lists otherwise. The lists only grow during a line; new
// entries are taken in on the next lookup, and a shorter list makes the index rebuild.
class DuplicateIndex {
 public:
  explicit DuplicateIndex(const FormatSegment& program);
  ~DuplicateIndex();
  DuplicateIndex(const DuplicateIndex&) = delete;
  DuplicateIndex& operator=(const DuplicateIndex&) = delete;

  // The index active for the program, or nullptr.
  static DuplicateIndex* activeFor(const FormatSegment& program);

  bool isQueued(const QString& location);
  bool playedThisHour(const QString& location);

 private:
  static void sync(const QStringList& list, QSet<QString>& set, qsizetype& count, bool uniqueForm);

  const FormatSegment& program_;
  DuplicateIndex* previous_;
  QSet<QString> queued_, pastWeek_;
  qsizetype queuedCount_ = 0, pastWeekCount_ = 0;
  QString lastLocation_, lastFolded_;  // the last location looked up, and its folded form
};

}  // namespace engine
