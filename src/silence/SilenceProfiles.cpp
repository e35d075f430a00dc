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
#include "store/FileSet.h"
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

// What this run knows of the folder: the profile files it read or wrote (a save removes
// only these), and those it could not read (moved aside, never removed).
struct ProfileFiles {
  QSet<QString> records;
  QStringList refused;
};

ProfileFiles& profileFiles() {
  static ProfileFiles files;
  return files;
}

const QString kUnreadFolder = QStringLiteral("Unread");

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

// A file name of the profile pattern that ends in "~": an editor's backup copy, or a file
// an older version wrote for a name ending in "~".
bool isBackupLike(const QString& name) {
  return !name.startsWith(u'.') && name.endsWith(u'~') &&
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

QByteArray SilenceProfileClass::FileBytes() const {
  return (fileLines().join(u'\n') + u'\n').toUtf8();
}

bool SilenceProfileClass::SaveSettings(int index, bool syncFolder) const {
  const QString fileName = Module1::SilenceProfileFileName(index, Name);
  if (fileName.isEmpty()) {
    Logging::LogError(QStringLiteral("Silence profile \"%1\" not written: %2")
                          .arg(Name, Module1::SilenceProfileNameRefusal(Name)));
    return false;
  }
  const QString path = Module1::SilenceProfilesFolder() + u'/' + fileName;
  const QByteArray bytes = FileBytes();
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
void ResetProfilesRead() {
  profilesRead = false;
  profileFiles() = {};
}
}  // namespace SilenceSense

namespace {

// Moves the files the read could not take into the Unread folder, so that no save
// replaces or removes them; one that cannot be moved stays refused where it is.
void moveRefusedAside(const QString& folder) {
  QStringList& refused = profileFiles().refused;
  refused = store::MoveRefusedAside(folder, refused, kUnreadFolder,
                                    QStringLiteral("Silence profile file"));
}

// The files of the profiles in their rows; none (logged) when one cannot be named or would
// replace a file that could not be read.
std::optional<std::vector<store::FileSetWrite>> profileWrites() {
  std::vector<store::FileSetWrite> writes;
  for (size_t row = 0; row < SilenceSense::Profiles.size(); ++row) {
    const auto& profile = SilenceSense::Profiles[row];
    if (!profile) continue;
    const QString fileName = Module1::SilenceProfileFileName(int(row) + 1, profile->Name);
    QString why;
    if (fileName.isEmpty())
      why = Module1::SilenceProfileNameRefusal(profile->Name);
    else if (profileFiles().refused.contains(fileName))
      why = QStringLiteral("\"%1\", a file that could not be read, is in the way").arg(fileName);
    if (!why.isEmpty()) {
      Logging::LogError(QStringLiteral("Silence profiles not saved: profile \"%1\": %2; the "
                                       "profile files are kept as they were")
                            .arg(profile->Name, why));
      return std::nullopt;
    }
    writes.push_back({fileName, profile->FileBytes(), kProfileFileMode});
  }
  return writes;
}

}  // namespace

namespace Module1 {

QString SilenceProfilesFolder() {
  return platform::Folders::data(platform::SpecialFolder::Preferences, KVFolder) +
         QStringLiteral("/Silence Sensor Profiles");
}

QString SilenceProfileFileName(int number, const QString& name) {
  if (!SilenceProfileNameRefusal(name).isEmpty()) return {};
  const QString fileName = ProgramFileName(number, name);
  // Cut to fit: this name would not read back.
  if (!ParseProgramFileName(fileName) || ParseProgramFileName(fileName)->name != name) return {};
  return fileName;
}

QString SilenceProfileNameRefusal(const QString& name) {
  if (name.contains(u'\n') || name.contains(u'\r'))
    return QStringLiteral(
        "a line break cannot be part of it, as a program names its silence "
        "profile on one line");
  const qsizetype bytes = EscapedNameInFile(name).toUtf8().size();
  if (bytes > kMaxSilenceProfileNameBytes)
    return QStringLiteral("it would take %1 bytes of its file name, and %2 fit")
        .arg(bytes)
        .arg(kMaxSilenceProfileNameBytes);
  return {};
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
  moveRefusedAside(folder);
  const std::optional<std::vector<store::FileSetWrite>> writes = profileWrites();
  if (!writes) return false;
  QSet<QString> written;
  for (const store::FileSetWrite& write : *writes) written.insert(write.name);
  // Only files this run read or wrote as profiles go, and only once the new set is whole.
  QStringList stale;
  for (const QString& name : std::as_const(profileFiles().records))
    if (!written.contains(name)) stale << name;
  const store::FileSetResult saved = store::SaveFileSet(folder, *writes, stale);
  if (!saved.ok) {
    Logging::LogError(QStringLiteral("Silence profiles not saved: \"%1\" could not be written in "
                                     "%2: %3; the profile files are kept as they were")
                          .arg(saved.failedName, folder, saved.error));
    profileFiles().records.unite(written);
    return false;
  }
  profileFiles().records = written;
  return true;
}

}  // namespace Module1

namespace {

struct ProfileEntry {
  QString fileName;
  Module1::ProgramFileTitle title;
};

// The profile files of the folder, in their saved order; work files of saves and backup
// copies are passed over (the latter logged, as it may hold a profile of an older version).
std::vector<ProfileEntry> profileEntries(const QDir& dir) {
  std::vector<ProfileEntry> entries;
  const QStringList names =
      dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    if (store::IsSaveWorkFile(dir.path(), name)) continue;
    if (isBackupLike(name))
      Logging::LogError(QStringLiteral("Silence profile file \"%1\" is taken for a backup copy "
                                       "and not read; without its last \"~\" it is read")
                            .arg(dir.filePath(name)));
    if (!isProfileFileName(name)) continue;
    entries.push_back({name, *Module1::ParseProgramFileName(name)});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.title.number < b.title.number; });
  return entries;
}

}  // namespace

namespace Module1 {

bool ReadSilenceSensor(bool restoreWatched) {
  profilesRead = false;
  profileFiles() = {};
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
  store::FinishInterruptedSave(folder, QStringLiteral("silence profiles"));
  const std::vector<ProfileEntry> entries = profileEntries(dir);
  profilesRead = true;
  for (const ProfileEntry& entry : entries) {
    QString why;
    auto profile = readProfileFile(dir.filePath(entry.fileName), entry.title.name, why);
    if (!profile) {
      Logging::LogError(
          QStringLiteral("Silence profile file \"%1\" not read: %2").arg(entry.fileName, why));
      // A folder is left where it is; a file goes aside at the next save, never removed.
      if (!QFileInfo(dir.filePath(entry.fileName)).isDir())
        profileFiles().refused << entry.fileName;
      continue;
    }
    profileFiles().records.insert(entry.fileName);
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
