// qs-drive: the operations that the window's pages and menus start, run without a
// window for the tests (and anyone checking the work). One sub-command per operation;
// the log goes to standard error, the result to standard output.
//   qs-drive --start-playlist NAME [--slot N]   the editor's playlist test button
//   qs-drive --prune-combos                     the File menu's pruning of old combos
//   qs-drive --build NAME [--slot N] [--to-file PATH] --seed N
//                                               --build with the random choices fixed
//   qs-drive --script NAME                      a program's script as the Script tab lists
//                                               it, and the lines a save would rewrite
//   qs-drive --week [YYYY-MM-DD]                the week view's grid and HTML table of the
//                                               week holding the date (default today)
//   the Traffic page's sub-commands: see support/DriveTraffic.h
//   qs-drive --prep … | --snapshot FILE | --restore FILE
//                                               a track-prep run, a snapshot of track
//                                               properties, a restore (DriveTrackPrep.h)
//   the Podcasts page's sub-commands: see support/DrivePodcasts.h
//   the Tasks page's sub-commands: see support/DriveTasks.h
//   the Intros & Outros page's sub-commands: see support/DriveVoicework.h
//   the Silence Sensor page's sub-commands: see support/DriveSilence.h
//   a store read, changed and saved, or printed: see support/DriveSaves.h
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

#include "DriveTraffic.h"
#include "app/CommandLineBuild.h"
#include "app/StartWithoutWindow.h"
#include "engine/musicapp/PlaylistRotation.h"
#include "engine/selection/RandomSource.h"
#include "engine/voice/VoiceInserts.h"
#include "library/PlaylistList.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "platform/MusicApp.h"
#include "store/FormatSegment.h"
#include "store/LocalizedStrings.h"
#include "store/Module1.h"
#include "store/ScriptText.h"
#include "store/WeekDates.h"
#include "store/WeekGrid.h"
#include "store/WeekTable.h"
#include "support/DrivePodcasts.h"
#include "support/DriveSaves.h"
#include "support/DriveSilence.h"
#include "support/DriveTasks.h"
#include "support/DriveTrackPrep.h"
#include "support/DriveVoicework.h"
#include "traffic/WeekBookings.h"

