#include <sys/stat.h>

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QUtf8StringView>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "library/ByteText.h"
#include "library/LibraryLocation.h"
#include "library/LoadFrame.h"
#include "library/PlaylistOrder.h"
#include "library/WantedIds.h"
#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "platform/FanOut.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/TextValues.h"
#include "store/Utilities.h"

// The library-XML road of the build's library load: the file is read with byte searches,
// in the layout that iTunes writes; the playlists at its end are held in memory, the
// tracks are read through a window of 1 MiB.

namespace {

using Library::bytesOfText;
using Library::ByteText;
using Library::FileWindow;
using Library::LoadFrame;
using Library::WantedIds;

constexpr std::string_view kNameKey = "<key>Name</key><string>";
constexpr std::string_view kNameKeyOnly = "<key>Name</key>";
constexpr std::string_view kTrackIdKey = "<key>Track ID</key><integer>";
constexpr std::string_view kTrackIdKeyOnly = "<key>Track ID</key>";
constexpr std::string_view kPersistentIdKey = "<key>Persistent ID</key><string>";
// The "I" of "Track ID", rarer in track entries than the key's first letter.
constexpr size_t kTrackIdAnchor = 11;
// The 'P' of the key, which is rare where it is looked for from the end.
constexpr size_t kPersistentIdAnchor = 5;
constexpr std::string_view kStringEnd = "</string>";
constexpr std::string_view kIntegerEnd = "</integer>";
constexpr std::string_view kArrayEnd = "</array>";

QByteArrayView bytesOf(std::string_view text) {
  return QByteArrayView(text.data(), qsizetype(text.size()));
}

// The first match of `needle` in [data, data + size), or null; see Library::FindByAnchor.
const char* findByAnchor(const char* data, size_t size, std::string_view needle, size_t anchor) {
  const qsizetype at = Library::FindByAnchor(data, qsizetype(size), needle, anchor);
  return at < 0 ? nullptr : data + at;
}

// One track entry of the library: from its "Track ID" key up to the next track's, or up
// to the playlists for the last one. Its Track ID and Persistent ID are kept in the
// road's store of identifiers.
struct TrackSpan {
  qsizetype start = 0, end = 0;
  quint32 idAt = 0, idSize = 0, pidAt = 0, pidSize = 0;
};

// Which file a scan read. A kept scan is taken only for the same path, file (device and
// inode), size, and modification and change times to the nanosecond. A file rewritten
// in place at the same size within one tick of the file system's clock reads as
// unchanged.
struct FileStamp {
  QString path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  qint64 modified = 0, changed = 0;  // nanoseconds
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(int fd, const QString& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  auto nanoseconds = [](const timespec& at) {
    return qint64(at.tv_sec) * 1'000'000'000 + qint64(at.tv_nsec);
  };
  return FileStamp{path,
                   info.st_dev,
                   info.st_ino,
                   info.st_size,
                   nanoseconds(info.st_mtim),
                   nanoseconds(info.st_ctim)};
}

// What the scan of the library file found that no build changes: the playlists section,
// and where each track entry lies with its identifiers. It is kept between loads, so that
// the builds of one process scan an unchanged file once; the tracks' values are still
// read from the file by each load.
struct LibraryScan {
  FileStamp stamp;
  bool persistentIds = false;  // the spans hold the Persistent IDs as well
  QByteArray playlistsBytes;
  qsizetype playlistsFrom = 0;
  qsizetype playlistsMark = -1;
  std::vector<TrackSpan> spans;
  std::string ids;
  bool tracksInOtherLayout = false;
};

// Where the road keeps its last scan for the next load. The process has one
// (processKeptScan): each build makes its load afresh, and what the scan saves is the
// scanning of an unchanged file by every build after the first.
class KeptScan {
 public:
  std::shared_ptr<const LibraryScan> get() const {
    const std::lock_guard lock(lock_);
    return scan_;
  }
  void keep(std::shared_ptr<const LibraryScan> scan) {
    const std::lock_guard lock(lock_);
    scan_ = std::move(scan);
  }
  void forget() {
    const std::lock_guard lock(lock_);
    scan_.reset();
  }

