/*
 * Checks that readLockOwner reads the owner from a lock written by QLockFile or by hand, and that
 * lockFileObstacle names whatever else stands at the path.
 */
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLockFile>

#include "store/LockFiles.h"
#include "support/Fifo.h"
#include "support/TestStation.h"

namespace {

using LockFiles = TestStation;

TEST_F(LockFiles, readsTheOwnerOfALockThatQLockFileWrote) {
  const QString path = home() + "/Some.lock";
  EXPECT_FALSE(store::readLockOwner(path));
  QLockFile lock(path);
  // A timeout of 0 tries without waiting. The lock is held to the end of the test, so its file
  // exists while it is read.
  ASSERT_TRUE(lock.tryLock(0));
  const std::optional<store::LockOwner> owner = store::readLockOwner(path);
  ASSERT_TRUE(owner);
  qint64 pid = 0;
  QString host, application;
  ASSERT_TRUE(lock.getLockInfo(&pid, &host, &application));
  EXPECT_EQ(owner->pid, qint64(::getpid()));
  EXPECT_EQ(owner->host, host);
  EXPECT_EQ(owner->application, application);
  EXPECT_EQ(store::lockFileObstacle(path), "");
}

TEST_F(LockFiles, namesWhatStandsInPlaceOfALockWithoutWaitingOnAFifo) {
  ASSERT_TRUE(QDir().mkpath(home() + "/folder"));
  ASSERT_TRUE(makeFifo(home() + "/fifo"));
  ASSERT_TRUE(QFile::link(home() + "/gone", home() + "/dangling"));
  ASSERT_TRUE(writeFile(home() + "/foreign", "notes of another program\n"));
  // The lines follow QLockFile's order of process id, application and host, so this counts as a
  // lock with an owner, unlike the free text above.
  ASSERT_TRUE(writeFile(home() + "/dead owner", "999999\nquillstone-scheduler\nhost\n"));
  const struct {
    QString name, obstacle;
  } cases[] = {{"missing", ""},
               {"dead owner", ""},
               {"folder", "a folder"},
               {"fifo", "a FIFO, device or socket"},
               {"dangling", "a link to nothing"},
               {"foreign", "a file that is not a lock file"}};
  for (const auto& c : cases) {
    const QString path = home() + "/" + c.name;
    QString obstacle;
    bool hasOwner = false;
    // Opening a FIFO that has no writer can block for good, so both calls run inside
    // runBesideFifo. Their results come back through the captured references.
    EXPECT_TRUE(runBesideFifo(path, [&] {
      obstacle = store::lockFileObstacle(path);
      hasOwner = store::readLockOwner(path).has_value();
    })) << c.name;
    EXPECT_EQ(obstacle, c.obstacle) << c.name;
    EXPECT_EQ(hasOwner, c.name == "dead owner") << c.name;
  }
}

}  // namespace