namespace {

template <typename Busy>
void serveWhile(Busy busy) {
  while (busy()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }
}

std::optional<int> programNamed(const QString& name) {
  const auto& set = Module1::FormatSet;
  for (size_t i = 0; i < set.size(); ++i)
    if (set[i] && set[i]->name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return std::nullopt;
}

// The editor's test button: the selected program's playlist at the selected start slot.
int startPlaylist(const QString& programName, const QString& slotText) {
  const std::optional<int> index = programNamed(programName);
  if (!index) {
    app::printLine(QStringLiteral("No program \"%1\".").arg(programName), stderr);
    return 2;
  }
  FormatSegment& program = *Module1::FormatSet[size_t(*index)];
  const QString text =
      slotText.isEmpty() ? program.starttime.split(u'/', Qt::SkipEmptyParts).value(0) : slotText;
  bool isNumber = false;
  const int slot = text.trimmed().toInt(&isNumber);
  if (!isNumber || slot < 0 || slot > 47) {
    app::printLine(
        QStringLiteral("Slot \"%1\" is out of range: a start slot is 0 to 47.").arg(text), stderr);
    return 2;
  }
  Module1::GetPlayLists(false);
  serveWhile([] { return ThreadsMod::GetPLThreadA && ThreadsMod::GetPLThreadA->busy(); });

  const app::SavePoint savePoint;
  Module1::programnumber = *index;
  program.currentStarttime = slot;
  program.ManualBuild = true;
  const QString name = program.StartiTunesPlaylist(true);
  serveWhile([] { return platform::MusicApp::instance().startInProgress(); });
  savePoint.save();
  app::printLine(name);
  const auto outcome = engine::LastPlaylistStart();
  return outcome && outcome->started ? 0 : 1;
}

// The File menu's command: the combos older than a week go.
int pruneCombos() {
  const app::SavePoint savePoint;
  Logging::LogIt(QStringLiteral("<time>Started pruning Combos folder"));
  Module1::PruneCombosFolder();
  Logging::LogIt(QStringLiteral("<time>Finished pruning Combos folder"));
  savePoint.save();
  return 0;
}

// The Script tab's list of a program's script, one row a line (its number, the ten columns
// and the two tags), and the numbers of the lines that writing the list back would change.
int printScript(const QString& programName) {
  const std::optional<int> index = programNamed(programName);
  if (!index) {
    app::printLine(QStringLiteral("No program \"%1\".").arg(programName), stderr);
    return 2;
  }
  const QString& stored = Module1::FormatSet[size_t(*index)]->Script;
  const std::vector<ScriptRow> rows = ScriptText::toRows(stored, Module1::SpotCategories);
  for (size_t i = 0; i < rows.size(); ++i) {
    QStringList fields{QString::number(i + 1)};
    fields.append(QStringList(rows[i].cells.begin(), rows[i].cells.end()));
    fields << rows[i].studioTimer << rows[i].streamProfile;
    app::printLine(fields.join(u'\t'));
  }
  const QStringList before = stored.split(u'\r');
  const QStringList after = ScriptText::fromRows(rows).split(u'\r');
  QStringList changed;
  for (qsizetype i = 0; i < qMax(before.size(), after.size()); ++i)
    if (before.value(i) != after.value(i)) changed << QString::number(i + 1);
  app::printLine(changed.isEmpty() ? QStringLiteral("unchanged on save")
                                   : QStringLiteral("changes on save: ") + changed.join(u' '));
  return 0;
}

// The week view of the week holding `date`: its label, the grid's 48 rows (time and the
// seven day texts) and its collisions, with the HTML table written as a rebuild writes it.
// Nothing is saved.
int showWeek(const QDate& date) {
  const double weekStart = WeekDates::Current(platform::LocalSeconds::from(date));
  const WeekGrid::Grid grid = WeekGrid::BuildWeekGrid(weekStart, Module1::FormatSet,
                                                      TrafficModule::EvalWeekBookings(weekStart));
  app::printLine(WeekDates::TextsOf(weekStart).label);
  for (int slot = 0; slot < WeekGrid::kSlots; ++slot) {
    QStringList cells{Module1::HourArray.value(slot)};
    for (int day = 1; day < WeekGrid::kColumns; ++day) cells << grid.at(slot, day).text;
    app::printLine(cells.join(u'\t'));
  }
  const QStringList dayNames = LocalizedStrings::dkTimeWeekdays().split(u'\t');
  for (const WeekGrid::ConflictRecord& record : grid.conflicts)
    app::printLine(QStringList{QStringLiteral("conflict"),
                               Module1::FormatSet[std::size_t(record.program)]->name,
                               Module1::HourArray.value(record.slot), dayNames.value(record.day)}
                       .join(u'\t'));
  QString written;
  const QString table = WeekTable::Text(grid, WeekTable::Headings(weekStart), Module1::HourArray);
  if (WeekTable::Write(table, written)) return 0;
  app::printLine(QStringLiteral("Could not write %1.").arg(WeekTable::FilePath()), stderr);
  return 1;
}

// The start-up that every operation but the build (which does its own) begins with.
void startUp() {
  app::StartWithoutWindow();
  QObject::connect(&Logging::OnScreen(), &OnScreenLog::lineAppended,
                   [](const QString& line) { app::printLogLine(line, stderr); });
}

// --week [YYYY-MM-DD]: a date that is no calendar day is refused before anything starts.
int runWeek(const QString& dateText) {
  const QDate date = dateText.isEmpty() ? Logging::Now().date()
                                        : QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid()) {
    app::printLine(QStringLiteral("Bad date \"%1\": give YYYY-MM-DD.").arg(dateText), stderr);
    return 2;
  }
  startUp();
  return showWeek(date);
}

}  // namespace

