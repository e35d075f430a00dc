/*
 * Gives each test a station in its own temporary folder and puts files there. SetUp points
 * QUILLSTONE_HOME at the folder and TearDown puts the old value back, with the module state reset
 * on both sides. The path helpers build on home(), and writeProgramFile joins programFilePath,
 * programFileText and writeFile. makeDemoStation fills the same folder through a script in a child
 * process.
 */
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/Folders.h"
#include "store/Module1.h"
#include "store/StateReset.h"

void TestStation::SetUp() {
  // A failed assertion returns here, before the variable is changed.
  ASSERT_TRUE(dir_.isValid());
  previousHome_ = qgetenv("QUILLSTONE_HOME");
  qputenv("QUILLSTONE_HOME", dir_.path().toUtf8());
  platform::Folders::forgetKept();
  // Runs last, when the variable already names the temporary folder.
  store::ResetAllState();
}

void TestStation::TearDown() {
  // Runs while the variable still names the test's folder; the previous home comes back only
  // afterwards.
  store::ResetAllState();
  // qgetenv gives an empty array for an unset variable and for an empty one, so both end up unset.
  if (previousHome_.isEmpty())
    qunsetenv("QUILLSTONE_HOME");
  else
    qputenv("QUILLSTONE_HOME", previousHome_);
  platform::Folders::forgetKept();
}

QString TestStation::musicFolder() const { return home() + "/Music/" + Module1::KVFolder; }
QString TestStation::preferencesFolder() const {
  return home() + "/Preferences/" + Module1::KVFolder;
}
QString TestStation::supportFolder() const {
  return home() + "/Application Support/" + Module1::KVFolder;
}
QString TestStation::logsFolder() const { return home() + "/Logs/" + Module1::KVFolder; }

QString TestStation::programFilePath(int number, const QString& name) const {
  // The number is padded to three digits: 7 and News give Schedule/007 - News, while 1234 keeps
  // its four.
  return musicFolder() + QString("/Schedule/%1 - %2").arg(number, 3, 10, QChar('0')).arg(name);
}

bool TestStation::writeProgramFile(int number, const QString& name,
                                   const ProgramFileFields& fields) const {
  return writeFile(programFilePath(number, name), programFileText(fields));
}

// Lines end in LF, but the script's own lines are joined by CR, so the whole script is one LF line
// after Begin Script. Script lines a and b become a, CR, b, LF; an empty script leaves an empty
// last line.
QByteArray TestStation::programFileText(const ProgramFileFields& fields) {
  const QString yesNo = fields.playRotated ? "True" : "False";
  const QStringList lines = {"Quillstone Schedule Segment",
                             fields.masks,
                             QString::number(fields.lengthMins),
                             fields.preferenceSet,
                             "ProgramTo=0",
                             fields.startSlots,
                             QString::number(fields.artistSeparation),
                             "Default",
                             "Always",
                             "Never",
                             "ProgramCopyPath=nopath",
                             "ColorLabel=153,204,226",
                             "30",
                             fields.rotatedPlaylist,
                             "Display=True",
                             "PlayRotatediniTunes=" + yesNo,
                             "Notes=",
                             "PrePostAppleScripts=" + fields.preScript + '\t' + fields.postScript,
                             "AlbumSeparation=0",
                             "SilenceSensorProfile=",
                             "Enabled=True",
                             "Begin Script",
                             fields.script.join('\r')};
  return (lines.join('\n') + '\n').toUtf8();
}

bool TestStation::writeFile(const QString& path, const QByteArray& content) {
  // QFile does not create missing folders, so they are made first.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // A partial write counts as a failure too.
  return file.write(content) == content.size();
}

QByteArray TestStation::readFile(const QString& path) {
  QFile file(path);
  // An unreadable file and an empty one give the same result; a test that must tell them apart has
  // to check separately.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QString TestStation::makeDemoStation() const {
  // pinTestEnvironment() fills this variable when it is empty.
  const QString script = qEnvironmentVariable("QS_SCRIPTS_DIR") + QStringLiteral("/demo-station");
  if (!QFileInfo(script).isFile())
    return QStringLiteral("scripts/demo-station is missing: ") + script;
  QProcess demo;
  demo.start(script, {home()});
  if (!demo.waitForStarted(60000))
    return QStringLiteral("scripts/demo-station could not be started: ") + demo.errorString();
  if (!demo.waitForFinished(900000)) {
    demo.kill();
    // Waits for the killed script to go, so that QProcess is not destroyed while it still runs.
    demo.waitForFinished();
    return QStringLiteral("scripts/demo-station did not end in 15 minutes");
  }
  // The exit code means something only after a normal exit, so a crash is checked for first.
  if (demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0)
    return QStringLiteral("scripts/demo-station failed: ") +
           QString::fromLocal8Bit(demo.readAllStandardError());
  return {};
}
