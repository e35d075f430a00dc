#include "support/DriveTrackPrep.h"

#include <QCommandLineParser>
#include <QStringList>

#include "app/InstanceLock.h"
#include "app/StartWithoutWindow.h"
#include "store/Module1.h"
#include "trackprep/BackupDisplay.h"
#include "trackprep/Restore.h"
#include "trackprep/Snapshots.h"

namespace drive {

namespace {

const QString kSnapshot = QStringLiteral("snapshot");
const QString kRestore = QStringLiteral("restore");

// The Track Properties Backup page as plain text: the report's lines on standard output;
// counters, progress and the page's state are not shown.
class PrintedBackupDisplay : public SaveRestoreResources::BackupDisplay {
 public:
  QString ChooseSnapshotToSave() override { return {}; }
  QString ChooseSnapshotToRestore() override { return {}; }
  void InterfaceRunning(bool) override {}
  void ShowBackupPage() override {}
  void ClearReport() override {}
  void AppendReport(const QString& line) override { app::printLine(line); }
  void ShowCounts(qint64, qint64) override {}
  void ShowProgress(int) override {}
  void ShowFileName(const QString&) override {}
};

int snapshot(const QString& path) {
  PrintedBackupDisplay display;
  return SaveRestoreResources::SnapshotTrackProperties(
             path, SaveRestoreResources::SnapshotRoadInUse(), display)
             ? 0
             : 1;
}

int restore(const QString& path) {
  PrintedBackupDisplay display;
  return SaveRestoreResources::RestoreTrackProperties(path, display) ? 0 : 1;
}

int usage(const QString& text) {
  app::printLine(text, stderr);
  return 2;
}

}  // namespace

void AddTrackPrepOptions(QCommandLineParser& parser) {
  parser.addOptions({
      {kSnapshot, "Snapshot the library's track properties into FILE.", "FILE"},
      {kRestore, "Restore track properties from the snapshot FILE.", "FILE"},
  });
}

bool WantsTrackPrep(const QCommandLineParser& parser) {
  return parser.isSet(kSnapshot) || parser.isSet(kRestore);
}

qsizetype TrackPrepPositionalArguments(const QCommandLineParser&) { return 0; }

int RunTrackPrep(const QCommandLineParser& parser, const std::function<void()>& startUp) {
  if (parser.isSet(kSnapshot) && parser.isSet(kRestore))
    return usage(QStringLiteral("Give one of --snapshot FILE and --restore FILE."));
  const QString path = parser.value(parser.isSet(kSnapshot) ? kSnapshot : kRestore);
  if (path.isEmpty()) return usage(QStringLiteral("--snapshot and --restore need a FILE."));
  // The application would write the same audio files and show the same page.
  if (app::InstanceLock::heldByAnother()) {
    app::printLine(Module1::KVDisplayName +
                       QStringLiteral(" is running for this station; use its Track Properties "
                                      "Backup page."),
                   stderr);
    return 3;
  }
  startUp();
  return parser.isSet(kSnapshot) ? snapshot(path) : restore(path);
}

}  // namespace drive
