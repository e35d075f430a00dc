#pragma once

#include <QDir>
#include <QProcess>
#include <QString>

// The demo station's program files, written by the demo script's own tables into a Schedule
// folder as it writes them (its audio and library are not made).
inline bool writeDemoPrograms(const QString& schedule) {
  static const char* const kWriter = R"(
import importlib.machinery, importlib.util, os, sys
loader = importlib.machinery.SourceFileLoader("demo", sys.argv[1])
demo = importlib.util.module_from_spec(importlib.util.spec_from_loader("demo", loader))
loader.exec_module(demo)
name, starts, masks, length = demo.EVENING
programs = demo.PROGRAMS + [(name, starts, masks, length, demo.evening_script())]
for n, (name, starts, masks, length, script) in enumerate(programs, start=1):
    demo.write(os.path.join(sys.argv[2], f"{n:03d} - {name.replace('/', ':')}"),
               demo.program_file(name, starts, masks, length, script))
)";
  QProcess python;
  python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  python.start(
      QStringLiteral("python3"),
      {QStringLiteral("-c"), QString::fromUtf8(kWriter),
       qEnvironmentVariable("QS_SCRIPTS_DIR") + QStringLiteral("/demo-station"), schedule});
  return QDir().mkpath(schedule) && python.waitForFinished(600000) &&
         python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}
