#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <climits>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "platform/ScriptRunner.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "store/SafeFile.h"
#include "store/SystemServices.h"
#include "store/TextValues.h"

namespace {

std::atomic<int> nextProfileId{1};

// A profile file is ten short lines; anything larger is not one.
constexpr qint64 kMaxProfileFileBytes = 64 * 1024;
constexpr mode_t kProfileFileMode = 0644;

// Whether the profiles were read this run: a store never read is never saved over.
bool profilesRead = false;

QString dateText(const std::optional<QDateTime>& moment) {
  return moment ? platform::sqlDateTimeText(*moment) : QString();
}

std::optional<QDateTime> storedMoment(const QString& value) {
  const QDateTime moment =
      QDateTime::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!moment.isValid()) return std::nullopt;
  return moment;
}

// Values are stored unescaped, one line each.
QString oneLine(QString value) {
  value.remove(u'\r');
  value.remove(u'\n');
  return value;
}

// Profile files: digits, " - ", a name; not hidden (work files, system leftovers), not a
// backup copy.
bool isProfileFileName(const QString& name) {
  return !name.startsWith(u'.') && !name.endsWith(u'~') &&
         Module1::ParseProgramFileName(name).has_value();
}

int clampedValue(const QString& value, int low, int high, const QString& file, const QString& key) {
  const int read = store::leadingInteger(value);
  const int kept = std::clamp(read, low, high);
  if (kept != read)
    Logging::LogError(QStringLiteral("Silence profile \"%1\": %2=%3 is out of range; %4 is used")
                          .arg(file, key, value)
                          .arg(kept));
  return kept;
}

// The first listed device of that name, letter case ignored.
QByteArray deviceNamed(const QString& name) {
  if (name.isEmpty()) return {};
  for (const auto& device : SilenceSense::audioDevices)
    if (device.name.compare(name, Qt::CaseInsensitive) == 0) return device.id;
  return {};
}

void applyLine(SilenceProfileClass& p, const QString& line, const QString& file) {
  const qsizetype equals = line.indexOf(u'=');
  const QString key = equals < 0 ? line : line.left(equals);
  const QString value = equals < 0 ? QString() : line.mid(equals + 1);
  auto is = [&key](const char* name) {
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
  };
  if (is("Enabled"))
    p.Enabled = store::isTrueText(value);
  else if (is("Alarm"))
    p.Alarm = store::isTrueText(value);
  else if (is("Input")) {
    p.InputName = value;
    p.InputDevice = deviceNamed(value);
  } else if (is("OnError"))
    p.OnError = value;
  else if (is("OnRestore"))
    p.OnRestore = value;
  else if (is("PlaythroughVolume"))
    p.PlaythroughVolume = clampedValue(value, 0, 100, file, key);
  else if (is("ThresholdDB"))
    p.ThresholdDB = clampedValue(value, 0, 600, file, key);
  else if (is("ThresholdDuration"))
    p.ThresholdDuration = clampedValue(value, 0, 17, file, key);
  else if (is("LastSilence"))
    p.LastSilence = storedMoment(value);
  else if (is("LastRestored"))
    p.LastRestored = storedMoment(value);
}

// Reads one profile file; none, with `why`, when it is not a readable regular file.
std::shared_ptr<SilenceProfileClass> readProfileFile(const QString& path, const QString& name,
                                                     QString& why) {
  QFile file(path);
  if (!store::openRegularFile(file, &why)) return nullptr;
  if (file.size() > kMaxProfileFileBytes) {
    why = QStringLiteral("it is larger than %1 bytes").arg(kMaxProfileFileBytes);
    return nullptr;
  }
  const QByteArray bytes = file.read(kMaxProfileFileBytes + 1);
  if (bytes.size() > kMaxProfileFileBytes) {
    why = QStringLiteral("it is larger than %1 bytes").arg(kMaxProfileFileBytes);
    return nullptr;
  }
  auto profile = std::make_shared<SilenceProfileClass>();
  profile->Name = name;
  QString text = QString::fromUtf8(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  for (const QString& line : text.split(u'\n'))
    applyLine(*profile, line, QFileInfo(path).fileName());
  return profile;
}

}  // namespace

SilenceProfileClass::SilenceProfileClass() : id(nextProfileId++) {}

QString SilenceProfileClass::ExecuteScript(bool restore) {
  Alarm = !restore;
  const QString& script = restore ? OnRestore : OnError;
  if (script.isEmpty()) return {};
  const QString label = (restore ? QStringLiteral("Silence Sensor: Restore ")
                                 : QStringLiteral("Silence Sensor: Error ")) +
                        Name;
  const QString path = Module1::FindNamedAppleScript(script, label);
  if (path.isEmpty()) return QStringLiteral("there is no such script in the Scripts folder");
  // The sensor goes on at once; how the script ended reaches the logs when it ends.
  const QString kind = restore ? QStringLiteral("On Restore") : QStringLiteral("On Error");
  auto* run = platform::ScriptRun::script(path, {}, Module1::ScriptTimeoutSecs);
  QObject::connect(
      run, &platform::ScriptRun::finished, [kind, script](const platform::ScriptResult& result) {
        QString line;
        if (!result.started)
          line = kind + QStringLiteral(" script ") + script +
                 QStringLiteral(" could not be run: ") + result.error;
        else if (result.timedOut)
          line = kind + QStringLiteral(" script ") + script +
                 QStringLiteral(" was stopped after %1 seconds").arg(Module1::ScriptTimeoutSecs);
        else if (!result.finished || result.exitCode != 0)
          line = kind + QStringLiteral(" script ") + script +
                 QStringLiteral(" ended with exit code %1").arg(result.exitCode);
        if (!line.isEmpty()) SilenceSense::LogProblem(line);
      });
  run->begin();
  return {};
}

