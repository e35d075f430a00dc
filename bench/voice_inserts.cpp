#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/voice/VoiceInserts.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

// The voice inserts of a build, as a station's run meets them.
// Combo: two 10 s mono 48 kHz voice files and a 2 s connector joined by GetOutroIntroCombo
// (two and three inputs) against the same sox commands from one plain sh script, and one
// "sox a b out" through our runner against the same command run plainly (targets 1.2).
// Lookup: 5,000 empty voice files in 40 subfolders and 12 connectors; the lookups of a
// 60-line script (20 intros, 20 outros, 20 combos) in one build, listing and labels
// included (target 20 ms).
namespace {

constexpr int kRuns = 5;

double bestMs(const std::function<void()>& work) {
  double best = 1e18;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    best = std::min(best, timer.nsecsElapsed() / 1e6);
  }
  return best;
}

bool run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished(120000) && process.exitCode() == 0;
}

bool makeVoice(const QString& path, double seconds) {
  return run("sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", path, "synth",
                     QString::number(seconds), "sine", "300-900", "vol", "0.5"});
}

QString shellQuoted(const QString& path) {
  QString quoted = path;
  quoted.replace("'", "'\\''");
  return "'" + quoted + "'";
}

// The join's commands as one shell script: convert each input, join, remove.
QString joinScript(const QString& sox, const QStringList& inputs, const QString& folder,
                   const QString& out) {
  QString script;
  QStringList temps;
  for (int i = 0; i < inputs.size(); ++i) {
    const QString temp = folder + QString("/concTemp%1.aif").arg(i + 1);
    temps.append(temp);
    script += shellQuoted(sox) + " " + shellQuoted(inputs[i]) + " -b 24 " + shellQuoted(temp) +
              " channels 2 rate 44.1k\n";
  }
  QStringList joined;
  for (const QString& t : temps) joined.append(shellQuoted(t));
  script += shellQuoted(sox) + " " + joined.join(' ') + " " + shellQuoted(out) + "\n";
  for (const QString& t : temps) script += "rm " + shellQuoted(t) + "\n";
  return script;
}

int comboBench(const QString& home) {
  const QString sox = QStandardPaths::findExecutable("sox");
  if (sox.isEmpty()) {
    std::printf("sox not found\n");
    return 1;
  }
  const QString in = home + "/inputs";
  QDir().mkpath(in);
  const QString outro = in + "/Tom Outro.aif", intro = in + "/Tom Intro.aif",
                connector = in + "/Link.aif";
  if (!makeVoice(outro, 10) || !makeVoice(intro, 10) || !makeVoice(connector, 2)) return 1;
  FormatSegment program;
  bool ok = true;
  const double a2 = bestMs([&] { ok &= !program.GetOutroIntroCombo(outro, intro, {}).isEmpty(); });
  const double a3 =
      bestMs([&] { ok &= !program.GetOutroIntroCombo(outro, intro, connector).isEmpty(); });
  const QString plain = home + "/plain";
  QDir().mkpath(plain);
  auto script = [&](const QStringList& inputs) {
    const QString file = plain + "/join.sh";
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(joinScript(sox, inputs, plain, plain + "/combo.aif").toUtf8());
    f.close();
    return file;
  };
  const QString s2 = script({outro, intro});
  const double b2 = bestMs([&] { ok &= run("sh", {s2}); });
  const QString s3 = script({outro, connector, intro});
  const double b3 = bestMs([&] { ok &= run("sh", {s3}); });
  // Inputs already in the combo format: the join command alone.
  const QString t1 = plain + "/t1.aif", t2 = plain + "/t2.aif", out = plain + "/out.aif";
  ok &= run(sox, {outro, "-b", "24", t1, "channels", "2", "rate", "44.1k"});
  ok &= run(sox, {intro, "-b", "24", t2, "channels", "2", "rate", "44.1k"});
  const double c = bestMs([&] { ok &= engine::voice::RunSox(sox, {t1, t2, out}, out); });
  const double d = bestMs([&] { ok &= QProcess::execute(sox, {t1, t2, out}) == 0; });
  std::printf("combo, two inputs:   GetOutroIntroCombo %.1f ms, sh script %.1f ms, ratio %.2f\n",
              a2, b2, a2 / b2);
  std::printf("combo, three inputs: GetOutroIntroCombo %.1f ms, sh script %.1f ms, ratio %.2f\n",
              a3, b3, a3 / b3);
  std::printf("sox a b out: our runner %.1f ms, plain %.1f ms, ratio %.2f\n", c, d, c / d);
  std::printf("targets: combo ratio <= 1.2, runner ratio <= 1.2%s\n", ok ? "" : " (A RUN FAILED)");
  return ok ? 0 : 1;
}

