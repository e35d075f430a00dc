#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "library/LibraryLocation.h"
#include "library/LoadFrame.h"
#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/Utilities.h"

// The library-XML road of the build's library load: the file is mapped once and
// scanned with forward byte searches, in the layout that iTunes writes.

namespace {

using Library::LoadFrame;

constexpr std::string_view kPlaylistsKey = "<key>Playlists</key>";
constexpr std::string_view kNameKey = "<key>Name</key><string>";
constexpr std::string_view kNameKeyOnly = "<key>Name</key>";
constexpr std::string_view kTrackIdKey = "<key>Track ID</key><integer>";
constexpr std::string_view kPersistentIdKey = "<key>Persistent ID</key><string>";
constexpr std::string_view kStringEnd = "</string>";
constexpr std::string_view kIntegerEnd = "</integer>";
constexpr std::string_view kDictEnd = "</dict>";
constexpr std::string_view kArrayEnd = "</array>";

// The mapped text with byte searches that give -1 when there is no match.
class ByteText {
 public:
  ByteText(const char* data, qsizetype size) : data_(data), size_(size) {}

  qsizetype find(std::string_view needle, qsizetype from, qsizetype limit = -1) const {
    const qsizetype end = limit < 0 ? size_ : std::min(limit, size_);
    if (from < 0 || from >= end) return -1;
    if (needle.empty()) return from;
    const void* hit = memmem(data_ + from, size_t(end - from), needle.data(), needle.size());
    return hit ? static_cast<const char*>(hit) - data_ : -1;
  }
  // For a closing tag, which follows within a few bytes: a first-byte scan finds it
  // sooner than memmem, which prepares a table on every call.
  qsizetype findNear(std::string_view needle, qsizetype from, qsizetype limit = -1) const {
    const qsizetype end = limit < 0 ? size_ : std::min(limit, size_);
    if (from < 0 || from >= end) return -1;
    const size_t at = std::string_view(data_ + from, size_t(end - from)).find(needle);
    return at == std::string_view::npos ? -1 : from + qsizetype(at);
  }
  std::string_view view(qsizetype from, qsizetype to) const {
    return std::string_view(data_ + from, size_t(to - from));
  }
  // The text after `key` up to `closer`, both inside [from, limit); empty when absent.
  std::string_view value(std::string_view key, std::string_view closer, qsizetype from,
                         qsizetype limit) const {
    const qsizetype at = find(key, from, limit);
    if (at < 0) return {};
    const qsizetype start = at + qsizetype(key.size());
    const qsizetype close = findNear(closer, start, limit);
    if (close < 0) return {};
    return view(start, close);
  }

