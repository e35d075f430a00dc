#include "voicework/Voicework.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchTiming.h"
#include "LibraryGenerator.h"
#include "engine/voice/VoiceInserts.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "voicework/Plibsearch.h"
#include "voicework/VoiceFiles.h"
#include "voicework/VoiceworkDisplay.h"
#include "voicework/VoiceworkImport.h"

// The voicework library as a station's Intros & Outros page meets it, on the generated
// library of 50,000 tracks (short audio files with trailers): the whole library imported
// by the XML road against Python's plistlib on the same file (target 3 s, at least 5x
// faster), the search by Artist-Title and by Length descending to its result on the main
// thread (target 50 ms) against sqlite3 sorting the same table, the coverage scan of the
// 50,000 rows over an Intros folder of 20,000 voice files (target 300 ms), Add with those
// 20,000 files (target 50 ms) and Set (target 5 ms).
namespace {

void verdict(const char* what, double ms, double target) {
  std::printf("%-48s %9.1f ms  (target %.0f ms: %s)\n", what, ms, target,
              ms <= target ? "met" : "missed");
}

double processMs(const QString& program, const QStringList& arguments) {
  QElapsedTimer timer;
  timer.start();
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, arguments);
  if (!process.waitForFinished(600000) || process.exitCode() != 0) return -1;
  return bench::msSince(timer);
}

// One search until its result is in the list and scanned (the transfer runs the scan).
double searchMs(int column, int direction) {
  bool taken = false;
  const auto connection = QObject::connect(Voicework::PlibsearchA.get(), &Plibsearch::resultTaken,
                                           [&] { taken = true; });
  Voicework::PlibsearchA->column = column;
  Voicework::PlibsearchA->colsortDir = direction;
  QElapsedTimer timer;
  timer.start();
  Voicework::PerformLibSearch();
  while (!taken) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QObject::disconnect(connection);
  return bench::msSince(timer);
}

// Until the import's search has ended and its result is in the list: the thread's end
// is queued once it has wholly ended.
void waitForSearch() {
  while (Voicework::SearchRunning() || !Voicework::PlibsearchA->wait(0))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  const QString base =
      arguments.isEmpty() ? QDir::tempPath() + "/qs-bench-voicework" : arguments.first();
  const QString home = base + "/home";
  QDir(home).removeRecursively();
  QDir().mkpath(home);
  qputenv("QUILLSTONE_HOME", QFile::encodeName(home));
  platform::Folders::forgetKept();
  Module1::KVFolder = QStringLiteral("Quillstone");
  const QString library = base + "/Library.xml";
  std::printf("generating the library of 50,000 tracks (kept between runs)...\n");
  if (!bench::GenerateLibrary(library, 50000, base + "/audio", true)) return 1;
  Module1::iTunesXMLLocation = library;
  Module1::alreadyrunning = true;
  Module1::AudioEditor1 = QStringLiteral("…");
  Voicework::PlainVoiceworkDisplay display;
  Voicework::SetDisplay(&display);
  Voicework::Initialize();

  const double importMs = bench::timed([] {
    Voicework::ImportXML({QStringLiteral("Library"), QStringLiteral("Library")});
  });
  waitForSearch();
  verdict("import, XML road, whole library", importMs, 3000);
  const double python = processMs(
      "python3", {"-c", "import plistlib,sys; plistlib.load(open(sys.argv[1],'rb'))", library});
  std::printf("%-48s %9.1f ms  (ours %.1fx faster; target 5x)\n", "python3 plistlib.load", python,
              python / importMs);
  const QString playlist = bench::GeneratedWantedPlaylists().value(0);
  const double playlistMs = bench::timed([&] { Voicework::ImportXML({playlist, playlist}); });
  waitForSearch();
  std::printf("%-48s %9.1f ms  (%d rows)\n", "import, XML road, one playlist", playlistMs,
              Voicework::Rows().count());
  Voicework::ImportXML({QStringLiteral("Library"), QStringLiteral("Library")});
  waitForSearch();

  verdict("search by Artist-Title, to the list, scan included", searchMs(2, 1), 50);
  verdict("search by Length descending, to the list, scan incl.", searchMs(1, -1), 50);
  const QString sqlite = QStandardPaths::findExecutable("sqlite3");
  if (!sqlite.isEmpty())
    std::printf("%-48s %9.1f ms  (a whole process)\n", "sqlite3 ORDER BY title COLLATE NOCASE",
                processMs(sqlite, {Voicework::DatabasePath(),
                                   "SELECT * FROM library ORDER BY title COLLATE NOCASE"}));

  // 20,000 voice files for a third of the artist keys: plain and numbered, mixed case,
  // some decomposed.
  const QString intros =
      platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder) + "/Intros";
  QDir().mkpath(intros);
  int made = 0;
  for (int r = 0; r < Voicework::Rows().count() && made < 20000; r += 3) {
    const QString key = engine::voice::VoiceKey(2, Voicework::Rows().row(r).cells[2]);
    for (int n = 0; n < 2 && made < 20000; ++n, ++made) {
      QString name = engine::voice::VoiceFileName(key, n);
      if (made % 3 == 1) name = name.toUpper();
      if (made % 5 == 2) name = name.normalized(QString::NormalizationForm_D);
      QFile(intros + "/" + name).open(QIODevice::WriteOnly);
    }
  }
  Voicework::VoiceworkFolder = intros;
  // Each measure several times: the median wall and CPU times, with the load beside them
  // (the machine may be shared).
  auto measure = [](const char* what, double target, int count, const auto& work) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < count; ++i) {
      const double cpuBefore = bench::cpuMs();
      wall.push_back(bench::timed([&] { work(i); }));
      cpu.push_back(bench::cpuMs() - cpuBefore);
    }
    double load[3] = {};
    getloadavg(load, 3);
    std::printf(
        "%-48s %9.1f ms  (target %.0f ms: %s; CPU %.1f ms, worst %.1f ms, %d runs, "
        "load %.2f)\n",
        what, bench::median(wall), target, bench::verdict(bench::median(wall), target),
        bench::median(cpu), bench::worst(wall), count, load[0]);
    return bench::median(wall);
  };
  const int listings = engine::voice::ListingCount();
  const double scanMs = measure("coverage scan, 50,000 rows x 20,000 files", 300, 5,
                                [](int) { Voicework::DigVoiceFiles(); });
  std::printf("%-48s %9d\n", "  listings of one scan",
              (engine::voice::ListingCount() - listings) / 5);
  std::vector<double> listingRuns;
  for (int i = 0; i < 5; ++i)
    listingRuns.push_back(bench::timed([&] { engine::voice::ReadKeyFiles(intros); }));
  std::printf("%-48s %9.1f ms  (%.0f%% of the scan)\n", "  the listing alone",
              bench::median(listingRuns), 100 * bench::median(listingRuns) / scanMs);
  std::printf("%-48s %9s\n", "  covered", qPrintable(display.trackCountLabel));
  // Each press names a new key, so each makes a file, as a user's presses do.
  measure("Add with 20,000 files in the folder", 50, 5,
          [](int i) { Voicework::AddVoiceFile(3, QStringLiteral("A Bench Artist %1").arg(i)); });
  const QString track = QString::fromUtf8(bench::GeneratedAudioName(base + "/audio", 7));
  measure("Set (block and row)", 5, 5, [&](int i) { Voicework::SetRampOf(track, 12.3 + i); });
  Voicework::SetDisplay(nullptr);
  Voicework::ResetState();
  return 0;
}
