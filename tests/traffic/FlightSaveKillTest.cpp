#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/Folders.h"
#include "store/FileSet.h"
#include "store/SafeFile.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficStation.h"

// A save of the flights killed at each of its renames, removals, syncs and writes in turn:
// after every kill a fresh process loads exactly the old flights or exactly the new ones,
// and no work file of the killed save is read as a flight or left behind.
namespace {

constexpr const char* kRole = "QS_FLIGHT_SAVE_ROLE";
constexpr const char* kHome = "QS_FLIGHT_SAVE_HOME";
constexpr const char* kTestName = "FlightSaveKill.aKillAtAnyStepOfASaveLeavesTheOldOrTheNewFlights";
// The calls a save changes the disk with; each is counted, and killed at, on its own.
const char* const kCalls[] = {"write",     "fsync",  "fdatasync", "rename", "renameat",
                              "renameat2", "unlink", "unlinkat",  "linkat", "mkdir"};
constexpr int kChildMs = 120000;

class FlightSaveKill : public TrafficStation {
 protected:
  static QString traffic(const QString& root) {
    return root + QStringLiteral("/Music/") + Module1::KVFolder + QStringLiteral("/Traffic");
  }

  // The store as a reader gives it: one line per flight, its account and its file text.
  static QStringList storeLines() {
    QStringList lines;
    for (const auto& flight : TrafficModule::Flight)
      lines << flight->Serial + u'\t' + flight->AccountName + u'\t' +
                   QString::fromLatin1(flight->FileText().toPercentEncoding());
    lines.sort();
    return lines;
  }

  static TrafficFlight& flight(const char* serial) {
    return *TrafficModule::Flight.at(
        size_t(TrafficModule::GetFlightIndexFromSerial(QString::fromLatin1(serial))));
  }

  // What the save writes: one flight changed, one moved to another account, one deleted
  // and a new one in a new account.
  static void edit() {
    flight("1.001").category = 5;
    flight("1.002").AccountName = QStringLiteral("Bravo");
    TrafficModule::Flight.erase(TrafficModule::Flight.begin() +
                                TrafficModule::GetFlightIndexFromSerial("1.003"));
    auto added = std::make_shared<TrafficFlight>();
    added->Serial = QStringLiteral("1.004");
    added->AccountName = QStringLiteral("Charlie");
    added->FlightTimes = {"012"};
    TrafficModule::Flight.push_back(added);
  }

  static void useHome() {
    qputenv("QUILLSTONE_HOME", qgetenv(kHome));
    platform::Folders::forgetKept();
  }

  // A system call the tracer sees, telling where the save begins and ends.
  static void mark(const char* where) {
    ::access(QFile::encodeName(QDir::tempPath() + "/qs-flight-save-" + where).constData(), F_OK);
  }

  static void writeOldStation(const QString& root) {
    qputenv("QUILLSTONE_HOME", root.toUtf8());
    platform::Folders::forgetKept();
    const std::pair<const char*, const char*> flights[] = {
        {"1.001", "Acme"}, {"1.002", "Acme"}, {"1.003", "Bravo"}};
    for (const auto& [serial, account] : flights) {
      TrafficFlight f;
      f.Serial = QString::fromLatin1(serial);
      f.AccountName = QString::fromLatin1(account);
      f.FlightInfo = QStringLiteral("notes of ") + f.Serial;
      ASSERT_TRUE(f.SaveSettings());
    }
  }

  static QProcessEnvironment childEnvironment(const char* role, const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRole, role);
    env.insert(kHome, root);
    // The leak check traces the process itself, which a tracer already does.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    // A killed child cannot remove its temporary folder: it is made inside this test's.
    env.insert("TMPDIR", QFileInfo(root).absolutePath() + QStringLiteral("/tmp"));
    return env;
  }

  struct Run {
    bool finished = false;  // ended by itself, not killed
    QString output;
  };

  static Run run(const QStringList& tracer, const char* role, const QString& root) {
    QProcess child;
    child.setProcessEnvironment(childEnvironment(role, root));
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = tracer;
    const QString self = QCoreApplication::applicationFilePath();
    const QString filter = QStringLiteral("--gtest_filter=") + kTestName;
    if (tracer.isEmpty()) {
      child.start(self, {filter});
    } else {
      arguments << QStringLiteral("--") << self << filter;
      child.start(QStringLiteral("strace"), arguments);
    }
    Run result;
    if (!child.waitForFinished(kChildMs)) {
      child.kill();
      child.waitForFinished();
    }
    result.output = QString::fromUtf8(child.readAll());
    result.finished = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return result;
  }

  // The flights a fresh process reads from `root`.
  static QStringList load(const QString& root) {
    const Run loaded = run({}, "load", root);
    EXPECT_TRUE(loaded.finished) << loaded.output.toStdString();
    QStringList lines;
    for (const QString& line : loaded.output.split(u'\n'))
      if (line.startsWith(QLatin1String("flight: "))) lines << line.mid(8);
    return lines;
  }

