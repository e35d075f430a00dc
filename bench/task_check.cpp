#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "BenchTiming.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "tasks/TaskCheck.h"
#include "tasks/TaskClass.h"

// The timed tasks' minute check and their files, release build, on 200 generated tasks
// (mixed hour and minute lists, dates, weekdays; a few due in each minute), runs recorded
// instead of started:
//   a new minute's scan and the serving of the queue (target 1 ms, median of 200 minutes);
//   a call in the same minute (target 2 µs, the mean of 1,000,000 calls);
//   Module1::ReadTasks of the 200 files (target 100 ms, median of 5);
//   Module1::SaveTasks of them, each file written safely and fsynced (target 1 s, median
//   of 3), with the share that 200 plain writes with fsync of the same sizes take;
//   the window's save after one change, as the store list starts it: its time on the
//   window's thread and the longest time the window went without an event-loop turn
//   (target 50 ms each), on a quiet machine and with every core busy and four loops of
//   synced writes running.
// The figures are printed against their targets; a missed target does not fail the run.
namespace {

using bench::median;
using bench::msSince;
using bench::verdict;

constexpr int kTasks = 200;
constexpr double kScanTargetMs = 1;
constexpr double kSameMinuteTargetUs = 2;
constexpr double kReadTargetMs = 100;
constexpr double kSaveTargetMs = 1000;
constexpr double kWindowSaveTargetMs = 50;
constexpr int kWindowSaves = 7;

QString list(std::mt19937& random, int entries, int top) {
  QStringList parts;
  for (int k = 0; k < entries; ++k) parts << QString::number(int(random() % top) + 1);
  return parts.join(u',');
}

void makeTasks() {
  std::mt19937 random(23);
  const double today = platform::LocalSeconds::from(QDate(2026, 3, 2));
  for (int n = 0; n < kTasks; ++n) {
    auto task = std::make_shared<TaskClass>();
    task->Name = QStringLiteral("Task %1").arg(n + 1);
    // Every tenth is due every minute; the others at a few minutes of a few hours.
    task->Minute = n % 10 == 0 ? QStringLiteral("0") : list(random, 1 + int(random() % 6), 60);
    task->Hour = n % 10 == 0 ? QStringLiteral("0") : list(random, 1 + int(random() % 4), 24);
    task->DOTW = n % 3 == 0 ? QStringLiteral("0111110") : QStringLiteral("1111111");
    if (n % 4 == 1) task->StartDate = today - 30 * platform::LocalSeconds::kDay;
    if (n % 4 == 2) task->StopDate = today + 30 * platform::LocalSeconds::kDay;
    task->ShellText = QStringLiteral("true");
    if (n % 5 == 0) {
      task->URLPath = QStringLiteral("ftp://news.example/hourly/News %1.mp3").arg(n);
      task->LocalFile = QStringLiteral("/srv/audio/news");
      task->Username = QStringLiteral("station");
      task->Password = QStringLiteral("secret");
    }
    TasksModule::Tasks.push_back(task);
  }
}

// 200 files of the task files' size written and fsynced one after another in `folder`.
double plainSyncedWritesMs(const QString& folder, qint64 bytes) {
  QDir().mkpath(folder);
  const QByteArray content(bytes, 'x');
  QElapsedTimer timer;
  timer.start();
  for (int n = 0; n < kTasks; ++n) {
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/%1").arg(n));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    (void)!::write(fd, content.constData(), size_t(content.size()));
    ::fsync(fd);
    ::close(fd);
  }
  return msSince(timer);
}

// What the window's save after one change costs: the time its thread spends in the save
// the store list starts, the longest time it went without an event-loop turn until the
// save had ended on its worker, and that whole time.
struct WindowSave {
  double windowMs = 0;
  double blockedMs = 0;
  double wholeMs = 0;
};

WindowSave windowSave(int take) {
  // The change: the first task renamed (its file renamed, the others as they were).
  TasksModule::Tasks[0]->Name = QStringLiteral("Task 1 take %1").arg(take);
  WindowSave save;
  bool ended = false;
  bench::LoopGap gap;
  QElapsedTimer whole;
  whole.start();
  QTimer::singleShot(0, [&] {
    save.windowMs = bench::timed([&] { Module1::StartTaskSave([&ended](bool) { ended = true; }); });
  });
  while (!ended && whole.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  save.wholeMs = msSince(whole);
  save.blockedMs = gap.longestMs();
  return save;
}

// Busy processes started here and ended by their ids: a CPU spinner per core and four
// loops of synced 32 MB writes, for the loaded run.
class MachineLoad {
 public:
  explicit MachineLoad(const QString& folder) {
    const int cores = std::max(1, QThread::idealThreadCount());
    for (int c = 0; c < cores; ++c) start(QStringLiteral("while :; do :; done"));
    for (int w = 0; w < 4; ++w)
      start(QStringLiteral("while :; do dd if=/dev/zero of='%1/load%2' bs=1M count=32 "
                           "conv=fsync status=none; done")
                .arg(folder)
                .arg(w));
  }
  ~MachineLoad() {
    for (auto& process : processes_) {
      process->kill();
      process->waitForFinished(5000);
    }
  }

 private:
  void start(const QString& loop) {
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), loop});
    process->waitForStarted(5000);
    processes_.push_back(std::move(process));
  }
  std::vector<std::unique_ptr<QProcess>> processes_;
};

double loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  return file.readLine().split(' ').value(0).toDouble();
}

