#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/output/Bundles.h"
#include "store/FormatSegment.h"

// A bundle of 20 files of 8 MB, as a whole process: the set-up, BundleURL for each file,
// the program file and the finish, against cp of the same files into a fresh folder on
// the same file system. Warm cache, best of 5; target at least 0.8 of cp's MB/s.
namespace {

constexpr int kFiles = 20;
constexpr qint64 kFileBytes = 8 * 1024 * 1024;
constexpr int kRuns = 5;
constexpr double kTarget = 0.8;

// The child: builds one bundle at argv[2] from the files after it.
int bundleOne(const QString& target, const QStringList& files) {
  FormatSegment program;
  program.programFile = target;
  if (!engine::PrepareBundle(program)) return 1;
  const QString programFile = program.programFile;
  for (const QString& file : files) {
    const QString location = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    if (!program.BundleURL(location, false).startsWith(QLatin1String("kvdjp:"))) return 1;
  }
  program.WriteProgram();
  return engine::FinishBundle(program, QFile::exists(programFile)).isEmpty() ? 1 : 0;
}

// Milliseconds of one whole process, or -1 when it failed.
double timed(const QString& program, const QStringList& arguments) {
  QElapsedTimer timer;
  timer.start();
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return -1;
  return timer.nsecsElapsed() / 1e6;
}

bool makeFiles(const QString& folder, QStringList& files) {
  QByteArray bytes(kFileBytes, Qt::Uninitialized);
  for (int i = 0; i < kFiles; ++i) {
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / 4);
    const QString path = folder + QStringLiteral("/Track %1.mp3").arg(i + 1, 2, 10, QChar(u'0'));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    files << path;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir root;
  if (qEnvironmentVariableIsEmpty("QUILLSTONE_HOME"))
    qputenv("QUILLSTONE_HOME", QFile::encodeName(root.path()));
  const QStringList arguments = app.arguments();
  if (arguments.size() >= 3 && arguments[1] == QLatin1String("--bundle"))
    return bundleOne(arguments[2], arguments.mid(3));

  const QString sources = root.filePath(QStringLiteral("Audio"));
  QDir().mkpath(sources);
  QStringList files;
  if (!makeFiles(sources, files)) {
    std::fprintf(stderr, "could not write the test files\n");
    return 1;
  }
  const QString self = QCoreApplication::applicationFilePath();
  const QString bundle = root.filePath(QStringLiteral("Programs/Evening.kvppb"));
  QDir().mkpath(root.filePath(QStringLiteral("Programs")));
  double ours = std::numeric_limits<double>::max();
  double replacing = std::numeric_limits<double>::max();
  double cp = std::numeric_limits<double>::max();
  // The first round of each warms the cache and is not counted.
  for (int run = 0; run <= kRuns; ++run) {
    // Like cp, the bundle is made under a fresh name; then once more over it, as a station
    // rebuilding its bundle does, which also removes the old copies.
    QDir(bundle).removeRecursively();
    const QStringList bundleArguments = QStringList{QStringLiteral("--bundle"), bundle} + files;
    const double a = timed(self, bundleArguments);
    const double r = timed(self, bundleArguments);
    const QString copies = root.filePath(QStringLiteral("cp-%1").arg(run));
    QDir().mkpath(copies);
    const double b = timed(QStringLiteral("cp"), files + QStringList{copies});
    QDir(copies).removeRecursively();
    if (a < 0 || r < 0 || b < 0) {
      std::printf("a run failed (bundle %.1f ms, over it %.1f ms, cp %.1f ms)\n", a, r, b);
      return 1;
    }
    if (run == 0) continue;
    ours = std::min(ours, a);
    replacing = std::min(replacing, r);
    cp = std::min(cp, b);
  }
  const double megabytes = double(kFiles) * kFileBytes / 1e6;
  const double ourRate = megabytes / (ours / 1000);
  const double cpRate = megabytes / (cp / 1000);
  std::printf("bundle of %d files of 8 MB (best of %d, whole processes)\n", kFiles, kRuns);
  std::printf("  set-up, BundleURL each, finish: %.1f ms, %.0f MB/s\n", ours, ourRate);
  std::printf("  cp into a fresh folder:         %.1f ms, %.0f MB/s\n", cp, cpRate);
  std::printf("  the same bundle built over the old one: %.1f ms, %.0f MB/s (not compared)\n",
              replacing, megabytes / (replacing / 1000));
  std::printf("  ratio %.2f (target >= %.1f): %s\n", ourRate / cpRate, kTarget,
              ourRate / cpRate >= kTarget ? "met" : "MISSED");
  return 0;
}
