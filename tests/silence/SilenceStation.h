#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "log/Logging.h"
#include "platform/AudioInput.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"
#include "support/RecordingSilenceDisplay.h"
#include "support/TestStation.h"

// A station with the silence sensor on file inputs in virtual time: each step delivers
// 75 ms of samples, moves the tick counter on and runs one level tick.
class SilenceStation : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Logging::SetClock([this] { return now; });
    restartSensor();
  }
  // The sensor back at its start-up state on a new file input with no devices.
  void restartSensor() {
    SilenceSense::ResetState();
    SilenceSense::SetTickSource([this] { return ticksMs * 60 / 1000; });
    auto input = std::make_unique<platform::FileAudioInput>();
    files = input.get();
    SilenceSense::SetAudioInput(std::move(input));
    SilenceSense::SetDisplay(&display);
  }
  void TearDown() override {
    SilenceSense::SetDisplay(nullptr);
    Logging::SetClock({});
    TestStation::TearDown();
  }

  // Audio made by sox: `effects` after "-n -r 48000 -c 2 FILE".
  QString soxFile(const QString& name, const QStringList& effects) {
    const QString path = audio_.filePath(name);
    EXPECT_TRUE(
        testaudio::run("sox", QStringList{"-D", "-n", "-r", "48000", "-c", "2", path} + effects));
    return path;
  }
  static QStringList tone(double seconds, const QString& volume = "-20dB") {
    return {"synth", QString::number(seconds), "sine", "1000", "vol", volume};
  }
  // Tone, then silence, then tone again, as one file.
  static QStringList toneSilenceTone(double a, double quiet, double b) {
    return tone(a) + QStringList{":"} + tone(quiet, "0") + QStringList{":"} + tone(b);
  }

  void addDevice(const QByteArray& id, const QString& name, const QString& path) {
    QString error;
    ASSERT_TRUE(files->addDevice(id, name, path, &error)) << error.toStdString();
  }
  std::shared_ptr<SilenceProfileClass> profile(const QString& name, const QByteArray& device = {},
                                               const QString& inputName = {}) {
    auto p = std::make_shared<SilenceProfileClass>();
    p->Name = name;
    p->InputDevice = device;
    p->InputName = inputName;
    SilenceSense::Profiles.push_back(p);
    return p;
  }
  // Runs the level timer for `ms` of virtual time.
  void run(int ms) {
    for (int done = 0; done < ms; done += 75) step();
  }
  void step() {
    files->advance(75);
    ticksMs += 75;
    now = now.addMSecs(75);
    SilenceSense::updateAudioLevels();
  }
  // The silence log's lines without their time stamps.
  QStringList logMessages() const {
    QStringList out;
    const QString text = QString::fromUtf8(readFile(Logging::SilenceLogPath()));
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) out << line.mid(20);
    return out;
  }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }

  QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0));
  qint64 ticksMs = 1000000;
  platform::FileAudioInput* files = nullptr;
  RecordingSilenceDisplay display;

 private:
  QTemporaryDir audio_;
};
