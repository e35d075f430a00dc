#pragma once

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "engine/SelectionStation.h"
#include "engine/timing/TrackProperties.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"

// A selection station whose tracks are real MP3 files carrying real track-properties
// trailers, so that a line's timing goes through the trailer reads and, with the setting
// on, through measuring the audio.
class TimedTracks : public SelectionStation {
 protected:
  static void SetUpTestSuite() { audio_ = std::make_unique<QTemporaryDir>(); }
  static void TearDownTestSuite() { audio_.reset(); }

  void SetUp() override {
    SelectionStation::SetUp();
    program->TOTP = platform::LocalSeconds::from(QDate(2026, 3, 10), QTime(6, 0));
    program->overlap = 1.5;
  }
  void TearDown() override {
    Module1::OpenAudioFilesToGetTimes = false;
    SelectionStation::TearDown();
  }

  // Track `id` in `playlist`: `seconds` of real audio, `libraryLength` in the cache, and
  // the trailer (behind an ID3v1 tag when `tagged`), or none.
  void realTrack(const QString& id, const QString& playlist, int seconds, double libraryLength,
                 std::optional<TrackProperties> trailer, bool tagged = false) {
    add({id, "Artist " + id, "Title " + id, libraryLength, {playlist}, {}, {}, {}, {}, {}, false});
    const QString file = audioFolder() + "/" + id + ".mp3";
    ASSERT_TRUE(QFile::copy(encoded(seconds), file));
    if (tagged) {
      QFile tag(file);
      ASSERT_TRUE(tag.open(QIODevice::Append));
      tag.write("TAG" + QByteArray(125, ' '));
    }
    if (trailer) {
      ASSERT_TRUE(SaveRestoreResources::WriteProperties(file, *trailer));
    }
  }

  // A trailer of ramp, start trim, end trim and overlap, in tenths of a second.
  static TrackProperties trailer(const QByteArray& ramp, const QByteArray& start,
                                 const QByteArray& stop, const QByteArray& overlap) {
    TrackProperties p;
    p.ramp = ramp;
    p.start = start;
    p.stop = stop;
    p.chain = overlap;
    return p;
  }

  void runLine(const QString& command, int mode, bool single, const QString& letters = {}) {
    Module1::CurrentScriptLineText = command + "\tline";
    program->GetTracks(mode, single, letters, "", "", "");
  }

 private:
  // One MP3 of each length for the whole suite: encoding takes a moment.
  static QString encoded(int seconds) {
    const QString path = audio_->filePath(QString::number(seconds) + "s.mp3");
    if (!QFile::exists(path)) {
      EXPECT_TRUE(testaudio::makeEncoded(path, seconds));
    }
    return path;
  }

  static inline std::unique_ptr<QTemporaryDir> audio_;
};
