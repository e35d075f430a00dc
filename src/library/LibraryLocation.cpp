#include "library/LibraryLocation.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/Folders.h"
#include "store/Module1.h"

namespace Module1 {

QString GetiTunesLibFile() { return Library::FindLibraryFile(iTunesXMLLocation); }

QByteArray ReadiTunesDefaultLoc() { return {}; }

}  // namespace Module1

namespace Library {

namespace {

// The file of the iTunes folder that the search takes, whether or not it is there.
QFileInfo fileOfTheITunesFolder() {
  // iTunes records no library folder on Linux, so the search goes on in the Music folder.
  const QString folder =
      platform::Folders::special(platform::SpecialFolder::Music) + QStringLiteral("/iTunes");
  platform::Folders::ensure(folder);
  const QFileInfo library(folder + QStringLiteral("/iTunes Library.xml"));
  const QFileInfo musicLibrary(folder + QStringLiteral("/iTunes Music Library.xml"));
  if (library.exists() && !musicLibrary.exists()) return library;
  if (library.exists() && library.lastModified() > musicLibrary.lastModified()) return library;
  return musicLibrary;
}

bool holdsALibrary(const QFileInfo& file) { return file.isFile() && file.size() > 0; }

// A folder, a FIFO or a device where the library file is looked for.
bool standsInTheWay(const QFileInfo& file) { return file.exists() && !file.isFile(); }

}  // namespace

QString FindLibraryFile(const QString& chosenPath) {
  if (!chosenPath.isEmpty() && holdsALibrary(QFileInfo(chosenPath)))
    return QFileInfo(chosenPath).absoluteFilePath();
  const QFileInfo taken = fileOfTheITunesFolder();
  return holdsALibrary(taken) ? taken.absoluteFilePath() : QString();
}

QString LibraryFileInTheWay(const QString& chosenPath) {
  if (!chosenPath.isEmpty() && standsInTheWay(QFileInfo(chosenPath)))
    return QFileInfo(chosenPath).absoluteFilePath();
  const QFileInfo taken = fileOfTheITunesFolder();
  return standsInTheWay(taken) ? taken.absoluteFilePath() : QString();
}

qsizetype FindByAnchor(const char* data, qsizetype size, std::string_view needle, size_t anchor) {
  if (size < qsizetype(needle.size())) return -1;
  const char* at = data + anchor;
  const char* const last = data + (size - qsizetype(needle.size())) + anchor;  // its last place
  while (at <= last) {
    at = static_cast<const char*>(std::memchr(at, needle[anchor], size_t(last - at + 1)));
    if (!at) return -1;
    if (std::memcmp(at - anchor, needle.data(), needle.size()) == 0) return (at - anchor) - data;
    ++at;
  }
  return -1;
}

qsizetype FindLastByAnchor(const char* data, qsizetype size, std::string_view needle,
                           size_t anchor) {
  qsizetype last = size - qsizetype(needle.size());  // the last start
  while (last >= 0) {
    const void* hit = memrchr(data + anchor, needle[anchor], size_t(last + 1));
    if (!hit) return -1;
    const qsizetype at = (static_cast<const char*>(hit) - data) - qsizetype(anchor);
    if (std::memcmp(data + at, needle.data(), needle.size()) == 0) return at;
    last = at - 1;
  }
  return -1;
}

void PopulatePages(QByteArray& buffer) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t start = uintptr_t(buffer.data());
  const uintptr_t begin = (start + page - 1) & ~(page - 1);
  const uintptr_t end = (start + uintptr_t(buffer.size())) & ~(page - 1);
  // The whole huge pages inside a large buffer are asked for where the system gives them
  // on request: a few faults and mappings in place of hundreds of small ones each.
  constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
  const uintptr_t hugeBegin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t hugeEnd = (start + uintptr_t(buffer.size())) & ~(kHugePage - 1);
  if (hugeEnd > hugeBegin)
    madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

std::optional<PlaylistsSection> ReadPlaylistsSection(int fd, qsizetype size,
                                                     const std::function<bool()>& stopped) {
  constexpr std::string_view kKey = "<key>Playlists</key>";
  constexpr size_t kAnchor = 5;  // the 'P', rare where the key is looked for from the end
  PlaylistsSection section;
  // The last tenth or so of a library holds its playlists: an eighth is read first, and
  // twice as much each time the key is not in it.
  for (qsizetype chunk = std::max<qsizetype>(1 << 20, size / 8), from = size;
       from > 0 && section.keyAt < 0; chunk *= 2) {
    if (stopped && stopped()) return std::nullopt;
    from = std::max<qsizetype>(0, size - chunk);
    QByteArray& bytes = section.bytes;
    bytes.resize(size - from);
    PopulatePages(bytes);
    qsizetype got = 0;
    while (got < bytes.size()) {
      const ssize_t n =
          ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(from + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      // A file cut short meanwhile ends here.
      if (n == 0) break;
      got += n;
    }
    bytes.truncate(got);
    section.from = from;
    const qsizetype at = FindLastByAnchor(bytes.constData(), got, kKey, kAnchor);
    if (at >= 0) section.keyAt = from + at;
  }
  return section;
}

namespace {

// Which file a section was read from.
struct SectionStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  qint64 modified = 0, changed = 0;  // nanoseconds
  bool operator==(const SectionStamp&) const = default;
};

std::optional<SectionStamp> stampOf(const struct stat& info) {
  auto nanoseconds = [](const timespec& at) {
    return qint64(at.tv_sec) * 1'000'000'000 + qint64(at.tv_nsec);
  };
  return SectionStamp{info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim),
                      nanoseconds(info.st_ctim)};
}

std::optional<SectionStamp> sectionStampOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return stampOf(info);
}

