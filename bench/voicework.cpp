#include "voicework/Voicework.h"

#include <SQLiteCpp/Database.h>
#include <malloc.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "BenchTiming.h"
#include "LibraryGenerator.h"
#include "engine/voice/VoiceInserts.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/Utilities.h"
#include "support/PaintCount.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Pages.h"
#include "voicework/Plibsearch.h"
#include "voicework/VoiceFiles.h"
#include "voicework/VoiceworkDisplay.h"
#include "voicework/VoiceworkImport.h"
#include "voicework/ui/IntrosOutrosPage.h"

// The voicework library as a station's Intros & Outros page meets it, on the generated
// library of 50,000 tracks (short audio files with trailers): the whole library imported
// by the XML road against Python's plistlib on the same file (target 3 s, at least 5x
// faster), and by the framework road, each with the longest time the window went without
// an event turn; the search on the real page, offscreen, as whole work (the worker's read
// and sort, and the list's model taking the rows): a fresh read of the 50,000 rows within
// 250 ms, a re-sort of the rows kept within 50 ms, the window never blocked over 16 ms,
// against the sqlite3 command line running the same query on the same file; the memory the
// rows take (40 MB at most); the coverage scan of the 50,000 rows over an Intros folder of
// 20,000 voice files (target 300 ms), Add with those 20,000 files (target 50 ms) and Set
// (target 5 ms).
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

// Until the import's search has ended and its result is in the list: the thread's end
// is queued once it has wholly ended.
void waitForSearch() {
  // Sleeping between events, so that the wait takes no core from the search thread.
  while (Voicework::SearchRunning() || !Voicework::PlibsearchA->wait(0))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
}

// The load average beside each figure: the machine is shared.
QString loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(file.readLine()).section(u' ', 0, 2);
}

// The process's resident memory now, in bytes.
qint64 residentBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

// One import by the configured road: its wall and CPU time, each phase and the longest
// time the window went without an event turn, with the load average.
double timedImport(const char* what, const Voicework::PlaylistChoice& choice) {
  bench::LoopGap gap;
  const double cpu = bench::cpuMs();
  const double ms = bench::timed([&] {
    if (Module1::UseMusicAPI)
      Voicework::ImportMusic(choice);
    else
      Voicework::ImportXML(choice);
  });
  const double cpuUsed = bench::cpuMs() - cpu;
  const double blocked = gap.longestMs();
  const Voicework::ImportPhases phases = Voicework::LastImportPhases();
  waitForSearch();
  std::printf("%-48s %9.1f ms  (CPU %.0f ms, %d rows; load %s)\n", what, ms, cpuUsed,
              Voicework::Rows().count(), qPrintable(loadAverage()));
  std::printf(
      "    scan %.1f, file checks %.1f, inserts %.1f, VACUUM %.1f ms; window blocked at most "
      "%.1f ms\n",
      phases.scan, phases.files, phases.inserts, phases.vacuum, blocked);
  return ms;
}

// The bytes the allocator has handed out and not had back, on every thread.
double heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd);
}

// The bytes of the list's texts (the search's rows keep them in one block).
double textBytes() {
  double bytes = 0;
  for (int r = 0; r < Voicework::Rows().count(); ++r) {
    const Voicework::ListRow& row = Voicework::Rows().row(r);
    const QByteArrayView first = row.utf8(0);
    const QByteArrayView last = row.utf8(Voicework::ListRow::kTexts - 1);
    bytes += double(last.data() + last.size() - first.data());
  }
  return bytes;
}

