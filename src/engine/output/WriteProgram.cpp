#include "engine/output/WriteProgram.h"

#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "engine/builder/BuildWait.h"
#include "log/Logging.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/SafeFile.h"

namespace engine {
namespace {

QStringList& writtenFiles() {
  static QStringList files;
  return files;
}

// A whole number as the digit patterns of the header render it: no digits for zero.
QString headerDigits(qint64 value) { return value == 0 ? QString() : QString::number(value); }

enum class ProgramFileUse { Manual, Copy };

// The path a log line gives for a program file: a bundle's program file is staged in a
// hidden folder and named where the bundle is going.
QString shownPath(const FormatSegment& seg, const QString& path) {
  if (!seg.bundleFiles || seg.bundleTarget.isEmpty() ||
      path != seg.bundlefolder + QStringLiteral("/program.kvprg"))
    return path;
  return seg.bundleTarget + QStringLiteral("/program.kvprg");
}

void writeProgramFile(const FormatSegment& seg, const QString& path, ProgramFileUse use) {
  const QString text =
      ProgramFileHeader(seg.totaltime, seg.currentStarttime) + u'\r' + seg.outprogram + u'\r';
  // Written whole under a temporary name and then renamed, so a failure leaves no cut file.
  if (store::writeFileSafely(path, text.toUtf8())) {
    Logging::LogIt(QStringLiteral("<time>Writing program file: ") + shownPath(seg, path));
    writtenFiles().append(path);
    return;
  }
  Logging::LogIt((use == ProgramFileUse::Manual
                      ? QStringLiteral("<time>Unable to write program file ")
                      : QStringLiteral("<time>Unable To write program file ")) +
                 shownPath(seg, path));
  Logging::LogError(QStringLiteral("Unable to write program file ") + shownPath(seg, path));
}

void handOffFailed(const QString& path) {
  Logging::LogIt(QStringLiteral("<time>Unable To write ") + path +
                 QStringLiteral(" to send To DJ"));
  Logging::LogError(QStringLiteral("Unable To write ") + path + QStringLiteral(" To send To DJ"));
}

// "Schedule Playlist•" is written in full first; one rename then puts it in place of the
// old file, so Quillstone DJ finds either the old list or the new one, never neither.
void handOff(const FormatSegment& seg) {
  if (seg.outprogram.isEmpty()) return;
  const QString folder = platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder);
  if (!platform::Folders::ensure(folder)) {
    handOffFailed(folder);
    return;
  }
  const QString work = folder + QStringLiteral("/Schedule Playlist\u2022");
  const QString target = folder + QStringLiteral("/Schedule Playlist");
  // A leftover goes first, so a link left in its place is replaced, never written through.
  QFile::remove(work);
  QFile file(work);
  const QByteArray bytes = (seg.outprogram + u'\r').toUtf8();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
      file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
    file.close();
    QFile::remove(work);
    handOffFailed(work);
    return;
  }
  file.close();
  const QByteArray from = QFile::encodeName(work);
  const QByteArray to = QFile::encodeName(target);
  if (std::rename(from.constData(), to.constData()) != 0) {
    const int code = errno;
    Logging::LogError(QStringLiteral("Error %1 deleting file Schedule Playlist, trying again in .5 "
                                     "seconds.")
                          .arg(code));
    builder::Pause(500);
    if (std::rename(from.constData(), to.constData()) != 0) {
      handOffFailed(target);
      return;
    }
  }
  writtenFiles().append(target);
  Logging::LogIt(QStringLiteral("<time>Sending to DJ"));
}

}  // namespace

QStringList LastWrittenFiles() { return writtenFiles(); }

QString ProgramFileHeader(double totaltime, int startSlot) {
  return QStringLiteral("Duration:") + headerDigits(std::llround(totaltime)) + u':' +
         headerDigits(qint64(startSlot) * 1800);
}

}  // namespace engine

void FormatSegment::WriteProgram() {
  using namespace engine;
  writtenFiles().clear();
  try {
    if (!programFile.isEmpty()) {
      writeProgramFile(*this, programFile, ProgramFileUse::Manual);
    } else {
      if (ProgramTo == 0 || ProgramTo == 2) handOff(*this);
      if ((ProgramTo == 1 || ProgramTo == 2) && !ProgramFileCopy.isEmpty())
        writeProgramFile(*this, ProgramFileCopy, ProgramFileUse::Copy);
    }
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Writing the program \"") + name + u'"', error);
  }
  programFile.clear();
}