void printWindowSaves(const char* label, const std::vector<WindowSave>& saves) {
  std::vector<double> window, blocked, whole;
  for (const WindowSave& save : saves) {
    window.push_back(save.windowMs);
    blocked.push_back(save.blockedMs);
    whole.push_back(save.wholeMs);
  }
  std::printf(
      "  SaveTasks after a change, %s: on the window's thread %.1f ms worst of %zu "
      "(target %.0f ms) %s;\n"
      "    the window went at most %.1f ms without an event-loop turn (bench::LoopGap) %s;"
      " the save ended on its worker after %.1f ms (median)\n",
      label, bench::worst(window), saves.size(), kWindowSaveTargetMs,
      verdict(bench::worst(window), kWindowSaveTargetMs), bench::worst(blocked),
      verdict(bench::worst(blocked), kWindowSaveTargetMs), median(whole));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  qputenv("QUILLSTONE_HOME", root.path().toUtf8());
  Logging::Install();
  makeTasks();
  int started = 0;
  TasksModule::SetRunStarter([&started](const std::shared_ptr<TaskClass>& task) {
    ++started;
    task->working = 2;  // ends at once: the next call drops it
  });

  const double monday = platform::LocalSeconds::from(QDate(2026, 3, 2), QTime(0, 0, 10));
  std::vector<double> scans;
  size_t queued = 0;
  for (int m = 0; m < 200; ++m) {
    TasksModule::QueuedTasks.clear();
    const double now = monday + m * 397.0;  // minutes spread over the day
    QElapsedTimer timer;
    timer.start();
    Module1::CheckTasks(now);
    scans.push_back(msSince(timer));
    queued += TasksModule::QueuedTasks.size();
  }
  const double scanMs = median(scans);

  // The same minute with a run in progress at the head: the common call.
  TasksModule::QueuedTasks.assign(1, TasksModule::Tasks[0]);
  TasksModule::Tasks[0]->working = 1;
  constexpr int kCalls = 1000000;
  const double sameMinute = monday + 199 * 397.0 + 1;
  QElapsedTimer calls;
  calls.start();
  for (int k = 0; k < kCalls; ++k) Module1::CheckTasks(sameMinute);
  const double sameUs = msSince(calls) * 1000.0 / kCalls;

  // Every file changed each time (the whole folder written), then nothing changed (a save
  // point with no edit: the files are compared, none is written).
  std::vector<double> saves;
  for (int k = 0; k < 3; ++k) {
    for (const auto& task : TasksModule::Tasks) task->ShellText = QStringLiteral("true %1").arg(k);
    saves.push_back(bench::timed([] { Module1::SaveTasks(); }));
  }
  const double saveMs = median(saves);
  std::vector<double> sameSaves;
  for (int k = 0; k < 3; ++k) sameSaves.push_back(bench::timed([] { Module1::SaveTasks(); }));
  const double sameSaveMs = median(sameSaves);
  const QString folder = Module1::TasksFolder();
  const qint64 fileBytes = QFileInfo(QDir(folder).entryInfoList(QDir::Files).value(0)).size();
  const double syncMs = plainSyncedWritesMs(root.path() + "/plain", fileBytes);

  std::vector<double> reads;
  for (int k = 0; k < 5; ++k) reads.push_back(bench::timed([] { Module1::ReadTasks(); }));
  const double readMs = median(reads);
  const size_t read = TasksModule::Tasks.size();

  std::printf("task_check: %d generated tasks, runs recorded\n", kTasks);
  std::printf(
      "  new minute's scan:    %8.3f ms median (%zu queued over 200 minutes, %d started)"
      "  target %.0f ms: %s\n",
      scanMs, queued, started, kScanTargetMs, verdict(scanMs, kScanTargetMs));
  std::printf("  same-minute call:     %8.3f us mean of %d  target %.0f us: %s\n", sameUs, kCalls,
              kSameMinuteTargetUs, verdict(sameUs, kSameMinuteTargetUs));
  std::printf("  ReadTasks:            %8.1f ms median of 5 (%zu tasks)  target %.0f ms: %s\n",
              readMs, read, kReadTargetMs, verdict(readMs, kReadTargetMs));
  std::printf(
      "  SaveTasks:            %8.1f ms median of 3, every file changed  target %.0f ms: %s\n",
      saveMs, kSaveTargetMs, verdict(saveMs, kSaveTargetMs));
  std::printf("  SaveTasks unchanged:  %8.1f ms median of 3, no file changed\n", sameSaveMs);
  std::printf("    200 plain writes of %lld bytes with fsync: %.1f ms (%.0f %% of the save)\n",
              (long long)fileBytes, syncMs, saveMs > 0 ? 100.0 * syncMs / saveMs : 0.0);

  // The window's save, as the store list starts it, on a quiet and then a loaded machine.
  std::vector<WindowSave> quiet, loaded;
  for (int k = 0; k < kWindowSaves; ++k) quiet.push_back(windowSave(k));
  char label[64];
  std::snprintf(label, sizeof label, "as the machine is (load average %.1f)", loadAverage());
  printWindowSaves(label, quiet);
  double load = 0;
  {
    MachineLoad busy(root.path());
    QThread::sleep(3);
    for (int k = 0; k < kWindowSaves; ++k) loaded.push_back(windowSave(kWindowSaves + k));
    load = loadAverage();
  }
  std::snprintf(label, sizeof label, "loaded by this run (load average %.1f)", load);
  printWindowSaves(label, loaded);
  return 0;
}
