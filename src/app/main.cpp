#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <csignal>
#include <cstdio>

#include "app/App.h"
#include "app/CommandLineBuild.h"
#include "app/InstanceLock.h"
#include "app/SendEvent.h"
#include "log/Logging.h"
#include "store/FileTypes.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"

namespace {

QString slotTime(int slot) {
  return slot >= 0 && slot < Module1::HourArray.size() ? Module1::HourArray[slot]
                                                       : QStringLiteral("?");
}

// The start times as runs: consecutive slots of one day mask are one entry, "first-last
// (time to time) mask", so a program in every half hour stays one short line.
QString describeStarts(const FormatSegment& program) {
  const QStringList startSlots = program.starttime.split('/', Qt::SkipEmptyParts);
  const QStringList masks = program.daysoftheweek.split('/');
  QStringList runs;
  for (qsizetype k = 0; k < startSlots.size();) {
    const QString mask = masks.value(k);
    const int first = startSlots[k].toInt();
    int last = first;
    for (++k; k < startSlots.size() && startSlots[k].toInt() == last + 1 && masks.value(k) == mask;
         ++k)
      ++last;
    runs << (first == last ? QStringLiteral("%1 (%2) %3").arg(first).arg(slotTime(first), mask)
                           : QStringLiteral("%1-%2 (%3 to %4) %5")
                                 .arg(first)
                                 .arg(last)
                                 .arg(slotTime(first), slotTime(last), mask));
  }
  return runs.isEmpty() ? QStringLiteral("no start times") : runs.join(", ");
}

// One line per program: number, name, length, start slots with their masks, enabled.
QString describeProgram(const FormatSegment& program) {
  return QStringLiteral("%1  %2  %3 min  %4  %5")
      .arg(program.myIndex + 1, 3, 10, QChar('0'))
      .arg(program.name)
      .arg(program.Lengthmins)
      .arg(describeStarts(program))
      .arg(program.enabled ? "enabled" : "disabled");
}

int listPrograms() {
  Module1::ReadFormatSegmentSettings();
  Module1::BuildTimeArrays();
  for (const auto& program : Module1::FormatSet) {
    if (program) std::puts(describeProgram(*program).toUtf8().constData());
  }
  if (Module1::FormatSet.empty()) std::puts("The station has no programs.");
  return 0;
}

// The names of the instance the executable was started as (argv[0], links not resolved).
void applyInstanceNames(const char* argv0) {
  const InstanceNames names = InstanceNamesFor(QFileInfo(QString::fromLocal8Bit(argv0)).fileName());
  Module1::KVDisplayName = names.displayName;
  Module1::KVFolder = names.folder;
  Module1::KVDJName = names.djName;
}

// No arguments: the application with its window; start-up runs from the event loop.
int runWindow(int argc, char** argv) {
  App app(argc, argv);
  Logging::SetVersion(QS_VERSION, QS_BUILD_NUMBER);
  app.Event_Open();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  // Under a file-size limit a write past it fails with EFBIG and takes the failure path
  // of its store; the signal would end the process half-way through a file instead.
  std::signal(SIGXFSZ, SIG_IGN);
  // The file types stand before the application object does.
  FileTypes::Build();
  if (argc <= 1) return runWindow(argc, argv);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("quillstone-scheduler");
  QCoreApplication::setApplicationVersion(QS_VERSION);

  QCommandLineParser parser;
  parser.setApplicationDescription("Plans a radio station's programming for Quillstone DJ.");
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption list("list", "Print the station's programs as read from their files.");
  parser.addOption(list);
  const QCommandLineOption build("build", "Build one program without a window.", "NAME");
  const QCommandLineOption slot(
      "slot", "With --build: the start slot, 0-47 (default: the program's first).", "N");
  const QCommandLineOption toFile(
      "to-file", "With --build: write a program file, or a bundle for a .kvppb name.", "PATH");
  parser.addOptions({build, slot, toFile});
  const QCommandLineOption send(
      "send", "Send an event (rapp, tprp, cssm, Bpgm) to the running application.", "CODE");
  parser.addOption(send);
  parser.addPositionalArgument("ARG", "With --send: the event's parameter.", "[ARG]");
  // Bad arguments end with 2, like every other argument error of the modes.
  if (!parser.parse(app.arguments())) {
    std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
    return 2;
  }
  const qsizetype allowedArguments = parser.isSet(send) ? 1 : 0;
  if (parser.positionalArguments().size() > allowedArguments) {
    std::fprintf(stderr, "Unexpected argument \"%s\" (a name with blanks needs quotes).\n",
                 qPrintable(parser.positionalArguments().value(allowedArguments)));
    return 2;
  }
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) parser.showHelp(0);
  if (parser.isSet(version)) parser.showVersion();

  Logging::SetVersion(QS_VERSION, QS_BUILD_NUMBER);
  applyInstanceNames(argv[0]);
  Logging::Install();
  // A library thread that a mode started is stopped when `app` is destroyed (the
  // library registers that when it makes the thread).
  if (parser.isSet(list)) return listPrograms();
  if (parser.isSet(send))
    app::EndBusClient(app::RunSend(parser.value(send), parser.positionalArguments().value(0)));
  if (parser.isSet(toFile) && parser.value(toFile).isEmpty()) {
    std::fputs("--to-file needs the path of the file to write.\n", stderr);
    return app::kBuildBadArguments;
  }
  if (parser.isSet(build) && app::InstanceLock::heldByAnother()) {
    // The application and a command-line build would share one scheduling database
    // and one hand-off file.
    std::fprintf(stderr,
                 "%s is running for this station; ask it to build with --send Bpgm "
                 "\"%s|N\" (N: the start's position in the program's list).\n",
                 qPrintable(Module1::KVDisplayName), qPrintable(parser.value(build)));
    return app::kBuildBusy;
  }
  if (parser.isSet(build)) {
    return app::RunCommandLineBuild(
        {parser.value(build), parser.value(slot), parser.value(toFile)});
  }
  if (parser.isSet(slot) || parser.isSet(toFile)) {
    std::fputs("--slot and --to-file go with --build NAME.\n", stderr);
    return app::kBuildBadArguments;
  }
  std::fputs("Nothing to do: start without arguments for the window, or see --help.\n", stderr);
  return 2;
}
