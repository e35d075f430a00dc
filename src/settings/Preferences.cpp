#include "settings/Preferences.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "settings/WindowSettings.h"
#include "store/FileSet.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/StateReset.h"
#include "store/TextValues.h"

namespace Preferences {

namespace {

const QString kEquals = QStringLiteral("[equals]");
const QString kTab = QStringLiteral("[tab]");
constexpr int kSpotCategoryCount = 21;

QString folder() {
  return platform::Folders::data(platform::SpecialFolder::Preferences, Module1::KVFolder);
}

// The file that stood at the last read could not be read: it is kept until a read works.
// Keys whose value was out of bounds in this read are logged once each.
// Each key read keeps its value as it stood in the file and what the setting then wrote,
// so that a write of a setting nobody changed puts back the value as read.
struct ReadValue {
  QString asRead;
  QString asWritten;
};

struct FileState {
  bool readFailed = false;
  bool refusalLogged = false;
  QSet<QByteArray> boundedKeys;
  QHash<QByteArray, ReadValue> readValues;
};

FileState& fileState() {
  static FileState s;
  return s;
}

bool trueOnly(const QString& value) { return store::isTrueText(value); }
bool falseOnly(const QString& value) { return value.compare(u"false", Qt::CaseInsensitive) != 0; }

// A field of a ","-separated text, 1-based; missing fields are empty.
QString field(const QString& text, QChar separator, int n) {
  const QStringList fields = text.split(separator);
  return n <= fields.size() ? fields[n - 1] : QString();
}

constexpr int kLoggedValueLength = 40;

// A number of a bounded setting, `scale` file units to one of the setting's. A value out of
// bounds is logged (once per key and read) and replaced by the nearest bound, which is what
// the next write stores.
int boundedNumber(const char* key, const QString& value, int lowest, int highest, int scale = 1) {
  const int number = store::leadingInteger(value) / scale;
  const int kept = std::clamp(number, lowest, highest);
  if (kept != number && !fileState().boundedKeys.contains(key)) {
    fileState().boundedKeys.insert(key);
    Logging::LogError(
        QStringLiteral("Preferences: \"%1=%2\" is out of range (%3 to %4); %5 is used")
            .arg(QLatin1String(key), value.left(kLoggedValueLength))
            .arg(qint64(lowest) * scale)
            .arg(qint64(highest) * scale)
            .arg(qint64(kept) * scale));
  }
  return kept;
}

// A track-preparation slider kept in the file: its key, its setting and the file's scale.
struct SliderKey {
  const char* name;
  TrackPrepSlider slider;
  int WindowSettings::*setting;
  int scale = 1;
};

constexpr SliderKey kThresholdKey{"Overlap Threshold", TrackPrepSlider::Threshold,
                                  &WindowSettings::ThresholdSlider, 10};
constexpr SliderKey kPaddingKey{"Overlap Padding", TrackPrepSlider::AddSeconds,
                                &WindowSettings::AddSecondsSlider};
constexpr SliderKey kStartTrimKey{"Start Threshold", TrackPrepSlider::StartTrim,
                                  &WindowSettings::StartTrimSlider};
constexpr SliderKey kMaxOverlapKey{"Maximum Overlap", TrackPrepSlider::MaxOverlap,
                                   &WindowSettings::MaxOverlapCheckbox};
constexpr SliderKey kFadeTimeKey{"Fade Time", TrackPrepSlider::FadeTime,
                                 &WindowSettings::FadeTimeSlider};

// Sets the slider's position within its range and runs its handler.
void readSlider(const SliderKey& key, const QString& value) {
  const SliderRange range = TrackPrepSliderRange(key.slider);
  const int position = boundedNumber(key.name, value, range.lowest, range.highest, key.scale);
  Window().*key.setting = position;
  if (WindowHooks* hooks = windowHooks()) hooks->TrackPrepSliderSet(key.slider, position);
}

QString writeSlider(const SliderKey& key) {
  return QString::number(Window().*key.setting * key.scale);
}

// The lead time of automatic builds: the preferences window takes up to three digits.
constexpr const char* kLeadMinutesKey = "Schedule Mins Before Start";
constexpr int kLongestLeadMinutes = 999;

void controlsChanged() {
  if (WindowHooks* hooks = windowHooks()) hooks->ControlSettingsChanged();
}

void readForceiTunes(const QString& value) {
  if (trueOnly(value)) {
    Module1::ForceiTunes = true;
    Module1::UseMusicAPI = false;
  } else {
    Module1::ForceiTunes = false;
    if (Module1::CurrentOSMinorVersion < 15) Module1::UseMusicAPI = false;
  }
}

void readWindowBounds(const QString& value) {
  WindowBounds bounds;
  bounds.left = store::leadingInteger(field(value, u',', 1));
  bounds.top = store::leadingInteger(field(value, u',', 2));
  bounds.height = store::leadingInteger(field(value, u',', 3));
  bounds.width = store::leadingInteger(field(value, u',', 4));
  bounds = ClampWindowBounds(bounds, screens());
  Window().Bounds = bounds;
  if (WindowHooks* hooks = windowHooks()) {
    hooks->HideWindow();
    hooks->ApplyWindowBounds(bounds);
  }
}

void readSubscribeToBetas(const QString& value) {
  if (trueOnly(value)) Module1::SubscribeToBetas = true;
  if (UpdaterHooks* updater = updaterHooks()) updater->UsePrereleaseFeed(Module1::SubscribeToBetas);
}

// TAB separates the labels, so a TAB inside a label is written as "[tab]".
void readSpotCategories(const QString& value) {
  QStringList labels = value.split(u'\t');
  for (QString& label : labels) label.replace(kTab, QStringLiteral("\t"), Qt::CaseInsensitive);
  labels[0] = QStringLiteral("Default");
  labels.resize(kSpotCategoryCount);
  Module1::SpotCategories = labels;
}

QString writeSpotCategories() {
  QStringList labels = Module1::SpotCategories;
  labels.resize(kSpotCategoryCount);
  for (QString& label : labels) label.replace(u'\t', kTab);
  return labels.join(u'\t');
}

// The two halves of the path rewrite. Halves without blanks are written in the original
// form, one blank between them; halves that hold blanks are separated by a TAB instead,
// which a half never holds.
void readLibraryPathReplace(const QString& value) {
  const QChar separator = value.contains(u'\t') ? u'\t' : u' ';
  const qsizetype at = value.indexOf(separator);
  Module1::LibraryPathSearch = at < 0 ? value : value.left(at);
  Module1::LibraryPathReplace = at < 0               ? QString()
                                : separator == u'\t' ? value.mid(at + 1)
                                                     : field(value, u' ', 2);
}

QString writeLibraryPathReplace() {
  auto half = [](QString path) { return path.remove(u'\t'); };
  const QString search = half(Module1::LibraryPathSearch);
  const QString replace = half(Module1::LibraryPathReplace);
  const bool blanks = search.contains(u' ') || replace.contains(u' ');
  return search + (blanks ? u'\t' : u' ') + replace;
}

void readLastScheduledText(const QString& value) {
  Module1::LastScheduledText =
      QString(value).replace(kEquals, QStringLiteral("="), Qt::CaseInsensitive);
  Window().NextLastScheduleLabel = Module1::LastScheduledText;
  controlsChanged();
}

struct Key {
  const char* name;
  void (*read)(const QString& value);
  QString (*write)();
};

// The settings in the order they are written. Keys are matched without regard to case.
const std::array<Key, 46> kKeys = {{
    {"ForceiTunes", readForceiTunes, [] { return store::boolText(Module1::ForceiTunes); }},
    {"Left,Top,Height,Width", readWindowBounds,
     [] {
       const WindowBounds b =
           Window().Bounds.value_or(WindowBounds{0, 100, kWindowMinHeight, kWindowMinWidth});
       return QStringLiteral("%1,%2,%3,%4").arg(b.left).arg(b.top).arg(b.height).arg(b.width);
     }},
    {"ProgramColumn",
     [](const QString& v) {
       Window().ProgramListBoxColumnWidths = v + QStringLiteral(",75,4000,0");
       controlsChanged();
     },
     [] { return field(Window().ProgramListBoxColumnWidths, u',', 1); }},
    {"TrafficAccountColumns",
     [](const QString& v) {
       Window().FlightsListBoxColumnWidths = v;
       controlsChanged();
     },
     [] { return Window().FlightsListBoxColumnWidths; }},
    {"Last Update Check", [](const QString& v) { Module1::lastupdatecheck = v; },
     [] { return Module1::lastupdatecheck; }},
    {"SubscribeToBetas", readSubscribeToBetas,
     [] { return store::boolText(Module1::SubscribeToBetas); }},
    {"SpotCategories", readSpotCategories, writeSpotCategories},
    {"MonitorDJ", [](const QString& v) { Module1::MonitorDJ = trueOnly(v); },
     [] { return store::boolText(Module1::MonitorDJ); }},
    {kThresholdKey.name, [](const QString& v) { readSlider(kThresholdKey, v); },
     [] { return writeSlider(kThresholdKey); }},
    {kPaddingKey.name, [](const QString& v) { readSlider(kPaddingKey, v); },
     [] { return writeSlider(kPaddingKey); }},
    {kStartTrimKey.name, [](const QString& v) { readSlider(kStartTrimKey, v); },
     [] { return writeSlider(kStartTrimKey); }},
    {kMaxOverlapKey.name, [](const QString& v) { readSlider(kMaxOverlapKey, v); },
     [] { return writeSlider(kMaxOverlapKey); }},
    {kFadeTimeKey.name, [](const QString& v) { readSlider(kFadeTimeKey, v); },
     [] { return writeSlider(kFadeTimeKey); }},
    {"LastScheduledText", readLastScheduledText,
     [] { return QString(Module1::LastScheduledText).replace(QStringLiteral("="), kEquals); }},
    {"LastScheduledMark", [](const QString& v) { Module1::LastScheduledMark = v; },
     [] { return Module1::LastScheduledMark; }},
    {"CheckForUnscheduled", [](const QString& v) { Module1::CheckForUnscheduled = trueOnly(v); },
     [] { return store::boolText(Module1::CheckForUnscheduled); }},
    {kLeadMinutesKey,
     [](const QString& v) {
       Module1::schBMins = boundedNumber(kLeadMinutesKey, v, 0, kLongestLeadMinutes);
     },
     [] { return QString::number(Module1::schBMins); }},
    {"OpenAudioFilesToGetTimes",
     [](const QString& v) { Module1::OpenAudioFilesToGetTimes = trueOnly(v); },
     [] { return store::boolText(Module1::OpenAudioFilesToGetTimes); }},
    {"LAMEVBRCorrection", [](const QString& v) { Module1::LAMEVBRCorrection = trueOnly(v); },
     [] { return store::boolText(Module1::LAMEVBRCorrection); }},
    {"RunOverbookings", [](const QString& v) { Module1::RunOverbookings = trueOnly(v); },
     [] { return store::boolText(Module1::RunOverbookings); }},
    {"RemoteDJ", [](const QString& v) { Module1::RemoteDJ = trueOnly(v); },
     [] { return store::boolText(Module1::RemoteDJ); }},
    {"iTunesXMLLocation", [](const QString& v) { Module1::iTunesXMLLocation = v; },
     [] { return Module1::iTunesXMLLocation; }},
    {"LibraryPathReplace", readLibraryPathReplace, writeLibraryPathReplace},
    {"AutoRefreshMenus", [](const QString& v) { Module1::AutoRefreshMenus = falseOnly(v); },
     [] { return store::boolText(Module1::AutoRefreshMenus); }},
    {"GetTrackProperties", [](const QString& v) { Module1::GetTrackProperties = falseOnly(v); },
     [] { return store::boolText(Module1::GetTrackProperties); }},
    {"UseComposerSeparation",
     [](const QString& v) { Module1::UseComposerSeparation = falseOnly(v); },
     [] { return store::boolText(Module1::UseComposerSeparation); }},
    {"OnlyShowPlaylistWithRegExMatch",
     [](const QString& v) { Module1::OnlyShowPlaylistWithRegExMatch = v; },
     [] { return Module1::OnlyShowPlaylistWithRegExMatch; }},
    {"FadeiTunes", [](const QString& v) { Module1::FadeiTunes = trueOnly(v); },
     [] { return store::boolText(Module1::FadeiTunes); }},
    {"ShowLogWhenBuilding",
     [](const QString& v) {
       Window().ShowLogBuildingButton = falseOnly(v);
       controlsChanged();
     },
     [] { return store::boolText(Window().ShowLogBuildingButton); }},
    {"RampOnlyToNotYetSet", [](const QString& v) { Module1::RampOnlyToNotYetSet = trueOnly(v); },
     [] { return store::boolText(Module1::RampOnlyToNotYetSet); }},
    {"ComboConnectorRotation",
     [](const QString& v) { Module1::ComboConnectorRotation = store::leadingInteger(v); },
     [] { return QString::number(Module1::ComboConnectorRotation); }},
    {"AudioEditor1", [](const QString& v) { Module1::AudioEditor1 = v; },
     [] { return Module1::AudioEditor1; }},
    // Extra settings of this port follow the 32 settings; older readers skip them.
    {"ScriptTimeoutSecs",
     [](const QString& v) {
       const int seconds = store::leadingInteger(v);
       if (seconds > 0) Module1::ScriptTimeoutSecs = seconds;
     },
     [] { return QString::number(Module1::ScriptTimeoutSecs); }},
    {"DJCommand", [](const QString& v) { Module1::DJCommand = v; },
     [] { return Module1::DJCommand; }},
    {"MusicAppBusName", [](const QString& v) { Module1::MusicAppBusName = v.trimmed(); },
     [] { return Module1::MusicAppBusName; }},
    {"SystemVersion", [](const QString& v) { Module1::SystemVersion = v.trimmed(); },
     [] { return Module1::SystemVersion; }},
    {"UpdateFeedAddress", [](const QString& v) { Module1::UpdateFeedAddress = v.trimmed(); },
     [] { return Module1::UpdateFeedAddress; }},
    {"OnlineTutorialsURL", [](const QString& v) { Module1::OnlineTutorialsURL = v.trimmed(); },
     [] { return Module1::OnlineTutorialsURL; }},
    {"UserForumsURL", [](const QString& v) { Module1::UserForumsURL = v.trimmed(); },
     [] { return Module1::UserForumsURL; }},
    {"ProductSiteURL", [](const QString& v) { Module1::ProductSiteURL = v.trimmed(); },
     [] { return Module1::ProductSiteURL; }},
    {"ScriptEditorCommand", [](const QString& v) { Module1::ScriptEditorCommand = v; },
     [] { return Module1::ScriptEditorCommand; }},
    {"PodcastDirectoryPagePrefix",
     [](const QString& v) { PodcastModule::DirectoryPagePrefix = v.trimmed(); },
     [] { return PodcastModule::DirectoryPagePrefix; }},
    {"TaskUserNameKey", [](const QString& v) { Module1::TaskUserNameKey = v; },
     [] { return Module1::TaskUserNameKey; }},
    {"TaskPasswordKey", [](const QString& v) { Module1::TaskPasswordKey = v; },
     [] { return Module1::TaskPasswordKey; }},
    {"TaskShellTimeoutSecs",
     [](const QString& v) {
       // Only a number counts: 0 is a choice (no time-out), not what a bad value gives.
       const QString text = v.trimmed();
       if (!text.isEmpty() && text.front().isDigit())
         Module1::TaskShellTimeoutSecs = store::leadingInteger(text);
     },
     [] { return QString::number(Module1::TaskShellTimeoutSecs); }},
    {"MakerWebSite", [](const QString& v) { Module1::MakerWebSite = v.trimmed(); },
     [] { return Module1::MakerWebSite; }},
}};

// Applies one line: the key is the text before the first "=", the value all after it.
void applyLine(const QString& line) {
  const qsizetype equals = line.indexOf(u'=');
  const QString key = equals < 0 ? line : line.left(equals);
  const QString value = equals < 0 ? QString() : line.mid(equals + 1);
  for (const Key& known : kKeys) {
    if (key.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0) {
      known.read(value);
      fileState().readValues[known.name].asRead = value;
      return;
    }
  }
}

// Settings whose read puts the value right (the window on the screens, the sliders on
// their steps): they are written as they now stand.
bool putRightOnRead(const char* name) {
  static const QSet<QByteArray> names{"Left,Top,Height,Width", kThresholdKey.name,
                                      kPaddingKey.name,        kStartTrimKey.name,
                                      kMaxOverlapKey.name,     kFadeTimeKey.name};
  return names.contains(name);
}

// What each setting read writes now, before anything changes it. A value read out of its
// bounds is written bounded, as its log line says.
void noteReadValues() {
  QHash<QByteArray, ReadValue>& values = fileState().readValues;
  for (const Key& key : kKeys) {
    if (fileState().boundedKeys.contains(key.name) || putRightOnRead(key.name))
      values.remove(key.name);
    else if (values.contains(key.name))
      values[key.name].asWritten = key.write();
  }
}

// The value a write stores: the one read while the setting still writes what it wrote
// then, so that a save changes only what changed.
QString valueToWrite(const Key& key) {
  const QString value = key.write();
  const auto read = fileState().readValues.constFind(key.name);
  return read != fileState().readValues.cend() && read->asWritten == value ? read->asRead : value;
}

// Splits at LF, taking a CR before it as part of the line end.
QStringList fileLines(const QString& text) {
  QStringList lines = text.split(u'\n');
  for (QString& line : lines)
    if (line.endsWith(u'\r')) line.chop(1);
  return lines;
}

// The preferences file and its folder, as the messages about it name them.
QString fileAndFolder() {
  return FilePath() + QStringLiteral(" (in the folder ") + folder() + QStringLiteral(")");
}

bool readFile() {
  QFile file(FilePath());
  QString error;
  if (!store::openRegularFile(file, &error)) {
    Logging::LogError(QStringLiteral("Preferences could not be opened, defaults kept: ") +
                      fileAndFolder() + QStringLiteral(": ") + error);
    return false;
  }
  const QByteArray content = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    Logging::LogError(QStringLiteral("Preferences could not be read, defaults kept: ") +
                      fileAndFolder() + QStringLiteral(": ") + file.errorString());
    return false;
  }
  for (const QString& line : fileLines(QString::fromUtf8(content))) applyLine(line);
  noteReadValues();
  return true;
}

void complete() {
  if (WindowHooks* hooks = windowHooks()) hooks->RefreshCategoryMenu();
  Module1::WeekViewDate = Module1::GetSunMidnight(Module1::WeekViewDate);
  ShowLeadTimeLabel();
}

}  // namespace