 private:
  mutable std::mutex lock_;
  std::shared_ptr<const LibraryScan> scan_;  // guarded by lock_
};

KeptScan& processKeptScan() {
  static KeptScan kept;
  return kept;
}

// The values of one track entry that the load reads, each the first of its key.
struct TrackEntry {
  std::string_view persistentId, name, artist, composer, album, genre, kind, size, year, totalTime,
      trackNumber, comments, location;
};

// Reads the values of a wanted track's entry [from, end). Keys are looked for in the
// order iTunes writes them, each from where the one before was found; a key not found
// there is looked for from the entry's start. A dictionary holds each key once, so this
// finds the same first occurrence as a search from the start.
TrackEntry readEntry(const ByteText& text, qsizetype from, qsizetype end) {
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
  entry.name = take("<key>Name</key><string>", kStringEnd);
  entry.artist = take("<key>Artist</key><string>", kStringEnd);
  entry.composer = take("<key>Composer</key><string>", kStringEnd);
  entry.album = take("<key>Album</key><string>", kStringEnd);
  entry.genre = take("<key>Genre</key><string>", kStringEnd);
  entry.kind = take("<key>Kind</key><string>", kStringEnd);
  entry.size = take("<key>Size</key><integer>", kIntegerEnd);
  entry.totalTime = take("<key>Total Time</key><integer>", kIntegerEnd);
  entry.trackNumber = take("<key>Track Number</key><integer>", kIntegerEnd);
  entry.year = take("<key>Year</key><integer>", kIntegerEnd);
  entry.comments = take("<key>Comments</key><string>", kStringEnd);
  entry.location = take("<key>Location</key><string>", kStringEnd);
  // iTunes writes the Persistent ID near the entry's end.
  const qsizetype pid = text.findLast(kPersistentIdKey, from, end, kPersistentIdAnchor);
  if (pid >= 0) {
    const qsizetype start = pid + qsizetype(kPersistentIdKey.size());
    const qsizetype close = text.findNear(kStringEnd, start, end);
    if (close >= 0) entry.persistentId = text.view(start, close);
  }
  return entry;
}

// A value as the library writes it, decoded as it is taken (only "&#38;", "&#60;" and
// "&#62;"; other references stay as they are). Bytes that are not UTF-8 become U+FFFD.
bool hasReference(std::string_view bytes) { return bytes.find("&#") != std::string_view::npos; }

QString decodedText(std::string_view bytes) {
  const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  return hasReference(bytes) ? Module1::ConvertWebChars(text) : text;
}

bool isUtf8(std::string_view bytes) {
  return QUtf8StringView(bytes.data(), qsizetype(bytes.size())).isValidUtf8();
}

bool isPlainText(std::string_view bytes) { return !hasReference(bytes) && isUtf8(bytes); }

// A row value: the bytes of the file where they are the text already, else a decoded
// copy in `decoded`, which the row is copied from before it is used again. UTF-8 is
// decoded as bytes, the same as through a QString.
std::string_view rowText(std::string& decoded, std::string_view bytes) {
  if (!isUtf8(bytes))
    decoded = decodedText(bytes).toStdString();
  else if (hasReference(bytes))
    decoded = Module1::ConvertWebCharsUtf8(bytes);
  else
    return bytes;
  return decoded;
}

QString toText(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// A whole number read by the leading-number rule and cut toward zero.
qint64 wholeNumber(std::string_view bytes) {
  return store::truncatedToInt(store::leadingNumber(bytesOf(bytes)));
}

// The file size that an entry records: plain decimal digits, else none (-1).
qint64 fileSizeOf(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > 15) return -1;
  qint64 size = 0;
  for (char c : bytes) {
    if (c < '0' || c > '9') return -1;
    size = size * 10 + (c - '0');
  }
  return size;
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

// The library path replacement. "file://localhost/" and "file:///" name the same place,
// so a search text in one form also finds locations written in the other.
QString replacedLocation(const QString& location, bool& replaced) {
  replaced = false;
  const QString& search = Module1::LibraryPathSearch;
  if (search.isEmpty() || Module1::LibraryPathReplace.isEmpty()) return location;
  static const QString withHost = QStringLiteral("file://localhost/");
  static const QString withoutHost = QStringLiteral("file:///");
  auto prefixOf = [&](const QString& text) -> const QString* {
    if (text.startsWith(withHost, Qt::CaseInsensitive)) return &withHost;
    if (text.startsWith(withoutHost, Qt::CaseInsensitive)) return &withoutHost;
    return nullptr;
  };
  QString subject = location;
  const QString* searchPrefix = prefixOf(search);
  const QString* locationPrefix = prefixOf(location);
  if (searchPrefix && locationPrefix && searchPrefix != locationPrefix)
    subject = *searchPrefix + location.mid(locationPrefix->size());
  const qsizetype at = subject.indexOf(search, 0, Qt::CaseInsensitive);
  if (at < 0) return location;
  subject.replace(at, search.size(), Module1::LibraryPathReplace);
  replaced = true;
  return subject;
}

// The library-XML road, one operation per step, in the order the load takes them.
class XmlRoad {
 public:
  XmlRoad(FormatSegment& program, LoadFrame& frame, KeptScan& kept)
      : program_(program), frame_(frame), kept_(kept) {}

  // Finds the library file; without one, logs why and marks the attempt "NoXML".
  bool findLibraryFile() {
    path_ = Module1::GetiTunesLibFile();
    frame_.mark = QStringLiteral("got iTunesLibFile okay");
    if (!path_.isEmpty()) return true;
    const QString inTheWay = Library::LibraryFileInTheWay(Module1::iTunesXMLLocation);
    if (!inTheWay.isEmpty())
      logNotRegularFile(inTheWay);
    else
      logBoth(QStringLiteral(
          "Failed to find iTunes XML file. In iTunes-->Preferences-->Advanced, make sure "
          "\"Share iTunes Library XML with other applications\" is checked."));
    program_.retrying = QStringLiteral("NoXML");
    return false;
  }

  void logModificationDate() {
    frame_.mark = QStringLiteral("f of itunes lib is not nil");
    const QFileInfo info(path_);
    LogHook::LogIt(info.fileName() + " last modified " +
                   platform::sqlDateTimeText(info.lastModified()));
  }

  // Opens the file, trying again for a while when it does not open at once. Only a
  // regular file is opened: a FIFO put in its place meanwhile would block the open.
  bool openLibraryFile() {
    file_.setFileName(path_);
    bool notRegular = false;
    for (int attempt = 1; !store::openRegularFile(file_); ++attempt) {
      notRegular = QFileInfo::exists(path_) && !QFileInfo(path_).isFile();
      if (attempt == 20 || notRegular) break;
      platform::DoEvents();
      platform::PauseWithEvents(300);
    }
    frame_.mark = QStringLiteral("got binary stream okay");
    if (file_.isOpen()) {
      frame_.mark = QStringLiteral("binary stream is not nil");
      return true;
    }
    if (notRegular)
      logNotRegularFile(path_);
    else
      logBoth(QStringLiteral("Failed to open iTunes Library file at ") + shellPath(path_));
    program_.retrying = QStringLiteral("NoXML");
    return false;
  }

  // The wanted playlists, and where their track order comes from.
  void namePlaylistSource() {
    program_.GetPlaylistsinScript();
    askApp_ = Module1::iTunesXMLLocation.isEmpty() && program_.retrying != u"noXMLTracks";
    frame_.logPlaylistSource(askApp_ ? QStringLiteral("<time>Getting playlist data from iTunes...")
                                     : QStringLiteral("<time>Getting playlist data from XML..."));
  }

  // Reads the file: the playlists, found from the end where they are, into memory; the
  // tracks through the window, noting where each entry lies.
  void readLibraryText() {
    frame_.mark = QStringLiteral("reading TextInputStream");
    window_.open(file_.handle(), qsizetype(file_.size()));
    const std::optional<FileStamp> stamp = stampOf(file_.handle(), path_);
    if (takeKeptScan(stamp)) {
      frame_.mark = QStringLiteral("Before ConvertWebChars");
    } else {
      readPlaylists();
      frame_.mark = QStringLiteral("Before ConvertWebChars");
      indexTracks();
      keepScan(stamp);
    }
  }

  // A file that stops before its closing "</plist>" was cut short (a copy or a write
  // that did not end): says where, so that what is missing has a cause in the logs.
  void logCutShort() const {
    const QString where = cutShortPlace();
    if (where.isEmpty()) return;
    logBoth(QStringLiteral("The library file ") + QFileInfo(path_).fileName() +
            QStringLiteral(" is cut short: it ends after ") +
            QString::number(playlistsFrom_ + playlistsBytes_.size()) + QStringLiteral(" bytes, ") +
            where);
  }

  // Takes every wanted playlist and collects its identifiers.
  void scanPlaylists() {
    // The silence break needs no library playlist, so it is offered first, apart from
    // the walk.
    if (frame_.isWanted(store::kBreakPlaylistName)) {
      frame_.takeBreak();
      fromApp_.push_back(false);
    }
    // Without a playlists key (a file cut short, or no library) there is no playlist.
    position_ = playlistsMark_;
    while (playlistsMark_ >= 0) {
      if (++pass_ % 4 == 0) platform::DoEvents();
      const qsizetype nameAt = playlists_.find(kNameKey, position_);
      if (nameAt < 0) break;
      position_ = nameAt + qsizetype(kNameKey.size());
      const qsizetype nameEnd = playlists_.findNear(kStringEnd, position_);
      if (nameEnd < 0) break;
      frame_.mark = QStringLiteral("Setting encoding to UTF8 for ") +
                    toText(playlists_.view(position_, nameEnd));
      const QString name = decodedText(playlists_.view(position_, nameEnd));
      if (!frame_.isWanted(name)) continue;
      frame_.mark = QStringLiteral("rotating through playlists in script array");
      if (frame_.isTaken(name)) {
        frame_.logDuplicate(name);
        continue;
      }
      takePlaylist(name);
    }
  }

  // Which wanted identifiers a track entry answers; a playlist item that answers none is
  // dropped now, so the playable counts tell what is there.
  void matchTracks() {
    // The identifiers are persistent ones only when the music application gave them.
    const bool persistentWanted =
        std::find(fromApp_.begin(), fromApp_.end(), true) != fromApp_.end();
    if (persistentWanted) useOneIdKind();
    wanted_.emplace(program_);
    for (size_t s = 0; s < spans_.size(); ++s) {
      if (s % 4096 == 4095) platform::DoEvents();
      const TrackSpan& span = spans_[s];
      std::string_view id = persistentWanted ? persistentIdOf(span) : std::string_view();
      WantedIds::Entry* entry = wanted_->find(id);
      if (!entry) {
        id = trackIdOf(span);
        entry = wanted_->find(id);
      }
      if (!entry) continue;
      entry->answered = true;
      matches_.push_back({s, id, entry});
    }
    wanted_->removeFrom(program_, true);
  }

  void logTrackDataSource() {
    const auto& containers = program_.PlaylistContents;
    if (!(containers.size() == 1 && containers.front().name == store::kBreakPlaylistName))
      LogHook::LogIt(QStringLiteral("<time>Getting track data from iTunes XML"));
  }

  // Reads the wanted tracks' entries into rows, through the window in file order. False
  // when the build was cancelled.
  bool scanTracks() {
    frame_.beginRows();
    ByteText text;
    for (size_t m = 0; m < matches_.size(); ++m) {
      const Match& match = matches_[m];
      if (++pass_ % 250 == 0) platform::DoEvents();
      if (Module1::CancelScheduling) return false;
      // A track that an entry before this one dropped is no longer wanted.
      if (match.wantedAs->dropped) continue;
      const TrackSpan& span = spans_[match.span];
      if (span.start < text.begin() || span.end > text.end())
        text = window_.range(span.start, readEnd(m));
      // An entry that a file cut short meanwhile no longer holds is not read.
      if (span.end > text.end()) break;
      addTrack(text, span, match.id, *match.wantedAs);
    }
    wanted_->removeFrom(program_, false);
    return true;
  }

  // Where the read for the wanted entry matches_[m] ends: the wanted entries that follow
  // it closely come in the same read, since a short gap costs less to copy than another
  // system call; the entries between them, which the index already holds, are not read.
  qsizetype readEnd(size_t m) const {
    constexpr qsizetype kGap = 4096;
    const qsizetype start = spans_[matches_[m].span].start;
    qsizetype end = spans_[matches_[m].span].end;
    for (size_t next = m + 1; next < matches_.size(); ++next) {
      const TrackSpan& span = spans_[matches_[next].span];
      if (span.start - end > kGap || span.end - start > FileWindow::kSize) break;
      end = std::max(end, span.end);
    }
    return end;
  }

  // Frees what the scans held once every row is written, before the table is indexed.
  void releaseText() {
    window_.release();
    playlistsBytes_ = QByteArray();
    playlists_ = ByteText();
    file_.close();
  }

  // The line logged after "No usable playlists found in script" when the file is not in
  // the layout this road reads.
  QString layoutProblem() const {
    const bool playlistsOther = playlistsMark_ >= 0 &&
                                playlists_.find(kNameKey, playlistsMark_) < 0 &&
                                playlists_.find(kNameKeyOnly, playlistsMark_) >= 0;
    if (!tracksInOtherLayout_ && !playlistsOther) return {};
    return QStringLiteral("The library file ") + QFileInfo(path_).fileName() +
           QStringLiteral(
               " is not in the layout that the library XML road reads (each key followed by "
               "its value on the same line, as iTunes writes it). Set SystemVersion=10.15 in "
               "the preferences file \"Quillstone Scheduler Preferences\" to read it through "
               "the music library framework.");
  }

 private:
  struct Match {
    size_t span;
    std::string_view id;
    WantedIds::Entry* wantedAs;  // the entries of the wanted ids stay in place
  };

  static void logBoth(const QString& text) {
    LogHook::LogBoth(QStringLiteral("<time>") + text, text);
  }

  static void logNotRegularFile(const QString& path) {
    const QString what = QFileInfo(path).isDir()
                             ? QStringLiteral(" is a folder, not a regular file")
                             : QStringLiteral(" is not a regular file");
    logBoth(QStringLiteral("The iTunes XML file ") + path + what +
            QStringLiteral(": the library cannot be read from it."));
  }

  qsizetype tracksEnd() const { return playlistsMark_ < 0 ? 0 : playlistsMark_; }

  // Where a file cut short ends: in or after which track or playlist entry. Empty for a
  // whole file, and for one that is no property list at all. Without a playlists key the
  // section holds the whole file.
  QString cutShortPlace() const {
    const std::string_view bytes(playlistsBytes_.constData(), size_t(playlistsBytes_.size()));
    const size_t last = bytes.find_last_not_of(std::string_view(" \t\r\n\0", 5));
    const std::string_view text = bytes.substr(0, last == std::string_view::npos ? 0 : last + 1);
    if (text.ends_with("</plist>")) return {};
    const bool inPlaylists = playlistsMark_ >= 0;
    if (!inPlaylists && text.find("<plist") == std::string_view::npos) return {};
    const size_t from = inPlaylists ? size_t(playlistsMark_ - playlistsFrom_) : 0;
    const std::string_view key = inPlaylists ? kNameKey : kTrackIdKey;
    const qsizetype found = Library::FindLastByAnchor(
        text.data() + from, qsizetype(text.size() - from), key, ByteText::kKeyAnchor);
    if (found < 0)
      return inPlaylists ? QStringLiteral("before its first playlist entry.")
                         : QStringLiteral("before its first track entry.");
    const size_t at = from + size_t(found);
    const std::string_view entry = text.substr(at + key.size());
    const std::string_view value =
        entry.substr(0, entry.find(inPlaylists ? kStringEnd : kIntegerEnd));
    const bool whole =
        entry.find(inPlaylists ? kArrayEnd : std::string_view("</dict>")) != std::string_view::npos;
    const QString name =
        inPlaylists ? QStringLiteral("the entry of playlist \"") + decodedText(value) + u'"'
                    : QStringLiteral("the track entry of Track ID ") + toText(value);
    return (whole ? QStringLiteral("just after ") : QStringLiteral("inside ")) + name +
           QStringLiteral(" (from byte ") + QString::number(playlistsFrom_ + qsizetype(at)) +
           QStringLiteral("). ") +
           (inPlaylists ? QStringLiteral("The playlists after it are missing.")
                        : QStringLiteral("The tracks after it and all playlists are missing."));
  }

  // Holds the file from its playlists key on in memory.
  void readPlaylists() {
    // The playlist list refresh that this load started reads the same section. Its read
    // (tens of MB in a large library), or the wait for the refresh's, lets events run.
    std::shared_ptr<const Library::PlaylistsSection> section;
    int error = 0;
    const int fd = file_.handle();
    const qsizetype limit = window_.limit();
    platform::RunWithEvents([&] {
      section = Library::SharedPlaylistsSection(fd, limit);
      if (!section) error = errno;
    });
    if (!section) throw std::runtime_error(std::strerror(error));
    playlistsMark_ = section->keyAt;
    playlistsFrom_ = section->from;
    playlistsBytes_ = section->bytes;
    viewPlaylists();
  }

  void viewPlaylists() {
    if (playlistsMark_ >= 0)
      playlists_ =
          ByteText(playlistsBytes_.constData() + (playlistsMark_ - playlistsFrom_),
                   playlistsFrom_ + playlistsBytes_.size() - playlistsMark_, playlistsMark_);
  }

  // Takes the kept scan when it is of this file as it is now and holds what this load
  // needs; false when the file is to be scanned.
  bool takeKeptScan(const std::optional<FileStamp>& stamp) {
    if (!stamp) return false;
    const std::shared_ptr<const LibraryScan> scan = kept_.get();
    if (!scan || scan->stamp != *stamp || (askApp_ && !scan->persistentIds)) return false;
    playlistsMark_ = scan->playlistsMark;
    playlistsFrom_ = scan->playlistsFrom;
    playlistsBytes_ = scan->playlistsBytes;
    viewPlaylists();
    spans_ = scan->spans;
    ids_ = scan->ids;
    tracksInOtherLayout_ = scan->tracksInOtherLayout;
    window_.setLimit(tracksEnd());
    return true;
  }

  // Keeps what the scan found for the next load, unless the file changed while it was
  // read (or was cut short meanwhile).
  void keepScan(const std::optional<FileStamp>& stamp) {
    if (!stamp || window_.limit() != tracksEnd()) return;
    const std::optional<FileStamp> after = stampOf(file_.handle(), path_);
    if (!after || *after != *stamp) return;
    auto scan = std::make_shared<LibraryScan>();
    scan->stamp = *stamp;
    scan->persistentIds = askApp_;
    scan->playlistsBytes = playlistsBytes_;
    scan->playlistsFrom = playlistsFrom_;
    scan->playlistsMark = playlistsMark_;
    scan->spans = spans_;
    scan->ids = ids_;
    scan->tracksInOtherLayout = tracksInOtherLayout_;
    kept_.keep(std::move(scan));
  }

  // Every track entry, in file order, bounded by the next one, read through the window.
  // One searcher prepared for the key skips most of each entry's bytes unread.
  void indexTracks() {
    const qsizetype end = tracksEnd();
    window_.setLimit(end);
    if (end <= 0) return;
    const qsizetype keySize = qsizetype(kTrackIdKey.size());
    qsizetype previous = -1;  // the entry whose end is still to be found
    qsizetype position = 0;
    ByteText text = window_.from(0);
    while (true) {
      const char* data = text.data();
      const char* last = data + text.size();
      const char* from = data + (position - text.begin());
      const char* hit = findByAnchor(from, size_t(last - from), kTrackIdKey, kTrackIdAnchor);
      if (hit) {
        const qsizetype at = text.begin() + (hit - data);
        if (previous >= 0) addSpan(text, previous, at);
        previous = at;
        position = at + keySize;
        continue;
      }
      if (previous < 0 && !tracksInOtherLayout_)
        tracksInOtherLayout_ = text.find(kTrackIdKeyOnly, text.begin()) >= 0;
      if (text.end() >= window_.limit()) {
        if (previous >= 0) addSpan(text, previous, text.end());
        break;
      }
      // The window's events go on between windows: the whole file is scanned here.
      platform::DoEvents();
      // Read on, keeping the entry that is open; a window full of one entry grows.
      position = std::max(position, text.end() - keySize + 1);
      const qsizetype keep = previous >= 0 ? previous : position;
      text = window_.from(keep, keep == text.begin() ? 2 * text.size() : 0);
    }
    if (!spans_.empty()) tracksInOtherLayout_ = false;
  }

  // Notes an entry [start, end), which the text holds, with its identifiers.
  void addSpan(const ByteText& text, qsizetype start, qsizetype end) {
    TrackSpan span;
    span.start = start;
    span.end = end;
    const qsizetype idStart = start + qsizetype(kTrackIdKey.size());
    const qsizetype idEnd = text.findNear(kIntegerEnd, idStart, end);
    if (idEnd > idStart) span.idAt = store(text.view(idStart, idEnd), span.idSize);
    // The music application's order names tracks by Persistent ID; iTunes writes it near
    // the entry's end.
    if (askApp_) {
      const qsizetype at = text.findLast(kPersistentIdKey, start, end, kPersistentIdAnchor);
      if (at >= 0) {
        const qsizetype pidStart = at + qsizetype(kPersistentIdKey.size());
        const qsizetype close = text.findNear(kStringEnd, pidStart, end);
        if (close > pidStart) span.pidAt = store(text.view(pidStart, close), span.pidSize);
      }
    }
    spans_.push_back(span);
  }

  quint32 store(std::string_view bytes, quint32& size) {
    const quint32 at = quint32(ids_.size());
    ids_.append(bytes);
    size = quint32(bytes.size());
    return at;
  }

  std::string_view trackIdOf(const TrackSpan& span) const {
    return std::string_view(ids_).substr(span.idAt, span.idSize);
  }
  std::string_view persistentIdOf(const TrackSpan& span) const {
    return std::string_view(ids_).substr(span.pidAt, span.pidSize);
  }

  // The first entry of a Track ID. The table holds span numbers + 1 (0 for a free slot)
  // with linear probing: one allocation however many tracks, at most half of it used.
  const TrackSpan* spanOfTrackId(std::string_view trackId) {
    if (byTrackId_.empty() && !spans_.empty()) {
      size_t tableSize = 16;
      while (tableSize < 2 * spans_.size()) tableSize *= 2;
      byTrackId_.assign(tableSize, 0);
      for (size_t s = 0; s < spans_.size(); ++s) {
        const std::string_view id = trackIdOf(spans_[s]);
        for (size_t at = slotOf(id);; at = (at + 1) & (tableSize - 1)) {
          quint32& slot = byTrackId_[at];
          if (slot == 0) slot = quint32(s + 1);
          if (trackIdOf(spans_[slot - 1]) == id) break;
        }
      }
    }
    if (byTrackId_.empty()) return nullptr;
    for (size_t at = slotOf(trackId);; at = (at + 1) & (byTrackId_.size() - 1)) {
      const quint32 slot = byTrackId_[at];
      if (slot == 0) return nullptr;
      if (trackIdOf(spans_[slot - 1]) == trackId) return &spans_[slot - 1];
    }
  }
  size_t slotOf(std::string_view trackId) const {
    return std::hash<std::string_view>{}(trackId) & (byTrackId_.size() - 1);
  }

  // Where a playlist's items end: at the next playlist's name, or at the end of the list.
  qsizetype itemsEnd(qsizetype from) const {
    qsizetype end = playlists_.find(kNameKeyOnly, from);
    if (end < 0) end = playlists_.find(kArrayEnd, from);
    return end < 0 ? 0 : end;
  }

  // The Track IDs of the items in [from, end).
  template <typename Each>
  qsizetype walkItems(qsizetype from, qsizetype end, Each each) const {
    qsizetype position = from;
    while (true) {
      const qsizetype item = playlists_.find(kTrackIdKey, position);
      if (item < 0 || item >= end) break;
      position = item + qsizetype(kTrackIdKey.size());
      const qsizetype close = playlists_.findNear(kIntegerEnd, position);
      if (close < 0) break;
      if (close > position) each(playlists_.view(position, close));
    }
    return position;
  }

  // The music application's order of a playlist: its items in the file's order, each as
  // its track's Persistent ID (its Track ID when the track has none). Items whose track
  // entry is missing are not in the library, so not in the answer.
  std::optional<QString> orderAnswer(const QString& name) {
    qsizetype from = -1;
    if (name == currentName_) {
      from = currentItems_;
    } else if (playlistsMark_ >= 0) {
      for (qsizetype at = playlists_.find(kNameKey, playlistsMark_); at >= 0;
           at = playlists_.find(kNameKey, at + 1)) {
        const qsizetype start = at + qsizetype(kNameKey.size());
        const qsizetype close = playlists_.findNear(kStringEnd, start);
        if (close < 0) break;
        if (decodedText(playlists_.view(start, close)) == name) {
          from = start;
          break;
        }
      }
    }
    if (from < 0) return std::nullopt;
    QString answer;
    walkItems(from, itemsEnd(from), [&](std::string_view trackId) {
      const TrackSpan* span = spanOfTrackId(trackId);
      if (!span) return;
      const std::string_view pid = persistentIdOf(*span);
      const std::string_view id = pid.empty() ? trackId : pid;
      if (!answer.isEmpty()) answer += u',';
      // Identifiers are ASCII as iTunes writes them; anything else is decoded.
      if (std::all_of(id.begin(), id.end(), [](char c) { return uchar(c) < 0x80; }))
        answer += QLatin1StringView(id.data(), qsizetype(id.size()));
      else
        answer += toText(id);
    });
    return answer;
  }

  void takePlaylist(const QString& name) {
    frame_.take(name);
    const size_t index = program_.PlaylistContents.size() - 1;
    QStringList ids;
    const qsizetype end = itemsEnd(position_);
    bool gotFromApp = false;
    if (askApp_) {
      currentName_ = name;
      currentItems_ = position_;
      // The music application's order on this system is the file's, which the road
      // has read already.
      const Library::ReadOrder readOrder = [this](const QString& playlist) {
        return orderAnswer(playlist);
      };
      for (const QString& id : Library::OrderedPlaylistIds(name, readOrder)) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty()) ids.append(trimmed);
      }
      currentName_.clear();
      gotFromApp = !ids.isEmpty();
      if (!gotFromApp)
        LogHook::LogBoth(QStringLiteral("Talking to iTunes got no tracks for playlist ") + name +
                         QStringLiteral(", trying XML"));
    }
    position_ = walkItems(position_, end, [&](std::string_view trackId) {
      if (!gotFromApp) ids.append(toText(trackId));
    });
    PlaylistCont& container = program_.PlaylistContents[index];
    container.ids = ids;
    container.rawcount = int(ids.size());
    fromApp_.push_back(gotFromApp);
  }

