/*
 * Decides whether a candidate track clashes with what a program has already queued or played,
 * comparing folded and hashed texts instead of the raw strings. A DuplicateTest folds the
 * candidate once and checks its location first, then artist, title, album and composer, leaving at
 * the first conflict. The folded history entries live in a HistoryKeys object held by the program,
 * so they outlast a single test and are remade only when an entry's string changes. After a track
 * is appended to the histories, tookTrack must run to make the keys of the new last entries.
 */
#include "engine/selection/Separation.h"

#include <QStringView>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "log/Logging.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/Utilities.h"

namespace engine {

QString NormaliseArtist(const QString& artist) {
  QString text = artist;
  text.remove(u'(').remove(u')');
  // One pass does not collapse every run: five blanks become three here and two after the next
  // line. normalisedArtist has to give the same result on folded text.
  text.replace(QLatin1String("   "), QLatin1String(" "));
  text.replace(QLatin1String("  "), QLatin1String(" "));
  return text;
}

QString TitleKey(const QString& title) {
  QString key = title;
  return key.remove(u',').remove(u'\'');
}

}  // namespace engine

namespace engine::selection {

namespace {

// Candidates are folded into buffers on the stack, so judging one allocates nothing.
using Buffer = QVarLengthArray<char16_t, 512>;

// Appends `text` folded code point by code point, the folding that comparisons without
// regard to letter case use; the characters `skip` and `skipToo` are left out.
void appendFolded(QStringView text, Buffer& out, char16_t skip = 0, char16_t skipToo = 0) {
  // Text already in the buffer is kept; locationKey relies on this to build a key from parts.
  const qsizetype start = out.size();
  // A code point folds into at most two code units.
  out.resize(start + 2 * text.size());
  char16_t* to = out.data() + start;
  const char16_t* from = text.utf16();
  const char16_t* const end = from + text.size();
  for (; from < end; ++from) {
    const char16_t c = *from;
    if (c < 0x80) {
      // Skipping is tested only in this ASCII branch, so the skipped characters must be below
      // 0x80. A `skip` of 0 turns it off, whatever `skipToo` holds.
      if (skip && (c == skip || c == skipToo)) continue;
      *to++ = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
      continue;
    }
    // A surrogate without its partner is folded as a single unit and so is kept as it stands.
    char32_t code = c;
    if (QChar::isHighSurrogate(c) && from + 1 < end && QChar::isLowSurrogate(from[1]))
      code = QChar::surrogateToUcs4(c, *++from);
    const char32_t folded = QChar::toCaseFolded(code);
    if (QChar::requiresSurrogates(folded)) {
      *to++ = QChar::highSurrogate(folded);
      *to++ = QChar::lowSurrogate(folded);
    } else {
      *to++ = char16_t(folded);
    }
  }
  // Cuts off the room that skipping and one-unit foldings left unused.
  out.resize(to - out.data());
}

// The view points into the buffer, so it must not be used after the buffer grows or goes out of
// scope.
QStringView viewOf(const Buffer& buffer) { return QStringView(buffer.data(), buffer.size()); }
// The seed is fixed so that a hash stored with an entry can be compared with one worked out later.
size_t hashOf(QStringView text) { return qHash(text, 0); }

FoldedText stored(QStringView text) { return {text.toString(), hashOf(text)}; }
// The hash turns away most unequal texts cheaply; the text comparison settles equal hashes.
bool equal(const FoldedText& entry, QStringView text, size_t hash) {
  return entry.hash == hash && QStringView(entry.text) == text;
}

// Two strings that share their data: an entry that did not change since its keys were made.
bool sameString(const QString& a, const QString& b) {
  return a.constData() == b.constData() && a.size() == b.size();
}

// The first `needle` in `text` from `from` on, compared exactly; -1 for none. The texts
// here are short, and a plain scan is faster than the general search.
qsizetype find(QStringView text, QStringView needle, qsizetype from = 0) {
  // The needle must not be empty, since its first unit is read unchecked. A text shorter than the
  // needle makes `last` negative, and the loop does not run.
  const qsizetype size = needle.size();
  const qsizetype last = text.size() - size;
  const char16_t* const data = text.utf16();
  const char16_t* const wanted = needle.utf16();
  for (qsizetype i = from; i <= last; ++i) {
    if (data[i] != wanted[0]) continue;
    qsizetype k = 1;
    while (k < size && data[i + k] == wanted[k]) ++k;
    if (k == size) return i;
  }
  return -1;
}

// The form in which locations are compared: the first "/localhost/" becomes "//", so a
// location that names the host and one that does not are one location; folded.
void locationKey(QStringView location, Buffer& out) {
  const qsizetype at = find(location, u"/localhost/");
  if (at < 0) return appendFolded(location, out);
  appendFolded(location.left(at), out);
  out.append(u'/');
  out.append(u'/');
  appendFolded(location.mid(at + 11), out);
}

// Replaces each run of `width` blanks by one blank, left to right, not rescanning what it
// put in (QString::replace of the run by one blank).
void shortenBlanks(Buffer& text, qsizetype width) {
  // Works in place: `to` never passes `i`, so no unit is overwritten before it is read.
  qsizetype to = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    text[to++] = text[i];
    if (text[i] != u' ' || i + width > text.size()) continue;
    qsizetype k = 1;
    while (k < width && text[i + k] == u' ') ++k;
    // The loop's own ++i takes the last step past the run. With width 3, five blanks give one for
    // the first three and keep the other two.
    if (k == width) i += width - 1;
  }
  text.resize(to);
}

// The artist normalisation on a folded text: "(" and ")" removed, then three blanks and
// then two blanks replaced by one.
void normalisedArtist(QStringView artist, Buffer& out) {
  appendFolded(artist, out, u'(', u')');
  // The order matters, as in NormaliseArtist: four blanks become two and then one.
  shortenBlanks(out, 3);
  shortenBlanks(out, 2);
}

// The order of the table decides, not the place in the text: "a feat b & c" is split at " & " into
// "a feat b" and "c". The entries are in lower case because they are looked for in folded text.
constexpr QStringView kSeparators[] = {u" & ",   u" feat ",      u" feat. ", u" ft ",
                                       u" ft. ", u" featuring ", u" f. ",    u" vs. ",
                                       u" vs ",  u" with ",      u", "};

// The folded, normalised artist and its three names: split at the first separator of the
// table that it holds, each name trimmed; without a separator the whole text untrimmed.
struct ArtistNames {
  // The views below point into this buffer, so a filled ArtistNames must not be copied or moved.
  Buffer folded;
  QStringView whole, names[3];
  size_t wholeHash = 0, hashes[3] = {0, 0, 0};
};

void splitArtist(QStringView artist, ArtistNames& out) {
  normalisedArtist(artist, out.folded);
  out.whole = viewOf(out.folded);
  out.names[0] = out.whole;
  // At most three names are kept. "a & b & c & d" gives "a", "b" and "c", and "d" is dropped; "a &
  // b" leaves the third name empty.
  for (const QStringView separator : kSeparators) {
    qsizetype at = find(out.whole, separator);
    if (at < 0) continue;
    qsizetype from = 0;
    for (QStringView& name : out.names) {
      if (from < 0) {
        name = {};
        continue;
      }
      name = out.whole.mid(from, at < 0 ? -1 : at - from).trimmed();
      // A negative `from` marks that the last piece was taken; the names still to come are then
      // emptied.
      from = at < 0 ? -1 : at + separator.size();
      if (from >= 0) at = find(out.whole, separator, from);
    }
    break;
  }
  out.wholeHash = hashOf(out.whole);
  for (int k = 0; k < 3; ++k) out.hashes[k] = hashOf(out.names[k]);
}

// A composer text folded whole, and its "/"-separated pieces trimmed (empty ones left out).
struct ComposerPieces {
  Buffer folded;
  QStringView whole;
  size_t wholeHash = 0;
  bool onePiece = true;
  QVarLengthArray<QStringView, 4> pieces;
  QVarLengthArray<size_t, 4> hashes;
};

void splitComposer(QStringView composer, ComposerPieces& out) {
  appendFolded(composer, out.folded);
  out.whole = viewOf(out.folded);
  out.wholeHash = hashOf(out.whole);
  out.onePiece = find(out.whole, u"/") < 0;
  // "A / / B" yields the pieces "a" and "b", while a text of "/" alone yields none and so can
  // match nothing.
  for (const QStringView piece : out.whole.tokenize(u'/')) {
    const QStringView trimmed = piece.trimmed();
    if (trimmed.isEmpty()) continue;
    out.pieces.append(trimmed);
    out.hashes.append(hashOf(trimmed));
  }
}

// An entry of another history at the index of the matching entry; a missing one is a
// failure of the step, as reading past the end of a list is.
const QString& entryAt(const QStringList& list, qsizetype index) {
  // The exception is caught in DuplicateTest::refused, which then answers with the conflict it had
  // already noted.
  if (index < 0 || index >= list.size()) throw std::out_of_range("history index");
  return list[index];
}

QString number(qsizetype value) { return QString::number(value); }

// The entry's keys, made again when the entry is not the string they were made from.
template <typename Entry, typename Make>
const Entry& keysAt(std::vector<Entry>& keys, const QStringList& list, qsizetype i, Make make) {
  // Keys sit at the index of their entry. The reference returned stays valid only until a changed
  // list size makes the vector resize.
  if (keys.size() != size_t(list.size())) keys.resize(size_t(list.size()));
  Entry& entry = keys[size_t(i)];
  if (!entry.made || !sameString(entry.source, list[i])) {
    // The old keys must be cleared first, because making a composer entry appends to its pieces
    // and would otherwise add to the former ones.
    entry = Entry{};
    // This copy shares the entry's data and keeps it alive, so a later write to the list's string
    // detaches to other storage. That is what lets sameString detect a change by address alone.
    entry.source = list[i];
    entry.made = true;
    make(entry);
  }
  return entry;
}

// The distance from the newest entry of the newest one within `window` entries that
// equals the folded key; -1 for none. Empty entries are passed over.
template <typename KeysAt>
qsizetype newestEqual(const QStringList& list, int window, QStringView key, KeysAt keysAt) {
  const size_t hash = hashOf(key);
  // The newest entry has distance 0, so a window of 3 looks at distances 0, 1 and 2, or fewer when
  // the list is shorter.
  for (qsizetype d = 0; d < window && d < list.size(); ++d) {
    const qsizetype i = list.size() - 1 - d;
    if (!list[i].isEmpty() && equal(keysAt(i)->folded, key, hash)) return d;
  }
  return -1;
}

// Nothing is skipped here: PlaceTrack appends titles through TitleKey, already without commas and
// apostrophes.
TextEntry& makeText(TextEntry& entry) {
  Buffer folded;
  appendFolded(entry.source, folded);
  entry.folded = stored(viewOf(folded));
  return entry;
}

}  // namespace

