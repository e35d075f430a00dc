#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "BenchTiming.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "traffic/ActualRuns.h"
#include "traffic/FlightColumns.h"
#include "traffic/FlightLogs.h"
#include "traffic/FlightRuns.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/FlightSearching.h"
#include "traffic/ui/PreflightWindow.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"
#include "window/ProgramList.h"

// The Traffic page at work in the real window, offscreen at 1400 x 900. Timed:
//   (a) the search: 5,000 flights, one in ten with "motor" in its account in some letter
//       case; "m" … "motor" typed into the search field, then deleted back to "": each
//       keystroke with the list's refill and one pass of the event loop that lays it out
//       (target 20 ms each, the empty text's 5,000 rows included), each and the worst;
//   (b) the actual runs: 365 flights with a flight log each, 200,000 lines of about 55
//       bytes in all (LF, CR and CR LF mixed), 60 programs with spot lines: the first
//       look with every re-evaluation it causes (target 300 ms), a look with nothing
//       changed (median of 50, target 20 ms), a look after one line appended in place
//       (target 20 ms, the count one higher); and the count alone in a process of its own
//       beside `wc -l` on the same files (target: within 3 times wc's time);
//   (c) the reports: Preflight… for a flight of 10,000 future runs and Flight Report… for
//       one with a 10,000-line log, from the button to the text shown (target 100 ms each);
//   (d) the first look at the Traffic page: 5,000 flights read from their files while
//       another page shows, then the page shown, until every row's runs are counted
//       (target 200 ms), with the longest time the window went without an event-loop turn.
// The figures are printed against their targets; a missed target does not fail the run.
namespace {

using bench::cpuMs;
using bench::median;
using bench::msSince;
using bench::timed;
using bench::verdict;
using bench::worst;

constexpr int kSearchFlights = 5000;
constexpr int kLogFlights = 365;
constexpr int kLogLines = 200000;
constexpr int kPrograms = 60;
constexpr int kUnchangedLooks = 50;
constexpr int kCountRuns = 7;
constexpr int kReportRuns = 7;
constexpr int kReportSize = 10000;
constexpr double kDay = 86400;

double now() { return platform::LocalSeconds::from(Logging::Now()); }

// Programs with a spot line at two start times each; the slot keys at which one starts.
QStringList addPrograms(std::mt19937& random) {
  const QStringList masks = {"SMTWTFS", "_MTWTF_", "S_____S", "_M_W_F_", "__T_T__"};
  QStringList startKeys;
  for (int p = 0; p < kPrograms; ++p) {
    auto program = std::make_shared<FormatSegment>();
    program->name = QStringLiteral("Program %1").arg(p);
    QStringList starts, programMasks;
    for (int s = 0; s < 2; ++s) {
      const int slot = int(random() % 48);
      const QString mask = masks[int(random() % masks.size())];
      starts << QString::number(slot);
      programMasks << mask;
      for (int day = 0; day < 7; ++day)
        if (mask[day] != '_')
          startKeys << QString::number(day) + QString("%1").arg(slot, 2, 10, QChar('0'));
    }
    program->starttime = starts.join('/');
    program->daysoftheweek = programMasks.join('/');
    program->Lengthmins = 60;
    program->Script = QStringLiteral("playlist\tHits\t0\t0\t\t\rspot\t0\t0\t0\t2\t\t\r");
    Module1::FormatSet.push_back(program);
  }
  return startKeys;
}

std::shared_ptr<TrafficFlight> addFlight(const QString& serial, const QString& account,
                                         const QStringList& keys) {
  auto flight = std::make_shared<TrafficFlight>();
  flight->Serial = serial;
  flight->AccountName = account;
  flight->AudioFile = QStringLiteral("/spots/spot.mp3");
  flight->Start = platform::LocalSeconds::midnight(now()) - 30 * kDay;
  flight->Stop = *flight->Start + 365 * kDay;
  flight->FlightTimes = keys;
  flight->FlightInfo = QStringLiteral("Two spots a day");
  TrafficModule::Flight.push_back(flight);
  return flight;
}

// The store emptied and filled with these flights, one row each on the page.
void listFlights(TrafficEditorPage& page) {
  page.FlightsListBox->deleteAllRows();
  for (const auto& flight : TrafficModule::Flight)
    page.AddRow(TrafficModule::FlightRowCells(*flight));
}

// (a) ---------------------------------------------------------------------------------

// One keystroke and the event-loop pass after it; the share of the pass in *layoutMs, the
// process's CPU time for both in *cpu.
double typeKey(QWidget* field, Qt::Key key, const QString& text, double* layoutMs, double* cpu) {
  const double cpuBefore = cpuMs();
  QElapsedTimer timer;
  timer.start();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(field, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(field, &release);
  const double keyMs = msSince(timer);
  QApplication::processEvents();
  *layoutMs = msSince(timer) - keyMs;
  *cpu = cpuMs() - cpuBefore;
  return msSince(timer);
}

void timeSearch(TrafficEditorPage& page, std::mt19937& random) {
  TrafficModule::Flight.clear();
  const QStringList motors = {"Motors", "MOTOR", "motor", "Motorway", "AutoMotor"};
  for (int f = 0; f < kSearchFlights; ++f) {
    const QString account = f % 10 == 0 ? QString("%1 %2").arg(motors[int(random() % 5)]).arg(f)
                                        : QString("Account %1").arg(f);
    addFlight(QString("3,786,048,000.%1").arg(f, 4, 10, QChar('0')), account, {});
  }
  listFlights(page);
  QApplication::processEvents();

  FlightSearching* field = page.nSearchField;
  QApplication::setActiveWindow(page.page()->window());
  field->setFocus();
  QApplication::processEvents();
  std::vector<double> times, cpuTimes;
  double layoutMs = 0, cpu = 0;
  int searched = 0;
  std::printf(
      "(a) search of %d flights, each keystroke with its refill and one event-loop pass"
      " (target 20 ms each):\n",
      kSearchFlights);
  for (const QChar c : QStringLiteral("motor")) {
    times.push_back(typeKey(field, Qt::Key(c.toUpper().unicode()), QString(c), &layoutMs, &cpu));
    cpuTimes.push_back(cpu);
    searched = page.FlightsListBox->listCount();
    std::printf("    \"%s\": %.2f ms (the event-loop pass %.2f ms; CPU %.2f ms), %d rows\n",
                field->text().toUtf8().constData(), times.back(), layoutMs, cpu,
                page.FlightsListBox->listCount());
  }
  while (!field->text().isEmpty()) {
    times.push_back(typeKey(field, Qt::Key_Backspace, QStringLiteral("\b"), &layoutMs, &cpu));
    cpuTimes.push_back(cpu);
    std::printf("    \"%s\": %.2f ms (the event-loop pass %.2f ms; CPU %.2f ms), %d rows\n",
                field->text().toUtf8().constData(), times.back(), layoutMs, cpu,
                page.FlightsListBox->listCount());
  }
  std::printf("    worst %.2f ms, CPU %.2f ms (target 20 ms) %s\n", worst(times), worst(cpuTimes),
              verdict(worst(times), 20));
  if (searched == kSearchFlights)
    std::printf("    the search is not in this build: \"motor\" left every row listed\n");
}

// (b) ---------------------------------------------------------------------------------

// One run line of about 55 bytes; its end in turn LF, CR and CR LF.
QByteArray logLine(int n, const QDate& day) {
  static const char* const ends[] = {"\n", "\r", "\r\n"};
  return day.toString(Qt::ISODate).toLatin1() + QByteArray(" 06:00:05\tSpot ") +
         QByteArray::number(n % 1000).rightJustified(3, '0') + " thirty second spot.wav" +
         ends[n % 3];
}

void writeLogs(std::mt19937& random) {
  QDir().mkpath(TrafficModule::FlightLogFolder());
  const QDate today = QDate::currentDate();
  int written = 0;
  for (int f = 0; f < kLogFlights; ++f) {
    // Shares of the 200,000 lines that vary around the mean and add up exactly.
    const int mean = kLogLines / kLogFlights;
    int lines = f == kLogFlights - 1 ? kLogLines - written : mean / 2 + int(random() % mean);
    lines = std::min(lines, kLogLines - written);
    QByteArray text;
    for (int n = 0; n < lines; ++n) text += logLine(n, today.addDays(-(lines - n) / 3));
    QFile file(TrafficModule::FlightLogPath(TrafficModule::Flight[size_t(f)]->Serial));
    if (file.open(QIODevice::WriteOnly)) file.write(text);
    written += lines;
  }
}

qint64 completedRuns() {
  qint64 total = 0;
  for (const auto& flight : TrafficModule::Flight) total += flight->Completed;
  return total;
}

// Every flight log counted as the look counts them, in this process: the look's reading
// share.
qint64 countLogs(const QString& folder) {
  qint64 total = 0;
  const QDir logs(folder);
  for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
    QFile file(logs.filePath(name));
    if (file.open(QIODevice::ReadOnly)) total += TrafficModule::CountRunLines(file).value_or(0);
  }
  return total;
}

double timedProcess(const QString& program, const QStringList& arguments, QByteArray* out) {
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  process.waitForFinished(120000);
  const double ms = msSince(timer);
  if (out) *out = process.readAllStandardOutput();
  return ms;
}

void timeActualRuns(TrafficEditorPage& page, std::mt19937& random) {
  TrafficModule::Flight.clear();
  const QStringList startKeys = addPrograms(random);
  for (int f = 0; f < kLogFlights; ++f) {
    QStringList keys;
    for (int k = 0; k < 8; ++k) keys << startKeys[int(random() % startKeys.size())];
    addFlight(QString("3,786,048,000.%1").arg(f, 3, 10, QChar('0')), QString("Account %1").arg(f),
              keys);
  }
  listFlights(page);
  writeLogs(random);
  QApplication::processEvents();

  TrafficModule::RunsLook cold;
  const double coldCpu = cpuMs();
  const double coldMs = timed([&] { cold = TrafficModule::AdRan(false); });
  const double coldCpuMs = cpuMs() - coldCpu;
  std::printf(
      "(b) actual runs of %d flights from %d logs, %d lines, %d programs with spot lines:\n"
      "    first look with its re-evaluations: %.1f ms (target 300 ms) %s, %.1f ms of CPU; %d "
      "logs read, %d flights evaluated, %lld runs counted\n",
      kLogFlights, kLogFlights, kLogLines, kPrograms, coldMs, verdict(coldMs, 300), coldCpuMs,
      cold.logsRead, cold.flightsChanged, static_cast<long long>(completedRuns()));

  std::vector<double> counts;
  for (int run = 0; run < kCountRuns; ++run)
    counts.push_back(timed([] { countLogs(TrafficModule::FlightLogFolder()); }));
  std::printf(
      "    of it: reading and counting the logs %.1f ms (median of %d in this process), the "
      "flights' re-evaluations the rest\n",
      median(counts), kCountRuns);

  std::vector<double> unchanged;
  int reread = 0;
  for (int i = 0; i < kUnchangedLooks; ++i)
    unchanged.push_back(timed([&] { reread += TrafficModule::AdRan(false).logsRead; }));
  std::printf(
      "    a look with nothing changed: median %.3f ms of %d, worst %.3f ms (target 20 ms)"
      " %s; %d logs read again\n",
      median(unchanged), kUnchangedLooks, worst(unchanged), verdict(median(unchanged), 20), reread);

  TrafficFlight& appended = *TrafficModule::Flight[kLogFlights / 2];
  const qint64 before = appended.Completed;
  QFile log(TrafficModule::FlightLogPath(appended.Serial));
  if (log.open(QIODevice::Append)) log.write(logLine(1, QDate::currentDate()));
  log.close();
  TrafficModule::RunsLook after;
  const double appendMs = timed([&] { after = TrafficModule::AdRan(false); });
  std::printf(
      "    a look after one line appended in place: %.3f ms (target 20 ms) %s; count %lld"
      " -> %lld (%s)\n",
      appendMs, verdict(appendMs, 20), static_cast<long long>(before),
      static_cast<long long>(appended.Completed),
      appended.Completed == before + 1 ? "one higher" : "WRONG");

  // The count alone and wc -l, each a whole process over the same files.
  const QString folder = TrafficModule::FlightLogFolder();
  QStringList files;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files))
    files << folder + '/' + name;
  std::vector<double> ours, wc;
  QByteArray ourCount, wcCount;
  for (int run = 0; run < kCountRuns; ++run) {
    ours.push_back(timedProcess(
        QCoreApplication::applicationDirPath() + QStringLiteral("/drivers/traffic_count_driver"),
        {folder}, &ourCount));
    wc.push_back(
        timedProcess(QStringLiteral("wc"), QStringList{QStringLiteral("-l")} + files, &wcCount));
  }
  const QByteArray wcTotal = wcCount.trimmed().split('\n').last().simplified().split(' ').first();
  const double ratio = median(wc) > 0 ? median(ours) / median(wc) : 0;
  std::printf(
      "    the count alone, a process over the %lld logs: median %.1f ms, %s lines;"
      " wc -l: median %.1f ms, %s LFs (it counts no lone CR); ratio %.2f (target 3)"
      " %s\n",
      static_cast<long long>(files.size()), median(ours), ourCount.trimmed().constData(),
      median(wc), wcTotal.constData(), ratio, verdict(ratio, 3));
}

