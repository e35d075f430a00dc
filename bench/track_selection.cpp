#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "engine/djfiles/DJFiles.h"
#include "engine/selection/RandomSource.h"
#include "engine/selection/Separation.h"
#include "library/SchedulingDatabase.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

// A build cache of 10 playlists x 5,000 tracks, a queue of 500 items and a week of play
// logs (28,000 entries), all separations on: the separation test
// per candidate (target 2 us) and the selection of a 15-line pick/fill script (target
// 100 ms, files present but not measured).
namespace {

constexpr int kPlaylists = 10;
constexpr int kTracksPerPlaylist = 5000;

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
  Module1::ResetState();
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
      station->titles.append("Title, it's " + QString::number(track % 2500));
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

void BM_HasDups(benchmark::State& state) {
  FormatSegment& p = *station->program;
  resetBuild(p);
  engine::DuplicateIndex index(p);
  int track = 0;
  int refused = 0;
  for (auto _ : state) {
    track = (track + 7777) % 50000;
    refused +=
        p.HasDups(station->locations[track], station->artists[track], station->composers[track],
                  station->titles[track], true, true, true, station->albums[track]);
  }
  state.counters["refused"] = refused;
}
BENCHMARK(BM_HasDups)->Unit(benchmark::kMicrosecond);

// The same test on candidates that pass it, so without the log line of a refusal.
void BM_HasDupsAccepted(benchmark::State& state) {
  FormatSegment& p = *station->program;
  resetBuild(p);
  engine::DuplicateIndex index(p);
  QList<int> accepted;
  for (int track = 0; track < 50000 && accepted.size() < 5000; track += 7)
    if (!p.HasDups(station->locations[track], station->artists[track], station->composers[track],
                   station->titles[track], true, true, true, station->albums[track]))
      accepted.append(track);
  qsizetype i = 0;
  for (auto _ : state) {
    const int track = accepted[i++ % accepted.size()];
    benchmark::DoNotOptimize(p.HasDups(station->locations[track], station->artists[track],
                                       station->composers[track], station->titles[track], true,
                                       true, true, station->albums[track]));
  }
}
BENCHMARK(BM_HasDupsAccepted)->Unit(benchmark::kMicrosecond);

void BM_ScriptSelection(benchmark::State& state) {
  FormatSegment& p = *station->program;
  int placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    resetBuild(p);
    state.ResumeTiming();
    for (int line = 0; line < 15; ++line) {
      p.playlist = "Playlist " + QString::number(line % kPlaylists);
      p.fallbackplaylist.clear();
      p.fallbacksteps = "a, h, then u off";
      p.search.clear();
      p.filltoid = false;
      const bool pick = line % 3 == 0;
      p.minsecs = pick ? -1 : int(p.totaltime) + 900;
      p.maxsecs = 44100;
      Module1::CurrentScriptLine = line + 1;
      Module1::CurrentScriptLineText = pick ? "pick" : "fill";
      p.GetTracks(line % 2 ? -1 : 0, pick, "auh", "", "", "");
    }
    placed = int(p.outprogram.count(u'\r'));
  }
  state.counters["tracks"] = placed;
}
BENCHMARK(BM_ScriptSelection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  buildStation();
  std::printf("cache: %d tracks, queue %lld, play-log entries 28000, same-hour history %lld\n",
              kPlaylists * kTracksPerPlaylist, qlonglong(station->baseQueue.size()),
              qlonglong(station->program->PastWeekTracksArray.size()));
  std::printf(
      "targets: BM_HasDups <= 2 us per candidate, BM_ScriptSelection <= 100 ms (refused "
      "candidates include writing their log line)\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Module1::CloseDatabase();
  delete station;
  return 0;
}