void LocationSet::add(const QString& entry) {
  Buffer key;
  locationKey(entry, key);
  // The sources stay in list order, so that sync can compare them index by index.
  sources_.push_back(entry);
  keys_.insert(hashOf(viewOf(key)), viewOf(key).toString());
}

void LocationSet::sync(const QStringList& list, bool whole) {
  const qsizetype known = qsizetype(sources_.size());
  qsizetype same = std::min(known, list.size());
  // The quick path holds only while the list has the same storage, is no shorter and ends its
  // known part with the same string. Otherwise the entries are compared from the start: a list
  // that moved while growing from 3 to 5 still matches on 3, and just 2 are added.
  if (whole || list.constData() != listData_ || list.size() < known ||
      (known > 0 && !sameString(sources_.back(), list[known - 1]))) {
    same = 0;
    while (same < known && same < list.size() && sameString(sources_[size_t(same)], list[same]))
      ++same;
  }
  if (same < known) {
    // An entry changed or went: the keys are made again.
    sources_.clear();
    // The keys are not tied to list positions, so a change in one entry rebuilds the whole set.
    keys_.clear();
    same = 0;
  }
  for (qsizetype i = same; i < list.size(); ++i) add(list[i]);
  // The address is only compared with later ones, never read through.
  listData_ = list.constData();
}