// The memory the list's 50,000 rows take as the process's resident memory grows from
// before the first import: after the import with its search, and after 16 sorts over
// every sort column, as a user's presses of the headings (40 MB at most).
void benchMemory() {
  const qint64 before = residentBytes();
  const double inUseBefore = heapInUse();
  auto growth = [before, inUseBefore](const char* what) {
    const double mb = double(residentBytes() - before) / 1e6;
    std::printf("%-48s %9.1f MB  (target 40 MB: %s; %d rows)\n", what, mb, bench::verdict(mb, 40),
                Voicework::Rows().count());
    // Where it goes: what the allocator keeps of memory already freed (the old rows are
    // freed by the pool), the blocks in use, and the list's texts themselves.
    QThreadPool::globalInstance()->waitForDone();
    malloc_trim(0);
    const double trimmed = double(residentBytes() - before) / 1e6;
    const double inUse = (heapInUse() - inUseBefore) / 1e6;
    std::printf(
        "    of which %.1f MB freed but kept by the allocator, %.1f MB more it keeps and cannot "
        "return (the threads' heaps); %.1f MB in use, the list's texts %.1f MB\n",
        mb - trimmed, trimmed - inUse, inUse, textBytes() / 1e6);
  };
  Voicework::ImportXML({QStringLiteral("Library"), QStringLiteral("Library")});
  // The library file's bytes are freed by the pool once the import has returned.
  QThreadPool::globalInstance()->waitForDone();
  growth("  of which the import's own, its search under way");
  waitForSearch();
  growth("memory growth after an import");
  // Where it goes: the rows the list and the search share, and the list's order and
  // coverage of them.
  const int count = Voicework::Rows().count();
  std::printf(
      "    of which the row records (%zu bytes each, shared by the list and the search) "
      "%.1f MB, the list's order and coverage %.1f MB\n",
      sizeof(Voicework::ListRow), double(sizeof(Voicework::ListRow)) * count / 1e6,
      double(sizeof(std::uint32_t) + sizeof(Voicework::Coverage)) * count / 1e6);
  for (int sort = 0; sort < 16; ++sort) {
    Voicework::SortBy(sort % 8, sort % 2 ? -1 : 1);
    waitForSearch();
  }
  growth("memory growth after 16 sorts");
}

// The imports: the whole library by the XML road three times (target 3 s, each phase
// printed, the longest gap between event services 50 ms), plistlib on the same file, one
// playlist, then the whole library by the framework road (on Linux the library file read
// by platform::MusicLibrary on its thread).
bool benchImports(const QString& library, const QString& playlist) {
  const Voicework::PlaylistChoice whole{QStringLiteral("Library"), QStringLiteral("Library")};
  std::vector<double> runs;
  for (int i = 0; i < 3; ++i) runs.push_back(timedImport("import, XML road, whole library", whole));
  const double importMs = bench::median(runs);
  verdict("import, XML road, whole library (median of 3)", importMs, 3000);
  const double python = processMs(
      "python3", {"-c", "import plistlib,sys; plistlib.load(open(sys.argv[1],'rb'))", library});
  std::printf("%-48s %9.1f ms  (ours %.1fx faster; target 5x; load %s)\n", "python3 plistlib.load",
              python, python / importMs, qPrintable(loadAverage()));
  timedImport("import, XML road, one playlist", {playlist, playlist});
  Module1::UseMusicAPI = true;
  for (int i = 0; i < 2; ++i) timedImport("import, framework road, whole library", whole);
  Module1::UseMusicAPI = false;
  return Voicework::Rows().count() > 0;
}

// One search on the page as a station meets it, timed as whole work: from the request to
// the page's model holding every row (the worker's read and sort, the hand-over and the
// transfer), then to the list painted, with the longest time the window went without an
// event turn meanwhile (16 ms at most). How a search begins: on the rows the search keeps
// (a heading pressed: a re-sort, 50 ms at most), after Set stored a ramp, after another
// connection changed the table (as another process may), or as the last step of an import
// of the whole library (timed from the import's return); those three read the table anew
// (250 ms at most).
enum class SearchStart { RowsKept, AfterSet, ReadAnew, AfterImport };