 private:
  const char* data_;
  qsizetype size_;
};

// The values of one track entry that the load reads, each the first of its key.
struct TrackEntry {
  std::string_view persistentId, name, artist, composer, album, genre, kind, year, totalTime,
      trackNumber, comments, location;
};

// Reads the values of a wanted track's entry [from, end). Keys are looked for in the
// order iTunes writes them, each from where the one before was found; a key not found
// there is looked for from the entry's start. A dictionary holds each key once, so this
// finds the same first occurrence as a search from the start.
TrackEntry readEntry(const ByteText& text, qsizetype from, qsizetype end,
                     std::string_view persistentId) {
  qsizetype hint = from;
  auto take = [&](std::string_view key, std::string_view closer) -> std::string_view {
    qsizetype at = text.find(key, hint, end);
    if (at < 0) at = text.find(key, from, hint + qsizetype(key.size()));
    if (at < 0) return {};
    const qsizetype start = at + qsizetype(key.size());
    const qsizetype close = text.findNear(closer, start, end);
    if (close < 0) return {};
    hint = close;
    return text.view(start, close);
  };
  TrackEntry entry;
  entry.persistentId = persistentId;
  entry.name = take("<key>Name</key><string>", kStringEnd);
  entry.artist = take("<key>Artist</key><string>", kStringEnd);
  entry.composer = take("<key>Composer</key><string>", kStringEnd);
  entry.album = take("<key>Album</key><string>", kStringEnd);
  entry.genre = take("<key>Genre</key><string>", kStringEnd);
  entry.kind = take("<key>Kind</key><string>", kStringEnd);
  entry.totalTime = take("<key>Total Time</key><integer>", kIntegerEnd);
  entry.trackNumber = take("<key>Track Number</key><integer>", kIntegerEnd);
  entry.year = take("<key>Year</key><integer>", kIntegerEnd);
  entry.comments = take("<key>Comments</key><string>", kStringEnd);
  entry.location = take("<key>Location</key><string>", kStringEnd);
  return entry;
}

// A value as the library writes it, decoded as it is taken (only "&#38;", "&#60;" and
// "&#62;"; other references stay as they are).
bool hasReference(std::string_view bytes) { return bytes.find("&#") != std::string_view::npos; }

QString decodedText(std::string_view bytes) {
  const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  return hasReference(bytes) ? Module1::ConvertWebChars(text) : text;
}

// A row value: the bytes of the file where there is nothing to decode, else a decoded
// copy that the frame keeps.
std::string_view rowText(LoadFrame& frame, std::string_view bytes) {
  return hasReference(bytes) ? frame.keep(decodedText(bytes)) : bytes;
}

QString toText(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The wanted identifiers of the track scan, keyed by their bytes as the file writes them,
// so that an entry is tested without making a QString. Each knows the containers that
// hold it and its "playlists" value; only its own drop changes them, and a dropped
// identifier is no longer wanted, so both are fixed before the scan. Identifiers held by
// the same containers share one record of them.
class WantedIds {
 public:
  struct Entry {
    QString id;
    size_t holders = 0;  // index into holders_
    bool dropped = false;
  };

  explicit WantedIds(const FormatSegment& program) {
    holders_.push_back({{}, "|+|"});
    std::map<std::pair<size_t, size_t>, size_t> extended;  // (holders, container) -> holders
    for (size_t c = 0; c < program.PlaylistContents.size(); ++c) {
      const PlaylistCont& container = program.PlaylistContents[c];
      // The silence break holds the silence row's id, never a library track's.
      if (container.name == Library::kBreakName) continue;
      for (const QString& id : container.ids) {
        const auto [found, isNew] = byBytes_.try_emplace(id.toStdString(), Entry{id});
        if (isNew) lengths_.insert(found->first.size());
        Entry& entry = found->second;
        const std::vector<size_t>& held = holders_[entry.holders].containers;
        if (!held.empty() && held.back() == c) continue;
        const auto [next, added] = extended.try_emplace({entry.holders, c}, holders_.size());
        if (added) {
          Holders more = holders_[entry.holders];
          more.containers.push_back(c);
          more.playlists += container.name.toStdString() + "|+|";
          holders_.push_back(std::move(more));
        }
        entry.holders = next->second;
      }
    }
  }

  // The entry under which `bytes` is wanted; none when it is not (or no longer) wanted.
  Entry* find(std::string_view bytes) {
    // Most lookups are of the other identifier kind, which has another length.
    if (bytes.empty() || !lengths_.contains(bytes.size())) return nullptr;
    const auto found = byBytes_.find(bytes);
    return found == byBytes_.end() || found->second.dropped ? nullptr : &found->second;
  }
  // "|+|" + the names of the containers that hold the entry + "|+|", in container order.
  std::string_view playlists(const Entry& entry) const { return holders_[entry.holders].playlists; }
  // An unusable track: every occurrence of its identifier leaves every container.
  void drop(Entry& entry, FormatSegment& program) {
    for (size_t c : holders_[entry.holders].containers)
      program.PlaylistContents[c].ids.removeIf(
          [&](const QString& held) { return held == entry.id; });
    entry.dropped = true;
  }

 private:
  struct Holders {
    std::vector<size_t> containers;  // ascending
    std::string playlists;
  };
  struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
  };
  std::vector<Holders> holders_;
  std::set<size_t> lengths_;  // of the wanted identifiers' bytes
  std::unordered_map<std::string, Entry, BytesHash, std::equal_to<>> byBytes_;
};

// The decimal number at the start of the text (0 when there is none), fraction dropped.
qint64 leadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  qint64 value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value < (qint64(1) << 58)) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

// A path as a shell would take it, for the log.
QString shellPath(const QString& path) {
  QString out;
  for (QChar c : path) {
    if (!c.isLetterOrNumber() && !QStringLiteral("/._-+,@%").contains(c)) out += u'\\';
    out += c;
  }
  return out;
}

void logBoth(const QString& text) {
  LogHook::LogIt(QStringLiteral("<time>") + text);
  LogHook::LogError(text);
}

// Maps the Track IDs of XML-ordered playlists to persistent IDs, so that every track is
// wanted under one identifier when other playlists' orders came from the music
// application as persistent IDs.
void useOneIdKind(FormatSegment& program, const std::vector<bool>& fromApp, const ByteText& text,
                  qsizetype tracksEnd) {
  // The silence break's id is no Track ID, even where a track's Track ID reads the same.
  auto mapped = [&](size_t c) {
    return !fromApp[c] && program.PlaylistContents[c].name != Library::kBreakName;
  };
  QSet<QString> trackIds;
  for (size_t c = 0; c < program.PlaylistContents.size(); ++c)
    if (mapped(c))
      for (const QString& id : program.PlaylistContents[c].ids) trackIds.insert(id);
  if (trackIds.isEmpty()) return;
  QHash<QString, QString> persistentIdOf;
  qsizetype position = 0;
  while (true) {
    const qsizetype start = text.find(kTrackIdKey, position, tracksEnd);
    if (start < 0) break;
    const qsizetype end = text.find(kDictEnd, start, tracksEnd);
    if (end < 0) break;
    position = end;
    const QString trackId = toText(text.value({}, kIntegerEnd, start + 28, end));
    if (!trackIds.contains(trackId)) continue;
    const std::string_view pid = text.value(kPersistentIdKey, kStringEnd, start, end);
    if (!pid.empty()) persistentIdOf.insert(trackId, toText(pid));
  }
  for (size_t c = 0; c < program.PlaylistContents.size(); ++c) {
    if (!mapped(c)) continue;
    for (QString& id : program.PlaylistContents[c].ids) id = persistentIdOf.value(id, id);
  }
}

}  // namespace

