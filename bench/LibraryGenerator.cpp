/*
 * Builds the benchmark's input by appending plist text as bytes, with no XML writer, so markup and
 * escapes must already be right in the strings. GenerateLibrary makes the audio files first and
 * the XML second, because the XML records the size of the first audio file. GeneratedAudioName
 * ties the two together: the same index gives the file on disk and the Location in the library.
 * The random numbers come from a fixed seed, and files found on disk are reused, so repeated runs
 * load the same data. The nameless-playlist variant reuses the ordinary writer and replaces its
 * playlist section.
 */
#include "LibraryGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

namespace bench {

namespace {

// Their quotient is the spacing of the wanted playlists: 200 / 10 = 20, so numbers 7, 27, 47 up to
// 187 are wanted. It must stay above 7, or the remainder test matches no playlist.
constexpr int kPlaylists = 200;
constexpr int kWantedPlaylists = 10;

// The value goes in unescaped, so a caller passes text that is already valid XML, as the artist
// does with "&#38;". The three tabs suit a key inside a track's or a playlist's dictionary.
QByteArray key(const char* name, const char* kind, const QByteArray& value) {
  return QByteArray("\t\t\t<key>") + name + "</key><" + kind + ">" + value + "</" + kind + ">\n";
}

}  // namespace

// The result is in the file system's encoding: decode it with QFile::decodeName before opening it,
// or percent-encode the bytes for a Location.
QByteArray GeneratedAudioName(const QString& audioDir, int index) {
  return QFile::encodeName(audioDir) + "/" + QByteArray::number(index) + ".wav";
}

// A library like a real export, about 2.4 KB a track, then the playlists; every Location
// names one of the audio files.
bool WriteGeneratedLibrary(const QString& path, int tracks, const QString& audioDir) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // The fixed seed gives the same sizes, times, play counts and playlist starts on each run with
  // the same track count.
  QRandomGenerator random(4);
  file.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple "
      "Computer//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n\t<key>Major Version</key><integer>1</integer>\n"
      "\t<key>Minor Version</key><integer>1</integer>\n"
      "\t<key>Application Version</key><string>12.9.5.5</string>\n"
      "\t<key>Music Folder</key><string>file:///home/dj/Music/iTunes/iTunes%20Media/</string>\n"
      "\t<key>Tracks</key>\n\t<dict>\n");
  // Padding that brings a track entry to a realistic size.
  const QByteArray comment(300, 'c');
  // Each Size is its file's, as iTunes records it; a file not made yet gets a made-up one.
  const qint64 audioSize = QFileInfo(QFile::decodeName(GeneratedAudioName(audioDir, 0))).size();
  for (int i = 0; i < tracks; ++i) {
    // Track IDs are 1000 plus the index; the playlist items below compute them the same way, so
    // the two must change together.
    const QByteArray id = QByteArray::number(1000 + i);
    // Both names of the pair are the artist's own, as separation splits at " & ".
    const QByteArray artist =
        "Artist " + QByteArray::number(i % 3000) + " &#38; Band " + QByteArray::number(i % 3000);
    const QByteArray album = "Album " + QByteArray::number(i % 5000) + " (Deluxe Edition)";
    const QByteArray title = "Track Title Number " + QByteArray::number(i);
    QByteArray t = "\t\t<key>" + id + "</key>\n\t\t<dict>\n";
    // The keys in the order iTunes writes them.
    t += key("Track ID", "integer", id);
    t += key("Name", "string", title);
    t += key("Artist", "string", artist);
    t += key("Album Artist", "string", artist);
    t += key("Composer", "string", "Composer " + QByteArray::number(i % 800));
    t += key("Album", "string", album);
    t += key("Genre", "string", i % 2 ? "Rock" : "Pop");
    t += key("Kind", "string", "WAV audio file");
    // Drawn even when the real size is used, so the later random values don't depend on whether
    // the audio files exist.
    const qint64 madeUp = 3000000 + random.bounded(9000000);
    // File 0 speaks for all tracks, as the audio files are copies of one sound; its size reads as
    // 0 when it is missing.
    t += key("Size", "integer", QByteArray::number(audioSize > 0 ? audioSize : madeUp));
    t += key("Total Time", "integer", QByteArray::number(120000 + random.bounded(240000)));
    t += key("Disc Number", "integer", "1");
    t += key("Disc Count", "integer", "1");
    // Runs from 1 to 14, in keeping with the Track Count of 14.
    t += key("Track Number", "integer", QByteArray::number(1 + i % 14));
    t += key("Track Count", "integer", "14");
    t += key("Year", "integer", QByteArray::number(1960 + i % 60));
    t += key("Date Modified", "date", "2021-03-04T05:06:07Z");
    t += key("Date Added", "date", "2020-01-02T03:04:05Z");
    t += key("Bit Rate", "integer", "256");
    t += key("Sample Rate", "integer", "44100");
    t += key("Comments", "string", comment);
    t += key("Play Count", "integer", QByteArray::number(random.bounded(200)));
    t += key("Play Date", "integer", "3700000000");
    t += key("Play Date UTC", "date", "2021-04-05T06:07:08Z");
    t += key("Rating", "integer", "80");
    t += key("Normalization", "integer", "1234");
    t += key("Artwork Count", "integer", "1");
    t += key("Sort Album", "string", album);
    t += key("Sort Artist", "string", artist);
    t += key("Sort Name", "string", title);
    // The high leading digit keeps the ID at 16 hex digits without padding, and the step keeps IDs
    // distinct: track 1 adds 7919, giving A000000000001EEF.
    t += key("Persistent ID", "string",
             QByteArray::number(0xA000000000000000ull + quint64(i) * 7919, 16).toUpper());
    t += key("Track Type", "string", "File");
    t += key("Location", "string",
             "file://" + QByteArray(GeneratedAudioName(audioDir, i)).toPercentEncoding("/"));
    t += key("File Folder Count", "integer", "5");
    t += key("Library Folder Count", "integer", "1");
    t += "\t\t</dict>\n";
    file.write(t);
  }
  // GenerateNamelessPlaylistsLibrary searches for this Playlists key with its leading tab; a
  // change to the text here must be made there too.
  file.write("\t</dict>\n\t<key>Playlists</key>\n\t<array>\n");
  // The master playlist first, holding every track, as real exports have it.
  QByteArray master = "\t\t<dict>\n";
  master += key("Name", "string", "Library");
  master += "\t\t\t<key>Master</key><true/>\n";
  master += key("Playlist ID", "integer", "89999");
  master += key("Playlist Persistent ID", "string", "C0FFEE0000000999");
  master += "\t\t\t<key>Visible</key><false/>\n\t\t\t<key>All Items</key><true/>\n";
  master += "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
  for (int i = 0; i < tracks; ++i)
    master += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" +
              QByteArray::number(1000 + i) + "</integer>\n\t\t\t\t</dict>\n";
  master += "\t\t\t</array>\n\t\t</dict>\n";
  file.write(master);
  // With 50,000 tracks a wanted playlist holds 5,000 and another one 400; below 125 tracks the
  // others are empty.
  const int wantedSize = tracks / 10, otherSize = tracks / 125;
  for (int p = 0; p < kPlaylists; ++p) {
    // The same test as in GeneratedWantedPlaylists, which must name exactly the playlists made
    // large here.
    const bool wanted = p % (kPlaylists / kWantedPlaylists) == 7;
    QByteArray list = "\t\t<dict>\n";
    list += key("Name", "string", "Playlist " + QByteArray::number(p));
    list += key("Playlist ID", "integer", QByteArray::number(90000 + p));
    list += key("Playlist Persistent ID", "string", "C0FFEE000000" + QByteArray::number(1000 + p));
    list += "\t\t\t<key>All Items</key><true/>\n\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
    const int size = wanted ? wantedSize : otherSize;
    // Items step by 7 from a random start and wrap at the end: with 1,000 tracks and a start of
    // 950, the eighth item is track 999 and the ninth is track 6. A list spans less than one
    // round, so no track repeats in it.
    const int first = int(random.bounded(tracks));
    for (int n = 0; n < size; ++n)
      list += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" +
              QByteArray::number(1000 + (first + n * 7) % tracks) + "</integer>\n\t\t\t\t</dict>\n";
    list += "\t\t\t</array>\n\t\t</dict>\n";
    file.write(list);
  }
  file.write("\t</array>\n</dict>\n</plist>\n");
  return file.flush();
}

