#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "engine/djfiles/TextReading.h"
#include "engine/output/AddedLine.h"
#include "engine/output/ItemLine.h"
#include "engine/timing/TrackTiming.h"
#include "log/Logging.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/SafeFile.h"
#include "store/TextValues.h"

namespace {

constexpr qint64 kDaySeconds = 86400;

// A load that cannot go on: its scheduler-log and error-log texts (either may be empty).
struct LoadFailure {
  QString schedulerText;
  QString errorText;
};

// Field n (from 1) of a ","-, ":"- or TAB-separated text; empty beyond the end.
QString fieldOf(const QString& text, QChar separator, int n) {
  return text.section(separator, n - 1, n - 1);
}

// The entry of `name` in the Programs folder: exactly, else the first in name order that
// equals it without regard to case. A name that is not one path component finds nothing.
QString findEntry(const QString& folder, const QString& name) {
  if (name.isEmpty() || PathComponent(name) != name) return {};
  const QString exact = folder + u'/' + name;
  if (QFileInfo::exists(exact)) return exact;
  const QStringList entries = QDir(folder).entryList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& entry : entries) {
    const QString path = folder + u'/' + entry;
    if (entry.compare(name, Qt::CaseInsensitive) == 0 && QFileInfo::exists(path)) return path;
  }
  return {};
}

// Replaces field n of a TAB-separated line, when the line has it.
void setField(QStringList& fields, int n, const QString& value) {
  if (n - 1 < fields.size()) fields[n - 1] = value;
}

// A "T," studio timer moved by `shift` seconds, as the clock time of day it then gives.
QString movedTimer(const QString& timer, qint64 shift) {
  const double h = store::leadingNumber(fieldOf(timer, u',', 2));
  const double m = store::leadingNumber(fieldOf(timer, u',', 3));
  const double s = store::leadingNumber(fieldOf(timer, u',', 4));
  const qint64 seconds = qint64(std::trunc(h * 3600 + m * 60 + s)) + shift;
  const qint64 t = ((seconds % kDaySeconds) + kDaySeconds) % kDaySeconds;
  return QStringLiteral("T,%1,%2,%3").arg(t / 3600).arg(t / 60 % 60).arg(t % 60);
}

// The kind of an item as the builders write it: "1", a flight's serial (digits with the
// locale's separators) or "podcast:" and the episode's channel and guid.
bool isKnownKind(const QString& kind) {
  if (kind.startsWith(u"podcast:")) return true;
  if (kind.isEmpty() || !kind.front().isDigit()) return false;
  return std::none_of(kind.begin(), kind.end(), [](QChar c) { return c.isLetter(); });
}

// A line the load may hand on: an item line of 14 fields whose kind is one the builders
// write and whose interrupt time is a number, or an empty line, which carries no item.
bool isItemLine(const QString& line) {
  static const QRegularExpression number(QStringLiteral("^ *[-+]?[0-9]+(\\.[0-9]*)? *$"));
  if (line.isEmpty()) return true;
  return line.count(u'\t') == 13 && isKnownKind(ItemLine::field(line, 1)) &&
         number.match(ItemLine::field(line, 4)).hasMatch();
}

struct Load {
  FormatSegment& program;
  QString name;        // the entry name as the script gives it
  QString copyFolder;  // where "kvdjp:" names are looked up
  std::optional<qint64> savedStart;
  qint64 newStart = 0;
};

// One saved line made fit for the new build: the interrupt time and a "T," timer moved
// to the new start, a bundle path resolved, and the audio copied into a new bundle.
QString takeOver(Load& load, const QString& line) {
  QStringList fields = line.split(u'\t');
  // Field 4 is moved only when it holds a plain whole number, as the program files write it.
  const QString interrupt = ItemLine::field(line, 4);
  const qint64 i = qint64(std::trunc(store::leadingNumber(interrupt)));
  if (i >= 0 && load.savedStart && interrupt == QString::number(i))
    setField(fields, 4, QString::number(i - *load.savedStart + load.newStart));

  const QString timer = ItemLine::field(line, 12);
  if (timer.startsWith(u"T,", Qt::CaseInsensitive))
    setField(fields, 12, movedTimer(timer, load.newStart - load.savedStart.value_or(0)));

  bool fromBundle = false;
  const QString location = ItemLine::field(line, 2);
  if (location.contains(u"kvdjp:")) {
    fromBundle = true;
    QString copy = location;
    copy.remove(copy.indexOf(u"kvdjp:"), 6);
    const QString path = load.copyFolder + u'/' + copy;
    if (copy.isEmpty() || PathComponent(copy) != copy || !QFileInfo(path).isFile()) {
      const QString message = QStringLiteral("Unable to find bundle copy ") + copy +
                              QStringLiteral(" of program file: ") + load.name +
                              QStringLiteral(", its item is left out");
      LogHook::LogBoth(QStringLiteral("<line>*****") + message, message);
      return {};
    }
    QString resolved = location;
    const qsizetype at = resolved.indexOf(QStringLiteral("kvdjp:") + copy);
    if (at >= 0)
      resolved.replace(at, 6 + copy.size(), engine::fileURL(QFileInfo(path).absoluteFilePath()));
    setField(fields, 2, resolved);
  }
  if (load.program.bundleFiles && fields.size() >= 2)
    fields[1] = load.program.BundleURL(fields[1], fromBundle);
  return fields.join(u'\t');
}