bool FormatSegment::GetXMLLibrary() {
  LoadFrame frame(*this, LoadFrame::Road::LibraryXml);
  try {
    if (!frame.prepareDatabase()) return frame.fail();

    // Finding and opening the file.
    const QString path = Module1::GetiTunesLibFile();
    frame.mark = QStringLiteral("got iTunesLibFile okay");
    if (path.isEmpty()) {
      logBoth(QStringLiteral(
          "Failed to find iTunes XML file. In iTunes-->Preferences-->Advanced, make sure "
          "\"Share iTunes Library XML with other applications\" is checked."));
      retrying = QStringLiteral("NoXML");
      return frame.fail();
    }
    frame.mark = QStringLiteral("f of itunes lib is not nil");
    const QFileInfo info(path);
    LogHook::LogIt(info.fileName() + " last modified " +
                   platform::sqlDateTimeText(info.lastModified()));
    QFile file(path);
    for (int attempt = 1; attempt <= 20 && !file.open(QIODevice::ReadOnly); ++attempt) {
      if (attempt == 20) break;
      platform::DoEvents();
      platform::PauseWithEvents(300);
    }
    frame.mark = QStringLiteral("got binary stream okay");
    if (!file.isOpen()) {
      logBoth(QStringLiteral("Failed to open iTunes Library file at ") + shellPath(path));
      retrying = QStringLiteral("NoXML");
      return frame.fail();
    }
    frame.mark = QStringLiteral("binary stream is not nil");

    GetPlaylistsinScript();
    const bool askApp = Module1::iTunesXMLLocation.isEmpty() && retrying != u"noXMLTracks";
    frame.logPlaylistSource(askApp ? QStringLiteral("<time>Getting playlist data from iTunes...")
                                   : QStringLiteral("<time>Getting playlist data from XML..."));

    // The file is mapped, not copied; values are decoded one by one as they are taken.
    frame.mark = QStringLiteral("reading TextInputStream");
    // The file is mapped, not copied; a file that cannot be mapped is read once.
    QByteArray whole;
    const qint64 size = file.size();
    const char* data = size > 0 ? reinterpret_cast<const char*>(file.map(0, size)) : nullptr;
    if (!data) {
      whole = file.readAll();
      data = whole.constData();
    }
    const ByteText text(data, data == whole.constData() ? whole.size() : size);
    frame.mark = QStringLiteral("Before ConvertWebChars");
    const qsizetype playlistsMark = text.find(kPlaylistsKey, 0);
    frame.resolveRotatedPlaylist();

    // Playlist scan. The silence break needs no library playlist, so it is offered
    // first, apart from the walk.
    std::vector<bool> fromApp;
    if (frame.isWanted(Library::kBreakName)) {
      frame.takeBreak();
      fromApp.push_back(false);
    }
    int pass = 0;
    // Without a playlists key (a file cut short, or no library) there is no playlist.
    qsizetype position = playlistsMark;
    while (playlistsMark >= 0) {
      if (++pass % 4 == 0) platform::DoEvents();
      const qsizetype nameAt = text.find(kNameKey, position);
      if (nameAt < 0) break;
      position = nameAt + qsizetype(kNameKey.size());
      const qsizetype nameEnd = text.findNear(kStringEnd, position);
      if (nameEnd < 0) break;
      const QString name = decodedText(text.view(position, nameEnd));
      frame.mark = QStringLiteral("Setting encoding to UTF8 for ") + name;
      frame.mark = QStringLiteral("rotating through playlists in script array");
      if (!frame.isWanted(name)) continue;
      if (frame.isTaken(name)) {
        frame.logDuplicate(name);
        continue;
      }
      frame.take(name);
      const size_t index = PlaylistContents.size() - 1;
      QStringList ids;
      qsizetype end = text.find(kNameKeyOnly, position);
      if (end < 0) end = text.find(kArrayEnd, position);
      if (end < 0) end = 0;
      bool gotFromApp = false;
      if (askApp) {
        for (const QString& id : GetOrderedPlaylistIDs(name)) {
          const QString trimmed = id.trimmed();
          if (!trimmed.isEmpty()) ids.append(trimmed);
        }
        gotFromApp = !ids.isEmpty();
        if (!gotFromApp) {
          const QString line = QStringLiteral("Talking to iTunes got no tracks for playlist ") +
                               name + QStringLiteral(", trying XML");
          LogHook::LogIt(line);
          LogHook::LogError(line);
        }
      }
      while (true) {
        const qsizetype item = text.find(kTrackIdKey, position);
        if (item < 0 || item >= end) break;
        position = item + qsizetype(kTrackIdKey.size());
        const qsizetype close = text.findNear(kIntegerEnd, position);
        if (close < 0) break;
        if (!gotFromApp && close > position) ids.append(toText(text.view(position, close)));
      }
      PlaylistCont& container = PlaylistContents[index];
      container.ids = ids;
      container.rawcount = int(ids.size());
      fromApp.push_back(gotFromApp);
    }

    if (!frame.countPlaylists()) return true;
    frame.logPlayableCounts();
    const qsizetype tracksEnd = playlistsMark < 0 ? 0 : playlistsMark;
    if (std::find(fromApp.begin(), fromApp.end(), true) != fromApp.end())
      useOneIdKind(*this, fromApp, text, tracksEnd);
    if (!(PlaylistContents.size() == 1 && PlaylistContents.front().name == Library::kBreakName))
      LogHook::LogIt(QStringLiteral("<time>Getting track data from iTunes XML"));

    // Track scan: only the wanted tracks' entries are read beyond their identifiers. The
    // rows keep views of the mapped text, which `file` holds until the load returns.
    WantedIds wanted(*this);
    qsizetype trackPosition = 0;
    while (true) {
      if (++pass % 250 == 0) platform::DoEvents();
      if (Module1::CancelScheduling) return frame.fail();
      const qsizetype start = text.find(kTrackIdKey, trackPosition, tracksEnd);
      if (start < 0) break;
      const qsizetype end = text.find(kDictEnd, start, tracksEnd);
      if (end < 0) break;
      trackPosition = end;

      const std::string_view persistentId = text.value(kPersistentIdKey, kStringEnd, start, end);
      std::string_view id = persistentId;
      WantedIds::Entry* wantedAs = wanted.find(id);
      if (!wantedAs) {
        const qsizetype idStart = start + qsizetype(kTrackIdKey.size());
        const qsizetype idEnd = text.findNear(kIntegerEnd, idStart, end);
        id = idEnd < 0 ? std::string_view() : text.view(idStart, idEnd);
        wantedAs = wanted.find(id);
      }
      if (!wantedAs) continue;
      const TrackEntry entry = readEntry(text, start, end, persistentId);

      QString location = decodedText(entry.location);
      bool replaced = false;
      if (!Module1::LibraryPathSearch.isEmpty() && !Module1::LibraryPathReplace.isEmpty()) {
        const qsizetype at = location.indexOf(Module1::LibraryPathSearch, 0, Qt::CaseInsensitive);
        if (at >= 0) {
          location.replace(at, Module1::LibraryPathSearch.size(), Module1::LibraryPathReplace);
          replaced = true;
        }
      }
      frame.mark = location;
      // Neither "stream" nor "URL" can come from decoding, so the kind's bytes are tested.
      const bool usable = entry.kind.find("stream") == std::string_view::npos &&
                          entry.kind.find("URL") == std::string_view::npos &&
                          Module1::isValidAudioType(location);
      if (!usable) {
        wanted.drop(*wantedAs, *this);
        continue;
      }
      Library::TrackRow row;
      row.id = id;
      row.title = rowText(frame, entry.name);
      row.artist = rowText(frame, entry.artist);
      row.composer = rowText(frame, entry.composer);
      row.album = rowText(frame, entry.album);
      row.genre = rowText(frame, entry.genre);
      row.year = rowText(frame, entry.year);
      row.persistentid = rowText(frame, entry.persistentId);
      row.comment = rowText(frame, entry.comments);
      // The location goes through QString, which replaces bytes that are not UTF-8.
      const bool unchanged =
          !replaced && !hasReference(entry.location) &&
          QByteArrayView(entry.location.data(), entry.location.size()).isValidUtf8();
      row.filepath = unchanged ? entry.location : frame.keep(location);
      row.tracknumber = frame.keep(LoadFrame::trackNumber(leadingNumber(entry.trackNumber)));
      row.duration = frame.keep(frame.duration(leadingNumber(entry.totalTime), location));
      row.tone = "0";
      row.playlists = wanted.playlists(*wantedAs);
      frame.addRow(row);
    }

    frame.addSilenceRow();
    frame.insertRows();
    frame.logTrackEntries();
    return frame.result();
  } catch (const std::exception&) {
    return frame.exception();
  } catch (...) {
    return frame.exception();
  }
}