// Different texts may share a hash, so every key filed under it is compared by text.
bool LocationSet::contains(QStringView key, size_t hash) const {
  const auto [from, to] = keys_.equal_range(hash);
  return std::any_of(from, to, [key](const QString& entry) { return QStringView(entry) == key; });
}

const ArtistEntry& HistoryKeys::artistAt(const QStringList& list, qsizetype i) {
  return keysAt(artists_, list, i, [](ArtistEntry& e) {
    ArtistNames names;
    splitArtist(e.source, names);
    // This form keeps its letter case, since examineArtist writes it back to the history and the
    // log shows it.
    e.normalised = NormaliseArtist(e.source);
    e.whole = {names.whole.toString(), names.wholeHash};
    for (int k = 0; k < 3; ++k) e.names[k] = {names.names[k].toString(), names.hashes[k]};
  });
}

const ArtistEntry& HistoryKeys::examineArtist(QStringList& list, qsizetype i) {
  const ArtistEntry& entry = artistAt(list, i);
  if (!sameString(entry.normalised, list[i]) && entry.normalised != list[i]) {
    list[i] = entry.normalised;
    // The source must follow the rewritten entry, or the next artistAt would take it for a changed
    // one and make its keys again.
    artists_[size_t(i)].source = list[i];
  }
  return artists_[size_t(i)];
}