// The whole load; nothing reaches the program until every line is taken.
void load(FormatSegment& program, const QString& name) {
  const QString folder =
      platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder) +
      QStringLiteral("/Programs");
  platform::Folders::ensure(folder);
  const QString entry = findEntry(folder, name);
  if (entry.isEmpty())
    throw LoadFailure{QStringLiteral("Unable To find program file: ") + name,
                      QStringLiteral("Unable to find program file: ") + name};
  const bool bundle = entry.endsWith(u".kvppb", Qt::CaseInsensitive);
  if (!bundle && !entry.endsWith(u".txt", Qt::CaseInsensitive) &&
      !entry.endsWith(u".kvprg", Qt::CaseInsensitive)) {
    const QString message =
        QStringLiteral("Program file \"") + name + QStringLiteral("\" is wrong type");
    throw LoadFailure{message, message};
  }
  const QString path = bundle ? entry + QStringLiteral("/program.kvprg") : entry;
  QFile file(path);
  if (!store::openRegularFile(file))
    throw LoadFailure{QStringLiteral("Unable To open program file: ") + path,
                      QStringLiteral("Unable to open program file: ") + path};

  Load state{program, name, bundle ? entry : folder, std::nullopt,
             qint64(program.currentStarttime) * 1800};
  engine::LineReader reader(file, name, engine::LineReader::LongLines::Skip);
  QString header;
  reader.next(header);
  const double length = store::leadingNumber(fieldOf(header, u':', 2));
  const bool hasHeader = header.left(9).compare(u"Duration:", Qt::CaseInsensitive) == 0;
  if (hasHeader && !fieldOf(header, u':', 3).isEmpty())
    state.savedStart = qint64(std::trunc(store::leadingNumber(fieldOf(header, u':', 3))));
  // No build writes a length below zero: such a file is not one of its program files.
  if (length < 0 || !std::isfinite(length)) {
    const QString message =
        QStringLiteral("Program file \"") + name + QStringLiteral("\" is wrong type");
    throw LoadFailure{message, message};
  }
  if (length == 0)
    throw LoadFailure{QStringLiteral("Program file\"") + name +
                          QStringLiteral("\" time is 0 so load command added nothing"),
                      {}};

  QString taken;
  QString line;
  bool any = false;
  int skipped = 0;
  while (reader.next(line)) {
    any = true;
    if (isItemLine(line))
      taken += takeOver(state, line) + u'\r';
    else
      ++skipped;
  }
  if (reader.failed()) throw std::runtime_error("read failed");
  // A file that ends after its header still gives its final empty line.
  if (!any) taken += takeOver(state, QString()) + u'\r';
  skipped += reader.skippedLines();
  if (skipped > 0) {
    const QString message =
        QStringLiteral("Program file %1: left out %2 line%3 that %4 not item lines")
            .arg(path, QString::number(skipped), skipped == 1 ? QString() : QStringLiteral("s"),
                 skipped == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    Logging::LogIt(message);
    Logging::LogError(message);
  }

  program.outprogram += taken;
  if (hasHeader) program.totaltime += length;
  Logging::LogIt(engine::AddedLine(program, QStringLiteral("Program ") + name));
}

}  // namespace

// Appends a saved program file or bundle from the Programs folder to the build, moved to
// the new start. Every failure is logged and marks the line as failed; the items and the
// length are added together only once the whole file has been read.
void FormatSegment::GetProgram(const QString& programName) {
  try {
    load(*this, programName);
    previouslinefailed = false;
  } catch (const LoadFailure& failure) {
    if (!failure.schedulerText.isEmpty()) Logging::LogIt(failure.schedulerText);
    if (!failure.errorText.isEmpty()) Logging::LogError(failure.errorText);
    previouslinefailed = true;
  } catch (...) {
    const QString message =
        QStringLiteral("An error occurred trying to add program \"") + programName + u'"';
    Logging::LogIt(message);
    Logging::LogError(message);
    previouslinefailed = true;
  }
}
