#include "traffic/ActualRuns.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "store/LogHook.h"
#include "store/SafeFile.h"
#include "store/ScopedFlag.h"
#include "store/StateReset.h"
#include "traffic/FlightLogs.h"
#include "traffic/FlightRuns.h"
#include "traffic/TrafficModule.h"

namespace TrafficModule {

namespace {

// What tells a log's versions apart without reading it.
struct LogStamp {
  qint64 modifiedNs = 0;
  qint64 size = 0;
  quint64 inode = 0;
  bool regular = false;
  bool operator==(const LogStamp&) const = default;
};

// The stamps of the logs as last counted, and of the logs whose failure was logged.
QHash<QString, LogStamp> countedLogs;
QHash<QString, LogStamp> failureLogged;
bool looking = false;

void resetActualRuns() {
  countedLogs.clear();
  failureLogged.clear();
  looking = false;
}

std::optional<LogStamp> stampOf(const QString& path, bool followLinks = true) {
  struct stat info {};
  const QByteArray name = QFile::encodeName(path);
  if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
    return std::nullopt;
  return LogStamp{static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                  static_cast<qint64>(info.st_size), static_cast<quint64>(info.st_ino),
                  S_ISREG(info.st_mode)};
}

// The log folder's names, each found by its own name and, lacking that, case ignored.
class LogNames {
 public:
  explicit LogNames(const QString& folder) : folder_(folder) {
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
      exact_.insert(name);
      if (!folded_.contains(name.toCaseFolded())) folded_.insert(name.toCaseFolded(), name);
    }
  }
  // The path of the flight's log as the folder holds it; empty when it holds none.
  QString pathOf(const QString& serial) const {
    const QString path = FlightLogPath(serial);
    if (path.isEmpty()) return {};
    const QString name = path.mid(folder_.size() + 1);
    if (exact_.contains(name)) return path;
    const QString found = folded_.value(name.toCaseFolded());
    return found.isEmpty() ? QString() : folder_ + '/' + found;
  }

 private:
  QString folder_;
  QSet<QString> exact_;
  QHash<QString, QString> folded_;
};

void logFailureOnce(const QString& path, const LogStamp& stamp, const QString& why) {
  const auto logged = failureLogged.constFind(path);
  if (logged != failureLogged.constEnd() && *logged == stamp) return;
  failureLogged.insert(path, stamp);
  LogHook::LogError(
      QStringLiteral("Flight log %1 was not counted (%2); its count is kept").arg(path, why));
}

// The log's count when it must be read and could be; nullopt keeps the flight's count.
std::optional<qint64> countOf(const QString& path, bool force, RunsLook& look) {
  if (path.isEmpty()) return 0;
  const std::optional<LogStamp> stamp = stampOf(path);
  if (!stamp) {
    // A link to nothing, or a log removed since the folder was listed.
    countedLogs.remove(path);
    return 0;
  }
  if (!force && countedLogs.value(path) == *stamp && countedLogs.contains(path))
    return std::nullopt;
  if (!stamp->regular) {
    logFailureOnce(path, *stamp, QStringLiteral("it is no regular file"));
    return std::nullopt;
  }
  QFile file(path);
  QString error;
  if (!store::openRegularFile(file, &error)) {
    logFailureOnce(path, *stamp, error);
    return std::nullopt;
  }
  const std::optional<qint64> lines = CountRunLines(file);
  if (!lines) {
    logFailureOnce(path, *stamp, file.errorString());
    return std::nullopt;
  }
  ++look.logsRead;
  failureLogged.remove(path);
  countedLogs.insert(path, *stamp);
  return lines;
}

}  // namespace

RunsLook AdRan(bool force) {
  RunsLook look;
  if (looking) {
    look.nested = true;
    return look;
  }
  const ScopedFlag underWay(looking);
  if (!EnsureFlightLogFolder()) return look;
  const LogNames names(FlightLogFolder());
  // The flights are held for the whole look: an evaluation lets the event loop run, which
  // may add or remove flights meanwhile.
  const std::vector<std::shared_ptr<TrafficFlight>> flights = Flight;
  for (const auto& flight : flights) {
    if (!flight) continue;
    const std::optional<qint64> count = countOf(names.pathOf(flight->Serial), force, look);
    if (!count || *count == flight->Completed) continue;
    flight->Completed = *count;
    ++look.flightsChanged;
    RefreshAllFlights = false;
    EvalFlightRunsPerFlight(GetFlightIndexFromSerial(flight->Serial));
  }
  return look;
}

QString ResetActualRuns(const QString& serial) {
  if (!EnsureFlightLogFolder())
    return QStringLiteral("The flight log folder %1 could not be made.").arg(FlightLogFolder());
  const QString path = LogNames(FlightLogFolder()).pathOf(serial);
  if (!path.isEmpty()) {
    const std::optional<LogStamp> stamp = stampOf(path, false);
    if (stamp && !stamp->regular) {
      const QString why =
          QStringLiteral("The flight log %1 is no file and was not deleted.").arg(path);
      LogHook::LogError(why);
      return why;
    }
    QFile log(path);
    if (stamp && !log.remove()) {
      const QString why =
          QStringLiteral("The flight log %1 could not be deleted: %2").arg(path, log.errorString());
      LogHook::LogError(why);
      return why;
    }
    countedLogs.remove(path);
    failureLogged.remove(path);
  }
  const int index = GetFlightIndexFromSerial(serial);
  if (index >= 0) Flight[index]->Completed = 0;
  return {};
}

QString RunsCellWithoutActual(const QString& cell) {
  QStringList parts = cell.split('/');
  if (parts.size() < 2) return cell;
  parts[1] = QStringLiteral("0");
  return parts.join('/');
}

}  // namespace TrafficModule

namespace {

[[maybe_unused]] const bool kStateResetRegistered = store::RegisterReset(
    store::ResetRank::Records, "traffic runs", &TrafficModule::resetActualRuns);

}  // namespace
