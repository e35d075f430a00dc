// Times the build's library load on the library-XML road against reading the same
// library XML with Python's plistlib and with xmllint, and prints the ratios and the
// load's peak memory.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "library/LibraryLoad.h"
#include "library/PlaylistList.h"
#include "library/SchedulingDatabase.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

namespace {

constexpr int kTracks = 50000;
constexpr int kPlaylists = 200;
constexpr int kWantedPlaylists = 10;
constexpr int kWantedSize = 5000;
constexpr int kOtherSize = 400;

QByteArray key(const char* name, const char* kind, const QByteArray& value) {
  return QByteArray("\t\t\t<key>") + name + "</key><" + kind + ">" + value + "</" + kind + ">\n";
}

// A library like a real export: about 2 KB a track, then the playlists.
bool writeLibrary(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QRandomGenerator random(4);
  file.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple "
      "Computer//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n\t<key>Major Version</key><integer>1</integer>\n"
      "\t<key>Minor Version</key><integer>1</integer>\n"
      "\t<key>Application Version</key><string>12.9.5.5</string>\n"
      "\t<key>Music Folder</key><string>file:///home/dj/Music/iTunes/iTunes%20Media/</string>\n"
      "\t<key>Tracks</key>\n\t<dict>\n");
  const QByteArray comment(300, 'c');
  for (int i = 0; i < kTracks; ++i) {
    const QByteArray id = QByteArray::number(1000 + i);
    const QByteArray artist = "Artist &#38; Band " + QByteArray::number(i % 3000);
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
    t += key("Kind", "string", "MPEG audio file");
    t += key("Size", "integer", QByteArray::number(3000000 + random.bounded(9000000)));
    t += key("Total Time", "integer", QByteArray::number(120000 + random.bounded(240000)));
    t += key("Disc Number", "integer", "1");
    t += key("Disc Count", "integer", "1");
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
    t += key("Persistent ID", "string",
             QByteArray::number(0xA000000000000000ull + quint64(i) * 7919, 16).toUpper());
    t += key("Track Type", "string", "File");
    t += key("Location", "string",
             "file:///home/dj/Music/iTunes/iTunes%20Media/Music/Artist%20" +
                 QByteArray::number(i % 3000) + "/Album%20" + QByteArray::number(i % 5000) + "/" +
                 QByteArray::number(1 + i % 14) + "%20Track%20Title%20Number%20" +
                 QByteArray::number(i) + ".mp3");
    t += key("File Folder Count", "integer", "5");
    t += key("Library Folder Count", "integer", "1");
    t += "\t\t</dict>\n";
    file.write(t);
  }
  file.write("\t</dict>\n\t<key>Playlists</key>\n\t<array>\n");
  for (int p = 0; p < kPlaylists; ++p) {
    const bool wanted = p % (kPlaylists / kWantedPlaylists) == 7;
    QByteArray list = "\t\t<dict>\n";
    list += key("Name", "string", "Playlist " + QByteArray::number(p));
    list += key("Playlist ID", "integer", QByteArray::number(90000 + p));
    list += key("Playlist Persistent ID", "string", "C0FFEE000000" + QByteArray::number(1000 + p));
    list += "\t\t\t<key>All Items</key><true/>\n\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
    const int size = wanted ? kWantedSize : kOtherSize;
    const int first = int(random.bounded(kTracks));
    for (int n = 0; n < size; ++n)
      list += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" +
              QByteArray::number(1000 + (first + n * 7) % kTracks) +
              "</integer>\n\t\t\t\t</dict>\n";
    list += "\t\t\t</array>\n\t\t</dict>\n";
    file.write(list);
  }
  file.write("\t</array>\n</dict>\n</plist>\n");
  return file.flush();
}

QStringList wantedNames() {
  QStringList names;
  for (int p = 0; p < kPlaylists; ++p)
    if (p % (kPlaylists / kWantedPlaylists) == 7) names.append("Playlist " + QString::number(p));
  return names;
}

// Peak resident memory since the last reset, in bytes (Linux: VmHWM).
void resetPeakMemory() {
  QFile clear("/proc/self/clear_refs");
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}
qint64 peakMemory() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
  return -1;
}

