#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "library/MenuLists.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/PlaylistAudit.h"
#include "store/StateReset.h"

// The playlist audit of a large station: 999 programs of 30 script lines (20 of them
// audited, 5 % of those naming a playlist the library lacks) against 2,000 playlists. A
// run builds the name set, marks every program and applies the marks to a flat model of
// the 999 program rows (a vector of marks: the core has no list widget; a row counts as
// repainted when its mark changed), then marks the cells of one selected program's
// lines. Target 100 ms. The joined-text search runs on the same data beside it, and both
// must give the same marks.
namespace {

constexpr int kPrograms = 999;
constexpr int kLines = 30;
constexpr int kAuditedLines = 20;
constexpr int kPlaylists = 2000;
constexpr int kSelected = 500;

QString playlistName(int n) {
  static const QStringList kinds = {"Rock", "Jazz", "Hits", "Oldies", "Chill", "Talk"};
  return QStringLiteral("%1 %2 Rotation").arg(kinds[n % kinds.size()]).arg(n, 4, 10, QChar('0'));
}

// A script line with 12 fields: command, four timings, playlist, fallback, and the rest.
QString scriptLine(const QString& command, const QString& playlist, const QString& fallback) {
  return QStringList{command, "180", "300", "0", "0", playlist, fallback, "2", "", "", "0", ""}
      .join('\t');
}

void generate() {
  store::ResetAllState();
  for (int n = 0; n < kPlaylists; ++n) Module1::ExistingPlaylists << playlistName(n);
  Module1::ExistingPlaylists << "\u2022Break (silence)"
                             << "\u2022Rotated Playlist";
  std::mt19937 random(14);
  const QStringList audited = {"play", "Play", "pick", "fill", "date+1", "month"};
  const QStringList others = {"load", "time", "twin", "intro", "spot", "podcast", "upnext"};
  const auto existing = [&] { return playlistName(int(random() % kPlaylists)); };
  for (int p = 0; p < kPrograms; ++p) {
    auto program = std::make_shared<FormatSegment>();
    program->name = QStringLiteral("Program %1").arg(p);
    QStringList lines;
    for (int l = 0; l < kLines; ++l) {
      if (l % 3 == 2) {
        lines << scriptLine(others[int(random() % others.size())], existing(), "");
        continue;
      }
      QString playlist = existing();
      QString fallback = random() % 2 ? existing() : QString();
      if (random() % 100 < 5) {
        // A playlist renamed in the library, or one deleted there.
        if (random() % 2 || fallback.isEmpty())
          playlist = playlist.toUpper() + " (old)";
        else
          fallback = "Deleted " + fallback;
      }
      lines << scriptLine(audited[int(random() % audited.size())], playlist, fallback);
    }
    program->Script = lines.join('\r');
    Module1::FormatSet.push_back(program);
  }
}

struct RunResult {
  std::vector<QString> rows;  // the program marks as the rows hold them
  int repainted = 0;
  std::vector<store::PlaylistAuditLine> cells;
};

// One audit run in the page's order: the snapshot, every program's mark written into its
// row where it changed, then the selected program's cells.
template <typename Audit>
RunResult run(std::vector<QString> rows) {
  RunResult result;
  const Audit audit(Module1::ExistingPlaylists);
  const auto marks = audit.programMarks(Module1::FormatSet);
  if (marks) {
    for (std::size_t row = 0; row < rows.size(); ++row)
      if (rows[row] != (*marks)[row]) {
        rows[row] = (*marks)[row];
        ++result.repainted;
      }
    result.cells = Audit::lineMarks(Module1::FormatSet[kSelected]->Script, rows[kSelected]);
  }
  result.rows = std::move(rows);
  return result;
}

template <typename Audit>
std::vector<double> timeRuns(int runs, RunResult& last) {
  std::vector<double> ms;
  for (int n = 0; n < runs; ++n) {
    QElapsedTimer timer;
    timer.start();
    last = run<Audit>(std::vector<QString>(kPrograms));
    ms.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

void report(const char* what, const std::vector<double>& ms, double targetMs) {
  std::printf("%s: median %.2f ms, worst %.2f ms (%zu runs)", what, ms[ms.size() / 2], ms.back(),
              ms.size());
  if (targetMs > 0)
    std::printf(", target %.0f ms: %s", targetMs, ms.back() <= targetMs ? "met" : "MISSED");
  std::printf("\n");
}

void BM_AuditPlaylists(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(run<store::PlaylistAudit>(std::vector<QString>(kPrograms)));
}
BENCHMARK(BM_AuditPlaylists)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  generate();
  std::printf("%d programs x %d lines (%d audited), %lld library playlists\n", kPrograms, kLines,
              kAuditedLines, static_cast<long long>(Module1::ExistingPlaylists.size()));
  RunResult audit, joined;
  report("audit (name set), marks applied to 999 rows", timeRuns<store::PlaylistAudit>(30, audit),
         100);
  report("joined-text search, marks applied to 999 rows",
         timeRuns<store::JoinedTextPlaylistSearch>(3, joined), 0);
  const auto marked = std::count_if(audit.rows.begin(), audit.rows.end(),
                                    [](const QString& m) { return !m.isEmpty(); });
  std::printf("  %lld of %d rows marked, %d rows repainted from an unmarked list\n",
              static_cast<long long>(marked), kPrograms, audit.repainted);
  if (audit.rows != joined.rows || audit.cells != joined.cells) {
    std::printf("the audit's marks differ from the joined-text search's\n");
    return 1;
  }
  std::printf("  the marks of both are equal (rows and the selected program's cells)\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
