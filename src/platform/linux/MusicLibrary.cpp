#include "platform/MusicLibrary.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>

namespace platform {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// A character that XML allows in a document.
bool isXmlChar(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The length of the UTF-8 sequence at `p` (at most `left` bytes) and its character; 0
// when the bytes there are no well-formed sequence.
int utf8Sequence(const unsigned char* p, qsizetype left, char32_t& c) {
  const unsigned char b = p[0];
  int length;
  char32_t min;
  if (b >= 0xC2 && b <= 0xDF)
    length = 2, c = b & 0x1F, min = 0x80;
  else if (b >= 0xE0 && b <= 0xEF)
    length = 3, c = b & 0x0F, min = 0x800;
  else if (b >= 0xF0 && b <= 0xF4)
    length = 4, c = b & 0x07, min = 0x10000;
  else
    return 0;
  if (left < length) return 0;
  for (int k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[k] & 0x3F);
  }
  return c < min || c > 0x10FFFF ? 0 : length;
}

// The length of a character reference "&#…;" or "&#x…;" at `p` that names a character
// XML forbids; 0 for any other text.
int forbiddenReference(const char* p, qsizetype left) {
  if (left < 4 || p[0] != '&' || p[1] != '#') return 0;
  qsizetype i = 2;
  const bool hex = p[i] == 'x';
  if (hex) ++i;
  char32_t value = 0;
  const qsizetype digits = i;
  for (; i < left && i < 16; ++i) {
    const char d = p[i];
    int v;
    if (d >= '0' && d <= '9')
      v = d - '0';
    else if (hex && d >= 'a' && d <= 'f')
      v = d - 'a' + 10;
    else if (hex && d >= 'A' && d <= 'F')
      v = d - 'A' + 10;
    else
      break;
    value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(v), 0x110000);
  }
  if (i == digits || i >= left || p[i] != ';') return 0;
  return isXmlChar(value) ? 0 : int(i + 1);
}

// Real libraries hold what XML forbids inside values: control characters, references to
// them, bytes that are not UTF-8. Each becomes U+FFFD, so that one odd comment cannot
// make the whole library unreadable. Padding of NUL bytes at the end is cut off.
QByteArray readableXml(QByteArray bytes) {
  qsizetype size = bytes.size();
  while (size > 0 && bytes[size - 1] == '\0') --size;
  bytes.truncate(size);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  QByteArray out;
  qsizetype copied = 0;  // bytes of `bytes` already in `out`
  auto replace = [&](qsizetype at, qsizetype length) {
    if (out.isEmpty()) out.reserve(size + 1024);
    out.append(bytes.constData() + copied, at - copied);
    out.append(kReplacement);
    copied = at + length;
  };
  for (qsizetype i = 0; i < size;) {
    const unsigned char b = data[i];
    if (b >= 0x20 && b < 0x80) {
      if (b == '&') {
        if (const int length = forbiddenReference(bytes.constData() + i, size - i)) {
          replace(i, length);
          i += length;
          continue;
        }
      }
      ++i;
      continue;
    }
    if (b < 0x80) {
      if (!isXmlChar(b)) replace(i, 1);
      ++i;
      continue;
    }
    char32_t c = 0;
    const int length = utf8Sequence(data + i, size - i, c);
    if (length == 0 || !isXmlChar(c)) {
      replace(i, length == 0 ? 1 : length);
      i += length == 0 ? 1 : length;
      continue;
    }
    i += length;
  }
  if (copied == 0 && out.isEmpty()) return bytes;
  out.append(bytes.constData() + copied, size - copied);
  return out;
}

// Reads the property-list XML that iTunes and Music write: a top dictionary holding
// "Tracks" (a dictionary of track dictionaries) and "Playlists" (an array of playlist
// dictionaries). Keys may come in any order; unknown keys are skipped.
class LibraryXmlReader {
 public:
  explicit LibraryXmlReader(const QByteArray& text) : xml_(text) {}

  bool read(QString* error) {
    if (!xml_.readNextStartElement() || xml_.name() != u"plist")
      return fail(error, "no property list");
    if (!xml_.readNextStartElement() || xml_.name() != u"dict")
      return fail(error, "the property list holds no dictionary");
    while (nextKey()) {
      const QString key = lastKey_;
      if (!xml_.readNextStartElement()) break;
      if (key == u"Tracks" && xml_.name() == u"dict")
        readTracks();
      else if (key == u"Playlists" && xml_.name() == u"array")
        readPlaylists();
      else
        xml_.skipCurrentElement();
    }
    // What follows the top dictionary (the end of the list, padding, junk) is not read.
    if (xml_.hasError()) return fail(error, xml_.errorString());
    return true;
  }

  std::vector<MediaItem> tracks;
  std::vector<LibraryPlaylist> playlists;

 private:
  // The reason with the place where the reader stopped.
  bool fail(QString* error, const QString& text) const {
    if (error)
      *error = QStringLiteral("%1 (line %2, column %3)")
                   .arg(xml_.hasError() && text != xml_.errorString()
                            ? text + QStringLiteral(": ") + xml_.errorString()
                            : text)
                   .arg(xml_.lineNumber())
                   .arg(xml_.columnNumber());
    return false;
  }

