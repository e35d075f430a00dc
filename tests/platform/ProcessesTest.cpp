#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include "platform/Processes.h"
#include "support/QtPrinters.h"

using platform::Processes;

namespace {

// A copy of `sleep` under a name that nothing else on the machine runs.
QString sleeperNamed(const QTemporaryDir& dir, const QString& name) {
  const QString sleep = QStandardPaths::findExecutable("sleep");
  const QString path = dir.filePath(name);
  if (sleep.isEmpty() || !QFile::copy(sleep, path)) return {};
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
  return path;
}

bool waitForRunning(const QString& name, bool expected) {
  QElapsedTimer clock;
  clock.start();
  while (Processes::isRunning(name) != expected) {
    if (clock.elapsed() > 3000) return false;
    QThread::msleep(20);
  }
  return true;
}

}  // namespace

TEST(Processes, isRunningFindsShortAndLongExecutableNames) {
  QTemporaryDir dir;
  const QString unique = QString::number(::getpid());
  const QString shortName = "qsz" + unique;                      // fits in comm
  const QString longName = "quillstone-sleeper-test-" + unique;  // comm cuts it at 15
  for (const QString& name : {shortName, longName}) {
    const QString path = sleeperNamed(dir, name);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(Processes::isRunning(name)) << name;
    QProcess process;
    process.start(path, {"30"});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_TRUE(waitForRunning(name, true)) << name;
    EXPECT_FALSE(Processes::isRunning(name.left(name.size() - 1))) << name;
    process.kill();
    process.waitForFinished();
    EXPECT_FALSE(Processes::isRunning(name)) << name;
  }
  EXPECT_FALSE(Processes::isRunning("no-such-program-" + unique));
  EXPECT_FALSE(Processes::isRunning(""));
}

TEST(Processes, launchStartsADetachedProgram) {
  QTemporaryDir dir;
  const QString name = "qsl" + QString::number(::getpid());
  const QString path = sleeperNamed(dir, name);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_TRUE(Processes::launch(path, {"2"}));
  EXPECT_TRUE(waitForRunning(name, true));
  EXPECT_FALSE(Processes::launch(dir.filePath("missing"), {}));
}

TEST(Processes, currentProcessSerialHoldsOurPid) {
  const QByteArray serial = Processes::currentProcessSerial();
  ASSERT_EQ(serial.size(), 8);
  EXPECT_EQ(qFromLittleEndian<quint64>(serial.constData()), quint64(::getpid()));
}

TEST(Processes, setFrontProcessRaisesOnlyOurOwnWindow) {
  const QByteArray ours = Processes::currentProcessSerial();
  EXPECT_FALSE(Processes::setFrontProcess(ours));  // no handler yet
  int raised = 0;
  Processes::setFrontHandler([&raised] { ++raised; });
  QByteArray other(8, '\0');
  qToLittleEndian<quint64>(1, other.data());
  EXPECT_FALSE(Processes::setFrontProcess(other));
  EXPECT_TRUE(Processes::setFrontProcess(ours));
  EXPECT_EQ(raised, 1);
  Processes::setFrontHandler({});
}
