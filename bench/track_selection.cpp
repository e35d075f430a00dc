#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/djfiles/DJFiles.h"
#include "engine/selection/RandomSource.h"
#include "engine/selection/Separation.h"
#include "library/SchedulingDatabase.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/StateReset.h"
#include "store/Utilities.h"

// A build cache of 10 playlists x 5,000 tracks (indexed as the library load leaves it), a
// queue of 500 items and a week of play logs (28,000 entries), all separations on: the
// separation test per candidate as a script line runs it (target 2 us, refusals with their
// log lines included); a whole candidate as the track selection meets it, its row read from
// the cache, judged, tested and placed or turned down (target 8 us), in the pick and fill
// lines of the script and in a pick that exhausts a 10,000-track playlist (target 80 ms);
// and the selection of an 18-line script of pick, fill, date, twin and fill-to-the-top lines
// (target 100 ms, files present but not measured), each line's time printed.
namespace {

constexpr int kPlaylists = 10;
constexpr int kTracksPerPlaylist = 5000;
constexpr int kExhaustedTracks = 10000;
// The exhausting pick takes tracks that end before this (seconds from the program's start).
constexpr int kExhaustedPickEnd = 225;
const QString kExhaustedPlaylist = QStringLiteral("Exhausted");

struct Station {
  QTemporaryDir home;
  std::shared_ptr<FormatSegment> program = std::make_shared<FormatSegment>();
  QStringList locations, artists, titles, albums, composers;
  QStringList baseQueue;
};

Station* station = nullptr;

QString audioPath(int track) {
  return station->home.path() + "/Audio/" + QString::number(track / 1000) + "/" +
         QString::number(track) + ".mp3";
}

void buildStation() {
  station = new Station;
  qputenv("QUILLSTONE_HOME", station->home.path().toUtf8());
  store::ResetAllState();
  Module1::BuildTimeArrays();
  Module1::OpenDatabase();
  engine::SetRandomSource(std::make_unique<engine::SeededRandom>(7));
  FormatSegment& p = *station->program;
  p.name = "Bench";
  p.currentStarttime = 20;
  p.TOTP = platform::LocalSeconds::from(QDate(2026, 3, 10), QTime(10, 0));
  p.artistsepmin = 10;
  p.TitleSepMin = 20;
  p.AlbumSepMin = 5;

  SQLite::Transaction transaction(*Module1::db);
  SQLite::Statement insert(*Module1::db,
                           "INSERT INTO library (id, artist, composer, album, title, duration, "
                           "filepath, persistentid, playlists) VALUES (?,?,?,?,?,?,?,?,?)");
  for (int list = 0; list < kPlaylists; ++list) {
    PlaylistCont playlist{"Playlist " + QString::number(list), {}, kTracksPerPlaylist};
    for (int i = 0; i < kTracksPerPlaylist; ++i) {
      const int track = list * kTracksPerPlaylist + i;
      const QString id = QString::number(100000 + track);
      const QString path = audioPath(track);
      if (i % 1000 == 0) QDir().mkpath(QFileInfo(path).absolutePath());
      QFile file(path);
      if (file.open(QIODevice::WriteOnly)) file.write("audio");
      const QString location = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
      const QString artist =
          (track % 7 == 0 ? "Guest " + QString::number(track % 300) + " & " : QString()) +
          "Artist " + QString::number(track % 1200);
      station->locations.append(location);
      station->artists.append(artist);
      // One title in 500 carries the date the date line looks for (YYMMDD at its start).
      station->titles.append((track % 500 == 0 ? QStringLiteral("260310 ") : QString()) +
                             "Title, it's " + QString::number(track % 2500));
      station->albums.append("Album " + QString::number(track % 4000));
      station->composers.append("Writer " + QString::number(track % 900) + "/Co " +
                                QString::number(track % 3000));
      insert.reset();
      insert.bind(1, id.toStdString());
      insert.bind(2, artist.toStdString());
      insert.bind(3, station->composers.last().toStdString());
      insert.bind(4, station->albums.last().toStdString());
      insert.bind(5, station->titles.last().toStdString());
      insert.bind(6, 150000.0 + (track * 7919) % 150000);
      insert.bind(7, location.toStdString());
      insert.bind(8, ("PID" + id).toStdString());
      insert.bind(9, ("|+|" + playlist.name + "|+|").toStdString());
      insert.exec();
      playlist.ids.append(id);
    }
    p.PlaylistContents.push_back(playlist);
  }
  transaction.commit();
  // The indexes the library load makes after its rows.
  Module1::db->exec("CREATE INDEX IF NOT EXISTS library_id ON library(id)");
  Module1::db->exec("CREATE INDEX IF NOT EXISTS library_duration ON library(duration)");

  for (int i = 0; i < 500; ++i) station->baseQueue.append(station->locations[(i * 97) % 50000]);

  // Seven days of play logs of 4,000 entries each, spread over the day.
  const QString logs = station->home.path() + "/Logs/Quillstone/Play Logs/";
  QDir().mkpath(logs);
  for (int day = 1; day <= 7; ++day) {
    const QDate date = QDate(2026, 3, 10).addDays(-day);
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
      text += (platform::sqlDateText(date) + " " +
               QString::number(i * 24 / 4000).rightJustified(2, u'0') + ":10:00\tx\tx\tx\tx\t" +
               audioPath((day * 4000 + i * 13) % 50000) + "\r")
                  .toUtf8();
    QFile file(logs + platform::sqlDateText(date) + ".log");
    if (file.open(QIODevice::WriteOnly)) file.write(text);
  }
  p.GetSameDayWeek(p.TOTP);
}

void resetBuild(FormatSegment& p) {
  p.outprogram.clear();
  p.totaltime = 0;
  p.AlreadyQueued = station->baseQueue;
  p.ArtistProtect.clear();
  p.TitleProtect.clear();
  p.ComposerProtect.clear();
  p.AlbumProtect.clear();
  for (int i = 0; i < 100; ++i) {
    const int track = (i * 331) % 50000;
    p.ArtistProtect.append(station->artists[track]);
    p.TitleProtect.append(engine::TitleKey(station->titles[track]));
    p.ComposerProtect.append(station->composers[track]);
    p.AlbumProtect.append(station->albums[track]);
  }
  p.playlistrotationName.clear();
  p.playlistrotationCurrent.clear();
  p.playlistrotationTotal.clear();
  p.interruptTime = -1;
}

// One candidate's texts as the judging reads them from its row.
struct Candidate {
  QString location, artist, composer, title, album;
};

// Fresh copies of the candidates' texts, laid out in the order they are judged: a row read
// from the cache just before its test is in memory close at hand, not one of 50,000
// strings scattered over the heap.
std::vector<Candidate> candidatesInOrder(int step) {
  std::vector<Candidate> list;
  list.reserve(50000);
  const auto fresh = [](const QString& text) { return QString(text.constData(), text.size()); };
  for (int i = 0, track = 0; i < 50000; ++i) {
    track = (track + step) % 50000;
    list.push_back({fresh(station->locations[track]), fresh(station->artists[track]),
                    fresh(station->composers[track]), fresh(station->titles[track]),
                    fresh(station->albums[track])});
  }
  return list;
}

// A playlist of 10,000 tracks of which a pick with separations on takes none: most end
// after the pick's maximum and are turned down by the timing test; the others fit, and the
// separation test refuses each of them (the queue, the same-hour history or a separation,
// with their log lines). The two kinds are spread evenly through the playlist.
void makeExhaustedPlaylist() {
  FormatSegment& p = *station->program;
  resetBuild(p);
  engine::selection::DuplicateTest test(p);
  QStringList fitting, tooLong;
  for (int track = 0; track < kPlaylists * kTracksPerPlaylist; ++track) {
    const double seconds = (150000.0 + (track * 7919) % 150000) / 1000.0;
    const QString id = QString::number(100000 + track);
    if (seconds >= kExhaustedPickEnd) {
      tooLong.append(id);
    } else if (test.refused(station->locations[track], station->artists[track],
                            station->composers[track], station->titles[track],
                            station->albums[track], true, true, true)) {
      fitting.append(id);
    }
  }
  PlaylistCont playlist{kExhaustedPlaylist, {}, kExhaustedTracks};
  const qsizetype refusedBySeparation = std::min<qsizetype>(fitting.size(), kExhaustedTracks);
  // Spread the separation refusals evenly among the timing refusals.
  for (qsizetype i = 0, f = 0, t = 0; i < kExhaustedTracks; ++i) {
    const bool takeFitting =
        f < refusedBySeparation && f * kExhaustedTracks <= i * refusedBySeparation;
    playlist.ids.append(takeFitting ? fitting[f++] : tooLong[t++]);
  }
  p.PlaylistContents.push_back(playlist);
  std::printf(
      "exhausting pick: %d candidates, %lld refused by the separation test, the others "
      "by the timing test\n",
      kExhaustedTracks, qlonglong(refusedBySeparation));
}

// Row lookups of the track selection (one per candidate of a pick or fill line), counted
// through SQLite's statement trace.
int rowFetches = 0;
int countRowFetch(unsigned, void*, void* statement, void*) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  static const char kLookup[] = "SELECT * FROM library WHERE id";
  if (sql && std::strncmp(sql, kLookup, sizeof kLookup - 1) == 0) ++rowFetches;
  return 0;
}
void countRowFetches(bool on) {
  sqlite3_trace_v2(Module1::db->getHandle(), on ? SQLITE_TRACE_STMT : 0,
                   on ? countRowFetch : nullptr, nullptr);
}