std::optional<SectionStamp> fileStampOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return stampOf(info);
}

// Held while a section is read, so that a second reader waits for the first one's read.
std::mutex sectionLock;
SectionStamp sectionStamp;                            // guarded by sectionLock
std::shared_ptr<const PlaylistsSection> sectionKept;  // guarded by sectionLock

}  // namespace

std::shared_ptr<const PlaylistsSection> SharedPlaylistsSection(
    int fd, qsizetype size, const std::function<bool()>& stopped) {
  const std::optional<SectionStamp> before = sectionStampOf(fd);
  const std::lock_guard lock(sectionLock);
  if (before && sectionKept && sectionStamp == *before && before->size == size) return sectionKept;
  std::optional<PlaylistsSection> read = ReadPlaylistsSection(fd, size, stopped);
  if (!read) return nullptr;
  auto section = std::make_shared<const PlaylistsSection>(std::move(*read));
  // Only a whole read of a file that stayed as it was serves the next reader.
  const std::optional<SectionStamp> after = sectionStampOf(fd);
  if (before && after && *before == *after && before->size == size &&
      section->from + section->bytes.size() == size) {
    sectionStamp = *before;
    sectionKept = section;
  }
  return section;
}

void ForgetPlaylistsSection() {
  const std::lock_guard lock(sectionLock);
  sectionKept.reset();
}

namespace {

// Held while the library is opened, so that a second reader waits for the first one's open.
std::mutex libraryLock;
SectionStamp libraryStamp;                                // guarded by libraryLock
QString libraryPath;                                      // guarded by libraryLock
std::shared_ptr<const platform::MusicLibrary> libraryKept;  // guarded by libraryLock

}  // namespace

std::shared_ptr<const platform::MusicLibrary> SharedMusicLibrary(const QString& file,
                                                                 QString* error) {
  const std::optional<SectionStamp> before = fileStampOf(file);
  const std::lock_guard lock(libraryLock);
  if (libraryKept && before && libraryPath == file && libraryStamp == *before)
    return libraryKept;
  // Another file, or this one changed: what was kept of the one before goes.
  libraryKept.reset();
  auto library = platform::MusicLibrary::open(file, error);
  // Only an open of a file that stayed as it was serves the next reader.
  const std::optional<SectionStamp> after = fileStampOf(file);
  if (library && before && after && *before == *after) {
    libraryStamp = *before;
    libraryPath = file;
    libraryKept = library;
  }
  return library;
}

void ForgetMusicLibrary() {
  const std::lock_guard lock(libraryLock);
  libraryKept.reset();
}

}  // namespace Library
