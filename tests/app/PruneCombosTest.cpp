/*
 * Runs the prune command as a child process on a station whose Combos folder holds files and
 * folders of set ages, then checks the order of its log lines and what is left on disk. Ages are
 * faked through modification times, so everything has to be written before it is aged.
 */
#include <sys/time.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "support/TestStation.h"

// `qs-drive --prune-combos`, the File menu's command without a window.
namespace {

using PruneCombos = TestStation;

// Sets the modification time of a file or folder to `days` days ago.
bool age(const QString& path, int days) {
  const qint64 seconds = QDateTime::currentSecsSinceEpoch() - qint64(days) * 86400;
  // utimes takes the access time first, then the modification time; both get the same value.
  const timeval times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
  return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

}  // namespace

TEST_F(PruneCombos, removesWhatIsOlderThanAWeekAndLogsAroundIt) {
  const QString combos = musicFolder() + "/Combos";
  ASSERT_TRUE(QDir().mkpath(combos + "/Old Empty"));
  ASSERT_TRUE(QDir().mkpath(combos + "/Old Full"));
  for (const QString name : {"Old + Song.aif", "New + Song.aif", "Old Full/Kept.aif"})
    ASSERT_TRUE(writeFile(combos + "/" + name, "FORM"));
  ASSERT_TRUE(age(combos + "/Old + Song.aif", 8));
  ASSERT_TRUE(age(combos + "/New + Song.aif", 1));
  ASSERT_TRUE(age(combos + "/Old Empty", 9));
  // Writing Kept.aif set this folder's modification time to now, so ageing it any earlier would be
  // undone.
  ASSERT_TRUE(age(combos + "/Old Full", 9));

  QProcess drive;
  drive.start(QStringLiteral(QS_DRIVE), {"--prune-combos"});
  ASSERT_TRUE(drive.waitForFinished(60000));
  EXPECT_EQ(drive.exitCode(), 0);
  const QString log = QString::fromUtf8(drive.readAllStandardError());
  // indexOf gives -1 for a missing line, so both checks below are needed to prove start before
  // finish.
  const qsizetype started = log.indexOf("Started pruning Combos folder");
  EXPECT_GE(started, 0) << log.toStdString();
  EXPECT_GT(log.indexOf("Finished pruning Combos folder"), started) << log.toStdString();

  EXPECT_FALSE(QFileInfo::exists(combos + "/Old + Song.aif"));
  EXPECT_FALSE(QFileInfo::exists(combos + "/Old Empty"));
  EXPECT_TRUE(QFileInfo::exists(combos + "/New + Song.aif"));
  // Old Full is as old as Old Empty but still holds a file, so it must stay.
  EXPECT_TRUE(QFileInfo::exists(combos + "/Old Full/Kept.aif"));
}
