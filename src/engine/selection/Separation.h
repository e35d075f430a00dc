#pragma once

#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <memory>
#include <vector>

class FormatSegment;

namespace engine {

// Removes "(" and ")", then replaces three blanks by one and then two blanks by one.
QString NormaliseArtist(const QString& artist);
// A title with every comma and apostrophe removed, as the title history holds it.
QString TitleKey(const QString& title);

}  // namespace engine

namespace engine::selection {

// A text folded for comparing without regard to letter case, with its hash.
struct FoldedText {
  QString text;
  size_t hash = 0;
};

// The keys of one entry of a history. `source` is the entry they were made from: an entry
// that is no longer the same string (replaced, rewritten, another list) gets new keys.
struct ArtistEntry {
  QString source;
  bool made = false;
  QString normalised;  // the entry after the artist normalisation
  FoldedText whole;    // the normalised entry, folded
  FoldedText names[3];
};
struct TextEntry {
  QString source;
  bool made = false;
  FoldedText folded;
};
struct ComposerEntry {
  QString source;
  bool made = false;
  FoldedText whole;
  bool onePiece = true;                   // no "/" in it
  QVarLengthArray<FoldedText, 3> pieces;  // "/"-separated, trimmed, the empty ones left out
};

// The folded locations of a queue or same-hour list, for lookups by hash.
class LocationSet {
 public:
  // Takes in the entries appended since the last call; `whole` checks every entry (a list
  // that was emptied and filled again keeps its size and storage).
  void sync(const QStringList& list, bool whole);
  bool contains(QStringView key, size_t hash) const;

 private:
  void add(const QString& entry);

  const QString* listData_ = nullptr;
  std::vector<QString> sources_;
  QMultiHash<size_t, QString> keys_;
};

// Folded keys beside a program's histories: the queue list, the same-hour list and the
// four separation histories. Separation entries are made when a track is placed or the
// first time an entry is examined, and made again when the entry changed.
class HistoryKeys {
 public:
  explicit HistoryKeys(const FormatSegment& owner) : owner(&owner) {}

  const ArtistEntry& artistAt(const QStringList& list, qsizetype i);
  // The artist entry at i, after the entry in the list was rewritten in its normalised
  // form (the artist test stores what it examined so).
  const ArtistEntry& examineArtist(QStringList& list, qsizetype i);
  const TextEntry& titleAt(const QStringList& list, qsizetype i);
  const TextEntry& albumAt(const QStringList& list, qsizetype i);
  const ComposerEntry& composerAt(const QStringList& list, qsizetype i);

  const FormatSegment* const owner;
  LocationSet queued, pastWeek;

 private:
  std::vector<ArtistEntry> artists_;
  std::vector<TextEntry> titles_, albums_;
  std::vector<ComposerEntry> composers_;
};

// The unique, same-hour and separation rules for the candidates of a program. One test
// serves a whole script line; HasDups makes one for a single call.
class DuplicateTest {
 public:
  explicit DuplicateTest(FormatSegment& program);

  // True when the candidate must be refused; writes the refusal's log line.
  bool refused(const QString& location, const QString& artist, const QString& composer,
               const QString& title, const QString& album, bool separations, bool unique,
               bool hourAvoidance);
  // The placed track was appended to the histories: its keys are made now.
  void tookTrack();

 private:
  FormatSegment& program_;
  std::shared_ptr<HistoryKeys> keys_;
};

}  // namespace engine::selection