int main(int argc, char** argv) {
  // As the application: a file-size limit makes a write fail, not the process end.
  std::signal(SIGXFSZ, SIG_IGN);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("qs-drive");
  QCommandLineParser parser;
  const QCommandLineOption startOption("start-playlist", "Start a program's playlist.", "NAME");
  const QCommandLineOption slotOption("slot", "With --start-playlist: the start slot.", "N");
  const QCommandLineOption pruneOption("prune-combos", "Remove combos older than 7 days.");
  const QCommandLineOption buildOption("build", "Build a program as --build does.", "NAME");
  const QCommandLineOption toFileOption("to-file", "With --build: the file to write.", "PATH");
  const QCommandLineOption seedOption("seed", "With --build: the random source's seed.", "N");
  const QCommandLineOption scriptOption("script", "Print a program's script as listed.", "NAME");
  const QCommandLineOption weekOption("week", "Show the week holding [YYYY-MM-DD] (today).");
  parser.addOptions({startOption, slotOption, pruneOption, buildOption, toFileOption, seedOption,
                     scriptOption, weekOption});
  const drive::TrafficOptions traffic;
  parser.addOptions(traffic.all());
  drive::AddTrackPrepOptions(parser);
  drive::AddPodcastOptions(parser);
  drive::AddTaskOptions(parser);
  drive::AddVoiceworkOptions(parser);
  drive::AddSilenceOptions(parser);
  drive::AddStoreOptions(parser);
  // Only --week and --flights take a positional argument, an optional date or text, and
  // --podcast-add its address, besides track prep's files.
  const bool parsed = parser.parse(app.arguments());
  const qsizetype positional = parser.isSet(weekOption) || traffic.takesPositional(parser)
                                   ? 1
                                   : std::max({drive::TrackPrepPositionalArguments(parser),
                                               drive::PodcastPositionalArguments(parser),
                                               drive::VoiceworkPositionalArguments(parser)});
  if (!parsed || parser.positionalArguments().size() > positional) {
    app::printLine(
        parser.errorText().isEmpty() ? QStringLiteral("Unexpected argument.") : parser.errorText(),
        stderr);
    return 2;
  }
  Logging::SetVersion(QStringLiteral("test"), 0);
  Logging::Install();
  if (parser.isSet(buildOption)) {
    bool isNumber = false;
    const quint64 seed = parser.value(seedOption).toULongLong(&isNumber);
    if (!isNumber) {
      app::printLine(QStringLiteral("--build needs --seed N."), stderr);
      return 2;
    }
    engine::SetRandomSource(std::make_unique<engine::SeededRandom>(seed));
    return app::RunCommandLineBuild(
        {parser.value(buildOption), parser.value(slotOption), parser.value(toFileOption)});
  }
  if (parser.isSet(startOption)) {
    startUp();
    return startPlaylist(parser.value(startOption), parser.value(slotOption));
  }
  if (parser.isSet(pruneOption)) {
    startUp();
    return pruneCombos();
  }
  if (parser.isSet(scriptOption)) {
    startUp();
    return printScript(parser.value(scriptOption));
  }
  if (parser.isSet(weekOption)) return runWeek(parser.positionalArguments().value(0));
  if (const std::optional<int> code = drive::RunTraffic(traffic, parser, startUp)) return *code;
  if (drive::WantsTrackPrep(parser)) return drive::RunTrackPrep(parser, startUp);
  if (const std::optional<int> code = drive::RunPodcasts(parser, startUp)) return *code;
  if (const std::optional<int> code = drive::RunTasks(parser, startUp)) return *code;
  if (const std::optional<int> code = drive::RunVoicework(parser, startUp)) return *code;
  if (const std::optional<int> code = drive::RunSilence(parser, startUp)) return *code;
  if (const std::optional<int> code = drive::RunStores(parser)) return *code;
  app::printLine(QStringLiteral("Give one of: --start-playlist NAME [--slot N], --prune-combos, "
                                "--build NAME [--slot N] [--to-file PATH] --seed N, "
                                "--script NAME, --week [YYYY-MM-DD], --prep [FILE...], "
                                "--snapshot FILE, --restore FILE, ") +
                     QLatin1String(drive::kTrafficUsage) + QStringLiteral(", ") +
                     QLatin1String(drive::kPodcastUsage) + QStringLiteral(", ") +
                     QLatin1String(drive::kTaskUsage) + QStringLiteral(", ") +
                     QLatin1String(drive::kVoiceworkUsage) + QStringLiteral(", ") +
                     QLatin1String(drive::kSilenceUsage) + QStringLiteral(", ") +
                     QLatin1String(drive::kStoreUsage),
                 stderr);
  return 2;
}
