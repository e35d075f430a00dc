/*
 * Writes the text files of a generated station. writePrograms draws the varying fields of each
 * program, programFileText lays them out in the fixed line order, and writeFile stores the result;
 * scriptLine builds the tab-separated lines that go into a program's script.
 */
#include "StationFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bench {

bool writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(content) == content.size();
}

// Position gives a field its meaning: counted from one, the minimum is third, the maximum fourth
// and the playlist sixth. Empty fields therefore keep their tabs, and a last tab closes the line.
QString scriptLine(const QString& command, const QString& minimum, const QString& maximum,
                   const QString& playlist) {
  const QStringList fields = {command, "", minimum, maximum, "", playlist, "",
                              "",      "", "",      "",      "", ""};
  return fields.join('\t') + '\t';
}

// Masks and start slots pair up by position on separate lines: "SMTWTFS/_MTWTF_" with "4/20" gives
// slot 4 the first mask. Script lines are joined by carriage returns, so the script stays one line
// of the file.
QByteArray programFileText(const ProgramText& program) {
  const QStringList lines = {"Quillstone Schedule Segment",
                             program.masks.join('/'),
                             QString::number(program.lengthMins),
                             program.preferenceSet,
                             "ProgramTo=0",
                             program.startSlots.join('/'),
                             "8",
                             program.voice,
                             program.startDate,
                             program.stopDate,
                             "ProgramCopyPath=nopath",
                             "ColorLabel=153,204,226",
                             "30",
                             "\tFalse",
                             "Display=True",
                             "PlayRotatediniTunes=False",
                             "Notes=" + program.notes,
                             "PrePostAppleScripts=" + program.preScript + '\t',
                             "AlbumSeparation=0",
                             "SilenceSensorProfile=",
                             "Enabled=True",
                             "Begin Script",
                             program.script.join('\r')};
  return (lines.join('\n') + '\n').toUtf8();
}

// The masks list must not be empty, as its size is a divisor. Slots from 0 to 47 are drawn
// independently, so one may occur twice in a program.
void writePrograms(const QString& data, int count, const QStringList& masks,
                   const QStringList& script, const QString& name, std::mt19937& random) {
  for (int n = 1; n <= count; ++n) {
    ProgramText program;
    const int entries = 1 + int(random() % 48);
    for (int k = 0; k < entries; ++k) {
      program.startSlots << QString::number(random() % 48);
      program.masks << masks[int(random() % masks.size())];
    }
    program.lengthMins = 30 * (1 + int(random() % 4));
    program.script = script;
    // The number is padded to three digits: program 7 with the name "Program %1" becomes "007 -
    // Program 7".
    writeFile(data + QString("/Schedule/%1 - ").arg(n, 3, 10, QChar('0')) + name.arg(n),
              programFileText(program));
  }
}

}  // namespace bench
