// Each store's save is killed at its 1st, 2nd, … file-system call in turn (a write, a sync,
// a rename, a link or an unlink in the store's folder), until a run gets through. After
// each kill a fresh process reads the store as start-up does: it must be the old store or
// the new one, record for record, with no work file taken for a record or left behind.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <ostream>

#include "support/TestStation.h"

namespace {

struct StoreCase {
  const char* store;   // the name qs-drive's --store-save and --store-dump take
  const char* folder;  // where its files are, under the station's root
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.store; }

// Small stores as the demo station writes them; the task is numbered 3, so that the save
// renumbers it as well as renaming it.
const QString kFixture = QStringLiteral(QS_TEST_DATA "/store-crash");
// More calls than any of these saves makes: a run that is still killed here never ends.
constexpr int kMostCalls = 400;

void copyTree(const QString& from, const QString& to) {
  QDir(to).removeRecursively();
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  QDir().mkpath(to);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = to + path.mid(from.size());
    if (it.fileInfo().isDir())
      QDir().mkpath(target);
    else
      QFile::copy(path, target);
  }
}

class StoreCrash : public TestStation, public ::testing::WithParamInterface<StoreCase> {
 protected:
  struct Run {
    bool killed = false;
    int code = -1;
    QString out;
    QString err;
  };

  Run drive(const QString& root, const QStringList& arguments, int killAt = 0) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLSTONE_HOME", root);
    if (killAt > 0) {
      env.insert("LD_PRELOAD", QStringLiteral(QS_KILL_AT_CALL));
      // The preload library comes before the sanitizers' runtime.
      env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
      env.insert("QS_KILL_UNDER", QDir(root).filePath(GetParam().folder));
      env.insert("QS_KILL_AT", QString::number(killAt));
      env.insert("QS_KILL_NOTE", home() + "/kill-note");
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QS_DRIVE), arguments);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitStatus() == QProcess::CrashExit, p.exitCode(),
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  QString dump(const QString& root) const {
    const Run run = drive(root, {"--store-dump", GetParam().store});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    return run.out;
  }

  // Work files of saves left in the store's folders after a fresh process read them.
  QStringList workFiles(const QString& root) const {
    QStringList found;
    QDirIterator it(QDir(root).filePath(GetParam().folder), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString name = QFileInfo(it.next()).fileName();
      if (name.startsWith(".qsw-") || name == ".qs-save-journal") found << name;
    }
    return found;
  }

  QString lastKill() const { return QString::fromUtf8(readFile(home() + "/kill-note")).trimmed(); }
};

}  // namespace

TEST_P(StoreCrash, aKillAtAnyCallOfASaveLeavesTheOldStoreOrTheNewOne) {
  const QString run = home() + "/run";
  copyTree(kFixture, run);
  const QString before = dump(run);
  ASSERT_FALSE(before.isEmpty());
  const Run saved = drive(run, {"--store-save", GetParam().store});
  ASSERT_EQ(saved.code, 0) << saved.err.toStdString();
  const QString after = dump(run);
  ASSERT_NE(after, before);

  int calls = 1;
  for (; calls <= kMostCalls; ++calls) {
    copyTree(kFixture, run);
    const Run killed = drive(run, {"--store-save", GetParam().store}, calls);
    const QString read = dump(run);
    if (!killed.killed) {
      EXPECT_EQ(killed.code, 0) << killed.err.toStdString();
      EXPECT_EQ(read, after);
      break;
    }
    EXPECT_TRUE(read == before || read == after)
        << "killed at " << lastKill().toStdString() << ", read:\n"
        << read.toStdString();
    EXPECT_EQ(workFiles(run), QStringList{}) << "killed at " << lastKill().toStdString();
    if (HasFailure()) break;
  }
  if (HasFailure()) return;
  EXPECT_GT(calls, 2) << "the save made no calls in its folder";
  EXPECT_LE(calls, kMostCalls);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreCrash,
                         ::testing::Values(StoreCase{"programs", "Music/Quillstone/Schedule"},
                                           StoreCase{"traffic", "Music/Quillstone/Traffic"},
                                           StoreCase{"tasks", "Preferences/Quillstone/Tasks"},
                                           StoreCase{
                                               "silence profiles",
                                               "Preferences/Quillstone/Silence Sensor Profiles"},
                                           StoreCase{"preferences", "Preferences/Quillstone"}),
                         [](const ::testing::TestParamInfo<StoreCase>& info) {
                           QString name = QString::fromLatin1(info.param.store);
                           name.replace(' ', '_');
                           return name.toStdString();
                         });
