/*
 * Runs the silence sensor from the command line: lists its inputs, lists the stored profiles, or
 * watches one profile until a file ends or a signal arrives. RunSilence does the start-up,
 * installs the display and, for a file, the audio input, calls Init and then reads the profiles.
 * watch() runs the Qt event loop, where a timer polls a flag that the signal handler sets. If
 * several sub-commands are given, devices come before profiles and profiles before watching.
 */
#include "support/DriveSilence.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <csignal>

#include "app/StartWithoutWindow.h"
#include "platform/AudioInput.h"
#include "platform/Calendar.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"
#include "support/RecordingSilenceDisplay.h"

namespace drive {

namespace {

const QCommandLineOption devicesOption("silence-devices", "List the silence sensor's inputs.");
const QCommandLineOption profilesOption("silence-profiles", "List the silence profiles.");
const QCommandLineOption watchOption("silence-watch", "Watch a silence profile.", "NAME");
const QCommandLineOption fromFileOption("from-file", "With --silence-watch: play a file.", "AUDIO");

std::atomic<bool> stopAsked{false};

// Qt calls aren't allowed in a signal handler, so this sets a flag and leaves the stopping to the
// timer in watch().
void askStop(int) { stopAsked = true; }

// An unset moment gives an empty cell, so the columns keep their places.
QString dateText(const std::optional<QDateTime>& moment) {
  return moment ? platform::sqlDateTimeText(*moment) : QString();
}

QString storedInput(const SilenceProfileClass& p) {
  if (p.InputName.isEmpty()) return {};
  // The comparison is by device id, not by name, so a renamed input with the same id still counts
  // as connected.
  bool listed = false;
  for (const auto& device : SilenceSense::audioDevices)
    listed = listed || device.id == p.InputDevice;
  return listed ? p.InputName : p.InputName + QStringLiteral(" (not connected)");
}

int printProfiles() {
  for (size_t row = 0; row < SilenceSense::Profiles.size(); ++row) {
    const SilenceProfileClass& p = *SilenceSense::Profiles[row];
    // The duration is stored as a count of five-second steps starting at zero: 0 prints 5 and 2
    // prints 15.
    app::printLine(QStringList{
        QStringLiteral("%1").arg(row + 1, 3, 10, QChar('0')), p.Name, storedInput(p),
        SilenceSense::DbText(p.ThresholdDB - 600), QString::number((p.ThresholdDuration + 1) * 5),
        QString::number(p.PlaythroughVolume), p.OnError, p.OnRestore, p.Enabled ? "True" : "False",
        p.Alarm ? "True" : "False", dateText(p.LastSilence), dateText(p.LastRestored)}
                       .join(u'\t'));
  }
  return 0;
}

int watch(const QString& name, const QString& file, platform::FileAudioInput* files) {
  std::shared_ptr<SilenceProfileClass> profile;
  // The !profile test keeps the first match when names differ in letter case alone.
  for (const auto& p : SilenceSense::Profiles)
    if (!profile && p->Name.compare(name, Qt::CaseInsensitive) == 0) profile = p;
  if (!profile) {
    app::printLine(QStringLiteral("No silence profile is named \"%1\".").arg(name), stderr);
    return 1;
  }
  if (files) {
    QString error;
    const QString inputName = profile->InputName.isEmpty() ? file : profile->InputName;
    if (!files->addDevice("file", inputName, file, &error)) {
      app::printLine(QStringLiteral("\"%1\" holds no audio: %2").arg(file, error), stderr);
      return 1;
    }
    // The sensor's list has to hold the new device before the profile points to it. The id "file"
    // must stay the same as the one given to addDevice.
    SilenceSense::UpdateAudioInDevices();
    profile->InputName = inputName;
    profile->InputDevice = "file";
  }
  // Set before Start, so that lines logged while starting are printed too.
  SilenceSense::SetLogObserver([](const QString& line) { app::printLine(line); });
  std::signal(SIGINT, askStop);
  std::signal(SIGTERM, askStop);
  SilenceSense::Start(profile, QStringLiteral("command line"));
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [files] {
    // Without a file, files is null and a signal is what ends the watch.
    if (!stopAsked && !(files && files->atEnd())) return;
    SilenceSense::Stop(QStringLiteral("command line"));
    QCoreApplication::exit(0);
  });
  check.start(50);
  return QCoreApplication::exec();
}

}  // namespace

void AddSilenceOptions(QCommandLineParser& parser) {
  parser.addOptions({devicesOption, profilesOption, watchOption, fromFileOption});
}

std::optional<int> RunSilence(const QCommandLineParser& parser,
                              const std::function<void()>& startUp) {
  if (!parser.isSet(devicesOption) && !parser.isSet(profilesOption) && !parser.isSet(watchOption))
    return std::nullopt;
  startUp();
  platform::FileAudioInput* files = nullptr;
  if (parser.isSet(watchOption) && parser.isSet(fromFileOption)) {
    auto input =
        std::make_unique<platform::FileAudioInput>(platform::FileAudioInput::Pacing::RealTime);
    // Taken before the move hands ownership over. watch() borrows this pointer to add the file and
    // to test for its end, so the input must not be replaced meanwhile.
    files = input.get();
    SilenceSense::SetAudioInput(std::move(input));
  }
  // Static, because SetDisplay receives its address and the display has to outlive this call.
  static RecordingSilenceDisplay display;
  SilenceSense::SetDisplay(&display);
  SilenceSense::Init();
  if (parser.isSet(devicesOption)) {
    for (const auto& device : SilenceSense::audioDevices)
      app::printLine(device.name + u'\t' + QString::fromUtf8(device.id));
    return 0;
  }
  if (!Module1::ReadSilenceSensor(false)) return 1;
  if (parser.isSet(profilesOption)) return printProfiles();
  return watch(parser.value(watchOption), parser.value(fromFileOption), files);
}

}  // namespace drive
