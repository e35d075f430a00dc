#include "store/ProgramFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <climits>
#include <optional>

#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/SafeFile.h"
#include "store/TextValues.h"
#include "store/Utilities.h"

using platform::LocalSeconds;

namespace {

const QString kHeader = QStringLiteral("Quillstone Schedule Segment");
const QString kBeginScript = QStringLiteral("Begin Script");
constexpr QChar kTab = u'\t';
constexpr QChar kCR = u'\r';
constexpr QChar kLF = u'\n';

// Script phrases as held in memory and as written in the file.
const QString kMemoryArtistOff = QStringLiteral("a then h off");
const QString kFileArtistOff = QStringLiteral("Artist Separation off");
const QString kMemoryUniqueOff = QStringLiteral("a, h, then u off");
const QString kFileUniqueOff = QStringLiteral("Artist off, Unique off");

// A line break inside a single-line value would move every later line of the file.
QString singleLine(QString text) {
  text.remove(kCR);
  text.remove(kLF);
  return text;
}

QString notesForFile(QString notes) {
  notes.replace(QStringLiteral("\r\n"), QStringLiteral("<cr>"));
  notes.replace(kCR, QStringLiteral("<cr>"));
  notes.replace(kLF, QStringLiteral("<cr>"));
  return notes;
}

QString scriptForFile(QString script) {
  script.replace(kMemoryArtistOff, kFileArtistOff, Qt::CaseInsensitive);
  script.replace(kMemoryUniqueOff, kFileUniqueOff, Qt::CaseInsensitive);
  // CR separates the script's lines; a LF would split a line when read back.
  script.remove(kLF);
  return script;
}

QString dateLine(const std::optional<double>& date, const QString& none) {
  if (!date) return none;
  const QTime time = LocalSeconds::time(*date);
  return platform::abbreviatedDateText(LocalSeconds::date(*date)) + kTab +
         QString::number(time.hour() * 60 + time.minute());
}

// The first TAB field as a date, the second as minutes after its midnight. "Always",
// "Never" and dates that do not parse leave the value as it was.
void readDateLine(const QString& line, std::optional<double>& date) {
  const QStringList fields = line.split(kTab);
  const std::optional<QDate> day = platform::parseStoredDate(fields.value(0));
  if (!day) return;
  date = LocalSeconds::from(*day) + store::leadingInteger(fields.value(1)) * 60.0;
}

// The value of a keyed line (all text after the first "="), or none when its key is
// another.
std::optional<QString> keyedValue(const QString& line, const QString& key) {
  const qsizetype equals = line.indexOf(u'=');
  if (equals < 0 || !store::sameIgnoringCase(line.left(equals), key)) return std::nullopt;
  return line.mid(equals + 1);
}

QString copyPathFromFile(const QString& value) {
  if (store::sameIgnoringCase(value, QStringLiteral("nopath"))) return {};
  const QString url = Module1::CleanURLPath(value);
  if (url.isEmpty()) return {};
  return QUrl(url, QUrl::StrictMode).toLocalFile();
}

QString copyPathForFile(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("nopath");
  return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// Lines ended by CR, LF or CR LF.
QStringList splitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != kCR && text[i] != kLF) continue;
    lines << text.mid(start, i - start);
    if (text[i] == kCR && i + 1 < text.size() && text[i + 1] == kLF) ++i;
    start = i + 1;
  }
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

