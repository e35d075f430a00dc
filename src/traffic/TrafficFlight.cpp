/*
 * Turns a flight into its key=value file and back, and checks whether an account name can serve as
 * a folder name. SaveSettings takes the path from FilePath and the bytes from FileText and hands
 * both to store::writeFileSafely; ReadFlightFileText parses such text into a fresh flight. The
 * account name is in the path but not in the text, so a parsed flight comes back with AccountName
 * empty. Start and Stop hold day and half hour together, while the file keeps the day and the
 * half-hour index on separate lines.
 */
#include "traffic/TrafficFlight.h"

#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <algorithm>

#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/SafeFile.h"
#include "store/TextValues.h"
#include "traffic/TrafficText.h"

namespace TrafficModule {

int FlightWriteRetryPauseMs = 300;

namespace {
constexpr qsizetype kMaxFolderNameBytes = 255;
}  // namespace

QString AccountFolderName(const QString& accountName) {
  const QString name = PathComponent(accountName);
  return name.isEmpty() ? QStringLiteral("Account") : name;
}

bool IsStartOfAccountName(const QString& name) {
  return name == QLatin1String(".") || name == QLatin1String("..");
}

QString AccountNameRefusal(const QString& name) {
  if (IsStartOfAccountName(name))
    return QStringLiteral("An account cannot be named \"%1\": that names no folder").arg(name);
  if (name.contains(u'/'))
    return QStringLiteral("An account name cannot hold \"/\": the name is its folder's name");
  if (std::any_of(name.begin(), name.end(),
                  [](QChar c) { return c.category() == QChar::Other_Control; }))
    return QStringLiteral(
        "An account name cannot hold a TAB, a line end or another control character");
  // A lone surrogate does not survive the trip through UTF-8, so the name read back from the
  // folder would differ.
  if (QString::fromUtf8(name.toUtf8()) != name)
    return QStringLiteral("An account name cannot hold a broken character");
  // The limit counts UTF-8 bytes, not characters: 128 letters "é" take 256 bytes and are refused.
  if (const qsizetype bytes = name.toUtf8().size(); bytes > kMaxFolderNameBytes)
    return QStringLiteral(
               "An account name is at most %1 bytes long as a folder name; this one "
               "would be %2")
        .arg(kMaxFolderNameBytes)
        .arg(bytes);
  return {};
}

}  // namespace TrafficModule

namespace {

constexpr double kHalfHour = 1800.0;

QString dayText(double moment) {
  return platform::sqlDateText(platform::LocalSeconds::date(moment));
}

// The notes keep their line breaks as "<cr>"; a LF would otherwise start a new line
// of the file and be read as a key.
QString escapedNotes(QString notes) {
  // CR LF goes first; replaced singly, its two characters would give two breaks.
  notes.replace(QLatin1String("\r\n"), QLatin1String("<cr>"));
  notes.replace(QLatin1Char('\r'), QLatin1String("<cr>"));
  notes.replace(QLatin1Char('\n'), QLatin1String("<cr>"));
  return notes;
}

// Full percent-encoding keeps a line end in a path from splitting the file's line. A folder gets a
// closing slash, which audioPath takes off again.
QString audioUrl(const QString& path) {
  QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  if (QFileInfo(path).isDir() && !url.endsWith('/')) url += '/';
  return url;
}

// A file URL, or a plain absolute path, gives the path; anything else no audio.
QString audioPath(const QString& value) {
  // A plain path such as "/Music/a.mp3" has no file scheme, so it fails the URL test and is taken
  // by its leading slash. Closing slashes are cut, but a lone "/" stays.
  const QUrl url(value, QUrl::StrictMode);
  QString path;
  if (url.isValid() && url.isLocalFile())
    path = url.toLocalFile();
  else if (value.startsWith('/'))
    path = value;
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path;
}

// A whole number as the file gives it: its leading number, fraction dropped.
qint64 fileNumber(const QString& value) { return store::leadingInteger(value); }

// A half-hour index outside the day's 48 half hours reads as 0, the field's default, so
// no start or stop can lie beyond its day.
qint64 halfHourIndex(const QString& key, const QString& value, QStringList& notes) {
  // 47 is 23:30, the last half hour of the day; 48 would already be the next day's midnight.
  const qint64 index = fileNumber(value);
  if (index >= 0 && index < 48) return index;
  notes << QStringLiteral("%1=%2 is outside 0 to 47; read as 0").arg(key, value.left(40));
  return 0;
}

std::optional<QDate> fileDate(const QString& value) {
  const QDate day = QDate::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd"));
  if (!day.isValid()) return std::nullopt;
  return day;
}

}  // namespace

QString TrafficFlight::FilePath() const {
  return platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder) +
         QStringLiteral("/Traffic/") + TrafficModule::AccountFolderName(AccountName) + '/' +
         PathComponent(Serial);
}