double runCommand(const QString& program, const QStringList& arguments) {
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  if (!process.waitForFinished(600000) || process.exitCode() != 0) {
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                 process.readAllStandardError().constData());
    return -1;
  }
  return double(timer.nsecsElapsed()) / 1e6;
}

// Timed like the load: one untimed run to warm the file cache, then the best of 3.
double timeCommand(const QString& program, const QStringList& arguments) {
  if (runCommand(program, arguments) < 0) return -1;
  double best = 1e18;
  for (int run = 0; run < 3; ++run) {
    const double ms = runCommand(program, arguments);
    if (ms < 0) return -1;
    best = std::min(best, ms);
  }
  return best;
}

double loadOnce(qint64* peak) {
  auto program = std::make_shared<FormatSegment>();
  QStringList lines;
  for (const QString& name : wantedNames())
    lines.append(QStringList{"fill", "", "", "", "", name, "", "", "", "", "", "", ""}.join('\t'));
  program->Script = lines.join('\r');
  Module1::DeleteDatabases();
  resetPeakMemory();
  QElapsedTimer timer;
  timer.start();
  const bool ok = program->GetXMLLibrary() && program->CheckDatabaseIntegrity();
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  *peak = peakMemory();
  Module1::CloseDatabase();
  if (!ok) return -1;
  return ms;
}

// The load's log lines; a static, so that a line logged after main() still has a home.
QStringList& loadLog() {
  static QStringList lines;
  return lines;
}

}  // namespace

// library_load [--load-only] [folder]: with a folder the data root stays there afterwards
// and a library XML already in it is used again; --load-only skips the two other readers.
int main(int argc, char** argv) {
  // Line by line, so that the figures printed so far survive a failing run.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QCoreApplication app(argc, argv);
  QStringList arguments = app.arguments().mid(1);
  const bool loadOnly = arguments.removeAll(QStringLiteral("--load-only")) > 0;
  QTemporaryDir temporary;
  const QString root = arguments.isEmpty() ? temporary.path() : arguments.first();
  qputenv("QUILLSTONE_HOME", root.toUtf8());
  LogHook::Install([](const QString& line) { loadLog().append(line); },
                   [](const QString& line) { loadLog().append("error: " + line); });

  const QString path = root + "/Music/iTunes/iTunes Music Library.xml";
  QDir().mkpath(root + "/Music/iTunes");
  if (!QFileInfo::exists(path) && !writeLibrary(path)) return 1;
  const double fileSize = double(QFileInfo(path).size());
  std::printf("library XML: %d tracks, %d playlists, %.1f MB\n", kTracks, kPlaylists,
              fileSize / 1e6);

  // The playlist lists are read at start-up, before any build.
  Module1::iTunesXMLLocation = path;
  Module1::GetPlayLists(false);
  for (QDeadlineTimer until(120000); !Module1::PlaylistsReady && !until.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

  double best = 1e18;
  qint64 peak = 0;
  for (int run = 0; run < 3; ++run) {
    qint64 runPeak = 0;
    const double ms = loadOnce(&runPeak);
    if (ms < 0) {
      std::fprintf(stderr, "load failed:\n%s\n", qPrintable(loadLog().join('\n')));
      // The playlist list thread must not be destroyed running, after the application.
      Library::ResetState();
      return 1;
    }
    best = std::min(best, ms);
    peak = std::max(peak, runPeak);
  }
  std::printf("(a) XML-road load of %d playlists of %d tracks: %.1f ms (best of 3)\n",
              kWantedPlaylists, kWantedSize, best);
  std::printf("peak resident memory of (a): %.1f MB = %.2fx the file (aim at most 1.5x)\n",
              double(peak) / 1e6, double(peak) / fileSize);
  if (!loadOnly) {
    const double python = timeCommand(
        "python3", {"-c", "import plistlib,sys; plistlib.load(open(sys.argv[1],'rb'))", path});
    const double xmllint = timeCommand("xmllint", {"--stream", "--noout", path});
    std::printf(
        "(b) python3 plistlib.load:                  %.1f ms  -> (a) is %.1fx faster (aim 25x)\n",
        python, python / best);
    std::printf(
        "(c) xmllint --stream --noout:               %.1f ms  -> (a) is %.1fx faster (aim 5x)\n",
        xmllint, xmllint / best);
  }
  Library::ResetState();
  return 0;
}