// Every candidate of the cache in turn, as the judging of a script line tests it.
void BM_HasDups(benchmark::State& state) {
  FormatSegment& p = *station->program;
  resetBuild(p);
  engine::selection::DuplicateTest test(p);
  const std::vector<Candidate> candidates = candidatesInOrder(7777);
  size_t i = 0;
  int refused = 0;
  for (auto _ : state) {
    const Candidate& c = candidates[i++ % candidates.size()];
    refused += test.refused(c.location, c.artist, c.composer, c.title, c.album, true, true, true);
  }
  state.counters["refused"] = benchmark::Counter(refused, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HasDups)->Unit(benchmark::kMicrosecond);

// The same test on candidates that pass it, so without the log line of a refusal.
void BM_HasDupsAccepted(benchmark::State& state) {
  FormatSegment& p = *station->program;
  resetBuild(p);
  engine::selection::DuplicateTest test(p);
  std::vector<Candidate> accepted;
  for (const Candidate& c : candidatesInOrder(7)) {
    if (accepted.size() == 5000) break;
    if (!test.refused(c.location, c.artist, c.composer, c.title, c.album, true, true, true))
      accepted.push_back(c);
  }
  size_t i = 0;
  for (auto _ : state) {
    const Candidate& c = accepted[i++ % accepted.size()];
    benchmark::DoNotOptimize(
        test.refused(c.location, c.artist, c.composer, c.title, c.album, true, true, true));
  }
}
BENCHMARK(BM_HasDupsAccepted)->Unit(benchmark::kMicrosecond);

// One refusal's log line alone (an artist line), as the refusals above write it.
void BM_RefusalLogLine(benchmark::State& state) {
  for (auto _ : state)
    Logging::LogIt(
        QStringLiteral("<time>Artist (Artist 12) proximity is 3 to artist (Artist "
                       "12), minimum artist separation is 10, trying again"));
}
BENCHMARK(BM_RefusalLogLine)->Unit(benchmark::kMicrosecond);

// The file path that the hour-avoidance line names, made from the candidate's location.
void BM_HourLinePath(benchmark::State& state) {
  int track = 0;
  for (auto _ : state) {
    track = (track + 7777) % 50000;
    benchmark::DoNotOptimize(Logging::PathFromURL(station->locations[track]));
  }
}
BENCHMARK(BM_HourLinePath)->Unit(benchmark::kMicrosecond);

// The script: each line sets what the builder sets and calls the track selection.
struct ScriptLine {
  QString name;
  std::function<void(FormatSegment&)> run;
};

void setLine(FormatSegment& p, int playlist, int minsecs, int maxsecs = 44100) {
  p.playlist = "Playlist " + QString::number(playlist % kPlaylists);
  p.fallbackplaylist.clear();
  p.fallbacksteps = "a, h, then u off";
  p.search.clear();
  p.filltoid = false;
  p.minsecs = minsecs;
  p.maxsecs = maxsecs;
}

// The title condition a date line writes for 10 March.
QString dateCondition() {
  QString c =
      "'__0310%'or title like '%__0310' or title like '%____-03-10%' or title like "
      "'%March 10%'";
  for (int k = 0; k < 10; ++k) c += " and title not like '%March 10" + QString::number(k) + "%'";
  c += " or title like '%Mar 10%'";
  for (int k = 0; k < 10; ++k) c += " and title not like '%Mar 10" + QString::number(k) + "%'";
  c += " or title like '%03-10-__%'";
  for (int k = 0; k < 10; ++k) c += " and title not like '%" + QString::number(k) + "03-10-__%'";
  return c;
}

std::vector<ScriptLine> script() {
  std::vector<ScriptLine> lines;
  for (int line = 0; line < 15; ++line) {
    const bool pick = line % 3 == 0;
    const int mode = line % 2 ? -1 : 0;
    lines.push_back(
        {QString(pick ? "pick" : "fill") + (mode ? " random" : " rotation"), [=](FormatSegment& p) {
           setLine(p, line, pick ? -1 : int(p.totaltime) + 900);
           Module1::CurrentScriptLineText = pick ? "pick" : "fill";
           p.GetTracks(mode, pick, "auh", "", "", "");
         }});
  }
  lines.push_back({"date", [](FormatSegment& p) {
                     setLine(p, 3, -1);
                     p.search = dateCondition();
                     Module1::CurrentScriptLineText = "date";
                     p.GetTracks(0, true, "auh", "", "", "");
                   }});
  lines.push_back({"twin", [](FormatSegment& p) {
                     setLine(p, 4, int(p.totaltime) + 400);
                     p.twinArtist.clear();
                     Module1::CurrentScriptLineText = "twin";
                     p.GetTracks(-4, false, "uhru", "", "", "");
                   }});
  lines.push_back({"fill to the top", [](FormatSegment& p) {
                     p.TOTHSecs = int(p.totaltime) + 600;
                     setLine(p, 5, p.TOTHSecs, p.TOTHSecs);
                     p.filltoid = true;
                     Module1::CurrentScriptLineText = "fill\t\t\tTOTH\tTOTH";
                     p.GetTracks(0, false, "auh", "", "", "");
                   }});
  return lines;
}

// Milliseconds of each script line, summed over the runs.
std::vector<double> lineTimes;
std::vector<int> lineTracks;
std::vector<int> lineFetches;
int scriptRuns = 0;
QString scriptItems;  // the items of the last run

void BM_ScriptSelection(benchmark::State& state) {
  FormatSegment& p = *station->program;
  const std::vector<ScriptLine> lines = script();
  lineTimes.assign(lines.size(), 0);
  lineTracks.assign(lines.size(), 0);
  lineFetches.assign(lines.size(), 0);
  scriptRuns = 0;
  int placed = 0;
  countRowFetches(true);
  for (auto _ : state) {
    state.PauseTiming();
    resetBuild(p);
    // Every run draws the same numbers, so every run places the same items.
    engine::SetRandomSource(std::make_unique<engine::SeededRandom>(7));
    state.ResumeTiming();
    for (size_t line = 0; line < lines.size(); ++line) {
      Module1::CurrentScriptLine = int(line) + 1;
      const qsizetype before = p.outprogram.count(u'\r');
      const int fetchesBefore = rowFetches;
      QElapsedTimer timer;
      timer.start();
      lines[line].run(p);
      lineTimes[line] += timer.nsecsElapsed() / 1e6;
      lineTracks[line] += int(p.outprogram.count(u'\r') - before);
      lineFetches[line] += rowFetches - fetchesBefore;
    }
    ++scriptRuns;
    placed = int(p.outprogram.count(u'\r'));
    // Without the station's folder, which differs from run to run of the benchmark.
    scriptItems = QString(p.outprogram).replace(station->home.path(), "~");
  }
  countRowFetches(false);
  state.counters["tracks"] = placed;
}
BENCHMARK(BM_ScriptSelection)->Unit(benchmark::kMillisecond);

// A pick line on the exhausted playlist: 10,000 candidates read, judged and turned down,
// then the line fails.
std::vector<double> exhaustedTimes;
int exhaustedFetches = 0, exhaustedPlaced = 0;

void BM_ExhaustingPick(benchmark::State& state) {
  FormatSegment& p = *station->program;
  exhaustedTimes.clear();
  for (auto _ : state) {
    state.PauseTiming();
    resetBuild(p);
    p.playlist = kExhaustedPlaylist;
    p.fallbackplaylist.clear();
    p.fallbacksteps = "None";
    p.search.clear();
    p.filltoid = false;
    p.minsecs = 1;
    p.maxsecs = kExhaustedPickEnd;
    Module1::CurrentScriptLine = 1;
    Module1::CurrentScriptLineText = "pick";
    rowFetches = 0;
    countRowFetches(true);
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    p.GetTracks(0, true, "auh", "", "", "");
    exhaustedTimes.push_back(timer.nsecsElapsed() / 1e6);
    state.PauseTiming();
    countRowFetches(false);
    exhaustedFetches = rowFetches;
    exhaustedPlaced = int(p.outprogram.count(u'\r'));
    state.ResumeTiming();
  }
  state.counters["candidates"] = exhaustedFetches;
  state.counters["placed"] = exhaustedPlaced;
}
BENCHMARK(BM_ExhaustingPick)->Unit(benchmark::kMillisecond)->Iterations(7);

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  buildStation();
  makeExhaustedPlaylist();
  std::printf("cache: %d tracks, queue %lld, play-log entries 28000, same-hour history %lld\n",
              kPlaylists * kTracksPerPlaylist, qlonglong(station->baseQueue.size()),
              qlonglong(station->program->PastWeekTracksArray.size()));
  std::printf(
      "targets: BM_HasDups <= 2 us per candidate over all candidates (refused ones include "
      "writing their log line), a candidate with its row read <= 8 us, BM_ExhaustingPick <= "
      "80 ms, BM_ScriptSelection <= 100 ms\n");
  benchmark::RunSpecifiedBenchmarks();
  if (scriptRuns > 0) {
    const std::vector<ScriptLine> lines = script();
    std::printf("script lines, mean of %d runs:\n", scriptRuns);
    double total = 0;
    for (size_t line = 0; line < lineTimes.size(); ++line) {
      total += lineTimes[line] / scriptRuns;
      std::printf("  %2zu %-16s %8.2f ms  %5.1f tracks\n", line + 1, qPrintable(lines[line].name),
                  lineTimes[line] / scriptRuns, double(lineTracks[line]) / scriptRuns);
    }
    std::printf("  whole script     %8.2f ms (target 100 ms), %lld items, fingerprint %08x\n",
                total, qlonglong(scriptItems.count(u'\r')), unsigned(qHash(scriptItems)));
    // The pick and fill lines: their candidates are the row lookups.
    double pickFillMs = 0;
    int fetches = 0, tracks = 0;
    for (size_t line = 0; line < lineTimes.size(); ++line) {
      const QString& name = lines[line].name;
      if (!name.startsWith("pick") && !name.startsWith("fill ")) continue;
      if (name == "fill to the top") continue;
      pickFillMs += lineTimes[line];
      fetches += lineFetches[line];
      tracks += lineTracks[line];
    }
    if (fetches > 0) {
      std::printf(
          "candidate in the pick and fill lines (%.1f per run, %.1f placed): %6.2f us "
          "(target 8 us)\n",
          double(fetches) / scriptRuns, double(tracks) / scriptRuns, pickFillMs * 1000 / fetches);
      // What placing and each line's set-up add, taking a candidate's own cost from the
      // exhausting pick.
      if (!exhaustedTimes.empty() && exhaustedFetches > 0 && tracks > 0) {
        const double candidateUs = median(exhaustedTimes) * 1000 / exhaustedFetches;
        std::printf(
            "  the rest, placing (trims, the Added line, the item) and each line's set-up: "
            "about %.0f us per placed track\n",
            (pickFillMs * 1000 - candidateUs * fetches) / tracks);
      }
    }
  }
  if (!exhaustedTimes.empty()) {
    const double ms = median(exhaustedTimes);
    std::printf(
        "exhausting pick, median of %zu: %7.2f ms (target 80 ms), %d candidates, %d "
        "placed\n",
        exhaustedTimes.size(), ms, exhaustedFetches, exhaustedPlaced);
    if (exhaustedFetches > 0)
      std::printf("candidate in the exhausting pick: %6.2f us (target 8 us)\n",
                  ms * 1000 / exhaustedFetches);
  }
  benchmark::Shutdown();
  Module1::CloseDatabase();
  delete station;
  return 0;
}