// (c) ---------------------------------------------------------------------------------

// A flight booked in every half hour of a program that plays in every one, for as long as
// it takes 10,000 runs; and a flight whose log holds 10,000 lines.
void timeReports(TrafficEditorPage& page) {
  TrafficModule::Flight.clear();
  auto program = std::make_shared<FormatSegment>();
  program->name = QStringLiteral("Every Half Hour");
  QStringList starts, masks, keys;
  for (int slot = 0; slot < 48; ++slot) {
    starts << QString::number(slot);
    masks << QStringLiteral("SMTWTFS");
    for (int day = 0; day < 7; ++day) keys << QString("%1%2").arg(day).arg(slot, 2, 10, QChar('0'));
  }
  program->starttime = starts.join('/');
  program->daysoftheweek = masks.join('/');
  program->Lengthmins = 30;
  program->Script = QStringLiteral("spot\t0\t0\t0\t1\t\t\r");
  Module1::FormatSet.push_back(program);
  auto future = addFlight(QStringLiteral("3,786,048,001.001"), QStringLiteral("Many Runs"), keys);
  future->Start = platform::LocalSeconds::midnight(now()) + kDay;
  future->Stop = *future->Start + 250 * kDay;
  auto logged = addFlight(QStringLiteral("3,786,048,001.002"), QStringLiteral("Long Log"), {});
  QByteArray text;
  for (int n = 0; n < kReportSize; ++n) text += logLine(n, QDate::currentDate().addDays(-n / 20));
  QFile log(TrafficModule::FlightLogPath(logged->Serial));
  if (log.open(QIODevice::WriteOnly)) log.write(text);
  log.close();
  listFlights(page);
  TrafficModule::RefreshAllFlights = false;
  TrafficModule::EvalFlightRunsPerFlight(0);
  TrafficModule::AdRan(true);
  QApplication::processEvents();

  const auto report = [&page](int row, const std::function<void()>& press) {
    page.FlightsListBox->setListIndex(row);
    QApplication::processEvents();
    std::vector<double> ms;
    for (int run = 0; run < kReportRuns; ++run)
      ms.push_back(timed([&] {
        press();
        QApplication::processEvents();
      }));
    return median(ms);
  };
  const double preflight = report(0, [&page] { page.PreflightButton_Action(); });
  const qsizetype futureRuns = future->FutureFlightTimes.size();
  const int preflightLines =
      PreflightWindow::existing() ? PreflightWindow::existing()->TextArea1->blockCount() : 0;
  const double flightReport = report(1, [&page] { page.ViewFlightLogButton_Action(); });
  const int reportLines =
      PreflightWindow::existing() ? PreflightWindow::existing()->TextArea1->blockCount() : 0;
  std::printf(
      "(c) reports, from the button to the text shown (median of %d):\n"
      "    Preflight… of %lld future runs: %.1f ms (target 100 ms) %s; %d lines shown\n"
      "    Flight Report… of a %d-line log: %.1f ms (target 100 ms) %s; %d lines shown\n",
      kReportRuns, static_cast<long long>(futureRuns), preflight, verdict(preflight, 100),
      preflightLines, kReportSize, flightReport, verdict(flightReport, 100), reportLines);
}

