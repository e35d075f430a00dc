#include "SelectionStation.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QUrl>

#include "engine/djfiles/DJFiles.h"
#include "library/LibraryLoad.h"
#include "library/SchedulingDatabase.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "store/Module1.h"

void SelectionStation::SetUp() {
  TestStation::SetUp();
  if (Module1::HourArray.isEmpty()) Module1::BuildTimeArrays();
  engine::SetRandomSource(std::make_unique<engine::SeededRandom>(1));
  engine::SetDJFilePause([](int) {});
  Module1::OpenDatabase();
  ASSERT_TRUE(Module1::db);
  QDir().mkpath(audioFolder());
  program = std::make_shared<FormatSegment>();
  program->name = "Morning";
  program->currentStarttime = 12;
  program->TOTP = 0;
  program->interruptTime = -1;
  program->voSubtract = 0;
  Module1::CurrentScriptLineText = "fill\t\t\t\t";
}

void SelectionStation::TearDown() {
  engine::SetRandomSource(nullptr);
  engine::SetDJFilePause({});
  program->voSubtract = 0;
  program.reset();
  TestStation::TearDown();
}

QString SelectionStation::locationOf(const QString& id) const {
  return QUrl::fromLocalFile(audioFolder() + "/" + id + ".mp3").toString(QUrl::FullyEncoded);
}

void SelectionStation::add(const CacheTrack& track) {
  const QString location = locationOf(track.id);
  if (track.withFile) writeFile(audioFolder() + "/" + track.id + ".mp3", "ID3 audio");
  QString playlists = "|+|";
  for (const QString& name : track.playlists) {
    playlists += name + "|+|";
    auto found = std::find_if(program->PlaylistContents.begin(), program->PlaylistContents.end(),
                              [&](const PlaylistCont& p) { return p.name == name; });
    if (found == program->PlaylistContents.end()) {
      program->PlaylistContents.push_back(PlaylistCont{name, {}, 0});
      found = program->PlaylistContents.end() - 1;
    }
    found->ids.append(track.id);
    found->rawcount = int(found->ids.size());
  }
  SQLite::Statement insert(*Module1::db,
                           "INSERT INTO library (id, artist, composer, album, title, duration, "
                           "comment, genre, year, filepath, persistentid, playlists) VALUES "
                           "(?,?,?,?,?,?,?,?,?,?,?,?)");
  int i = 1;
  for (const QString& value : {track.id, track.artist, track.composer, track.album, track.title})
    insert.bind(i++, value.toStdString());
  insert.bind(i++, track.seconds * 1000);
  for (const QString& value :
       {track.comment, track.genre, track.year, location, "PID" + track.id, playlists})
    insert.bind(i++, value.toStdString());
  insert.exec();
}

QString SelectionStation::log() const { return Logging::OnScreen().text(); }

QList<QStringList> SelectionStation::items() const {
  QList<QStringList> list;
  QStringList lines = program->outprogram.split('\r');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (const QString& line : lines) list.append(line.split('\t'));
  return list;
}

QStringList SelectionStation::itemField(int n) const {
  QStringList values;
  for (const QStringList& item : items()) values.append(item.value(n - 1));
  return values;
}

void SelectionStation::line(const QString& playlist, int minsecs, int maxsecs,
                            const QString& fallback, const QString& steps) {
  program->playlist = playlist;
  program->fallbackplaylist = fallback;
  program->fallbacksteps = steps;
  program->minsecs = minsecs;
  program->maxsecs = maxsecs;
  program->filltoid = false;
  program->search.clear();
}