QStringList definitionLines(const FormatSegment& p) {
  const RGBColor& c = p.colorLabel;
  return {
      kHeader,
      singleLine(p.daysoftheweek),
      QString::number(p.Lengthmins),
      singleLine(p.preferenceset),
      QStringLiteral("ProgramTo=") + QString::number(p.ProgramTo),
      singleLine(p.starttime),
      QString::number(p.artistsepmin),
      singleLine(p.DJVoiceFolder),
      dateLine(p.StartDate, QStringLiteral("Always")),
      dateLine(p.StopDate, QStringLiteral("Never")),
      QStringLiteral("ProgramCopyPath=") + copyPathForFile(p.ProgramFileCopy),
      QStringLiteral("ColorLabel=%1,%2,%3").arg(c.red).arg(c.green).arg(c.blue),
      QString::number(p.TitleSepMin),
      singleLine(p.PlayiTunesPlaylist) + kTab + store::boolText(p.GlobalRotated),
      QStringLiteral("Display=") + store::boolText(p.Display),
      QStringLiteral("PlayRotatediniTunes=") + store::boolText(p.PlayRotatediniTunes),
      QStringLiteral("Notes=") + notesForFile(p.Notes),
      QStringLiteral("PrePostAppleScripts=") + singleLine(p.PreScheduleScriptName) + kTab +
          singleLine(p.PostScheduleScriptName),
      QStringLiteral("AlbumSeparation=") + QString::number(p.AlbumSepMin),
      QStringLiteral("SilenceSensorProfile=") + singleLine(p.SilSenProf),
      QStringLiteral("Enabled=") + store::boolText(p.enabled),
      kBeginScript,
      scriptForFile(p.Script),
  };
}

// Stores header line 8 to 21 (position = line number) into the record.
void readHeaderLine(FormatSegment& p, int position, const QString& line) {
  switch (position) {
    case 8:
      p.DJVoiceFolder = store::sameIgnoringCase(line, QStringLiteral("Default")) ? QString() : line;
      break;
    case 9: readDateLine(line, p.StartDate); break;
    case 10: readDateLine(line, p.StopDate); break;
    case 11:
      if (auto v = keyedValue(line, QStringLiteral("ProgramCopyPath")))
        p.ProgramFileCopy = copyPathFromFile(*v);
      break;
    case 12:
      if (auto v = keyedValue(line, QStringLiteral("ColorLabel"))) {
        const QStringList rgb = v->split(u',');
        p.colorLabel = {store::leadingInteger(rgb.value(0)), store::leadingInteger(rgb.value(1)),
                        store::leadingInteger(rgb.value(2))};
      }
      break;
    case 13: p.TitleSepMin = store::leadingInteger(line); break;
    case 14: {
      const QStringList fields = line.split(kTab);
      p.PlayiTunesPlaylist = fields[0];
      if (fields.size() > 1) p.GlobalRotated = store::isTrueText(fields[1]);
      break;
    }
    case 15:
      if (auto v = keyedValue(line, QStringLiteral("Display")))
        p.Display = !store::sameIgnoringCase(*v, QStringLiteral("false"));
      break;
    case 16:
      if (auto v = keyedValue(line, QStringLiteral("PlayRotatediniTunes")))
        p.PlayRotatediniTunes = !store::sameIgnoringCase(*v, QStringLiteral("false"));
      break;
    case 17:
      if (auto v = keyedValue(line, QStringLiteral("Notes")))
        p.Notes = QString(*v).replace(QStringLiteral("<cr>"), QString(kCR), Qt::CaseInsensitive);
      break;
    case 18:
      if (auto v = keyedValue(line, QStringLiteral("PrePostAppleScripts"))) {
        const QStringList names = v->split(kTab);
        p.PreScheduleScriptName = names.value(0);
        p.PostScheduleScriptName = names.value(1);
      }
      break;
    case 19:
      if (auto v = keyedValue(line, QStringLiteral("AlbumSeparation")))
        p.AlbumSepMin = store::leadingInteger(*v);
      break;
    case 20:
      if (auto v = keyedValue(line, QStringLiteral("SilenceSensorProfile"))) p.SilSenProf = *v;
      break;
    case 21:
      if (auto v = keyedValue(line, QStringLiteral("Enabled")))
        p.enabled = !store::sameIgnoringCase(*v, QStringLiteral("False"));
      break;
  }
}

