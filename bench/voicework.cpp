#include "voicework/Voicework.h"

#include <SQLiteCpp/Database.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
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
// faster; each phase and the longest gap between event services, 50 ms), and by the
// framework road; the search by Artist-Title and by Length descending on the real page,
// offscreen, to its result on the main thread (target 50 ms), to the list filled and
// painted (200 ms), with the longest main-thread stall (16 ms), against sqlite3 sorting
// the same table; the coverage scan of the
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

// The gaps between the services of the event loop while it runs: a 1 ms timer's firings.
class EventGaps {
 public:
  EventGaps() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { mark(); });
  }
  void start() {
    gaps_.clear();
    last_ = now();
    timer_.start();
  }
  void stop() {
    mark();
    timer_.stop();
  }
  // The longest gap, in milliseconds, leaving out those that overlap [skipBegin, skipEnd).
  double longest(qint64 skipBegin = 0, qint64 skipEnd = 0) const {
    qint64 most = 0;
    for (const auto& [begin, end] : gaps_)
      if (skipEnd <= skipBegin || end <= skipBegin || begin >= skipEnd)
        most = std::max(most, end - begin);
    return double(most) / 1e6;
  }

 private:
  static qint64 now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void mark() {
    const qint64 t = now();
    gaps_.emplace_back(last_, t);
    last_ = t;
  }
  QTimer timer_;
  qint64 last_ = 0;
  std::vector<std::pair<qint64, qint64>> gaps_;
};

