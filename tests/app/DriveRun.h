#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of qs-drive: its exit code (-1 when it crashed or did not end in a minute) and
// what it wrote.
struct DriveRun {
  int exitCode = -1;
  QString out, err;
};

inline DriveRun drive(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(QS_DRIVE), arguments);
  DriveRun run;
  if (!process.waitForFinished(60000)) return run;
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}
