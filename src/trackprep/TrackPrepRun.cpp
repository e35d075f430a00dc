#include "trackprep/TrackPrepRun.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <deque>

#include "log/Logging.h"
#include "store/StateReset.h"
#include "trackprep/ProcessOverlaps.h"

namespace trackprep {
namespace {

struct QueuedJob {
  QString what;
  Job job;
};

struct QueueState {
  std::deque<QueuedJob> waiting;
  bool running = false;
  bool scheduled = false;
  int generation = 0;  // raised by a reset: older queued calls do nothing
};

QueueState& queue() {
  static QueueState q;
  return q;
}

void scheduleNext();

void runNext(int generation) {
  QueueState& q = queue();
  if (generation != q.generation) return;
  q.scheduled = false;
  if (q.running || q.waiting.empty()) return;
  QueuedJob next = std::move(q.waiting.front());
  q.waiting.pop_front();
  q.running = true;
  try {
    next.job();
  } catch (...) {
    q.running = false;
    scheduleNext();
    throw;
  }
  q.running = false;
  scheduleNext();
}

// The next job starts from the event loop, after whatever handler asked for it returned.
void scheduleNext() {
  QueueState& q = queue();
  if (q.scheduled || q.running || q.waiting.empty() || !QCoreApplication::instance()) return;
  q.scheduled = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [generation = q.generation] { runNext(generation); },
      Qt::QueuedConnection);
}

}  // namespace

void QueueJob(const QString& what, Job job) {
  QueueState& q = queue();
  if (q.running)
    Logging::LogIt(QStringLiteral("Track prep: %1 waits for the job in progress").arg(what));
  q.waiting.push_back({what, std::move(job)});
  scheduleNext();
}

bool JobsPending() { return queue().running || !queue().waiting.empty(); }

bool JobRunning() { return queue().running; }

void ResetJobQueue() {
  QueueState& q = queue();
  q.waiting.clear();
  q.running = false;
  q.scheduled = false;
  ++q.generation;
}

}  // namespace trackprep

namespace ProcessOverlaps {

void ProcessiTunesSelection(int mode, const QString& path, bool interactive, JobDone done) {
  trackprep::QueueJob(QStringLiteral("a track-prep run"), [mode, path, interactive, done] {
    RunTrackPrep(mode, path, interactive);
    if (done) done();
  });
}

void RunTrackPrep(int, const QString&, bool) {}

void log(const QString&, const QString&, const QString&, const QString&, const QString&,
         const QString&, const QString&) {}

void DisableInterface(bool) {}
void EnableInterface() {}

void Cancel() { cancelling = true; }

bool Running() { return false; }

void SetRamp(JobDone done) {
  trackprep::QueueJob(QStringLiteral("a set-ramp"), [done] {
    if (done) done();
  });
}

void GetProcessSettingFromiTunes(JobDone done) {
  trackprep::QueueJob(QStringLiteral("a read-back"), [done] {
    if (done) done();
  });
}

std::optional<PresetRunRequest> ParsePresetRunRequest(const QString& parameter) {
  if (parameter.isEmpty()) return std::nullopt;
  const QStringList fields = parameter.split(u':');
  PresetRunRequest request;
  request.preset = fields[0];
  if (fields.size() >= 2) {
    request.playlist = fields[1];
    request.namesPlaylist = true;
  }
  return request;
}

void QueuePresetRun(const QString& parameter, std::function<void(bool)> reply) {
  if (reply) reply(false);
  (void)parameter;
}

void DoTrackPrep(const QString&, const QString&, std::function<void(bool)> done) {
  if (done) done(false);
}

void ResetRunState() { trackprep::ResetJobQueue(); }

}  // namespace ProcessOverlaps

namespace {

[[maybe_unused]] const bool kStateResetRegistered = store::RegisterReset(
    store::ResetRank::Records, "track prep run", &ProcessOverlaps::ResetRunState);

}  // namespace
