#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/AudioInput.h"

class QTimer;
class SilenceDisplay;
class SilenceProfileClass;

// The silence sensor's run-time state: the profiles, the input watched, the two switches
// Start and Stop, and the level tick. Everything runs on the main thread.
namespace SilenceSense {

// Every profile, in the order of the page's list.
extern std::vector<std::shared_ptr<SilenceProfileClass>> Profiles;
// The profile watched; none while the sensor is off.
extern std::shared_ptr<SilenceProfileClass> ActiveSilenceProfile;
// The profile loaded into the page's editor; none when no single row is selected.
extern std::shared_ptr<SilenceProfileClass> SelectedSilenceProfile;
// The inputs of the last refresh, in the input menu's order.
extern QList<platform::AudioInputDevice> audioDevices;
// The last alarm or restore line of the silence log, with its time.
extern QString LastSilenceMsg;
// The On/Off button is down: the selected profile is the one watched.
extern bool SilenceButton;

// The display the sensor writes; none writes nothing.
void SetDisplay(SilenceDisplay* display);
SilenceDisplay* CurrentDisplay();
// The tick counter (sixtieths of a second); an empty function restores the system's.
void SetTickSource(std::function<qint64()> ticks);
qint64 Ticks();

// The source of the input's samples, taken before Init (tests, the command line); without
// one Init takes platform::AudioInput::create().
void SetAudioInput(std::unique_ptr<platform::AudioInput> input);

// Opens the input (from platform::AudioInput::create) and lists the devices. `timer` is
// the level timer the ticks run on; none gives the sensor a timer of its own.
void Init(QTimer* timer = nullptr);
platform::AudioInput* input();
// Lists the devices again into the input menu, keeping its device; profiles whose device
// is missing bind to the first listed device of their stored name.
void UpdateAudioInDevices();
// Selects the input menu's row of `device`, or none.
void SetByTag(const QByteArray& device);
// Points the capture at the active profile's input.
void setAudioDevice();
// Watches `profile`; a watched profile is stopped first ("profile change").
void Start(const std::shared_ptr<SilenceProfileClass>& profile, const QString& source);
// Stops watching; an empty source writes no log line.
void Stop(const QString& source);
// The program on air names a silence profile (`setting`, not empty): "•Off•" stops a
// watched profile; a name starts the first profile of that name (letter case ignored)
// unless it is the one watched. The reason is: program "NAME".
void SwitchForProgram(const QString& setting, const QString& programName);
// True while a profile is watched or the level timer runs.
bool IsRunning();
// One level tick: reading, detection, alarm and restore, display.
void updateAudioLevels();

// The page's edits of the selected profile, its guards already passed.
void DeviceChosen(int row);
void PlaythroughChanged(int value);
void ThresholdChanged(int value);
void DurationChanged(int row);
// The On/Off button clicked into `down`; false when it refused and went back up.
bool ButtonClicked(bool down);

// Appends one line to the silence log, or empties it with `clear`.
void LogSilence(const QString& message, bool clear);
// Called with each line as it is written to the silence log (the test driver prints them).
void SetLogObserver(std::function<void(const QString& line)> observer);
// A failure of the sensor: one line to the silence log and to the error log.
void LogProblem(const QString& line);

// The page's list shown again from Profiles; a row of it selected (loading that profile).
void ShowProfilesChanged();
void SelectRow(int row);

// The profiles' names, in list order.
QStringList ProfileNames();
// The profile of that run-time id; none when there is none.
std::shared_ptr<SilenceProfileClass> ProfileWithId(int id);
// The index of `profile` in Profiles, -1 when it is not there.
int RowOf(const SilenceProfileClass* profile);

// "-30.0dB" from tenths of a decibel; "12.5s" from ticks.
QString DbText(int tenths);
QString SecondsText(qint64 ticks);

// Back to the start-up state (tests).
void ResetState();

}  // namespace SilenceSense
