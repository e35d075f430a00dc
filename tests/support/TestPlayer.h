#pragma once

#include <QFileInfo>
#include <QHash>
#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Player.h"

// A preview player for machines without an audio device: it plays nothing, and the test
// moves its position, runs it to the end or lets time pass on the deck's clock (advance).
// Every player made while a TestPlayers is alive is listed in it until the player is
// destroyed.
class TestPlayer final : public platform::Player {
 public:
  struct Deck {
    std::vector<TestPlayer*> alive;
    // Durations by file name; any other file lasts defaultDuration.
    QHash<QString, double> durations;
    double defaultDuration = 100;
    bool refusePlay = false;
    // Lets `seconds` pass for every playing player: each moves on, and one that runs
    // past its end stops there, back at 0.
    void advance(double seconds) {
      for (TestPlayer* player : alive) player->advance(seconds);
    }
  };
  explicit TestPlayer(Deck& deck) : deck_(deck) { deck_.alive.push_back(this); }
  ~TestPlayer() override { std::erase(deck_.alive, this); }

  QString open(const QString& path) override {
    path_ = path;
    playing_ = ended_ = false;
    position_ = 0;
    volume_ = 1;
    duration_ = 0;
    const QFileInfo file(path);
    if (!file.isFile()) return QStringLiteral("No such file");
    duration_ = deck_.durations.value(file.fileName(), deck_.defaultDuration);
    return {};
  }
  double duration() const override { return duration_; }
  double position() const override { return position_; }
  void setPosition(double seconds) override {
    position_ = std::clamp(seconds, 0.0, duration_);
    ended_ = false;
  }
  bool play() override {
    if (deck_.refusePlay || path_.isEmpty()) return false;
    playing_ = true;
    ended_ = false;
    return true;
  }
  void pause() override { playing_ = false; }
  void stop() override {
    playing_ = false;
    position_ = 0;
    ended_ = false;
  }
  bool isPlaying() const override { return playing_; }
  bool reachedEnd() const override { return ended_; }
  void setVolume(double linear) override { volume_ = std::clamp(linear, 0.0, 1.0); }
  double volume() const override { return volume_; }

  void advance(double seconds) {
    if (!playing_) return;
    position_ += seconds;
    if (position_ >= duration_) runToEnd();
  }

  // Playback running out at the end of the file: stopped, back at 0.
  void runToEnd() {
    playing_ = false;
    position_ = 0;
    ended_ = true;
  }
  const QString& path() const { return path_; }

 private:
  Deck& deck_;
  QString path_;
  double duration_ = 0;
  double position_ = 0;
  double volume_ = 1;
  bool playing_ = false;
  bool ended_ = false;
};

// Installs TestPlayer as the players' factory for its lifetime.
class TestPlayers {
 public:
  TestPlayers() {
    platform::Player::setFactory([this] { return std::make_unique<TestPlayer>(deck); });
  }
  ~TestPlayers() { platform::Player::setFactory(nullptr); }
  TestPlayers(const TestPlayers&) = delete;
  TestPlayers& operator=(const TestPlayers&) = delete;

  // The newest player still alive, or nullptr.
  TestPlayer* current() const { return deck.alive.empty() ? nullptr : deck.alive.back(); }

  TestPlayer::Deck deck;
};
