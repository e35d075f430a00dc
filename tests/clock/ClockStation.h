#pragma once

#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QStringList>
#include <QTimeZone>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "clock/BuildStarter.h"
#include "clock/ClockHooks.h"
#include "clock/MinuteCheck.h"
#include "engine/EngineStation.h"
#include "platform/Calendar.h"
#include "platform/MusicApp.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

// A music application that records the playlists it is asked to start; `busy` keeps a
// start under way.
class RecordingMusicApp : public platform::MusicApp {
 public:
  explicit RecordingMusicApp(QStringList* events) : events_(events) {}
  platform::TrackOrderAnswer playlistTrackOrder(const QString&, platform::MusicAppKind) override {
    return {};
  }
  void startPlaylist(const QString& name, platform::MusicAppKind, bool, StartDone done) override {
    if (name == failFor) throw std::runtime_error("no player");
    *events_ << "playlist " + name;
    if (done) done(platform::StartOutcome{true, {}});
  }
  bool startInProgress() const override { return busy; }
  bool busy = false;
  QString failFor;  // a start of this playlist throws

 private:
  QStringList* events_;
};

// A station for the clock: the time tables built, the clock state fresh, a recording
// build starter and music application. Every start and playlist lands in `events`, in
// order, as "build <program> <slot>" and "playlist <name>".
class ClockStation : public EngineStation {
 protected:
  void SetUp() override {
    EngineStation::SetUp();
    Logging::Install();
    Module1::BuildTimeArrays();
    Module1::ResetClockState();
    Module1::SetClockHooks({});
    recordStarts();
    auto app = std::make_unique<RecordingMusicApp>(&events);
    music = app.get();
    platform::MusicApp::setInstance(std::move(app));
  }
  void TearDown() override {
    platform::MusicApp::setInstance(nullptr);
    Module1::ResetBuildStarter();
    Module1::SetClockHooks({});
    Module1::ResetClockState();
    EngineStation::TearDown();
  }

  // Installs the recording build starter.
  void recordStarts() {
    Module1::SetBuildStarter([this](int program, int slot, bool manual, const Module1::BuildDone&) {
      events << QString("build %1 %2%3").arg(program).arg(slot).arg(manual ? " manual" : "");
      startedAt.push_back(lastMoment);
    });
  }
  // Holds the station's build lock as a build in another process would, so that the
  // real BeginScheduling refuses at once.
  std::unique_ptr<QLockFile> holdBuildLock() const {
    QDir().mkpath(supportFolder());
    auto lock = std::make_unique<QLockFile>(supportFolder() + "/Build.lock");
    EXPECT_TRUE(lock->tryLock(0));
    return lock;
  }

  // A program on every day (or `masks`), `startSlots` separated by "/".
  FormatSegment& addProgram(const QString& name, const QString& startSlots, int lengthMins = 60,
                            const QString& masks = {}) {
    auto program = std::make_shared<FormatSegment>();
    program->name = name;
    program->starttime = startSlots;
    QStringList all;
    for (qsizetype n = 0; n < startSlots.split('/').size(); ++n) all << "SMTWTFS";
    program->daysoftheweek = masks.isEmpty() ? all.join('/') : masks;
    program->Lengthmins = lengthMins;
    Module1::FormatSet.push_back(program);
    return *program;
  }

  static QTimeZone newYork() { return QTimeZone("America/New_York"); }
  static QDateTime at(int y, int mo, int d, int h, int mi, int s = 0,
                      const QTimeZone& zone = newYork()) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), zone);
  }
  static double seconds(const QDateTime& moment) {
    return platform::LocalSeconds::from(moment.date(), moment.time());
  }

  // One minute check at a moment, remembered for the starter's record.
  void tick(const QDateTime& moment) {
    lastMoment = moment;
    Module1::CheckProgram(moment);
  }
  // Steps a UTC moment from `fromUtc` for `minutes` minutes, `perMinute` ticks a minute,
  // each converted to the zone's local time; no tick comes in the minutes `asleep`
  // (counted from 0).
  void drive(const QDateTime& fromUtc, int minutes, int perMinute = 1,
             const QTimeZone& zone = newYork(), const std::set<int>& asleep = {}) {
    for (int m = 0; m < minutes; ++m)
      if (!asleep.count(m))
        for (int t = 0; t < perMinute; ++t)
          tick(fromUtc.addSecs(m * 60 + t * (60 / perMinute)).toTimeZone(zone));
  }

  QStringList events;
  std::vector<QDateTime> startedAt;
  QDateTime lastMoment;
  RecordingMusicApp* music = nullptr;
};