// The time to the model holding every row, and whether the run read the table.
struct SearchTime {
  double ms = 0;
  bool readAnew = false;
};
SearchTime timedSearch(const char* what, IntrosOutrosPage& page, int column, int direction,
                       SearchStart start = SearchStart::RowsKept) {
  if (start == SearchStart::ReadAnew) {
    SQLite::Database other(QFile::encodeName(Voicework::DatabasePath()).toStdString(),
                           SQLite::OPEN_READWRITE);
    other.exec("UPDATE library SET tracknumber = tracknumber + 1 WHERE rowid = 1");
  }
  if (start == SearchStart::AfterSet) {
    // The ramp of the list's middle row, as Set stores it: its file's block and its row.
    const Voicework::ListRow& row = Voicework::Rows().row(Voicework::Rows().count() / 2);
    const std::optional<QString> path = Logging::PathFromURL(row.cell(8));
    if (!path || Voicework::SetRampOf(*path, 2.5).isEmpty()) std::printf("(Set stored no ramp)\n");
  }
  QElapsedTimer timer;
  PaintCount paints;
  page.VoiceworkList->viewport()->installEventFilter(&paints);
  Voicework::PlibsearchA->column = column;
  Voicework::PlibsearchA->colsortDir = direction;
  const int rows = Voicework::Rows().count();
  const int reads = Voicework::PlibsearchA->tableReads();
  if (start == SearchStart::AfterImport)
    Voicework::ImportXML({QStringLiteral("Library"), QStringLiteral("Library")});
  const std::uint64_t fill = Voicework::Rows().fill();
  bench::LoopGap gap;
  const double cpu = bench::cpuMs();
  timer.start();
  // Asked from the event loop, as the heading's press asks it.
  if (start != SearchStart::AfterImport)
    QTimer::singleShot(0, [] { Voicework::PerformLibSearch(); });
  // Until the model holds the new rows, then until the list has painted them, as the
  // window's own loop paints them.
  while (Voicework::SearchRunning() || Voicework::Rows().fill() == fill ||
         page.VoiceworkList->model()->rowCount() != rows)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double modelMs = bench::msSince(timer);
  const int paintsAtModel = paints.paints;
  while (paints.paints == paintsAtModel)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double paintedMs = bench::msSince(timer);
  const double cpuUsed = bench::cpuMs() - cpu;
  const double blocked = gap.longestMs();
  // Judged by what the run did: a Set whose row the table did not hold changes nothing.
  const bool readAnew = Voicework::PlibsearchA->tableReads() > reads;
  std::printf("%s (load %s, CPU %.0f ms, table reads %d)\n", what, qPrintable(loadAverage()),
              cpuUsed, Voicework::PlibsearchA->tableReads() - reads);
  verdict(readAnew ? "  read, sorted and in the model (whole work)"
                   : "  re-sorted and in the model (whole work)",
          modelMs, readAnew ? 250 : 50);
  const Plibsearch::Phases phases = Voicework::PlibsearchA->lastPhases();
  const double worker = phases.read + phases.sort + phases.listing + phases.marking;
  std::printf(
      "    worker: read %.1f, sort %.1f, listing wait %.1f, marking %.1f ms; the hand-over and "
      "the transfer on the window's thread %.1f ms\n",
      phases.read, phases.sort, phases.listing, phases.marking, modelMs - worker);
  std::printf("%-48s %9.1f ms\n", "  the list painted", paintedMs);
  verdict("  window blocked at most (event-loop gap)", blocked, 16);
  // The transfer ends with the coverage scan of the rows. One more scan of them is timed
  // here alone: it lists the folder itself, where the one after the search takes the
  // listing made as the search began.
  const double scanMs = bench::timed([] { Voicework::DigVoiceFiles(); });
  // Its repaint is served here, not in the next search's time.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  std::printf("%-48s %9.1f ms\n", "  a coverage scan of its rows, alone", scanMs);
  return {modelMs, readAnew};
}

