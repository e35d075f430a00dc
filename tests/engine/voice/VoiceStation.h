#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <memory>

#include "engine/EngineStation.h"
#include "engine/selection/RandomSource.h"
#include "engine/voice/VoiceInserts.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"
#include "support/PositionSource.h"

// A station with a program being built and a voice tree under its data folder.
class VoiceStation : public EngineStation {
 protected:
  void SetUp() override {
    EngineStation::SetUp();
    if (Module1::HourArray.isEmpty()) Module1::BuildTimeArrays();
    auto source = std::make_unique<PositionSource>();
    random = source.get();
    engine::SetRandomSource(std::move(source));
    engine::voice::ForgetListings();
    program = std::make_unique<FormatSegment>();
    program->name = "Evening";
    program->currentStarttime = 36;
    program->preferenceset = "Evening Set";
  }
  void TearDown() override {
    engine::voice::ForgetListings();
    engine::SetRandomSource(nullptr);
    program.reset();
    EngineStation::TearDown();
  }

  // A new build: the listings of the last one are forgotten.
  void nextBuild() { program->Deconstruct(); }

  // An empty voice file (enough for a lookup) at a path under the data folder.
  QString emptyFile(const QString& relative) {
    const QString path = musicFolder() + '/' + relative;
    EXPECT_TRUE(writeFile(path, QByteArray()));
    return path;
  }
  // A 16-bit mono 48 kHz tone of `seconds` made by sox.
  QString tone(const QString& relative, double seconds) {
    const QString path = musicFolder() + '/' + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(testaudio::makeTone(path, qint64(seconds * 48000), 48000, 1)) << path.toStdString();
    return path;
  }
  static QString soxi(const QString& option, const QString& path) {
    QProcess process;
    process.start("soxi", {option, path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }
  QString log() const { return schedulerLines().join('\n'); }

  std::unique_ptr<FormatSegment> program;
  PositionSource* random = nullptr;
};
