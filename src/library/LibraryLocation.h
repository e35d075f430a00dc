#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/MusicLibrary.h"

// Where the library XML file that iTunes shares is.
namespace Module1 {

// The library XML file: the user's chosen file, else the iTunes folder of the Music
// folder ("iTunes Library.xml" or "iTunes Music Library.xml"). Empty when there is
// none or it is empty.
QString GetiTunesLibFile();

// The library folder that iTunes records in its preferences, as alias data. There is
// no such record on Linux, so this is always empty.
QByteArray ReadiTunesDefaultLoc();

}  // namespace Module1

namespace Library {

// GetiTunesLibFile with the user's chosen path given, for callers off the main thread.
QString FindLibraryFile(const QString& chosenPath);

// Where FindLibraryFile found no file because something else stands in the file's place
// (a folder or a FIFO at the chosen path or in the iTunes folder): that path; else empty.
QString LibraryFileInTheWay(const QString& chosenPath);

// The library file's playlists: the file from its last "<key>Playlists</key>" on, which
// iTunes writes at the end.
struct PlaylistsSection {
  QByteArray bytes;      // the file from `from` to its end
  qsizetype from = 0;    // the file position of bytes[0]
  qsizetype keyAt = -1;  // the key's file position; -1 when the file has none
};
// Reads the end of the open file `fd` of `size` bytes with pread(), more of it as long as
// the key is not in what was read: never a mapping, which a file cut short meanwhile
// would turn into a crash. A file cut short meanwhile gives what it held. None when a
// read fails (errno tells why) or `stopped` answers true.
std::optional<PlaylistsSection> ReadPlaylistsSection(int fd, qsizetype size,
                                                     const std::function<bool()>& stopped = {});

// ReadPlaylistsSection for every reader of the same file as it is now (device, inode, size,
// modification and change times to the nanosecond): the build's load and the playlist
// list refresh that it starts want the same section at once, so one reads it and the
// other takes that read (waiting for it when it is under way). The last whole read is
// kept until the file changes or ForgetPlaylistsSection.
std::shared_ptr<const PlaylistsSection> SharedPlaylistsSection(
    int fd, qsizetype size, const std::function<bool()>& stopped = {});
void ForgetPlaylistsSection();

// platform::MusicLibrary::open for every reader of the same file as it is now: the build's
// load and the playlist list refresh that it starts open the library at once, so one
// opens it and the other takes that library (waiting for the open when it is under way).
// The last library opened is kept for the builds after it until the file changes or
// ForgetMusicLibrary: it holds little more than where each track lies.
std::shared_ptr<const platform::MusicLibrary> SharedMusicLibrary(const QString& file,
                                                                 QString* error);
void ForgetMusicLibrary();

// The offset of the first match of `needle` in [data, data + size), or -1; found by
// memchr for the needle's byte at `anchor`: a byte that is rare in the text makes few
// stops, and unlike memmem nothing is prepared on each call, which counts for many
// short searches.
qsizetype FindByAnchor(const char* data, qsizetype size, std::string_view needle, size_t anchor);

// The offset of the last match of `needle` in [data, data + size), or -1; searched
// backwards for the needle's byte at `anchor`: a byte that is rare in the text makes few
// stops.
qsizetype FindLastByAnchor(const char* data, qsizetype size, std::string_view needle,
                           size_t anchor);

// Faults in the pages of a fresh buffer in one call, in huge pages where the buffer spans
// them and the system gives them on request: on some virtual machines a fault per page,
// and the first touch of each page, cost more than the read that fills the page. Where
// the calls fail, the pages come one by one as without them.
void PopulatePages(QByteArray& buffer);

}  // namespace Library