// (d) ---------------------------------------------------------------------------------

constexpr int kFirstLookFlights = 5000;
constexpr double kFirstLookTargetMs = 200;

// Whether the count the page started has written the last row's runs and ended.
bool lastRowCounted(const TrafficEditorPage& page) {
  const int last = page.FlightsListBox->listCount() - 1;
  if (last < 0 || TrafficModule::DoingRefresh) return false;
  const QString runs = page.FlightsListBox->cell(last, TrafficModule::FlightColumn::Runs);
  return !runs.isEmpty() && !runs.endsWith(QChar(0x2026));
}

int countedRows(const TrafficEditorPage& page) {
  int counted = 0;
  for (int row = 0; row < page.FlightsListBox->listCount(); ++row) {
    const QString runs = page.FlightsListBox->cell(row, TrafficModule::FlightColumn::Runs);
    if (!runs.isEmpty() && !runs.endsWith(QChar(0x2026))) ++counted;
  }
  return counted;
}

// 5,000 flights of four weeks each, two spots a day at start times of the 60 programs,
// saved as the station's flight files; read as at start-up while another page shows, then
// the Traffic page shown: from the click to every row's runs counted, with the longest
// time the window went without an event-loop turn.
void timeFirstLook(ProgramList& window, TrafficEditorPage& page, std::mt19937& random) {
  TrafficModule::Flight.clear();
  Module1::FormatSet.clear();
  const QStringList startKeys = addPrograms(random);
  const double today = platform::LocalSeconds::midnight(now());
  for (int f = 0; f < kFirstLookFlights; ++f) {
    QStringList keys;
    for (int k = 0; k < 14; ++k) keys << startKeys[int(random() % startKeys.size())];
    auto flight = addFlight(QString("3,786,049,000.%1").arg(f, 4, 10, QChar('0')),
                            QString("Account %1").arg(f % 700), keys);
    flight->Start = today - 14 * kDay + (f % 60) * kDay;
    flight->Stop = *flight->Start + 28 * kDay;
  }
  if (!Module1::SaveTraffic()) std::printf("(d) the flight files could not be saved\n");

  window.viewPrograms();
  QApplication::processEvents();
  TrafficModule::Flight.clear();
  page.FlightsListBox->deleteAllRows();
  TrafficModule::RefreshAllFlights = true;
  TrafficModule::RefreshAllFlightsSkipCounter = 0;
  Module1::ReadTrafficFiles();
  QApplication::processEvents();

  auto* progress = page.page()->findChild<QLabel*>(QStringLiteral("RunsProgressStatic"));
  bool progressShown = false;
  bench::LoopGap gap;
  const double cpuBefore = cpuMs();
  QElapsedTimer timer;
  timer.start();
  QTimer::singleShot(0, &window, [&window] { window.viewTraffic(); });
  while (!lastRowCounted(page) && timer.elapsed() < 120000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    progressShown = progressShown || (progress && progress->isVisible());
  }
  const double lookMs = msSince(timer);
  const double lookCpu = cpuMs() - cpuBefore;
  const double blockedMs = gap.longestMs();

  // The count alone, every flight again, without the page's event loop around it.
  TrafficModule::RefreshAllFlightsSkipCounter = 0;
  const double countMs = timed([] { TrafficModule::EvalAllFlightRuns(); });
  qint64 futureRuns = 0;
  for (const auto& flight : TrafficModule::Flight) futureRuns += flight->FutureFlightTimes.size();
  std::printf(
      "(d) first look at the Traffic page, %d flights read from their files, %lld runs to "
      "come:\n"
      "    from the click to every runs cell: %.1f ms (target %.0f ms) %s, %.1f ms of CPU; "
      "%d of %d rows counted; progress %s\n"
      "    the window went at most %.1f ms without an event-loop turn (bench::LoopGap; "
      "target %.0f ms) %s\n"
      "    of it, the count of every flight alone: %.1f ms (the rest: the page's show and "
      "layout)\n",
      kFirstLookFlights, static_cast<long long>(futureRuns), lookMs, kFirstLookTargetMs,
      verdict(lookMs, kFirstLookTargetMs), lookCpu, countedRows(page),
      page.FlightsListBox->listCount(), progressShown ? "shown" : "not shown (under 0.5 s)",
      blockedMs, kFirstLookTargetMs, verdict(blockedMs, kFirstLookTargetMs), countMs);
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  qputenv("QUILLSTONE_HOME", root.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::mt19937 random(2417);
  Module1::BuildTimeArrays();
  Module1::SpotCategories[0] = QStringLiteral("Default");

  ProgramList& window = ProgramList::makeUnopened();
  window.Open();
  window.resize(1400, 900);
  window.show();
  window.viewTraffic();
  QApplication::processEvents();
  TrafficEditorPage& page = *window.trafficPage();
  // The page's own 5-second look at the logs would fall into the timed looks; they are
  // started here instead.
  for (QTimer* timer : page.findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) timer->stop();
  std::printf("traffic_editor: the Traffic page of the real window, %dx%d offscreen\n",
              window.width(), window.height());

  timeSearch(page, random);
  timeActualRuns(page, random);
  timeReports(page);
  timeFirstLook(window, page, random);

  ProgramList::destroyInstance();
  return 0;
}
