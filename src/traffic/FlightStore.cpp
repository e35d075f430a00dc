#include "traffic/FlightStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Folders.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "traffic/CategoryLabels.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficText.h"
#include "traffic/TrafficViews.h"

namespace {

constexpr qint64 kLastCategory = 20;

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

// Removes a file the store wrote earlier, and its account folder once that is empty.
bool removeStaleFile(const QString& path) {
  if (!QFile::remove(path) && QFileInfo::exists(path)) {
    LogHook::LogError(QStringLiteral("Could not remove the old traffic flight file ") + path);
    return false;
  }
  QDir().rmdir(QFileInfo(path).absolutePath());  // fails, as it should, while not empty
  return true;
}

}  // namespace

namespace TrafficModule {

QStringList FlightRowCells(const TrafficFlight& flight) {
  // The path's last name, as QFileInfo::fileName gives it, without building a QFileInfo.
  const QString audio = flight.AudioFile.isEmpty()
                            ? QStringLiteral("None")
                            : flight.AudioFile.sliced(flight.AudioFile.lastIndexOf(u'/') + 1);
  return {flight.AccountName,
          ListDateText(flight.Start),
          ListDateText(flight.Stop),
          QString(),
          QString::number(flight.category) + '-' + CategoryLabel(flight.category),
          audio,
          flight.Serial};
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
  TrafficModule::SerialsInUse inUse;
  const QFileInfoList accounts =
      QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& account : accounts) {
    const QFileInfoList files =
        // System too: a FIFO or a dangling link is listed, refused and logged, not passed over.
        QDir(account.filePath())
            .entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) readFlightFile(file, account.fileName(), inUse);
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
  if (!platform::Folders::ensure(trafficFolder())) {
    LogHook::LogError(QStringLiteral("Could not create the Traffic folder ") + trafficFolder());
    return false;
  }
  QHash<QString, QString> written;
  QSet<QString> unsaved;  // serials of flights whose new file could not be written
  bool writeFailed = false;
  for (const auto& flight : Flight) {
    if (!flight) continue;
    const QString path = flight->FilePath();
    if (SetAsideFlightFiles.contains(path) || written.contains(path)) {
      LogHook::LogError(
          QStringLiteral("Traffic flight %1 not saved: %2 holds another flight's file")
              .arg(flight->Serial, path));
      unsaved.insert(flight->Serial);
      continue;
    }
    // Once a flight has failed through all its retries (a full disk, a read-only folder),
    // the others get one attempt each, so the save cannot hold the window for minutes.
    if (flight->SaveSettings(writeFailed ? 1 : TrafficFlight::kWriteAttempts)) {
      written.insert(path, flight->Serial);
    } else {
      unsaved.insert(flight->Serial);
      writeFailed = true;
    }
  }
  // Stale files go last, so a failure above never leaves a flight without any file.
  QHash<QString, QString> kept = written;
  for (auto it = StoredFlightFiles.cbegin(); it != StoredFlightFiles.cend(); ++it) {
    if (written.contains(it.key())) continue;
    if (unsaved.contains(it.value()) || !removeStaleFile(it.key()))
      kept.insert(it.key(), it.value());
  }
  StoredFlightFiles = kept;
  return unsaved.isEmpty();
}

}  // namespace Module1