// One import by the configured road: its wall and CPU time, each phase and the longest
// gap between event services (the compaction left out), with the load average.
double timedImport(const char* what, const Voicework::PlaylistChoice& choice) {
  EventGaps gaps;
  gaps.start();
  const double cpu = bench::cpuMs();
  const double ms = bench::timed([&] {
    if (Module1::UseMusicAPI)
      Voicework::ImportMusic(choice);
    else
      Voicework::ImportXML(choice);
  });
  const double cpuUsed = bench::cpuMs() - cpu;
  gaps.stop();
  const Voicework::ImportPhases phases = Voicework::LastImportPhases();
  waitForSearch();
  std::printf("%-48s %9.1f ms  (CPU %.0f ms, %d rows; load %s)\n", what, ms, cpuUsed,
              Voicework::Rows().count(), qPrintable(loadAverage()));
  std::printf(
      "    scan %.1f, file checks %.1f, inserts %.1f, VACUUM %.1f ms; longest gap "
      "between event services %.1f ms (%.1f ms with VACUUM)\n",
      phases.scan, phases.files, phases.inserts, phases.vacuum,
      gaps.longest(phases.vacuumBegin, phases.vacuumEnd), gaps.longest());
  return ms;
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

// One search on the page as a station meets it: from the request to its result on the
// main thread (target 50 ms), to the page's model holding every row and the list painted
// (target 200 ms), and the longest main-thread stall meanwhile (target 16 ms).
// How a search begins: on the rows the search keeps (a heading pressed), after Set stored
// a ramp (the search's rows take the change), reading the table anew (another connection
// has changed the table, as another process may), or as the last step of an
// import of the whole library (timed from the import's return).
enum class SearchStart { RowsKept, AfterSet, ReadAnew, AfterImport };

// Returns the time to the result on the main thread.
double timedSearch(const char* what, IntrosOutrosPage& page, int column, int direction,
                   SearchStart start = SearchStart::RowsKept) {
  if (start == SearchStart::ReadAnew) {
    SQLite::Database other(QFile::encodeName(Voicework::DatabasePath()).toStdString(),
                           SQLite::OPEN_READWRITE);
    other.exec("UPDATE library SET tracknumber = tracknumber + 1 WHERE rowid = 1");
  }
  if (start == SearchStart::AfterSet) {
    // The ramp of the list's middle row, as Set stores it: its file's block and its row.
    const Voicework::ListRow& row = Voicework::Rows().row(Voicework::Rows().count() / 2);
    const std::optional<QString> path = Logging::PathFromURL(row.cells[8]);
    if (!path || Voicework::SetRampOf(*path, 2.5).isEmpty()) std::printf("(Set stored no ramp)\n");
  }
  bool taken = false;
  QElapsedTimer timer;
  double resultMs = 0;
  PaintCount paints;
  page.VoiceworkList->viewport()->installEventFilter(&paints);
  int paintsAtResult = 0;
  const auto connection =
      QObject::connect(Voicework::PlibsearchA.get(), &Plibsearch::resultTaken, [&] {
        resultMs = bench::msSince(timer);
        paintsAtResult = paints.paints;
        taken = true;
      });
  Voicework::PlibsearchA->column = column;
  Voicework::PlibsearchA->colsortDir = direction;
  const int rows = Voicework::Rows().count();
  const int reads = Voicework::PlibsearchA->tableReads();
  const int madeAhead = Voicework::PlibsearchA->tablesMadeAhead();
  if (start == SearchStart::AfterImport)
    Voicework::ImportXML({QStringLiteral("Library"), QStringLiteral("Library")});
  EventGaps gaps;
  gaps.start();
  const double cpu = bench::cpuMs();
  timer.start();
  if (start != SearchStart::AfterImport) Voicework::PerformLibSearch();
  // Until the list has painted its new rows, as the window's own loop paints them.
  while (!taken || Voicework::SearchRunning() || page.VoiceworkList->model()->rowCount() != rows ||
         paints.paints == paintsAtResult)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double paintedMs = bench::msSince(timer);
  const double cpuUsed = bench::cpuMs() - cpu;
  gaps.stop();
  QObject::disconnect(connection);
  const QString load = loadAverage();
  std::printf("%s (load %s, CPU %.0f ms, table reads %d, rows made during the import %d)\n", what,
              qPrintable(load), cpuUsed, Voicework::PlibsearchA->tableReads() - reads,
              Voicework::PlibsearchA->tablesMadeAhead() - madeAhead);
  verdict("  to its result on the main thread", resultMs, 50);
  verdict("  to the model with every row, list painted", paintedMs, 200);
  verdict("  longest main-thread stall (1 ms timer)", gaps.longest(), 16);
  // The transfer ends with the coverage scan of the rows. One more scan of them is timed
  // here alone: it lists the folder itself, where the one after the search takes the
  // listing made as the search began.
  const double scanMs = bench::timed([] { Voicework::DigVoiceFiles(); });
  // Its repaint is served here, not in the next search's time.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  std::printf("%-48s %9.1f ms\n", "  a coverage scan of its rows, alone", scanMs);
  return resultMs;
}

// The searches over the 50,000 rows on the real page (offscreen, a PNG of it written),
// against sqlite3 sorting the same table as a whole process.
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
  for (int round = 0; round < 3; ++round) {
    timedSearch("search by Artist-Title, the first after an import", page, 2, 1,
                SearchStart::AfterImport);
    timedSearch("search by Length descending", page, 1, -1);
    timedSearch("search by Artist-Title", page, 2, 1);
    timedSearch("search by Artist-Title, after Set stored a ramp", page, 2, 1,
                SearchStart::AfterSet);
    readAnew.push_back(timedSearch("search by Artist-Title, the table read anew", page, 2, 1,
                                   SearchStart::ReadAnew));
  }
  withPage(page);
  root.grab().save(base + "/voicework-page.png");
  std::printf("%-48s %s\n", "  the page as painted", qPrintable(base + "/voicework-page.png"));
  const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (sqlite.isEmpty()) return;
  for (int round = 0; round < 3; ++round) {
    const double ms = processMs(
        sqlite, {Voicework::DatabasePath(), "SELECT * FROM library ORDER BY title COLLATE NOCASE"});
    std::printf("%-48s %9.1f ms  (a whole process; load %s; %.2f x ours read anew)\n",
                "sqlite3 ORDER BY title COLLATE NOCASE", ms, qPrintable(loadAverage()),
                ms / bench::median(readAnew));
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