  // Moves to the next <key> of the current dictionary; false at its end.
  bool nextKey() {
    if (!xml_.readNextStartElement()) return false;
    if (xml_.name() != u"key") {
      xml_.raiseError(QStringLiteral("a dictionary value without its key"));
      return false;
    }
    lastKey_ = xml_.readElementText();
    return !xml_.hasError();
  }

  // The value element the reader stands on, as text; "true"/"false" for booleans.
  QString scalar() {
    const auto name = xml_.name();
    if (name == u"true" || name == u"false") {
      const QString value = name.toString();
      xml_.skipCurrentElement();
      return value;
    }
    if (name == u"dict" || name == u"array") {
      xml_.skipCurrentElement();
      return {};
    }
    return xml_.readElementText();
  }

  void readTracks() {
    while (nextKey()) {
      if (!xml_.readNextStartElement()) break;
      if (xml_.name() != u"dict") {
        xml_.skipCurrentElement();
        continue;
      }
      readTrack();
    }
  }

  void readTrack() {
    MediaItem item;
    QString trackId, persistentId, trackType;
    bool hasProtected = false;
    while (nextKey()) {
      const QString key = lastKey_;
      if (!xml_.readNextStartElement()) break;
      const QString value = scalar();
      if (key == u"Track ID")
        trackId = value;
      else if (key == u"Persistent ID")
        persistentId = value;
      else if (key == u"Name")
        item.title = value;
      else if (key == u"Artist")
        item.artist = value;
      else if (key == u"Composer")
        item.composer = value;
      else if (key == u"Album")
        item.album = value;
      else if (key == u"Genre")
        item.genre = value;
      else if (key == u"Kind")
        item.kind = value;
      else if (key == u"Comments")
        item.comments = value;
      else if (key == u"Location")
        item.location = value;
      else if (key == u"Year")
        item.year = value.toInt();
      else if (key == u"Total Time")
        item.totalTime = value.toLongLong();
      else if (key == u"Track Number")
        item.trackNumber = value.toInt();
      else if (key == u"Track Type")
        trackType = value;
      else if (key == u"Protected")
        hasProtected = value == u"true";
    }
    if (xml_.hasError()) return;
    bool ok = false;
    item.persistentID = persistentId.toULongLong(&ok, 16);
    // iTunes gives every track a persistent ID; an entry without one is no library item.
    if (!ok || persistentId.size() > 16 || trackId.isEmpty()) return;
    item.isDRMProtected = hasProtected;
    if (item.location.startsWith(u"file://", Qt::CaseInsensitive))
      item.locationType = 1;
    else if (!item.location.isEmpty() || trackType == u"URL" || trackType == u"Remote")
      item.locationType = 2;
    indexOfTrackId_.insert(trackId, int(tracks.size()));
    tracks.push_back(std::move(item));
  }

  void readPlaylists() {
    while (xml_.readNextStartElement()) {
      if (xml_.name() != u"dict") {
        xml_.skipCurrentElement();
        continue;
      }
      LibraryPlaylist playlist;
      while (nextKey()) {
        const QString key = lastKey_;
        if (!xml_.readNextStartElement()) break;
        if (key == u"Playlist Items" && xml_.name() == u"array") {
          readItems(playlist);
          continue;
        }
        const QString value = scalar();
        if (key == u"Name")
          playlist.name = value;
        else if (key == u"Distinguished Kind")
          playlist.distinguishedKind = value.toInt();
        else if (key == u"Master")
          playlist.master = value == u"true";
        else if (key == u"Visible")
          playlist.visible = value != u"false";
      }
      playlists.push_back(std::move(playlist));
    }
  }

  void readItems(LibraryPlaylist& playlist) {
    while (xml_.readNextStartElement()) {
      if (xml_.name() != u"dict") {
        xml_.skipCurrentElement();
        continue;
      }
      while (nextKey()) {
        const QString key = lastKey_;
        if (!xml_.readNextStartElement()) break;
        const QString value = scalar();
        if (key != u"Track ID") continue;
        const auto found = indexOfTrackId_.constFind(value);
        if (found != indexOfTrackId_.constEnd()) playlist.items.push_back(found.value());
      }
    }
  }

  QXmlStreamReader xml_;
  QString lastKey_;
  QHash<QString, int> indexOfTrackId_;
};

}  // namespace

std::shared_ptr<const MusicLibrary> MusicLibrary::open(const QString& libraryFile, QString* error) {
  if (libraryFile.isEmpty()) {
    if (error) *error = QStringLiteral("no library file");
    return nullptr;
  }
  QFile file(libraryFile);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return nullptr;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = file.errorString();
    return nullptr;
  }
  file.close();
  LibraryXmlReader reader(readableXml(std::move(bytes)));
  QString why;
  if (!reader.read(&why)) {
    if (error)
      *error = QStringLiteral("The library file ") + libraryFile +
               QStringLiteral(" could not be read: ") + why;
    return nullptr;
  }
  return std::make_shared<const MusicLibrary>(std::move(reader.tracks),
                                              std::move(reader.playlists));
}

std::vector<MediaItem> MusicLibrary::items(const LibraryPlaylist& playlist) const {
  std::vector<MediaItem> result;
  result.reserve(playlist.items.size());
  for (int index : playlist.items) result.push_back(tracks_[size_t(index)]);
  return result;
}

}  // namespace platform
