#include "traffic/FlightStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/Folders.h"
#include "store/FileSet.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/SafeFile.h"
#include "traffic/CategoryLabels.h"
#include "traffic/FlightColumns.h"
#include "traffic/FlightRuns.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficText.h"
#include "traffic/TrafficViews.h"

namespace {

constexpr qint64 kLastCategory = 20;
const QString kWhat = QStringLiteral("traffic flights");

QString trafficFolder() {
  return platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder) +
         QStringLiteral("/Traffic");
}

void setAside(const QString& path, const QString& why, TrafficModule::SerialsInUse& inUse) {
  TrafficModule::SetAsideFlightFiles.insert(path);
  inUse.addSetAsideFile(path);
  LogHook::LogError(QStringLiteral("Traffic flight file %1 was not read (%2); it is left as it is")
                        .arg(path, why));
}

// One flight file into the store; false when it was set aside.
bool readFlightFile(const QFileInfo& file, const QString& accountName,
                    TrafficModule::SerialsInUse& inUse) {
  const QString path = file.filePath();
  QFile in(path);
  QString why;
  // Only a regular file is opened, so a FIFO in an account folder cannot block the read.
  if (!store::openRegularFile(in, &why)) {
    setAside(path, why, inUse);
    return false;
  }
  TrafficModule::FlightFileRead read = TrafficModule::ReadFlightFileText(in.readAll());
  if (in.error() != QFileDevice::NoError) {
    setAside(path, in.errorString(), inUse);
    return false;
  }
  for (const QString& note : read.notes)
    LogHook::LogError(QStringLiteral("Traffic flight file %1: %2").arg(path, note));
  if (!read.flight) {
    setAside(path, read.error, inUse);
    return false;
  }
  auto flight = std::make_shared<TrafficFlight>(std::move(*read.flight));
  if (flight->Serial.isEmpty()) {
    setAside(path, QStringLiteral("no serial"), inUse);
    return false;
  }
  if (flight->category < 0 || flight->category > kLastCategory) {
    LogHook::LogError(QStringLiteral("Traffic flight %1 had category %2, outside 0 to 20; set to 0")
                          .arg(flight->Serial)
                          .arg(flight->category));
    flight->category = 0;
  }
  const QString unique = TrafficModule::UniqueSerial(flight->Serial, inUse);
  if (unique != flight->Serial) {
    LogHook::LogIt(QStringLiteral("Traffic flight file %1 repeats serial %2; the flight is now %3")
                       .arg(path, flight->Serial, unique));
    flight->Serial = unique;
  }
  flight->AccountName = accountName;
  inUse.addSerial(flight->Serial);
  TrafficModule::Flight.push_back(flight);
  TrafficModule::StoredFlightFiles.insert(path, flight->Serial);
  if (auto* list = TrafficModule::CurrentFlightsListView())
    list->AddRow(TrafficModule::FlightRowCells(*flight));
  return true;
}

// One flight file of a save: its name under the Traffic folder ("account/serial").
struct FlightFile {
  QString serial;
  QString name;
  QByteArray bytes;
};

struct FlightSave {
  std::vector<FlightFile> files;
  QSet<QString> unsaved;  // serials of flights whose new file is not written
};

// Why nothing can be written at `path`: an item that is no file is in its place.
QString whyInTheWay(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return {};
  if (info.isDir()) return QStringLiteral("a folder of that name is in the way");
  if (!info.isFile() && !info.isSymLink())
    return QStringLiteral("an item of that name that is not a file is in the way");
  return {};
}