  // Maps the Track IDs of XML-ordered playlists to persistent IDs, so that every track is
  // wanted under one identifier when other playlists' orders came from the music
  // application as persistent IDs.
  void useOneIdKind() {
    std::string buffer;
    for (size_t c = 0; c < program_.PlaylistContents.size(); ++c) {
      PlaylistCont& container = program_.PlaylistContents[c];
      // The silence break's id is no Track ID, even where a track's Track ID reads the same.
      if (fromApp_[c] || container.name == store::kBreakPlaylistName) continue;
      for (QString& id : container.ids) {
        const TrackSpan* span = spanOfTrackId(bytesOfText(id, buffer));
        if (!span) continue;
        const std::string_view pid = persistentIdOf(*span);
        if (!pid.empty()) id = toText(pid);
      }
    }
  }

  void addTrack(const ByteText& text, const TrackSpan& span, std::string_view id,
                WantedIds::Entry& wantedAs) {
    const TrackEntry entry = readEntry(text, span.start, span.end);
    const std::string_view persistentId = entry.persistentId;
    bool replaced = false;
    const QString location = replacedLocation(decodedText(entry.location), replaced);
    frame_.mark = location;
    // Neither "stream" nor "URL" can come from decoding, so the kind's bytes are tested.
    const bool usable = entry.kind.find("stream") == std::string_view::npos &&
                        entry.kind.find("URL") == std::string_view::npos &&
                        Module1::isValidAudioType(location);
    if (!usable) {
      wanted_->drop(wantedAs);
      return;
    }
    Library::TrackRow row;
    row.id = id;
    row.title = rowText(decoded_[0], entry.name);
    row.artist = rowText(decoded_[1], entry.artist);
    row.composer = rowText(decoded_[2], entry.composer);
    row.album = rowText(decoded_[3], entry.album);
    row.genre = rowText(decoded_[4], entry.genre);
    row.year = rowText(decoded_[5], entry.year);
    row.persistentid = rowText(decoded_[6], persistentId);
    row.comment = rowText(decoded_[7], entry.comments);
    const bool plainLocation = !replaced && isPlainText(entry.location);
    const std::string changedLocation = plainLocation ? std::string() : location.toStdString();
    row.filepath = plainLocation ? entry.location : std::string_view(changedLocation);
    row.trackNumber = wholeNumber(entry.trackNumber);
    row.libraryLength = wholeNumber(entry.totalTime);
    row.fileSize = fileSizeOf(entry.size);
    row.playlists = wanted_->playlists(wantedAs);
    // The frame copies the row before the window or the decoded texts move on.
    frame_.addRow(row, location);
  }