QStringList SilenceProfileClass::fileLines() const {
  QStringList lines;
  lines << QStringLiteral("Enabled=") + store::boolText(Enabled)
        << QStringLiteral("Alarm=") + store::boolText(Alarm)
        << QStringLiteral("Input=") + oneLine(InputName)
        << QStringLiteral("OnError=") + oneLine(OnError)
        << QStringLiteral("OnRestore=") + oneLine(OnRestore)
        << QStringLiteral("PlaythroughVolume=") + QString::number(PlaythroughVolume)
        << QStringLiteral("ThresholdDB=") + QString::number(ThresholdDB)
        << QStringLiteral("ThresholdDuration=") + QString::number(ThresholdDuration);
  if (LastSilence) lines << QStringLiteral("LastSilence=") + dateText(LastSilence);
  if (LastRestored) lines << QStringLiteral("LastRestored=") + dateText(LastRestored);
  return lines;
}

bool SilenceProfileClass::SaveSettings(int index, bool syncFolder) const {
  const QString path =
      Module1::SilenceProfilesFolder() + u'/' + Module1::ProgramFileName(index, Name);
  const QByteArray bytes = (fileLines().join(u'\n') + u'\n').toUtf8();
  // A file already holding these bytes is left as it is.
  if (store::fileHolds(path, bytes, kProfileFileMode)) return true;
  QString error;
  if (!store::writeFileSafely(path, bytes, kProfileFileMode, &error,
                              syncFolder ? store::FolderSync::Now : store::FolderSync::ByCaller)) {
    Logging::LogError(
        QStringLiteral("Silence profile file \"%1\" not written: %2").arg(path, error));
    return false;
  }
  return true;
}

namespace SilenceSense {
void ResetProfilesRead() { profilesRead = false; }
}  // namespace SilenceSense

namespace Module1 {

QString SilenceProfilesFolder() {
  return platform::Folders::data(platform::SpecialFolder::Preferences, KVFolder) +
         QStringLiteral("/Silence Sensor Profiles");
}

bool SaveSilenceSensor() {
  if (!profilesRead) {
    Logging::LogError(QStringLiteral("Silence profiles not saved: they were not read this run"));
    return false;
  }
  const QString folder = SilenceProfilesFolder();
  if (!platform::Folders::ensure(folder)) {
    Logging::LogError(
        QStringLiteral("Silence profile folder \"%1\" could not be made").arg(folder));
    return false;
  }
  bool ok = true;
  QSet<QString> written;
  for (size_t row = 0; row < SilenceSense::Profiles.size(); ++row) {
    const auto& profile = SilenceSense::Profiles[row];
    if (!profile) continue;
    const int number = int(row) + 1;
    written.insert(ProgramFileName(number, profile->Name));
    if (!profile->SaveSettings(number, false)) ok = false;
  }
  // The renames made durable at once, before any old file goes.
  store::syncFolder(folder);
  // A failed write keeps the old files, so nothing is lost until every profile is safe.
  if (!ok) return false;
  const QDir dir(folder);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (!entry.isFile() || entry.isSymLink() || !isProfileFileName(entry.fileName()) ||
        written.contains(entry.fileName()))
      continue;
    if (!QFile::remove(entry.absoluteFilePath())) {
      Logging::LogError(QStringLiteral("Old silence profile file \"%1\" could not be removed")
                            .arg(entry.absoluteFilePath()));
      ok = false;
    }
  }
  return ok;
}

bool ReadSilenceSensor(bool restoreWatched) {
  profilesRead = false;
  SilenceSense::Profiles.clear();
  const QString folder = SilenceProfilesFolder();
  const QFileInfo info(folder);
  if (!platform::Folders::ensure(info.absolutePath())) {
    Logging::LogError(
        QStringLiteral("Silence profile folder \"%1\" cannot be reached").arg(info.absolutePath()));
    return false;
  }
  if (!info.exists() && !info.isSymLink()) {
    profilesRead = true;
    return true;
  }
  if (!info.isDir()) {
    Logging::LogError(
        QStringLiteral("\"%1\" is not a folder; no silence profiles were read").arg(folder));
    return false;
  }
  const QDir dir(folder);
  if (!dir.isReadable()) {
    Logging::LogError(QStringLiteral("Silence profile folder \"%1\" cannot be read").arg(folder));
    return false;
  }
  struct Entry {
    QString fileName;
    ProgramFileTitle title;
  };
  std::vector<Entry> entries;
  const QStringList names =
      dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    if (!isProfileFileName(name)) continue;
    entries.push_back({name, *ParseProgramFileName(name)});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.title.number < b.title.number; });
  profilesRead = true;
  for (const Entry& entry : entries) {
    QString why;
    auto profile = readProfileFile(dir.filePath(entry.fileName), entry.title.name, why);
    if (!profile) {
      Logging::LogError(
          QStringLiteral("Silence profile file \"%1\" not read: %2").arg(entry.fileName, why));
      continue;
    }
    SilenceSense::Profiles.push_back(profile);
    SilenceSense::ShowProfilesChanged();
    if (restoreWatched && profile->Enabled) {
      SilenceSense::Start(profile, QStringLiteral("restore on app launch"));
      SilenceSense::SelectRow(int(SilenceSense::Profiles.size()) - 1);
    }
  }
  return true;
}

}  // namespace Module1
