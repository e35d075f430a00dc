#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

#include "engine/selection/RandomSource.h"
#include "store/FormatSegment.h"
#include "support/TestStation.h"

// A random source that hands out the numbers a test lists (each taken modulo the bound),
// then 0.
class ListedRandom : public engine::RandomSource {
 public:
  explicit ListedRandom(std::deque<int> values) : values_(std::move(values)) {}
  int below(int bound) override {
    if (bound < 2 || values_.empty()) return 0;
    const int value = values_.front();
    values_.pop_front();
    return value % bound;
  }

 private:
  std::deque<int> values_;
};

// One track of the test cache.
struct CacheTrack {
  CacheTrack(QString id, QString artist, QString title, double seconds, QStringList playlists,
             QString album = {}, QString composer = {}, QString comment = {}, QString genre = {},
             QString year = {}, bool withFile = true)
      : id(id),
        artist(artist),
        title(title),
        seconds(seconds),
        playlists(playlists),
        album(album),
        composer(composer),
        comment(comment),
        genre(genre),
        year(year),
        withFile(withFile) {}
  QString id;
  QString artist, title;
  double seconds = 180;
  QStringList playlists;  // the playlists that hold it, in order
  QString album, composer, comment, genre, year;
  bool withFile = true;  // a real non-empty file behind the location
};

// A station with a real scheduling database whose `library` table the test fills, a
// program whose playlists list the tracks, and the scheduler log captured as text.
class SelectionStation : public TestStation {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds the track's row to `library` and its id to its playlists (created on demand).
  void add(const CacheTrack& track);
  QString locationOf(const QString& id) const;
  QString audioFolder() const { return home() + "/Audio"; }

  // The scheduler log so far, lines separated by CR.
  QString log() const;
  bool logged(const QString& part) const { return log().contains(part); }
  int countLogged(const QString& part) const { return int(log().count(part)); }
  // The items of the list, each as its 14 fields.
  QList<QStringList> items() const;
  // Field n (from 1) of every item.
  QStringList itemField(int n) const;

  // Sets the line's limits and playlists as the builder would.
  void line(const QString& playlist, int minsecs = -1, int maxsecs = 44100,
            const QString& fallback = {}, const QString& steps = "None");

  std::shared_ptr<FormatSegment> program;
};
