#include "engine/selection/Separation.h"

#include <QHash>
#include <QVarLengthArray>
#include <exception>
#include <stdexcept>

#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/Utilities.h"

namespace engine {

namespace {

const QString kSeparators[] = {
    QStringLiteral(" & "),    QStringLiteral(" feat "), QStringLiteral(" feat. "),
    QStringLiteral(" ft "),   QStringLiteral(" ft. "),  QStringLiteral(" featuring "),
    QStringLiteral(" f. "),   QStringLiteral(" vs. "),  QStringLiteral(" vs "),
    QStringLiteral(" with "), QStringLiteral(", ")};

// The names of an artist text in the forms the artist test compares: case-folded.
struct ArtistKey {
  QString normalised;   // as shown in log lines
  QString foldedWhole;  // the normalised text, case-folded
  QString names[3];     // case-folded, trimmed where a separator was found
  bool secondIsOrchestra = false;
};

// Artist texts repeat from candidate to candidate (the histories barely change within a
// line), so their normalised and split forms are remembered.
const ArtistKey& artistKey(const QString& artist) {
  static QHash<QString, ArtistKey> cache;
  auto found = cache.constFind(artist);
  if (found != cache.constEnd()) return *found;
  if (cache.size() > 20000) cache.clear();
  const ArtistNames split = SplitArtist(artist);
  ArtistKey key;
  key.normalised = split.normalised;
  key.foldedWhole = split.normalised.toCaseFolded();
  key.names[0] = split.first.toCaseFolded();
  key.names[1] = split.second.toCaseFolded();
  key.names[2] = split.third.toCaseFolded();
  key.secondIsOrchestra = split.second.contains(QLatin1String("orchestr"), Qt::CaseInsensitive);
  return *cache.insert(artist, key);
}

bool equalNoCase(const QString& a, const QString& b) {
  return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool artistsConflict(const ArtistKey& candidate, const ArtistKey& entry) {
  if (candidate.secondIsOrchestra)
    return (!candidate.names[0].isEmpty() && candidate.names[0] == entry.names[0]) ||
           candidate.foldedWhole == entry.foldedWhole;
  for (const QString& mine : candidate.names) {
    if (mine.isEmpty()) continue;
    for (const QString& theirs : entry.names)
      if (mine == theirs) return true;
  }
  return false;
}

// An entry of another history at the index of the matching entry; a missing one is a
// failure of the step, as reading past the end of a list is.
const QString& entryAt(const QStringList& list, qsizetype index) {
  if (index < 0 || index >= list.size()) throw std::out_of_range("history index");
  return list[index];
}

QString number(qsizetype value) { return QString::number(value); }

// The "/"-separated pieces of a composer text, without copying it.
QVarLengthArray<QStringView, 8> pieces(const QString& text) {
  QVarLengthArray<QStringView, 8> list;
  qsizetype from = 0;
  for (;;) {
    const qsizetype slash = text.indexOf(u'/', from);
    list.append(QStringView(text).mid(from, slash < 0 ? -1 : slash - from));
    if (slash < 0) return list;
    from = slash + 1;
  }
}

}  // namespace

QString NormaliseArtist(const QString& artist) {
  QString text = artist;
  text.remove(u'(').remove(u')');
  text.replace(QLatin1String("   "), QLatin1String(" "));
  text.replace(QLatin1String("  "), QLatin1String(" "));
  return text;
}

ArtistNames SplitArtist(const QString& artist) {
  ArtistNames names;
  names.normalised = NormaliseArtist(artist);
  for (const QString& separator : kSeparators) {
    if (!names.normalised.contains(separator, Qt::CaseInsensitive)) continue;
    const QStringList fields =
        names.normalised.split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    names.first = fields.value(0).trimmed();
    names.second = fields.value(1).trimmed();
    names.third = fields.value(2).trimmed();
    return names;
  }
  names.first = names.normalised;
  return names;
}

QString TitleKey(const QString& title) {
  QString key = title;
  return key.remove(u',').remove(u'\'');
}

QString UniqueForm(const QString& location) {
  static const QLatin1String localhost("/localhost/");
  const qsizetype at = location.indexOf(localhost);
  if (at < 0) return location;
  QString text = location;
  return text.replace(at, localhost.size(), QLatin1String("//"));
}

namespace {
DuplicateIndex* activeIndex = nullptr;
}

DuplicateIndex::DuplicateIndex(const FormatSegment& program)
    : program_(program), previous_(activeIndex) {
  activeIndex = this;
  sync(program_.AlreadyQueued, queued_, queuedCount_, true);
  sync(program_.PastWeekTracksArray, pastWeek_, pastWeekCount_, false);
}

DuplicateIndex::~DuplicateIndex() { activeIndex = previous_; }

DuplicateIndex* DuplicateIndex::activeFor(const FormatSegment& program) {
  for (DuplicateIndex* index = activeIndex; index; index = index->previous_)
    if (&index->program_ == &program) return index;
  return nullptr;
}

void DuplicateIndex::sync(const QStringList& list, QSet<QString>& set, qsizetype& count,
                          bool uniqueForm) {
  if (list.size() < count) {
    set.clear();
    count = 0;
  }
  for (; count < list.size(); ++count)
    set.insert((uniqueForm ? UniqueForm(list[count]) : list[count]).toCaseFolded());
}

bool DuplicateIndex::isQueued(const QString& location) {
  sync(program_.AlreadyQueued, queued_, queuedCount_, true);
  const QString unique = UniqueForm(location);
  // Most locations name no host, so one folding serves both tests.
  lastFolded_ = location.toCaseFolded();
  lastLocation_ = location;
  return queued_.contains(unique.size() == location.size() ? lastFolded_ : unique.toCaseFolded());
}

bool DuplicateIndex::playedThisHour(const QString& location) {
  sync(program_.PastWeekTracksArray, pastWeek_, pastWeekCount_, false);
  if (lastLocation_ != location) {
    lastFolded_ = location.toCaseFolded();
    lastLocation_ = location;
  }
  return pastWeek_.contains(lastFolded_);
}

}  // namespace engine

bool FormatSegment::HasDups(const QString& location, const QString& artist, const QString& composer,
                            const QString& title, bool separations, bool unique, bool hourAvoidance,
                            const QString& album) {
  using namespace engine;
  QString step = QStringLiteral("doing unique tracks");
  // A conflict found stays a conflict even when naming it in the log fails.
  bool conflict = false;
  try {
    DuplicateIndex* index = DuplicateIndex::activeFor(*this);
    if (unique) {
      if (index) {
        if (index->isQueued(location)) return true;
      } else {
        const QString candidate = UniqueForm(location);
        for (const QString& entry : AlreadyQueued)
          if (equalNoCase(candidate, UniqueForm(entry))) return true;
      }
    }

    step = QStringLiteral("doing hour avoidance");
    if (hourAvoidance) {
      bool played = false;
      if (index) {
        played = index->playedThisHour(location);
      } else {
        for (const QString& entry : PastWeekTracksArray)
          if ((played = equalNoCase(location, entry))) break;
      }
      if (played) {
        conflict = true;
        const auto path = Logging::PathFromURL(location);
        if (!path) throw std::runtime_error("not a file URL");
        Logging::LogIt(QStringLiteral("Hour avoidance found track in same hour in past week: ") +
                       *path);
        return true;
      }
    }

    step = QStringLiteral("doing artist separation");
    if (!separations) return false;
    const ArtistKey candidate = artistKey(artist);
    if (!ArtistProtect.isEmpty() && artistsepmin >= 2) {
      for (qsizetype d = 0;; ++d) {
        const qsizetype i = ArtistProtect.size() - 1 - d;
        const ArtistKey& entry = artistKey(ArtistProtect[i]);
        if (entry.normalised != ArtistProtect[i]) ArtistProtect[i] = entry.normalised;
        if (!entry.normalised.isEmpty() && artistsConflict(candidate, entry)) {
          Logging::LogIt(QStringLiteral("<time>Artist (") + candidate.normalised +
                         QStringLiteral(") proximity is ") + number(d) +
                         QStringLiteral(" to artist (") + entry.normalised +
                         QStringLiteral("), minimum artist separation is ") + number(artistsepmin) +
                         QStringLiteral(", trying again"));
          return true;
        }
        if (i == 0 || d + 1 >= artistsepmin) break;
      }
    }

    step = QStringLiteral("doing title separation");
    const QString key = TitleKey(title);
    if (!TitleProtect.isEmpty() && TitleSepMin >= 2) {
      for (qsizetype d = 0; d < TitleSepMin && d < TitleProtect.size(); ++d) {
        const qsizetype i = TitleProtect.size() - 1 - d;
        const QString& entry = TitleProtect[i];
        if (entry.isEmpty() || !equalNoCase(entry, key)) continue;
        conflict = true;
        Logging::LogIt(QStringLiteral("<time>Title (") + title + QStringLiteral(") by (") +
                       candidate.normalised + QStringLiteral(") proximity is ") + number(d) +
                       QStringLiteral(" to same title by (") + entryAt(ArtistProtect, i) +
                       QStringLiteral("), minimum title separation is ") + number(TitleSepMin) +
                       QStringLiteral(", trying again"));
        return true;
      }
    }

    step = QStringLiteral("doing album separation");
    if (!AlbumProtect.isEmpty() && AlbumSepMin >= 2) {
      for (qsizetype d = 0; d < AlbumSepMin && d < AlbumProtect.size(); ++d) {
        const qsizetype i = AlbumProtect.size() - 1 - d;
        const QString& entry = AlbumProtect[i];
        if (entry.isEmpty() || !equalNoCase(entry, album)) continue;
        conflict = true;
        Logging::LogIt(QStringLiteral("<time>Album (") + album +
                       QStringLiteral(") proximity of title (") + title + QStringLiteral(") is ") +
                       number(d) + QStringLiteral(" to same album with title (") +
                       entryAt(TitleProtect, i) +
                       QStringLiteral("), minimum album separation is ") + number(AlbumSepMin) +
                       QStringLiteral(", trying again"));
        return true;
      }
    }

    step = QStringLiteral("doing composer separation");
    if (!Module1::UseComposerSeparation) return false;
    if (ComposerProtect.isEmpty() || artistsepmin < 2 || composer.isEmpty()) return false;
    const auto mine = pieces(composer);
    for (qsizetype d = 0; d < artistsepmin && d < ComposerProtect.size(); ++d) {
      const qsizetype i = ComposerProtect.size() - 1 - d;
      const QString& entry = ComposerProtect[i];
      if (entry.isEmpty()) continue;
      const auto composerLine = [&](const QString& middle) {
        return QStringLiteral("<time>Composer (") + composer + QStringLiteral(") ") + artist +
               u'-' + title + QStringLiteral(" proximity is ") + number(d) + middle +
               entryAt(ArtistProtect, i) + u'-' + entryAt(TitleProtect, i) +
               QStringLiteral(", minimum composer separation is ") + number(artistsepmin) +
               QStringLiteral(", trying again");
      };
      if (mine.size() == 1 && !entry.contains(u'/')) {
        if (!equalNoCase(entry, composer)) continue;
        conflict = true;
        Logging::LogIt(composerLine(QStringLiteral(" to ")));
        return true;
      }
      for (const QStringView piece : pieces(entry)) {
        const QStringView a = piece.trimmed();
        if (a.isEmpty()) continue;
        for (const QStringView other : mine) {
          const QStringView b = other.trimmed();
          if (a.size() != b.size() || a.compare(b, Qt::CaseInsensitive) != 0) continue;
          conflict = true;
          Logging::LogIt(
              composerLine(QStringLiteral(" to composer (") + entry + QStringLiteral(") ")));
          return true;
        }
      }
    }
    return false;
  } catch (const std::exception&) {
    Logging::LogIt(QStringLiteral("<line>*****A Program error occurred while ") + step);
    return conflict;
  }
}
