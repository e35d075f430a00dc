// The flight logs' run lines counted as a whole process, the way the actual-runs look
// counts them and no more: traffic_count_driver FOLDER counts every *.log in FOLDER and
// prints the total. Qt Core only, so that the process is like wc's.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <optional>

#include "traffic/FlightLogs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: traffic_count_driver FOLDER\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  qint64 total = 0;
  const QDir logs(QString::fromLocal8Bit(argv[1]));
  for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
    QFile file(logs.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const std::optional<qint64> lines = TrafficModule::CountRunLines(file);
    if (!lines) return 1;
    total += *lines;
  }
  std::printf("%lld\n", static_cast<long long>(total));
  return 0;
}
