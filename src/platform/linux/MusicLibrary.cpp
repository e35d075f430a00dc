#include "platform/MusicLibrary.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <utility>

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
// make the whole library unreadable. Padding of NUL bytes at the end is cut off. The file
// is read and mended a piece at a time, so the reader never holds the whole file (nor its
// decoded text) at once.
class ReadableXmlDevice : public QIODevice {
 public:
  explicit ReadableXmlDevice(QFile& file) : file_(file) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  // Why reading the file failed; empty when it did not.
  QString fileError() const { return fileError_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    while (taken_ == out_.size()) {
      if (done_) return fileError_.isEmpty() ? 0 : -1;
      fill();
    }
    const qint64 n = std::min<qint64>(maxSize, out_.size() - taken_);
    std::memcpy(data, out_.constData() + taken_, size_t(n));
    taken_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  static constexpr qint64 kPiece = 1 << 20;
  // A character or reference is decided once this many bytes after its start are read.
  static constexpr qsizetype kLookAhead = 32;

  // Reads the next piece and mends it into out_.
  void fill() {
    out_.clear();
    taken_ = 0;
    QByteArray bytes = std::exchange(carry_, QByteArray());
    const QByteArray piece = file_.read(kPiece);
    if (piece.isEmpty() && file_.error() != QFileDevice::NoError) {
      fileError_ = file_.errorString();
      done_ = true;
      return;
    }
    bytes += piece;
    const bool atEnd = piece.isEmpty() || file_.atEnd();
    qsizetype end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\0') --end;
    // NULs held back from the last piece were inside the file after all.
    if (end > 0)
      for (; heldNuls_ > 0; --heldNuls_) out_.append(kReplacement);
    const bool endsInNuls = end < bytes.size();
    heldNuls_ += bytes.size() - end;
    bytes.truncate(end);
    // What comes before a NUL is decided; otherwise the last bytes wait for the next piece.
    const qsizetype decided = atEnd || endsInNuls ? end : std::max<qsizetype>(0, end - kLookAhead);
    const qsizetype mended = mend(bytes, decided);
    carry_ = bytes.mid(mended);
    done_ = atEnd;
  }

  // Mends the characters of `bytes` that start before `decided` into out_; returns where
  // the last of them ends.
  qsizetype mend(const QByteArray& bytes, qsizetype decided) {
    const qsizetype size = bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype copied = 0;  // bytes of `bytes` already in out_
    auto replace = [&](qsizetype at, qsizetype length) {
      out_.append(bytes.constData() + copied, at - copied);
      out_.append(kReplacement);
      copied = at + length;
    };
    qsizetype i = 0;
    while (i < decided) {
      const unsigned char b = data[i];
      if (b >= 0x20 && b < 0x80 && b != '&') {
        ++i;
        continue;
      }
      if (b == '&') {
        if (const int length = forbiddenReference(bytes.constData() + i, size - i)) {
          replace(i, length);
          i += length;
          continue;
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
    out_.append(bytes.constData() + copied, i - copied);
    return i;
  }

  QFile& file_;
  QByteArray out_;  // mended bytes not yet read
  qsizetype taken_ = 0;
  QByteArray carry_;  // read bytes not yet decided
  qsizetype heldNuls_ = 0;
  bool done_ = false;
  QString fileError_;
};

// Reads the property-list XML that iTunes and Music write: a top dictionary holding
// "Tracks" (a dictionary of track dictionaries) and "Playlists" (an array of playlist
// dictionaries). Keys may come in any order; unknown keys are skipped.
class LibraryXmlReader {
 public:
  explicit LibraryXmlReader(QIODevice* text) : xml_(text) {}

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
    QString trackId, persistentId, trackType, isProtected;
    QString year, totalTime, trackNumber;
    // The keys the items keep; the values of the others are passed over unread.
    const std::pair<QStringView, QString*> fields[] = {{u"Track ID", &trackId},
                                                       {u"Persistent ID", &persistentId},
                                                       {u"Name", &item.title},
                                                       {u"Artist", &item.artist},
                                                       {u"Composer", &item.composer},
                                                       {u"Album", &item.album},
                                                       {u"Genre", &item.genre},
                                                       {u"Kind", &item.kind},
                                                       {u"Comments", &item.comments},
                                                       {u"Location", &item.location},
                                                       {u"Year", &year},
                                                       {u"Total Time", &totalTime},
                                                       {u"Track Number", &trackNumber},
                                                       {u"Track Type", &trackType},
                                                       {u"Protected", &isProtected}};
    while (nextKey()) {
      if (!xml_.readNextStartElement()) break;
      QString* field = nullptr;
      for (const auto& [key, target] : fields)
        if (lastKey_ == key) {
          field = target;
          break;
        }
      if (!field) {
        xml_.skipCurrentElement();
        continue;
      }
      *field = scalar();
    }
    item.year = year.toInt();
    item.totalTime = totalTime.toLongLong();
    item.trackNumber = trackNumber.toInt();
    const bool hasProtected = isProtected == u"true";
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
        if (key == u"Name")
          playlist.name = scalar();
        else if (key == u"Distinguished Kind")
          playlist.distinguishedKind = scalar().toInt();
        else if (key == u"Master")
          playlist.master = scalar() == u"true";
        else if (key == u"Visible")
          playlist.visible = scalar() != u"false";
        else
          xml_.skipCurrentElement();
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
        if (key != u"Track ID") {
          xml_.skipCurrentElement();
          continue;
        }
        const auto found = indexOfTrackId_.constFind(scalar());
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
  ReadableXmlDevice text(file);
  LibraryXmlReader reader(&text);
  QString why;
  const bool read = reader.read(&why);
  if (!text.fileError().isEmpty()) {
    if (error) *error = text.fileError();
    return nullptr;
  }
  if (!read) {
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