bool touch(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly);
}

int lookupBench() {
  const QString music = platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder);
  // 60 tracks; the even ones have an intro and an outro, the odd ones have none.
  int made = 0;
  for (const char* kind : {"Intros", "Outros"}) {
    for (int folder = 0; folder < 20; ++folder) {
      const QString dir = music + "/" + kind + QString("/Batch %1").arg(folder);
      QDir().mkpath(dir);
      for (int k = 0; k < 125; ++k) {
        const int n = folder * 125 + k;
        // The tracks of the script are among the files; the rest are other tracks'.
        const QString name = n < 60 ? QString("Artist %1-Title %1.aif").arg(n * 2)
                                    : QString("Other %1-Song %1.aif").arg(n);
        made += touch(dir + "/" + name);
      }
    }
  }
  QDir().mkpath(music + "/Combo Connectors");
  for (int k = 0; k < 12; ++k) touch(music + "/Combo Connectors" + QString("/Link %1.aif").arg(k));
  auto track = [](int n) {
    return QStringList{QString("Artist %1").arg(n), QString("Title %1").arg(n), "Album", "Pop",
                       "1999"};
  };
  FormatSegment program;
  int found = 0;
  int listings = 0;
  double first = -1;
  const double best = bestMs([&] {
    engine::voice::ForgetListings();
    const int before = engine::voice::ListingCount();
    QElapsedTimer timer;
    timer.start();
    found = 0;
    for (int n = 0; n < 20; ++n) found += !program.GetIntroOutroFile(track(n), 1).isEmpty();
    for (int n = 20; n < 40; ++n) found += !program.GetIntroOutroFile(track(n), 2).isEmpty();
    for (int n = 40; n < 60; ++n) {
      found += !program.GetIntroOutroFile(track(n - 1), 2).isEmpty();
      found += !program.GetIntroOutroFile(track(n), 1).isEmpty();
      found += !program.GetIntroOutroFile(QStringList(5, QString()), 3).isEmpty();
    }
    if (first < 0) first = timer.nsecsElapsed() / 1e6;
    listings = engine::voice::ListingCount() - before;
  });
  // The same lookups again in the same build: the listings are kept.
  QElapsedTimer warm;
  warm.start();
  for (int n = 0; n < 20; ++n) program.GetIntroOutroFile(track(n), 1);
  for (int n = 20; n < 40; ++n) program.GetIntroOutroFile(track(n), 2);
  for (int n = 40; n < 60; ++n) {
    program.GetIntroOutroFile(track(n - 1), 2);
    program.GetIntroOutroFile(track(n), 1);
    program.GetIntroOutroFile(QStringList(5, QString()), 3);
  }
  const double listed = warm.nsecsElapsed() / 1e6;
  std::printf("lookup: %d voice files, 100 lookups of a 60-line script, %d found\n", made, found);
  std::printf(
      "lookup: first build %.2f ms, best of %d %.2f ms, %.1f us per lookup, %d folder "
      "listings (target 20 ms)\n",
      first, kRuns, best, best * 1000 / 100, listings);
  std::printf("lookup: the same lookups with the folders already listed %.2f ms\n", listed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("QUILLSTONE_HOME", home.path().toUtf8());
  Module1::ResetState();
  const int combo = comboBench(home.path());
  const int lookup = lookupBench();
  return combo || lookup;
}