const TextEntry& HistoryKeys::titleAt(const QStringList& list, qsizetype i) {
  return keysAt(titles_, list, i, makeText);
}

const TextEntry& HistoryKeys::albumAt(const QStringList& list, qsizetype i) {
  return keysAt(albums_, list, i, makeText);
}

const ComposerEntry& HistoryKeys::composerAt(const QStringList& list, qsizetype i) {
  // The pieces point into the local buffer, so each is copied into a string of its own before that
  // buffer goes.
  return keysAt(composers_, list, i, [](ComposerEntry& e) {
    ComposerPieces pieces;
    splitComposer(e.source, pieces);
    e.whole = {pieces.whole.toString(), pieces.wholeHash};
    e.onePiece = pieces.onePiece;
    for (qsizetype k = 0; k < pieces.pieces.size(); ++k)
      e.pieces.append({pieces.pieces[k].toString(), pieces.hashes[k]});
  });
}

DuplicateTest::DuplicateTest(FormatSegment& program) : program_(program) {
  // The owner is checked because a program object may carry a pointer to the keys of another one;
  // it then gets its own.
  if (!program.historyKeys || program.historyKeys->owner != &program)
    program.historyKeys = std::make_shared<HistoryKeys>(program);
  keys_ = program.historyKeys;
  // Both lists are checked in full here, as they may have been refilled since the last test. The
  // cheaper syncs in refused build on this.
  keys_->queued.sync(program.AlreadyQueued, true);
  keys_->pastWeek.sync(program.PastWeekTracksArray, true);
}

// Call this after the track was appended to the histories, since it makes keys for the last entry
// of each. The same-hour list is left out because placing a track does not append to it.
void DuplicateTest::tookTrack() {
  FormatSegment& p = program_;
  keys_->queued.sync(p.AlreadyQueued, false);
  const qsizetype last = p.ArtistProtect.size() - 1;
  if (last >= 0) keys_->artistAt(p.ArtistProtect, last);
  if (!p.TitleProtect.isEmpty()) keys_->titleAt(p.TitleProtect, p.TitleProtect.size() - 1);
  if (!p.AlbumProtect.isEmpty()) keys_->albumAt(p.AlbumProtect, p.AlbumProtect.size() - 1);
  if (!p.ComposerProtect.isEmpty())
    keys_->composerAt(p.ComposerProtect, p.ComposerProtect.size() - 1);
}