// The flight's file for the save, or why it cannot be written (logged by the caller).
std::optional<FlightFile> flightFile(const TrafficFlight& flight, const QString& root,
                                     QString* why) {
  const QString path = flight.FilePath();
  if (PathComponent(flight.Serial).isEmpty()) {
    *why = QStringLiteral("Traffic flight of account \"%1\" has no serial; not saved")
               .arg(flight.AccountName);
    return std::nullopt;
  }
  if (TrafficModule::SetAsideFlightFiles.contains(path)) {
    *why = QStringLiteral("Traffic flight %1 not saved: %2 holds another flight's file")
               .arg(flight.Serial, path);
    return std::nullopt;
  }
  if (!platform::Folders::ensure(QFileInfo(path).absolutePath())) {
    *why = QStringLiteral("Could not create the traffic folder for ") + path;
    return std::nullopt;
  }
  if (const QString blocked = whyInTheWay(path); !blocked.isEmpty()) {
    *why = QStringLiteral("Could not write traffic flight file %1 (%2); its last file is kept")
               .arg(path, blocked);
    return std::nullopt;
  }
  return FlightFile{flight.Serial, path.mid(root.size() + 1), flight.FileText()};
}

FlightSave flightsToWrite(const QString& root) {
  FlightSave save;
  QSet<QString> names;
  for (const auto& flight : TrafficModule::Flight) {
    if (!flight) continue;
    QString why;
    std::optional<FlightFile> file = flightFile(*flight, root, &why);
    if (file && names.contains(file->name)) {
      why = QStringLiteral("Traffic flight %1 not saved: %2 holds another flight's file")
                .arg(flight->Serial, flight->FilePath());
      file.reset();
    }
    if (!file) {
      LogHook::LogError(why);
      save.unsaved.insert(flight->Serial);
      continue;
    }
    names.insert(file->name);
    save.files.push_back(std::move(*file));
  }
  return save;
}

std::vector<store::FileSetWrite> writesOf(const FlightSave& save) {
  std::vector<store::FileSetWrite> writes;
  for (const FlightFile& file : save.files) writes.push_back({file.name, file.bytes, {}});
  return writes;
}

// The files the store read or wrote whose flight is gone or lives elsewhere now; a flight
// left unsaved keeps its last file.
QStringList removesOf(const FlightSave& save, const QString& root) {
  QSet<QString> written;
  for (const FlightFile& file : save.files) written.insert(file.name);
  QStringList removes;
  const auto& stored = TrafficModule::StoredFlightFiles;
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
    const QString name = it.key().mid(root.size() + 1);
    if (!written.contains(name) && !save.unsaved.contains(it.value())) removes << name;
  }
  return removes;
}

// The store's files once the save is done; account folders it emptied are removed.
QHash<QString, QString> storedAfter(const FlightSave& save, const QString& root) {
  QHash<QString, QString> kept;
  for (const FlightFile& file : save.files) kept.insert(root + u'/' + file.name, file.serial);
  const auto& stored = TrafficModule::StoredFlightFiles;
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
    if (kept.contains(it.key())) continue;
    if (save.unsaved.contains(it.value()))
      kept.insert(it.key(), it.value());
    else
      QDir().rmdir(QFileInfo(it.key()).absolutePath());  // fails, as it should, while not empty
  }
  return kept;
}

// A save that failed on no flight's file (its journal, a rename or removal): logged. Once
// its journal is committed the new set is the store, finished at the next save or start.
bool saveStopped(const FlightSave& save, const QString& root, const store::FileSetResult& result) {
  const bool committed = QFileInfo::exists(root + u'/' + store::SaveJournalName());
  LogHook::LogError(QStringLiteral("Traffic save in %1 stopped at %2 (%3); %4")
                        .arg(root, result.failedName, result.error,
                             committed ? QStringLiteral("it is finished at the next save or start")
                                       : QStringLiteral("the flights saved last are kept")));
  if (committed) TrafficModule::StoredFlightFiles = storedAfter(save, root);
  return false;
}

}  // namespace