  // Work files or a journal left anywhere in the Traffic folder.
  static QStringList leftovers(const QString& root) {
    QStringList found;
    QDirIterator it(traffic(root), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString name = QFileInfo(it.next()).fileName();
      if (store::isWorkFileName(QFile::encodeName(name)) || name == store::SaveJournalName())
        found << it.filePath();
    }
    return found;
  }

  static void copyStation(const QString& from, const QString& to) {
    std::filesystem::remove_all(to.toStdString());
    std::filesystem::copy(from.toStdString(), to.toStdString(),
                          std::filesystem::copy_options::recursive);
  }
};

// Counts of each call of the main thread between the two marks, from a tracer's log.
std::map<QString, std::pair<int, int>> countCalls(const QString& log) {
  std::map<QString, std::pair<int, int>> counts;  // call: (before the save, during it)
  static const QRegularExpression call(QStringLiteral("^(\\d+) +(\\w+)\\((.*)$"));
  QString mainPid;
  int phase = 0;
  for (const QString& line : log.split(u'\n')) {
    const QRegularExpressionMatch m = call.match(line);
    if (!m.hasMatch()) continue;
    if (mainPid.isEmpty()) mainPid = m.captured(1);
    if (m.captured(1) != mainPid) continue;
    if (m.captured(2) == QLatin1String("access")) {
      if (m.captured(3).contains(QLatin1String("qs-flight-save-begin"))) phase = 1;
      if (m.captured(3).contains(QLatin1String("qs-flight-save-end"))) phase = 2;
      continue;
    }
    if (phase == 0) ++counts[m.captured(2)].first;
    if (phase == 1) ++counts[m.captured(2)].second;
  }
  return counts;
}

TEST_F(FlightSaveKill, aKillAtAnyStepOfASaveLeavesTheOldOrTheNewFlights) {
  const QByteArray role = qgetenv(kRole);
  if (role == "save") {
    useHome();
    ASSERT_TRUE(Module1::ReadTrafficFiles());
    edit();
    mark("begin");
    Module1::SaveTraffic();
    mark("end");
    return;
  }
  if (role == "load") {
    useHome();
    ASSERT_TRUE(Module1::ReadTrafficFiles());
    for (const QString& line : storeLines()) std::printf("flight: %s\n", qPrintable(line));
    std::fflush(stdout);
    return;
  }

  ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/tmp")));
  const QString station = home() + QStringLiteral("/old");
  writeOldStation(station);
  qputenv(kHome, station.toUtf8());
  useHome();
  ASSERT_TRUE(Module1::ReadTrafficFiles());
  const QStringList oldFlights = storeLines();
  edit();
  const QStringList newFlights = storeLines();
  ASSERT_NE(oldFlights, newFlights);

  // A save seen whole: which calls it makes, and how many of each.
  const QString root = home() + QStringLiteral("/run");
  const QString log = home() + QStringLiteral("/calls.log");
  copyStation(station, root);
  QStringList traced;
  for (const char* c : kCalls) traced << QString::fromLatin1(c);
  const Run whole =
      run({"-f", "-qq", "-o", log, "-e", "trace=access," + traced.join(u',')}, "save", root);
  ASSERT_TRUE(whole.finished) << whole.output.toStdString();
  ASSERT_EQ(load(root), newFlights);
  const std::map<QString, std::pair<int, int>> counts =
      countCalls(QString::fromUtf8(readFile(log)));
  ASSERT_GT(counts.count("rename") + counts.count("renameat") + counts.count("renameat2"), 0u);

  int kills = 0, oldSeen = 0, newSeen = 0;
  for (const auto& [name, count] : counts) {
    for (int k = 1; k <= count.second; ++k) {
      const int at = count.first + k;
      SCOPED_TRACE((name + QStringLiteral(" number %1").arg(at)).toStdString());
      copyStation(station, root);
      const Run killed = run({"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + name, "-e",
                              QStringLiteral("inject=%1:signal=KILL:when=%2").arg(name).arg(at)},
                             "save", root);
      EXPECT_FALSE(killed.finished) << killed.output.toStdString();
      ++kills;
      const QStringList flights = load(root);
      if (flights == oldFlights)
        ++oldSeen;
      else if (flights == newFlights)
        ++newSeen;
      else
        ADD_FAILURE() << "neither the old nor the new flights:\n"
                      << flights.join(u'\n').toStdString();
      EXPECT_EQ(leftovers(root), QStringList());
    }
  }
  EXPECT_GT(kills, 5);
  // Kills before the save's commit leave the old flights, those after it the new ones.
  EXPECT_GT(oldSeen, 0);
  EXPECT_GT(newSeen, 0);
}

}  // namespace