void ShowLeadTimeLabel() {
  Window().SchBLabel = QStringLiteral("Normally auto builds ") +
                       QString::number(Module1::schBMins) +
                       QStringLiteral(" mins before program start time");
  controlsChanged();
}

QString FilePath() { return folder() + QStringLiteral("/Quillstone Scheduler Preferences"); }

void ResetFileState() { fileState() = FileState{}; }

void MarkFileUnread() { fileState().readFailed = true; }

QStringList WrittenKeys() {
  QStringList keys;
  for (const Key& key : kKeys) keys.append(QLatin1String(key.name));
  return keys;
}

}  // namespace Preferences

namespace Module1 {

bool ReadPreferences() {
  using namespace Preferences;
  WeekViewDate = platform::LocalSeconds::now();
  platform::Folders::ensure(folder());
  // Other stores and Quillstone DJ keep their files here too: only the work files of
  // ended saves go, an older version's only beside the preferences file.
  store::FinishInterruptedSave(folder(), QStringLiteral("preferences"),
                               QStringList{QFileInfo(FilePath()).fileName()});
  OpenAudioFilesToGetTimes = true;
  ResetFileState();
  if (!QFile::exists(FilePath())) {
    if (UpdaterHooks* updater = updaterHooks()) updater->SetAutomaticallyChecks(true);
  } else {
    fileState().readFailed = !readFile();
  }
  complete();
  return !fileState().readFailed;
}

bool WritePreferences() {
  using namespace Preferences;
  if (WindowHooks* hooks = windowHooks()) hooks->StoreControlSettings(Window());
  if (fileState().readFailed) {
    if (!fileState().refusalLogged) {
      Logging::LogError(QStringLiteral("Preferences not saved this run: ") + FilePath() +
                        QStringLiteral(" could not be read, so it is kept as it is"));
      fileState().refusalLogged = true;
    }
    return false;
  }
  if (!platform::Folders::ensure(folder())) {
    Logging::LogError(QStringLiteral("Preferences not saved: could not create the folder ") +
                      folder());
    return false;
  }
  QByteArray content;
  for (const Key& key : kKeys) {
    // Every value is one line: a line break would cut it and start another key.
    QString value = valueToWrite(key);
    value.remove(u'\r');
    value.remove(u'\n');
    content += (QString::fromLatin1(key.name) + u'=' + value).toUtf8() + '\n';
  }
  QString error;
  if (store::writeFileSafely(FilePath(), content, &error)) return true;
  Logging::LogError(QStringLiteral("Preferences not saved, the previous file is kept: ") +
                    fileAndFolder() + QStringLiteral(": ") + error);
  return false;
}

}  // namespace Module1

namespace {

[[maybe_unused]] const bool kStateResetRegistered = store::RegisterReset(
    store::ResetRank::Settings, "preferences file", &Preferences::ResetFileState);

}  // namespace