  FormatSegment& program_;
  LoadFrame& frame_;
  KeptScan& kept_;
  QString path_;
  QFile file_;
  bool askApp_ = false;
  FileWindow window_;
  QByteArray playlistsBytes_;
  ByteText playlists_;
  qsizetype playlistsFrom_ = 0;  // the file position of playlistsBytes_[0]
  qsizetype playlistsMark_ = -1;
  qsizetype position_ = -1;
  int pass_ = 0;  // counts the passes of both scans; paces the yields
  std::vector<TrackSpan> spans_;
  std::string ids_;  // the Track IDs and Persistent IDs of the spans, end to end
  bool tracksInOtherLayout_ = false;
  std::vector<quint32> byTrackId_;  // see spanOfTrackId
  std::vector<bool> fromApp_;       // per container: its identifiers came from the music app
  QString currentName_;             // the playlist being taken, while the music app is asked
  qsizetype currentItems_ = -1;
  std::optional<WantedIds> wanted_;
  std::vector<Match> matches_;
  std::array<std::string, 8> decoded_;  // a row's decoded texts, see rowText
};

}  // namespace

void Library::ForgetLibraryScan() {
  processKeptScan().forget();
  ForgetPlaylistsSection();
  ForgetMusicLibrary();
}

bool FormatSegment::GetXMLLibrary() {
  LoadFrame frame(*this, LoadFrame::Road::LibraryXml);
  try {
    XmlRoad road(*this, frame, processKeptScan());
    if (!frame.prepareDatabase()) return frame.fail();
    if (!road.findLibraryFile()) return frame.fail();
    road.logModificationDate();
    if (!road.openLibraryFile()) return frame.fail();
    road.namePlaylistSource();
    road.readLibraryText();
    road.logCutShort();
    frame.resolveRotatedPlaylist();
    road.scanPlaylists();
    if (!frame.countPlaylists(road.layoutProblem())) return true;
    road.matchTracks();
    frame.logPlayableCounts();
    road.logTrackDataSource();
    if (!road.scanTracks()) return frame.fail();
    frame.flushRows();
    road.releaseText();
    frame.finishRows();
    frame.logTrackEntries();
    return frame.result();
  } catch (const std::exception& error) {
    return frame.exception(error);
  }
}