namespace TrafficModule {

namespace {

// The runs its last evaluation counted; empty until one has.
QString runsCell(const TrafficFlight& flight) {
  if (!flight.CountedRuns) return {};
  return RunsCellText(flight.CountedRuns->past, flight.Completed, flight.CountedRuns->future);
}

}  // namespace

QStringList FlightRowCells(const TrafficFlight& flight) {
  // The path's last name, as QFileInfo::fileName gives it, without building a QFileInfo.
  const QString audio = flight.AudioFile.isEmpty()
                            ? QStringLiteral("None")
                            : flight.AudioFile.sliced(flight.AudioFile.lastIndexOf(u'/') + 1);
  QStringList cells(FlightColumn::Count);
  cells[FlightColumn::Account] = flight.AccountName;
  cells[FlightColumn::Start] = ListDateText(flight.Start);
  cells[FlightColumn::Stop] = ListDateText(flight.Stop);
  cells[FlightColumn::Runs] = runsCell(flight);
  cells[FlightColumn::Category] =
      QString::number(flight.category) + '-' + CategoryLabel(flight.category);
  cells[FlightColumn::Audio] = audio;
  cells[FlightColumn::Serial] = flight.Serial;
  return cells;
}

}  // namespace TrafficModule

namespace Module1 {

bool ReadTrafficFiles() {
  const QString root = trafficFolder();
  TrafficModule::TrafficReadFailed = TrafficModule::TrafficSaveRefusalLogged = false;
  if (!platform::Folders::ensure(root)) {
    // It may only be out of reach for now: a later save must not write into it blind.
    TrafficModule::TrafficReadFailed = true;
    LogHook::LogError(QStringLiteral("Could not create the Traffic folder ") + root);
    return false;
  }
  if (!QDir(root).isReadable()) {
    TrafficModule::TrafficReadFailed = true;
    LogHook::LogError(QStringLiteral("Could not read the Traffic folder ") + root);
    return false;
  }
  // A save a kill interrupted is finished first, then the work files of dead saves go.
  store::FinishInterruptedSave(root, kWhat);
  TrafficModule::SerialsInUse inUse;
  // Hidden too: an account whose name begins with "." is a folder of that name.
  const QFileInfoList accounts =
      QDir(root).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& account : accounts) {
    const QString folder = account.filePath();
    store::FinishInterruptedSave(folder, kWhat);
    const QFileInfoList files =
        // System too: a FIFO or a dangling link is listed, refused and logged, not passed over.
        QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files)
      if (!store::IsSaveWorkFile(folder, file.fileName()))
        readFlightFile(file, account.fileName(), inUse);
  }
  return true;
}

bool SaveTraffic() {
  using namespace TrafficModule;
  if (TrafficReadFailed) {
    if (!TrafficSaveRefusalLogged)
      LogHook::LogError(QStringLiteral("Traffic not saved this run: the Traffic folder ") +
                        trafficFolder() +
                        QStringLiteral(" could not be read, so its files are kept as they are"));
    TrafficSaveRefusalLogged = true;
    return false;
  }
  const QString root = trafficFolder();
  if (!platform::Folders::ensure(root)) {
    LogHook::LogError(QStringLiteral("Could not create the Traffic folder ") + root);
    return false;
  }
  FlightSave save = flightsToWrite(root);
  // All flights in one step, so a kill leaves the old flights or the new ones; a flight
  // whose file cannot be written is retried, then left out with its last file kept.
  int attempts = TrafficFlight::kWriteAttempts;
  for (;;) {
    const store::FileSetResult result =
        store::SaveFileSet(root, writesOf(save), removesOf(save, root));
    if (result.ok) break;
    const auto failed =
        std::find_if(save.files.begin(), save.files.end(),
                     [&](const FlightFile& f) { return f.name == result.failedName; });
    if (failed == save.files.end()) return saveStopped(save, root, result);
    if (--attempts > 0) {
      QThread::msleep(FlightWriteRetryPauseMs);
      continue;
    }
    LogHook::LogError(
        QStringLiteral("Could not write traffic flight file %1 (%2); its last file is kept")
            .arg(root + u'/' + failed->name, result.error));
    save.unsaved.insert(failed->serial);
    save.files.erase(failed);
    // The others get one attempt each, so a full disk cannot hold the window for minutes.
    attempts = 1;
  }
  StoredFlightFiles = storedAfter(save, root);
  return save.unsaved.isEmpty();
}

}  // namespace Module1