// Reads the script block from lines[at] on. A line with fewer than six fields is kept
// as it is (its missing fields read as empty) and logged.
void readScript(FormatSegment& p, const QStringList& lines, qsizetype at, const QString& path) {
  p.Script.clear();
  for (; at < lines.size(); ++at) {
    QString line = lines[at];
    if (line.isEmpty()) continue;
    QStringList fields = line.split(kTab);
    if (fields.size() < 6) {
      LogHook::LogError(QStringLiteral("Program file \"%1\", line %2: the script line has "
                                       "fewer than six fields; the missing ones read as empty")
                            .arg(path)
                            .arg(at + 1));
    } else if (store::sameIgnoringCase(fields[5], store::kBreakPlaylistName)) {
      fields[2].clear();
      fields[3].clear();
      line = fields.join(kTab);
    }
    p.Script += line + kCR;
  }
  if (p.Script.isEmpty()) return;
  p.Script.chop(1);
  p.Script.replace(kFileArtistOff, kMemoryArtistOff, Qt::CaseInsensitive);
  p.Script.replace(kFileUniqueOff, kMemoryUniqueOff, Qt::CaseInsensitive);
  p.Script.remove(QChar(8));
}

// A program has at most one entry per half-hour slot in its "/"-separated start times and
// day masks; entries beyond that are logged and dropped, so a huge line cannot make every
// later reader of the lists slow.
QString firstSlotEntries(const QString& list, const QString& path, const QString& what) {
  qsizetype cut = -1;
  for (int k = 0; k < Module1::kMaxStartSlots; ++k) {
    cut = list.indexOf(u'/', cut + 1);
    if (cut < 0) return list;
  }
  LogHook::LogError(QStringLiteral("Program file \"%1\": the %2 hold %3 entries; only the first "
                                   "%4 are read")
                        .arg(path, what)
                        .arg(list.count(u'/') + 1)
                        .arg(Module1::kMaxStartSlots));
  return list.left(cut);
}

// Line 3: no length (0) is the default hour, and so is a length below 0, which no
// program can have (logged: the file was edited by hand or damaged).
int lengthFromLine(int length, const QString& path) {
  if (length >= 1) return length;
  if (length < 0)
    LogHook::LogError(QStringLiteral("Program file \"%1\": the length %2 is below 1 minute; the "
                                     "program is read as 60 minutes")
                          .arg(path)
                          .arg(length));
  return 60;
}

// Lines 2 to the end, lines[0] being the header.
void readDefinition(FormatSegment& p, const QStringList& lines, const QString& path) {
  qsizetype at = 1;
  auto next = [&]() { return lines.value(at++); };  // a line beyond the end reads as empty

  p.daysoftheweek = firstSlotEntries(next(), path, QStringLiteral("day masks"))
                        .replace(QChar(u'L'), QChar(u'5'), Qt::CaseInsensitive);
  p.Lengthmins = lengthFromLine(store::leadingInteger(next()), path);
  p.preferenceset = next();
  if (auto v = keyedValue(next(), QStringLiteral("ProgramTo"))) {
    const int to = store::leadingInteger(*v);
    p.ProgramTo = to < 0 || to > 2 ? 0 : to;
  }
  p.starttime = firstSlotEntries(next(), path, QStringLiteral("start times"));
  p.artistsepmin = store::leadingInteger(next());

  // Older files end their header early with "Begin Script"; line 10 always follows 9.
  bool inScript = false;
  for (int position = 8; position <= 21 && !inScript; ++position) {
    const QString line = next();
    if (position != 10 && store::sameIgnoringCase(line, kBeginScript)) {
      if (position == 16 && !p.PlayiTunesPlaylist.isEmpty()) p.PlayRotatediniTunes = true;
      inScript = true;
    } else {
      readHeaderLine(p, position, line);
    }
  }
  while (!inScript && at < lines.size())
    inScript = store::sameIgnoringCase(lines[at++], kBeginScript);
  readScript(p, lines, at, path);
}

