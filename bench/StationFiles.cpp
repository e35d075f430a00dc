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

QString scriptLine(const QString& command, const QString& minimum, const QString& maximum,
                   const QString& playlist) {
  const QStringList fields = {command, "", minimum, maximum, "", playlist, "",
                              "",      "", "",      "",      "", ""};
  return fields.join('\t') + '\t';
}

void writePrograms(const QString& data, int count, const QStringList& masks,
                   const QStringList& script, const QString& name, std::mt19937& random) {
  for (int n = 1; n <= count; ++n) {
    const int entries = 1 + int(random() % 48);
    QStringList startSlots, entryMasks;
    for (int k = 0; k < entries; ++k) {
      startSlots << QString::number(random() % 48);
      entryMasks << masks[int(random() % masks.size())];
    }
    const int length = 30 * (1 + int(random() % 4));
    const QStringList lines = {"Quillstone Schedule Segment",
                               entryMasks.join('/'),
                               QString::number(length),
                               "Default",
                               "ProgramTo=0",
                               startSlots.join('/'),
                               "8",
                               "Default",
                               "Always",
                               "Never",
                               "ProgramCopyPath=nopath",
                               "ColorLabel=153,204,226",
                               "30",
                               "\tFalse",
                               "Display=True",
                               "PlayRotatediniTunes=False",
                               "Notes=",
                               "PrePostAppleScripts=\t",
                               "AlbumSeparation=0",
                               "SilenceSensorProfile=",
                               "Enabled=True",
                               "Begin Script",
                               script.join('\r')};
    writeFile(data + QString("/Schedule/%1 - ").arg(n, 3, 10, QChar('0')) + name.arg(n),
              (lines.join('\n') + '\n').toUtf8());
  }
}

}  // namespace bench