QByteArray TrafficFlight::FileText() const {
  QString text;
  auto line = [&text](const char* key, const QString& value) {
    text += QLatin1String(key) + '=' + value + '\n';
  };
  line("Serial", Serial);
  // The index is written only beside its date: a flight without a start loses starttimeIndex on
  // saving and reads back with 0.
  if (Start) {
    line("Start", dayText(*Start));
    line("starttimeIndex", QString::number(starttimeIndex));
  }
  if (Stop) {
    line("Stop", dayText(*Stop));
    line("stoptimeIndex", QString::number(stoptimeIndex));
  }
  if (!FlightTimes.isEmpty()) line("FlightTimes", FlightTimes.join(':'));
  if (!AudioFile.isEmpty()) line("AudioFile", audioUrl(AudioFile));
  line("Category", QString::number(category));
  line("Info", escapedNotes(FlightInfo));
  line("folderRotation", QString::number(folderRotation));
  line("MultiplePerSegment", QString::number(MultiplePerSegment));
  return text.toUtf8();
}

// The content is built once before the loop, so each retry writes the same bytes. With 16 attempts
// at 300 ms the pauses add up to 15 times 300 ms, or 4.5 seconds, during which the calling thread
// sleeps.
bool TrafficFlight::SaveSettings(int attempts) const {
  const QString path = FilePath();
  // With no file name the path would end at the account's folder, so this is refused before a
  // folder is made.
  if (PathComponent(Serial).isEmpty()) {
    LogHook::LogError(QStringLiteral("Traffic flight of account \"%1\" has no serial; not saved")
                          .arg(AccountName));
    return false;
  }
  if (!platform::Folders::ensure(QFileInfo(path).absolutePath())) {
    LogHook::LogError(QStringLiteral("Could not create the traffic folder for ") + path);
    return false;
  }
  const QByteArray text = FileText();
  QString error;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    if (store::writeFileSafely(path, text, &error)) return true;
    if (attempt < attempts) QThread::msleep(TrafficModule::FlightWriteRetryPauseMs);
  }
  LogHook::LogError(
      QStringLiteral("Could not write traffic flight file %1 (%2); its last file is kept")
          .arg(path, error));
  return false;
}

// The moment is the day's midnight plus the index in half hours: index 15 adds 27000 seconds,
// 07:30. Clearing the start leaves starttimeIndex as it was.
void TrafficFlight::RecordStart(const QString& startCaption, int startMenuIndex) {
  const std::optional<QDate> day = TrafficModule::ParseDateCaption(startCaption);
  if (!day) {
    Start.reset();
    return;
  }
  starttimeIndex = startMenuIndex;
  Start = platform::LocalSeconds::from(*day) + startMenuIndex * kHalfHour;
}

void TrafficFlight::RecordStop(const QString& stopCaption, int stopMenuIndex) {
  const std::optional<QDate> day = TrafficModule::ParseDateCaption(stopCaption);
  if (!day) {
    Stop.reset();
    return;
  }
  stoptimeIndex = stopMenuIndex;
  Stop = platform::LocalSeconds::from(*day) + stopMenuIndex * kHalfHour;
}

// Keys it does not know are skipped, and a key that comes twice keeps its last value. A bad date
// ends the read at once, returning no flight but the notes gathered so far.
TrafficModule::FlightFileRead TrafficModule::ReadFlightFileText(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

  TrafficFlight flight;
  QStringList notes;
  std::optional<QDate> startDay, stopDay;
  // The half-hour indexes are applied once every line is read, so a file whose keys
  // stand in another order gives the same flight.
  for (const QString& line : text.split('\n')) {
    // Only the first "=" splits, so notes or a URL may hold more of them; a line without one is a
    // key with an empty value.
    const qsizetype equals = line.indexOf('=');
    const QString key = equals < 0 ? line : line.left(equals);
    const QString value = equals < 0 ? QString() : line.mid(equals + 1);
    auto is = [&key](const char* name) {
      return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Serial")) {
      flight.Serial = value;
    } else if (is("Start") || is("Stop")) {
      const std::optional<QDate> day = fileDate(value);
      if (!day)
        return {std::nullopt, QStringLiteral("%1 is no year-month-day date: %2").arg(key, value),
                notes};
      (is("Start") ? startDay : stopDay) = day;
    } else if (is("starttimeIndex")) {
      flight.starttimeIndex = halfHourIndex(key, value, notes);
    } else if (is("stoptimeIndex")) {
      flight.stoptimeIndex = halfHourIndex(key, value, notes);
    } else if (is("FlightTimes")) {
      flight.FlightTimes = value.split(':', Qt::SkipEmptyParts);
    } else if (is("AudioFile")) {
      flight.AudioFile = audioPath(value);
    } else if (is("Category")) {
      flight.category = fileNumber(value);
    } else if (is("Info")) {
      // Breaks come back as CR, whichever kind the notes held when written.
      flight.FlightInfo = QString(value).replace(QLatin1String("<cr>"), QLatin1String("\r"));
    } else if (is("FolderRotation")) {
      // FileText writes this key as folderRotation; matching without regard to case joins the two
      // spellings.
      flight.folderRotation = fileNumber(value);
    } else if (is("MultiplePerSegment")) {
      flight.MultiplePerSegment = fileNumber(value);
    }
  }
  // Without a Start line the flight has no start, even when starttimeIndex was read.
  if (startDay)
    flight.Start = platform::LocalSeconds::from(*startDay) + flight.starttimeIndex * kHalfHour;
  if (stopDay)
    flight.Stop = platform::LocalSeconds::from(*stopDay) + flight.stoptimeIndex * kHalfHour;
  return {std::move(flight), QString(), notes};
}