// With `separations` false only the two location rules can refuse. A failure before a conflict is
// found is logged and answers false, so the candidate passes.
bool DuplicateTest::refused(const QString& location, const QString& artist, const QString& composer,
                            const QString& title, const QString& album, bool separations,
                            bool unique, bool hourAvoidance) {
  FormatSegment& p = program_;
  HistoryKeys& keys = *keys_;
  // Names the rule at work for the log line of the catch block, so it is set before each rule
  // starts.
  const char* step = "doing unique tracks";
  // A conflict found stays a conflict even when naming it in the log fails.
  bool conflict = false;
  try {
    Buffer locationText;
    size_t locationHash = 0;
    if (unique || hourAvoidance) {
      locationKey(location, locationText);
      locationHash = hashOf(viewOf(locationText));
    }
    if (unique) {
      keys.queued.sync(p.AlreadyQueued, false);
      // A queued location is refused without a log line.
      if (keys.queued.contains(viewOf(locationText), locationHash)) return true;
    }

    step = "doing hour avoidance";
    if (hourAvoidance) {
      keys.pastWeek.sync(p.PastWeekTracksArray, false);
      if (keys.pastWeek.contains(viewOf(locationText), locationHash)) {
        conflict = true;
        // A location that is no file URL ends in the catch block, which still answers true because
        // the conflict is already noted.
        const auto path = Logging::PathFromURL(location);
        if (!path) throw std::runtime_error("not a file URL");
        Logging::LogIt(QStringLiteral("Hour avoidance found track in same hour in past week: ") +
                       *path);
        return true;
      }
    }

    step = "doing artist separation";
    if (!separations) return false;
    ArtistNames candidate;
    splitArtist(artist, candidate);
    // With an orchestra as second name only the first names or the whole texts count: "Smith &
    // City Orchestra" clashes with "Smith & Town Orchestra" but not with "Jones & City Orchestra".
    const bool orchestra = find(candidate.names[1], u"orchestr") >= 0;
    const auto conflicts = [&](const ArtistEntry& entry) {
      if (orchestra)
        return (!candidate.names[0].isEmpty() &&
                equal(entry.names[0], candidate.names[0], candidate.hashes[0])) ||
               equal(entry.whole, candidate.whole, candidate.wholeHash);
      // Any name may match any other, so "A & B" clashes with "B feat C".
      for (int mine = 0; mine < 3; ++mine) {
        // Unused names are empty on both sides and would otherwise match each other.
        if (candidate.names[mine].isEmpty()) continue;
        for (const FoldedText& theirs : entry.names)
          if (equal(theirs, candidate.names[mine], candidate.hashes[mine])) return true;
      }
      return false;
    };
    if (!p.ArtistProtect.isEmpty() && p.artistsepmin >= 2) {
      for (qsizetype d = 0;; ++d) {
        const qsizetype i = p.ArtistProtect.size() - 1 - d;
        // Each entry examined is rewritten in the history in its normalised form, even when it
        // does not clash.
        const ArtistEntry& entry = keys.examineArtist(p.ArtistProtect, i);
        if (!entry.normalised.isEmpty() && conflicts(entry)) {
          Logging::LogIt(QStringLiteral("<time>Artist (") + NormaliseArtist(artist) +
                         QStringLiteral(") proximity is ") + number(d) +
                         QStringLiteral(" to artist (") + entry.normalised +
                         QStringLiteral("), minimum artist separation is ") +
                         number(p.artistsepmin) + QStringLiteral(", trying again"));
          return true;
        }
        // Stops at the oldest entry or after `artistsepmin` entries; a minimum of 3 examines
        // distances 0 to 2.
        if (i == 0 || d + 1 >= p.artistsepmin) break;
      }
    }

    step = "doing title separation";
    if (!p.TitleProtect.isEmpty() && p.TitleSepMin >= 2) {
      Buffer key;
      // The candidate loses the characters that the history's titles lack: "Don't Go, Now" becomes
      // "dont go now".
      appendFolded(title, key, u',', u'\'');
      const qsizetype d = newestEqual(p.TitleProtect, p.TitleSepMin, viewOf(key), [&](qsizetype i) {
        return &keys.titleAt(p.TitleProtect, i);
      });
      // The distance is also used to find the artist, which works because PlaceTrack appends to
      // all the histories together. A missing artist entry throws, and the refusal stands.
      if (d >= 0) {
        conflict = true;
        Logging::LogIt(QStringLiteral("<time>Title (") + title + QStringLiteral(") by (") +
                       NormaliseArtist(artist) + QStringLiteral(") proximity is ") + number(d) +
                       QStringLiteral(" to same title by (") +
                       entryAt(p.ArtistProtect, p.TitleProtect.size() - 1 - d) +
                       QStringLiteral("), minimum title separation is ") + number(p.TitleSepMin) +
                       QStringLiteral(", trying again"));
        return true;
      }
    }

    step = "doing album separation";
    if (!p.AlbumProtect.isEmpty() && p.AlbumSepMin >= 2) {
      Buffer key;
      // An empty album matches nothing, since newestEqual passes over empty entries.
      appendFolded(album, key);
      const qsizetype d = newestEqual(p.AlbumProtect, p.AlbumSepMin, viewOf(key), [&](qsizetype i) {
        return &keys.albumAt(p.AlbumProtect, i);
      });
      if (d >= 0) {
        conflict = true;
        Logging::LogIt(QStringLiteral("<time>Album (") + album +
                       QStringLiteral(") proximity of title (") + title + QStringLiteral(") is ") +
                       number(d) + QStringLiteral(" to same album with title (") +
                       entryAt(p.TitleProtect, p.AlbumProtect.size() - 1 - d) +
                       QStringLiteral("), minimum album separation is ") + number(p.AlbumSepMin) +
                       QStringLiteral(", trying again"));
        return true;
      }
    }

    step = "doing composer separation";
    if (!Module1::UseComposerSeparation) return false;
    // Composers have no minimum of their own; the artist minimum sets the window.
    if (p.ComposerProtect.isEmpty() || p.artistsepmin < 2 || composer.isEmpty()) return false;
    ComposerPieces mine;
    splitComposer(composer, mine);
    for (qsizetype d = 0; d < p.artistsepmin && d < p.ComposerProtect.size(); ++d) {
      const qsizetype i = p.ComposerProtect.size() - 1 - d;
      if (p.ComposerProtect[i].isEmpty()) continue;
      const ComposerEntry& entry = keys.composerAt(p.ComposerProtect, i);
      // The line is built only once a match is found, as it reads two other histories and may
      // throw.
      const auto composerLine = [&](const QString& middle) {
        return QStringLiteral("<time>Composer (") + composer + QStringLiteral(") ") + artist +
               u'-' + title + QStringLiteral(" proximity is ") + number(d) + middle +
               entryAt(p.ArtistProtect, i) + u'-' + entryAt(p.TitleProtect, i) +
               QStringLiteral(", minimum composer separation is ") + number(p.artistsepmin) +
               QStringLiteral(", trying again");
      };
      // Without "/" on either side the texts are compared whole and untrimmed. If one side has a
      // "/", the trimmed pieces are compared instead, so "Smith" matches "Smith / Jones".
      if (mine.onePiece && entry.onePiece) {
        if (!equal(entry.whole, mine.whole, mine.wholeHash)) continue;
        conflict = true;
        Logging::LogIt(composerLine(QStringLiteral(" to ")));
        return true;
      }
      // One shared piece is enough: "A/B" clashes with "B/C".
      for (const FoldedText& piece : entry.pieces) {
        for (qsizetype k = 0; k < mine.pieces.size(); ++k) {
          if (!equal(piece, mine.pieces[k], mine.hashes[k])) continue;
          conflict = true;
          Logging::LogIt(composerLine(QStringLiteral(" to composer (") + p.ComposerProtect[i] +
                                      QStringLiteral(") ")));
          return true;
        }
      }
    }
    return false;
  } catch (const std::exception&) {
    Logging::LogIt(QStringLiteral("<line>*****A Program error occurred while ") +
                   QLatin1String(step));
    return conflict;
  }
}

}  // namespace engine::selection

bool FormatSegment::HasDups(const QString& location, const QString& artist, const QString& composer,
                            const QString& title, bool separations, bool unique, bool hourAvoidance,
                            const QString& album) {
  // Each call makes a new test and so checks both location lists in full, while the separation
  // keys are reused through the program.
  engine::selection::DuplicateTest test(*this);
  return test.refused(location, artist, composer, title, album, separations, unique, hourAvoidance);
}