// The audio files, made once: a short sound from sox with a trailer after it, copied to
// every location. Kept between runs in the folder.
bool MakeGeneratedAudioFiles(const QString& audioDir, int count) {
  QDir().mkpath(audioDir);
  const QString sample = audioDir + "/sample.wav";
  if (!QFileInfo::exists(sample)) {
    QProcess sox;
    sox.start("sox",
              {"-n", "-r", "8000", "-c", "1", "-b", "16", sample, "synth", "0.05", "sine", "440"});
    // A sox that cannot be started, runs over a minute or reports an error ends the whole job.
    if (!sox.waitForFinished(60000) || sox.exitCode() != 0) return false;
  }
  QFile in(sample);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = in.readAll();
  QByteArray trailer = "KVTP=25|5|12|0|-10|0|0|0|0|";
  // Zero bytes fill the trailer to exactly 256 bytes, so its text must not grow beyond that.
  trailer += QByteArray(256 - trailer.size(), '\0');
  bytes += trailer;
  for (int i = 0; i < count; ++i) {
    const QByteArray name = GeneratedAudioName(audioDir, i);
    // Existence alone decides, so a changed sound or trailer takes effect only in an emptied
    // folder.
    if (QFileInfo::exists(QFile::decodeName(name))) continue;
    QFile out(QFile::decodeName(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return false;
  }
  return true;
}

// Writes a complete library beside the target, reads it back, cuts it before its playlists and
// appends its own.
bool GenerateNamelessPlaylistsLibrary(const QString& path, int tracks, int playlists,
                                      const QString& audioDir) {
  if (QFileInfo::exists(path)) return true;
  const QString full = path + ".tracks";
  if (!WriteGeneratedLibrary(full, tracks, audioDir)) return false;
  QFile in(full);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QByteArray text = in.readAll();
  in.close();
  QFile::remove(full);
  // The generated tracks, then playlist entries with no Name key, as some exports have.
  const qsizetype playlistsAt = text.indexOf("\t<key>Playlists</key>");
  if (playlistsAt < 0) return false;
  // What remains ends after the Tracks dictionary, with the outer dictionary still open for the
  // new array.
  text.truncate(playlistsAt);
  text += "\t<key>Playlists</key>\n\t<array>\n";
  auto entry = [](const QByteArray& keys, int track) {
    return "\t\t<dict>\n" + keys + "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n" +
           "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" +
           QByteArray::number(1000 + track) +
           "</integer>\n\t\t\t\t</dict>\n\t\t\t</array>\n\t\t</dict>\n";
  };
  // Tracks are shared out in turn: with 3 tracks, playlist 4 holds track 1, whose ID is 1001.
  for (int p = 0; p < playlists; ++p)
    text += entry(key("Playlist ID", "integer", QByteArray::number(90000 + p)), p % tracks);
  text += entry(key("Name", "string", "Named"), 0);
  text += "\t</array>\n</dict>\n</plist>\n";
  QFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.flush();
}

QStringList GeneratedWantedPlaylists() {
  QStringList names;
  for (int p = 0; p < kPlaylists; ++p)
    if (p % (kPlaylists / kWantedPlaylists) == 7) names.append("Playlist " + QString::number(p));
  return names;
}

bool GenerateLibrary(const QString& path, int tracks, const QString& audioDir,
                     bool createAudioFiles) {
  if (createAudioFiles && !MakeGeneratedAudioFiles(audioDir, tracks)) return false;
  // A library already at the path is kept whatever its track count or audio folder, so different
  // settings need different paths.
  return QFileInfo::exists(path) || WriteGeneratedLibrary(path, tracks, audioDir);
}

}  // namespace bench