// The searches over the 50,000 rows on the real page (offscreen, a PNG of it written),
// against the sqlite3 command line running the same query on the same file.
void benchSearches(const QString& base, const std::function<void(IntrosOutrosPage&)>& withPage) {
  QWidget root;
  ui::setDesignRoot(&root, QSize(ui::kWindowDesignWidth, ui::kWindowDesignHeight));
  root.setFont(ui::systemFont(11));
  new ui::AnchorLayout(&root);
  auto* panel = ui::place(new QStackedWidget(&root), QStringLiteral("PagePanel1"),
                          QRect(ui::kPagePanelLeft, ui::kPagePanelTop, ui::kWindowDesignWidth,
                                ui::kWindowDesignHeight - ui::kPagePanelTop),
                          ui::kAllSides);
  for (int i = 0; i < ui::kPageCount; ++i)
    ui::addPanelPage(panel, QStringLiteral("PagePanel1Page%1").arg(i));
  panel->setCurrentIndex(5);
  IntrosOutrosPage page(panel->widget(5));
  page.ListReset();
  root.resize(ui::kWindowDesignWidth, ui::kWindowDesignHeight);
  root.show();
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  std::vector<double> readAnew;
  std::vector<double> resorts;
  auto kept = [&](SearchTime time) { (time.readAnew ? readAnew : resorts).push_back(time.ms); };
  for (int round = 0; round < 3; ++round) {
    kept(timedSearch("search by Artist-Title, the first after an import", page, 2, 1,
                     SearchStart::AfterImport));
    kept(timedSearch("search by Length descending", page, 1, -1));
    kept(timedSearch("search by Artist-Title", page, 2, 1));
    kept(timedSearch("search by Artist-Title, after Set stored a ramp", page, 2, 1,
                     SearchStart::AfterSet));
    kept(timedSearch("search by Artist-Title, the table read anew", page, 2, 1,
                     SearchStart::ReadAnew));
  }
  verdict("fresh read, median (whole work)", bench::median(readAnew), 250);
  verdict("re-sort, median (whole work)", bench::median(resorts), 50);
  withPage(page);
  root.grab().save(base + "/voicework-page.png");
  std::printf("%-48s %s\n", "  the page as painted", qPrintable(base + "/voicework-page.png"));
  const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (sqlite.isEmpty()) {
    std::printf("(no sqlite3 command line: the peer is not measured)\n");
    return;
  }
  for (int round = 0; round < 3; ++round) {
    const double ms = processMs(
        sqlite, {Voicework::DatabasePath(),
                 "SELECT filepath, artist, title, album, year, genre, ramp, length, color, persid "
                 "FROM library ORDER BY title COLLATE NOCASE"});
    std::printf("%-48s %9.1f ms  (a whole process; load %s; ours read anew %.2f x this)\n",
                "sqlite3, the same query sorted by Artist-Title", ms, qPrintable(loadAverage()),
                bench::median(readAnew) / ms);
  }
}
}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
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

  const QString playlist = bench::GeneratedWantedPlaylists().value(0);
  benchMemory();
  if (!benchImports(library, playlist)) return 1;
  Voicework::ImportXML({QStringLiteral("Library"), QStringLiteral("Library")});
  waitForSearch();

  // 20,000 voice files for a third of the artist keys: plain and numbered, mixed case,
  // some decomposed.
  const QString intros =
      platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder) + "/Intros";
  QDir().mkpath(intros);
  int made = 0;
  for (int r = 0; r < Voicework::Rows().count() && made < 20000; r += 3) {
    const QString key = engine::voice::VoiceKey(2, Voicework::Rows().row(r).cell(2));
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
  // The searches list the voice folder too; the scan is measured on the page, as the
  // window runs it.
  benchSearches(base, [&](IntrosOutrosPage& page) {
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
    std::printf("%-48s %9s\n", "  covered", qPrintable(page.VoiceworkTrackCountLabel->text()));
  });
  Voicework::SetDisplay(&display);
  // Each press names a new key, so each makes a file, as a user's presses do.
  measure("Add with 20,000 files in the folder", 50, 5,
          [](int i) { Voicework::AddVoiceFile(3, QStringLiteral("A Bench Artist %1").arg(i)); });
  const QString track = QString::fromUtf8(bench::GeneratedAudioName(base + "/audio", 7));
  measure("Set (block and row)", 5, 5, [&](int i) { Voicework::SetRampOf(track, 12.3 + i); });
  Voicework::SetDisplay(nullptr);
  Voicework::ResetState();
  return 0;
}
