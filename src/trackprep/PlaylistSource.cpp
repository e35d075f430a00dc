#include "trackprep/PlaylistSource.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <string>

#include "library/LibraryLocation.h"
#include "library/LibraryThreads.h"
#include "log/Logging.h"
#include "platform/DoEvents.h"
#include "store/LocalizedStrings.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/TextValues.h"
#include "store/Utilities.h"
#include "trackprep/ProcessOverlaps.h"
#include "trackprep/TrackPrepRun.h"

namespace ProcessOverlaps {
namespace {

// The window is served, and the cancel request read, at most once per tick (1/60 s);
// the first track always gets a look.
class TickLook {
 public:
  TickLook() { clock_.start(); }
  // True when the run was cancelled at this look.
  bool cancelled() {
    const qint64 tick = clock_.nsecsElapsed() * 60 / 1000000000;
    if (tick == lastTick_) return false;
    lastTick_ = tick;
    platform::DoEvents();
    return cancelling;
  }

 private:
  QElapsedTimer clock_;
  qint64 lastTick_ = -1;
};

// Streams, web links, documents, books and applications, by the kind's exact bytes.
bool kindPasses(QByteArrayView kind) {
  for (const char* refused : {"stream", "URL", "PDF", "book", " app"})
    if (store::findBytes(kind, refused) >= 0) return false;
  return true;
}

// A location that names an existing audio file.
bool locationPasses(const QString& location) {
  const std::optional<QString> path = Logging::PathFromURL(Module1::CleanURLPath(location));
  return path && Module1::isValidAudioType(*path) && QFileInfo::exists(*path);
}

// The run ends at a cancel: the page idle, the request cleared.
std::optional<QStringList> cancelledRun() {
  EnableInterface();
  cancelling = false;
  return std::nullopt;
}

std::optional<QStringList> frameworkFiles(const QString& name) {
  QStringList files;
  const auto library = Library::OpenMusicLibrary();
  if (!library) {
    Logging::LogError(
        QStringLiteral("Track prep: the music library could not be opened for the playlist ") +
        name);
    return files;
  }
  const platform::LibraryPlaylist* found = nullptr;
  for (const platform::LibraryPlaylist& playlist : library->allPlaylists()) {
    if (playlist.name.compare(name, Qt::CaseInsensitive) == 0) {
      found = &playlist;
      break;
    }
  }
  std::vector<platform::MediaItem> items;
  if (found) {
    auto fetched = Library::FetchPlaylistItems(library, *found);
    if (fetched) {
      items = std::move(*fetched);
    } else {
      Logging::LogError(QStringLiteral("Track prep: the items of the playlist ") + name +
                        QStringLiteral(" could not be fetched"));
    }
  }
  TickLook look;
  for (const platform::MediaItem& item : items) {
    if (look.cancelled()) return cancelledRun();
    if (!kindPasses(item.kind.toUtf8()) || item.isDRMProtected || item.locationType != 1) continue;
    if (locationPasses(item.location)) files << item.location;
  }
  return files;
}

QByteArrayView textBetween(QByteArrayView bytes, qsizetype from, QByteArrayView end) {
  const qsizetype stop = store::findBytes(bytes, end, from);
  return stop < 0 ? QByteArrayView() : bytes.sliced(from, stop - from);
}

// The value after `key` up to `end` in `entry`; empty when the key is missing.
QByteArrayView valueOf(QByteArrayView entry, QByteArrayView key, QByteArrayView end) {
  const qsizetype at = store::findBytes(entry, key);
  return at < 0 ? QByteArrayView() : textBetween(entry, at + key.size(), end);
}

// A field's text with its character references decoded.
QString decoded(QByteArrayView raw) {
  const std::string text = Module1::ConvertWebCharsUtf8(std::string_view(raw.data(), raw.size()));
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The playlist's track IDs, searched from `at`, where the playlists begin: the block from
// its name to the next playlist's name (or the end of the playlists' array). Only the
// names are decoded; the IDs are plain digits.
QSet<QByteArray> playlistIds(QByteArrayView text, qsizetype at, const QString& name) {
  static constexpr QByteArrayView kNameString = "<key>Name</key><string>";
  static constexpr QByteArrayView kName = "<key>Name</key>";
  static constexpr QByteArrayView kTrackId = "<key>Track ID</key><integer>";
  QSet<QByteArray> ids;
  if (at < 0) return ids;
  while ((at = store::findBytes(text, kNameString, at)) >= 0) {
    at += kNameString.size();
    const qsizetype nameEnd = store::findBytes(text, "</string>", at);
    if (nameEnd < 0) return ids;
    const QString candidate = decoded(text.sliced(at, nameEnd - at));
    at = nameEnd;
    if (candidate.compare(name, Qt::CaseInsensitive) != 0) continue;
    qsizetype blockEnd = store::findBytes(text, kName, nameEnd);
    if (blockEnd < 0) blockEnd = store::findBytes(text, "</array>", nameEnd);
    if (blockEnd < 0) return ids;
    const QByteArrayView block = text.sliced(nameEnd, blockEnd - nameEnd);
    for (qsizetype k = store::findBytes(block, kTrackId); k >= 0;
         k = store::findBytes(block, kTrackId, k)) {
      k += kTrackId.size();
      ids.insert(textBetween(block, k, "</integer>").toByteArray());
    }
    return ids;
  }
  return ids;
}

// The library file is read whole and searched as bytes; only the playlist names and the
// wanted tracks' locations are decoded.
std::optional<QStringList> xmlFiles(const QString& name) {
  QStringList files;
  const QString libraryFile = Module1::GetiTunesLibFile();
  if (libraryFile.isEmpty()) return files;
  store::RegularFileBytes library;
  QString error;
  if (!library.load(libraryFile, &error)) {
    Logging::LogError(QStringLiteral("Track prep: the library file could not be read: ") + error +
                      u' ' + libraryFile);
    return files;
  }
  const QByteArrayView text = library.bytes();

  // The tracks end where the playlists begin: one search of the whole text serves both.
  const qsizetype endMark = store::findBytes(text, "<key>Playlists</key>");
  const QSet<QByteArray> ids = playlistIds(text, endMark, name);
  static constexpr QByteArrayView kTrackId = "<key>Track ID</key><integer>";
  TickLook look;
  qsizetype at = 0;
  while (true) {
    const qsizetype key = store::findBytes(text, kTrackId, at);
    if (key < 0) break;
    const qsizetype dictEnd = store::findBytes(text, "</dict>", key);
    if (dictEnd < 0 || dictEnd > endMark) break;
    const QByteArrayView entry = text.sliced(key, dictEnd - key);
    at = dictEnd;
    if (look.cancelled()) return cancelledRun();
    if (!ids.contains(textBetween(entry, kTrackId.size(), "</integer>").toByteArray())) continue;
    // A reference decodes to "&", "<" or ">", none of which is in a refused kind, so the
    // kind is tested as it stands.
    const QByteArrayView kind = valueOf(entry, "<key>Kind</key><string>", "</string>");
    QString location = decoded(valueOf(entry, "<key>Location</key><string>", "</string>"));
    if (!Module1::LibraryPathSearch.isEmpty()) {
      const qsizetype from = location.indexOf(Module1::LibraryPathSearch, 0, Qt::CaseInsensitive);
      if (from >= 0)
        location.replace(from, Module1::LibraryPathSearch.size(), Module1::LibraryPathReplace);
    }
    if (!kindPasses(kind)) continue;
    if (locationPasses(location)) files << location;
  }
  return files;
}

}  // namespace

QString PlaylistNameOfRow(const QString& text, const QString& value) {
  if (!value.isEmpty()) return value;
  QString name = text;
  const qsizetype last = name.lastIndexOf(QStringLiteral(" ["));
  if (last >= 0) {
    const QString tail = name.mid(last);
    name.remove(name.indexOf(tail, 0, Qt::CaseInsensitive), tail.size());
  }
  name.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return name;
}

std::optional<QStringList> GetPlaylistFiles(const QString& playlist) {
  if (playlist.isEmpty() || LocalizedStrings::IsWholeLibraryEntry(playlist)) {
    EnableInterface();
    return std::nullopt;
  }
  return Module1::UseMusicAPI ? frameworkFiles(playlist) : xmlFiles(playlist);
}

}  // namespace ProcessOverlaps