// True when the bytes begin with the header line (letter case ignored).
bool beginsWithHeader(QByteArray head) {
  if (head.startsWith("\xEF\xBB\xBF")) head.remove(0, 3);
  qsizetype end = 0;
  while (end < head.size() && head[end] != '\r' && head[end] != '\n') ++end;
  return store::sameIgnoringCase(QString::fromUtf8(head.left(end)), kHeader);
}

struct FileLines {
  Module1::SegmentRead outcome = Module1::SegmentRead::Failed;
  QStringList lines;
  QString reason;
};

// The lines of a program definition file. A folder, a pipe or a file without the header
// is passed over; a file that cannot be opened or read (a dangling link) has failed.
FileLines readFileLines(const QString& filePath) {
  using Module1::SegmentRead;
  const QFileInfo info(filePath);
  if (info.isDir()) return {SegmentRead::PassedOver, {}, QStringLiteral("it is a folder")};
  if (info.exists() && !info.isFile())
    return {SegmentRead::PassedOver, {}, QStringLiteral("it is not a regular file")};
  QFile file(filePath);
  QString why;
  if (!store::openRegularFile(file, &why)) return {SegmentRead::Failed, {}, why};
  if (!beginsWithHeader(file.peek(256)))
    return {SegmentRead::PassedOver, {}, QStringLiteral("it does not begin with the header line")};
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return {SegmentRead::Failed, {}, file.errorString()};
  QString text = QString::fromUtf8(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return {SegmentRead::Read, splitLines(text), {}};
}

void logNotRead(const QString& filePath, const QString& reason) {
  LogHook::LogError(QStringLiteral("Program file \"%1\" not read: %2").arg(filePath, reason));
}

// The character of an escape EscapedNameInFile writes: two upper-case hex digits.
std::optional<QChar> escapedChar(QStringView hex) {
  if (hex.size() != 2) return std::nullopt;
  int code = 0;
  for (const QChar digit : hex) {
    const int value = digit.isDigit()                  ? digit.unicode() - u'0'
                      : digit >= u'A' && digit <= u'F' ? digit.unicode() - u'A' + 10
                                                       : -1;
    if (value < 0) return std::nullopt;
    code = code * 16 + value;
  }
  if (code == '%' || code == ':' || code == '~' || code < 0x20 || code == 0x7f) return QChar(code);
  return std::nullopt;
}

// The name as read back from a file name: other "%" sequences are kept as they stand, as
// older versions wrote them.
QString unescapedName(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const std::optional<QChar> escaped =
        text[i] == u'%' ? escapedChar(QStringView(text).mid(i + 1, 2)) : std::nullopt;
    if (escaped) {
      out += *escaped;
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

QByteArray FormatSegment::FileBytes() const {
  return (definitionLines(*this).join(kLF) + kLF).toUtf8();
}

bool FormatSegment::SaveSettings(int fileNumber) {
  const QString script = scriptForFile(Script);
  const QString dataFolder =
      platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder);
  if (!platform::Folders::ensure(dataFolder)) {
    LogHook::LogError(QStringLiteral("Program \"%1\" not saved: could not create the folder %2")
                          .arg(name, dataFolder));
    return false;
  }
  const QString folder = Module1::ScheduleFolder();
  if (!QFileInfo(folder).isDir()) {
    LogHook::LogError(
        QStringLiteral("Program \"%1\" not saved: there is no folder %2").arg(name, folder));
    return false;
  }
  const QString path = folder + u'/' + Module1::ProgramFileName(fileNumber, name);
  const QByteArray bytes = FileBytes();

  // Written beside the old file and renamed over it, so a failure keeps the old copy.
  QString error;
  if (!store::writeFileSafely(path, bytes, &error)) {
    LogHook::LogError(QStringLiteral("Program file \"%1\" not written: %2").arg(path, error));
    return false;
  }
  return true;
}

namespace Module1 {

QString ScheduleFolder() {
  return platform::Folders::data(platform::SpecialFolder::Music, KVFolder) +
         QStringLiteral("/Schedule");
}

QString EscapedNameInFile(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    const bool lastTilde = c == u'~' && i == name.size() - 1;
    if (c == u'%' || c == u':' || c < 0x20 || c == 0x7f || lastTilde)
      out += u'%' + QString::number(c, 16).toUpper().rightJustified(2, u'0');
    else
      out += QChar(c);
  }
  return out;
}

QString ProgramFileName(int number, const QString& name) {
  return PathComponent(
      QStringLiteral("%1 - ").arg(number, 3, 10, QChar(u'0')) + EscapedNameInFile(name), u':');
}

std::optional<ProgramFileTitle> ParseProgramFileName(const QString& fileName) {
  qsizetype digits = 0;
  while (digits < fileName.size() && fileName[digits] >= u'0' && fileName[digits] <= u'9') ++digits;
  if (digits == 0 || fileName.mid(digits, 3) != QLatin1String(" - ")) return std::nullopt;
  ProgramFileTitle title;
  const long long number = digits > 9 ? LLONG_MAX : fileName.left(digits).toLongLong();
  title.number = number > kMaxProgramNumber ? kMaxProgramNumber + 1 : static_cast<int>(number);
  title.name = unescapedName(fileName.mid(digits + 3).replace(u':', u'/'));
  return title;
}

ProgramFileRead ReadProgramFile(const QString& filePath) {
  ProgramFileRead result;
  const QFileInfo info(filePath);
  result.title = ParseProgramFileName(info.fileName());
  if (!result.title) {
    result.reason = QStringLiteral("its name does not begin with a number and \" - \"");
    return result;
  }
  if (result.title->number < 1) {
    result.reason = QStringLiteral("its number is below 1");
    return result;
  }
  FileLines file = readFileLines(filePath);
  result.outcome = file.outcome;
  result.reason = file.reason;
  if (file.outcome != SegmentRead::Read) return result;
  result.record = std::make_shared<FormatSegment>();
  result.record->name = result.title->name;
  readDefinition(*result.record, file.lines, filePath);
  return result;
}

SegmentRead ReadSegmentFile(int index, const QString& filePath) {
  if (index < 0) {
    const ProgramFileRead read = ReadProgramFile(filePath);
    if (read.outcome == SegmentRead::Failed) logNotRead(filePath, read.reason);
    if (read.outcome != SegmentRead::Read) return read.outcome;
    qsizetype slot = read.title->number - 1;
    const bool taken = slot < qsizetype(FormatSet.size()) && FormatSet[slot];
    if (taken || read.title->number > kMaxProgramNumber) {
      FormatSet.push_back(read.record);
      LogHook::LogError(QStringLiteral("Program file \"%1\": its number is taken or too "
                                       "large; the program is loaded as number %2")
                            .arg(filePath)
                            .arg(FormatSet.size()));
      slot = qsizetype(FormatSet.size()) - 1;
    } else {
      if (slot >= qsizetype(FormatSet.size())) FormatSet.resize(slot + 1);
      FormatSet[slot] = read.record;
    }
    read.record->myIndex = static_cast<int>(slot);
    return SegmentRead::Read;
  }

  const FileLines file = readFileLines(filePath);
  if (file.outcome == SegmentRead::Failed) logNotRead(filePath, file.reason);
  if (file.outcome != SegmentRead::Read) return file.outcome;
  if (index >= qsizetype(FormatSet.size()) || !FormatSet[index]) {
    logNotRead(filePath, QStringLiteral("there is no program %1").arg(index + 1));
    return SegmentRead::Failed;
  }
  FormatSegment& record = *FormatSet[index];
  record.myIndex = index;
  if (auto title = ParseProgramFileName(QFileInfo(filePath).fileName())) record.name = title->name;
  readDefinition(record, file.lines, filePath);
  return SegmentRead::Read;
}

void ReadASegment(int index, const QString& filePath) { ReadSegmentFile(index, filePath); }

}  // namespace Module1
