/*
 * Watches one audio input and runs a profile's script when the sound stays low too long, and
 * another when it comes back. Start opens the profile's input and starts a timer whose timeouts
 * run updateAudioLevels; that tick compares the loudest channel with the threshold, counts quiet
 * time and raises or ends the alarm. Engine holds the private state, while the profiles and the
 * button flag are shared with the page through the header. Init must come before Start, because it
 * creates the input and ties the timer to the tick. An input that could not be opened reads as
 * silence and is looked for again.
 */
#include "silence/SilenceSense.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <cmath>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "silence/SilenceDisplay.h"
#include "silence/SilenceProfileClass.h"
#include "store/StateReset.h"

namespace SilenceSense {

// The header does not declare these two. ResetState calls them last, so that one call resets their
// state together with the sensor's.
void ResetLogState();
void ResetProfilesRead();

std::vector<std::shared_ptr<SilenceProfileClass>> Profiles;
std::shared_ptr<SilenceProfileClass> ActiveSilenceProfile;
std::shared_ptr<SilenceProfileClass> SelectedSilenceProfile;
QList<platform::AudioInputDevice> audioDevices;
QString LastSilenceMsg;
bool SilenceButton = false;

namespace {

// The level timer's period while a profile is watched.
constexpr int kLevelPeriodMs = 75;
// A lost input is looked for in the device list this often (ticks).
constexpr qint64 kRebindTicks = 60;
// A failure is logged again only after the input has given sound this long (ticks).
constexpr qint64 kHealthyTicks = 600;

// One instance, handed out by engine(). It lives across several Start and Stop calls, so Start has
// to clear what belongs to a single watch: failureLogged and healthySince.
struct Engine {
  // Not owned. The page registers itself and takes itself out in its destructor, so null is a
  // normal state and is tested before use.
  SilenceDisplay* display = nullptr;
  std::function<qint64()> ticks;
  // Null until Init or SetAudioInput fills it, and again after ResetState.
  std::unique_ptr<platform::AudioInput> input;
  // The window's level timer goes with the window.
  QPointer<QTimer> timer;
  // Made when Init gets no timer from its caller; timer then points at this one.
  std::unique_ptr<QTimer> ownTimer;
  // Kept so that Init and ResetState can cut it: a second Init on the same timer would otherwise
  // run two level ticks per timeout.
  QMetaObject::Connection tick;
  // Why the capture of the active profile did not open; empty when it did.
  QString openFailure;
  // The failure already written to the logs, until the input has been healthy a while.
  bool failureLogged = false;
  // The tick since which the input gives sound without a failure; -1 while it fails.
  qint64 healthySince = -1;
  // The tick of the last look for a lost input.
  qint64 lastRebind = 0;
  // Why the last listing found no input; empty when it found one.
  QString noInputs;
};

Engine& engine() {
  // Built at first use, so it exists whenever it is asked for, also while other globals are still
  // being built.
  static Engine e;
  return e;
}

SilenceDisplay* display() { return engine().display; }

qint64 systemTicks() {
  // The clock starts at the first call, so the counts are meaningful as differences. Integer
  // division drops the fraction: 75 ms gives 75 * 60 / 1000 = 4 ticks.
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed() * 60 / 1000;
}

// The result doubles as the row of the input menu, which is filled from the same list in the same
// order.
int deviceRow(const QByteArray& id) {
  if (id.isEmpty()) return -1;
  for (int row = 0; row < audioDevices.size(); ++row)
    if (audioDevices[row].id == id) return row;
  return -1;
}

// The fallback for an id that is no longer listed. Of two inputs with the same name the first
// wins, and no match gives an empty id, which the caller takes as nothing to bind to.
QByteArray firstDeviceNamed(const QString& name) {
  if (name.isEmpty()) return {};
  for (const auto& device : audioDevices)
    if (device.name.compare(name, Qt::CaseInsensitive) == 0) return device.id;
  return {};
}

// Enabled marks the watched profile, and the page's loader reads it to set the button. A null
// argument clears the mark on all profiles.
void setAllEnabled(const SilenceProfileClass* active) {
  for (const auto& profile : Profiles)
    if (profile) profile->Enabled = profile.get() == active;
}

// The one line per failure of the watched input, written before the alarm it leads to.
void logInputFailure(const SilenceProfileClass& profile, const QString& reason) {
  // Called at each failing tick, so the flag holds the line back after the first. Start, Stop,
  // DeviceChosen and noteHealth clear it.
  Engine& e = engine();
  if (e.failureLogged) return;
  e.failureLogged = true;
  LogProblem(QStringLiteral("Input \"%1\" gives no sound for profile %2: %3")
                 .arg(profile.InputName, profile.Name, reason));
}

// Re-arms the failure line once the input has given sound without a failure for a while,
// so a flapping input is logged once, not at every flap.
void noteHealth(const QString& failure, bool hasChannels, qint64 now) {
  Engine& e = engine();
  if (!failure.isEmpty()) {
    e.healthySince = -1;
    return;
  }
  // No failure but no channels either proves nothing, so the healthy time is neither started nor
  // broken.
  if (!hasChannels) return;
  // With the first sound at tick 1000, the line is armed again from tick 1600 on, ten seconds
  // later.
  if (e.healthySince < 0) e.healthySince = now;
  if (now - e.healthySince >= kHealthyTicks) e.failureLogged = false;
}

// A watched input that is gone or did not open is looked for once a second: back in the
// list (under its id or its name), it is captured again.
void rebindLostInput(qint64 now) {
  Engine& e = engine();
  if (now - e.lastRebind < kRebindTicks) return;
  e.lastRebind = now;
  const QList<platform::AudioInputDevice> devices = e.input->devices();
  // A changed list goes through UpdateAudioInDevices, which also binds by name. An unchanged list
  // that has the device means the capture itself ended, so it is reopened directly.
  bool changed = devices.size() != audioDevices.size();
  // The loop runs only when both lists have the same size, so i is a valid index in each.
  for (qsizetype i = 0; !changed && i < devices.size(); ++i)
    changed = devices[i].id != audioDevices[i].id || devices[i].name != audioDevices[i].name;
  if (changed)
    UpdateAudioInDevices();
  else if (ActiveSilenceProfile && deviceRow(ActiveSilenceProfile->InputDevice) >= 0 &&
           (!e.input->running() || !e.openFailure.isEmpty()))
    setAudioDevice();
}

// The page says why its input menu is empty; asking the server takes a moment, so only
// an empty listing asks.
void showNoInputs() {
  Engine& e = engine();
  // A listing with inputs clears the old reason, and the empty text then hides the page's notice.
  e.noInputs = audioDevices.isEmpty() && e.input ? e.input->noInputsReason() : QString();
  if (display())
    display()->ShowInputNotice(
        e.noInputs.isEmpty() ? QString() : QStringLiteral("No audio input: ") + e.noInputs + u'.');
}

// On pressed without an input to watch: the page and the error log say why.
void refuseStart(const SilenceProfileClass& profile) {
  Engine& e = engine();
  // Asked again: the server may have come or gone since the inputs were listed.
  if (audioDevices.isEmpty() && e.input) e.noInputs = e.input->noInputsReason();
  const QString why = audioDevices.isEmpty()
                          ? QStringLiteral("there is no audio input (") + e.noInputs + u')'
                          : QStringLiteral("no input is chosen");
  if (display()) display()->ShowInputNotice(QStringLiteral("On cannot start: ") + why + u'.');
  Logging::LogError(QStringLiteral("The silence sensor cannot watch profile ") + profile.Name +
                    QStringLiteral(": ") + why);
}

QString timeText(const std::optional<QDateTime>& moment) {
  return moment ? platform::sqlDateTimeText(*moment) : QString();
}

// The script line, then why the script could not be run when it could not.
void logScript(const QString& kind, const QString& script, const QString& problem) {
  if (script.isEmpty()) return;
  LogSilence(QStringLiteral("Running ") + kind + QStringLiteral(" script: ") + script, false);
  if (problem.isEmpty()) return;
  LogProblem(kind + QStringLiteral(" script ") + script + QStringLiteral(" could not be run: ") +
             problem);
}

// The script runs first, so its problem text is at hand when the lines are written: first the
// alarm, then the script and what kept it from running.
void alarmActions(SilenceProfileClass& p) {
  const QString problem = p.ExecuteScript(false);
  p.LastSilence = Logging::Now();
  // The page shows the selected profile, so the alarm appears there only when that is the one
  // watched.
  if (SilenceButton && display())
    display()->ShowAlarm(QStringLiteral("Last Error: ") + timeText(p.LastSilence));
  // ThresholdDB counts tenths of a decibel up from -60 dB: 300 - 600 = -300 is shown as -30.0dB.
  // ThresholdDuration is a menu row: row 1 gives 1 * 5 + 5 = 10 seconds.
  LogSilence(QStringLiteral("!!! Audio low for profile ") + p.Name + QStringLiteral(" below ") +
                 DbText((p.ThresholdDB - 600)) + QStringLiteral(" for ") +
                 QString::number(p.ThresholdDuration * 5 + 5) + QStringLiteral(" seconds"),
             false);
  logScript(QStringLiteral("On Error"), p.OnError, problem);
}

void restoreActions(SilenceProfileClass& p) {
  const QString problem = p.ExecuteScript(true);
  p.LastRestored = Logging::Now();
  LogSilence(QStringLiteral("!!! Audio restored for profile ") + p.Name +
                 QStringLiteral(" above ") + DbText(p.ThresholdDB - 600),
             false);
  logScript(QStringLiteral("On Restore"), p.OnRestore, problem);
  if (SilenceButton && display())
    display()->ShowRestore(QStringLiteral("Last Restore: ") + timeText(p.LastRestored));
}

}  // namespace

void SetDisplay(SilenceDisplay* d) { engine().display = d; }

SilenceDisplay* CurrentDisplay() { return engine().display; }

void SetTickSource(std::function<qint64()> ticks) { engine().ticks = std::move(ticks); }

qint64 Ticks() { return engine().ticks ? engine().ticks() : systemTicks(); }

QString DbText(int tenths) {
  // The sign is written apart because -5 / 10 is 0 and would lose it; -5 has to give -0.5dB.
  const int magnitude = std::abs(tenths);
  return (tenths < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 10) + u'.' +
         QString::number(magnitude % 10) + QStringLiteral("dB");
}

QString SecondsText(qint64 ticks) {
  // Adding 30 before the division by 60 rounds to the nearest tenth: 754 ticks give 7570 / 60 =
  // 126, shown as 12.6s. A negative count is shown as 0.0s.
  const qint64 tenths = (std::max<qint64>(ticks, 0) * 10 + 30) / 60;
  return QString::number(tenths / 10) + u'.' + QString::number(tenths % 10) + u's';
}

void Init(QTimer* timer) {
  Engine& e = engine();
  if (!e.input) e.input = platform::AudioInput::create();
  // Silent at first; Start sets the profile's own volume.
  e.input->setPlaythroughVolume(0.0);
  QObject::disconnect(e.tick);
  if (!timer) {
    if (!e.ownTimer) e.ownTimer = std::make_unique<QTimer>();
    timer = e.ownTimer.get();
  }
  e.timer = timer;
  // Connected but not started: Start does that.
  e.tick = QObject::connect(timer, &QTimer::timeout, [] { updateAudioLevels(); });
  // Fills noInputs through showNoInputs, so it has to come before the log line below.
  UpdateAudioInDevices();
  // The sound server is reached once per process: one started later is never seen.
  if (audioDevices.isEmpty())
    Logging::LogIt(QStringLiteral("The silence sensor has no inputs: ") + e.noInputs);
}

void SetAudioInput(std::unique_ptr<platform::AudioInput> source) {
  engine().input = std::move(source);
}

platform::AudioInput* input() { return engine().input.get(); }

void UpdateAudioInDevices() {
  Engine& e = engine();
  if (!e.input) return;
  // The menu's row still refers to the old list, so that list is kept to turn the row into an id
  // before SetDeviceRows empties the menu.
  const QList<platform::AudioInputDevice> previous = audioDevices;
  audioDevices = e.input->devices();
  QByteArray remembered;
  if (display()) {
    const int row = display()->DeviceRow();
    if (row >= 0 && row < previous.size()) remembered = previous[row].id;
  }
  if (display()) display()->SetDeviceRows(audioDevices);
  showNoInputs();

  // Profiles whose device is missing take the first device of their stored name.
  for (const auto& profile : Profiles) {
    // A listed id is left alone: a profile moves to a device of the same name only when its own is
    // gone.
    if (!profile || deviceRow(profile->InputDevice) >= 0) continue;
    const QByteArray bound = firstDeviceNamed(profile->InputName);
    if (bound.isEmpty()) continue;
    profile->InputDevice = bound;
    if (profile == ActiveSilenceProfile) setAudioDevice();
  }
  // The watched device back under its old id: capture it again.
  if (ActiveSilenceProfile && deviceRow(ActiveSilenceProfile->InputDevice) >= 0 &&
      (!e.input->running() || !e.input->failure().isEmpty() || !e.openFailure.isEmpty()))
    setAudioDevice();

  // The menu's own choice goes before the selected profile's device. SetByTag then finds the row
  // this id has in the new list.
  if (remembered.isEmpty() && SelectedSilenceProfile)
    remembered = SelectedSilenceProfile->InputDevice;
  SetByTag(remembered);
}

void SetByTag(const QByteArray& device) {
  if (!display()) return;
  const int row = deviceRow(device);
  if (display()->DeviceRow() != row) display()->SelectDeviceRow(row);
}

// Stops the old capture before anything else, so it does not run on when there is no active
// profile. Each way of not opening leaves its reason in openFailure, which the level tick treats
// as no sound and passes to the failure line.
void setAudioDevice() {
  Engine& e = engine();
  if (!e.input) return;
  e.input->stop();
  e.openFailure.clear();
  if (!ActiveSilenceProfile) return;
  const SilenceProfileClass& p = *ActiveSilenceProfile;
  if (p.InputDevice.isEmpty() || deviceRow(p.InputDevice) < 0) {
    e.openFailure =
        p.InputName.isEmpty() ? QStringLiteral("no input chosen") : QStringLiteral("not connected");
    return;
  }
  if (!e.input->start(p.InputDevice)) {
    const QString why = e.input->failure();
    e.openFailure = QStringLiteral("could not be opened") +
                    (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
  }
}

// Stop empties ActiveSilenceProfile while the profile parameter is still in use, so callers pass a
// pointer held elsewhere, such as SelectedSilenceProfile or an entry of Profiles.
void Start(const std::shared_ptr<SilenceProfileClass>& profile, const QString& source) {
  if (!profile) return;
  Engine& e = engine();
  if (IsRunning()) Stop(QStringLiteral("profile change"));
  profile->Alarm = false;
  e.failureLogged = false;
  e.healthySince = -1;
  LogSilence(
      QStringLiteral("Profile ") + profile->Name + QStringLiteral(" On (from ") + source + u')',
      false);
  // Set before setAudioDevice, which takes the input from it.
  ActiveSilenceProfile = profile;
  setAudioDevice();
  if (e.input) e.input->setPlaythroughVolume(double(profile->PlaythroughVolume) / 100.0);
  if (e.timer) {
    e.timer->setInterval(kLevelPeriodMs);
    e.timer->setSingleShot(false);
    e.timer->start();
  }
  // Taken after the input was opened, so the time spent opening it does not count as quiet.
  profile->ThresholdTicks = Ticks();
  if (SelectedSilenceProfile) {
    // Stop may have cleared the flag, so it is worked out again. A start by a program leaves the
    // button up when the page shows another profile.
    SilenceButton = SelectedSilenceProfile == profile;
    if (display()) display()->ShowButton(SilenceButton);
  }
  setAllEnabled(profile.get());
  if (display()) display()->RepaintList();
}

void SwitchForProgram(const QString& setting, const QString& programName) {
  if (setting.isEmpty()) return;
  const QString reason = QStringLiteral("program \"") + programName + u'"';
  if (setting == QStringLiteral("\u2022Off\u2022")) {
    if (ActiveSilenceProfile) Stop(reason);
    return;
  }
  // A name that no profile has changes nothing, and the current watch goes on.
  for (const auto& profile : Profiles) {
    if (!profile || profile->Name.compare(setting, Qt::CaseInsensitive) != 0) continue;
    if (profile != ActiveSilenceProfile) Start(profile, reason);
    return;
  }
}

bool IsRunning() {
  const Engine& e = engine();
  return ActiveSilenceProfile || (e.timer && e.timer->isActive());
}

void Stop(const QString& source) {
  Engine& e = engine();
  // A second Stop ends here and so writes no second log line.
  if (!IsRunning()) return;
  if (e.input) e.input->stop();
  e.openFailure.clear();
  e.failureLogged = false;
  if (e.timer) e.timer->stop();
  SilenceButton = false;
  if (SilenceDisplay* d = display()) {
    d->SetMeterValue(0);
    d->SetLevelText(QStringLiteral("-60.0dB"));
    d->SetQuietText(QStringLiteral("0.0s"));
    d->ShowButton(false);
  }
  // Written before the reset below, which drops the profile whose name it needs.
  if (!source.isEmpty() && ActiveSilenceProfile)
    LogSilence(QStringLiteral("Profile ") + ActiveSilenceProfile->Name +
                   QStringLiteral(" Off (from ") + source + u')',
               false);
  ActiveSilenceProfile.reset();
  setAllEnabled(nullptr);
  // The bar once nothing is watched: drawn empty.
  if (display()) display()->RepaintBar();
  if (display()) display()->RepaintList();
}

void updateAudioLevels() {
  Engine& e = engine();
  // A copy of the pointer, so the profile lasts for the whole tick even if a Stop lets go of it
  // meanwhile.
  const std::shared_ptr<SilenceProfileClass> active = ActiveSilenceProfile;
  if (!active || !e.input) return;
  SilenceProfileClass& p = *active;

  if (const QString note = e.input->takeNote(); !note.isEmpty()) Logging::LogError(note);
  // Reading: the loudest channel, floored at -60 dB.
  const platform::AudioReading reading =
      e.openFailure.isEmpty() ? e.input->reading() : platform::AudioReading{};
  const QString failure = e.openFailure.isEmpty() ? e.input->failure() : e.openFailure;
  const qint64 now = Ticks();
  noteHealth(failure, !reading.channelDb.empty(), now);
  if (!failure.isEmpty()) {
    logInputFailure(p, failure);
    // This tick goes on with the reading it already took; an input found again counts from the
    // next one.
    rebindLostInput(now);
  }
  const bool hasChannels = !reading.channelDb.empty();
  double level = -60.0;
  for (double db : reading.channelDb) level = std::max(level, db);

  // Meter value.
  int meter = 0;
  if (hasChannels) {
    // -30 dB gives 10 * -30 + 600 = 300, the threshold's scale. The fraction is cut, while the
    // label rounds: at -30.04 dB the label says -30.0dB but the meter is 299, below a threshold of
    // 300.
    meter = int(std::trunc(10.0 * level + 600.0));
    if (SilenceButton && display()) display()->SetLevelText(DbText(int(std::lround(level * 10))));
  }

  QString timeText;
  // Without channels the meter is 0, so a missing input counts as quiet for a threshold above 0.
  if (meter >= p.ThresholdDB) {
    if (p.Alarm) restoreActions(p);
    p.Alarm = false;
    p.ThresholdTicks = now;
    timeText = QStringLiteral("0.0s");
  } else {
    const qint64 quiet = now - p.ThresholdTicks;
    const qint64 limit = qint64(p.ThresholdDuration + 1) * 300;
    // Duration row 1 gives a limit of 600 ticks, so tick 601 is the first to alarm. From then on
    // the text stays at the limit, 10.0s, however long the quiet lasts.
    if (quiet > limit) {
      if (!p.Alarm) alarmActions(p);
      timeText = SecondsText(limit);
    } else {
      timeText = SecondsText(quiet);
    }
  }

  SilenceDisplay* d = display();
  if (!d) return;
  if (SilenceButton) {
    // Values are compared before they are written, so an unchanged tick does not touch the
    // controls.
    if (d->QuietText() != timeText) d->SetQuietText(timeText);
    if (d->MeterValue() != meter) d->SetMeterValue(meter);
    if (!d->MeterEnabled()) d->SetMeterEnabled(true);
    d->RepaintBar();
  } else if (d->MeterEnabled()) {
    d->SetMeterEnabled(false);
  }
}

}  // namespace SilenceSense

namespace SilenceSense {

void DeviceChosen(int row) {
  if (row < 0 || row >= audioDevices.size()) return;
  const platform::AudioInputDevice& device = audioDevices[row];
  // The capture is reopened only for a different device, so a refresh that selects the same input
  // again does not interrupt it.
  if (SilenceButton && ActiveSilenceProfile && ActiveSilenceProfile->InputDevice != device.id) {
    ActiveSilenceProfile->InputDevice = device.id;
    ActiveSilenceProfile->InputName = device.name;
    // The new input gets a failure line of its own.
    engine().failureLogged = false;
    setAudioDevice();
  }
  if (SelectedSilenceProfile) {
    SelectedSilenceProfile->InputDevice = device.id;
    SelectedSilenceProfile->InputName = device.name;
  }
  // An input chosen answers a refusal that asked for one.
  if (display()) display()->ShowInputNotice(QString());
}

void PlaythroughChanged(int value) {
  if (SelectedSilenceProfile) SelectedSilenceProfile->PlaythroughVolume = value;
  if (SilenceButton && engine().input) engine().input->setPlaythroughVolume(double(value) / 100.0);
}

void ThresholdChanged(int value) {
  if (SelectedSilenceProfile) SelectedSilenceProfile->ThresholdDB = value;
  if (SilenceButton && ActiveSilenceProfile) ActiveSilenceProfile->ThresholdDB = value;
}

void DurationChanged(int row) {
  if (SelectedSilenceProfile) SelectedSilenceProfile->ThresholdDuration = row;
  if (SilenceButton && ActiveSilenceProfile) ActiveSilenceProfile->ThresholdDuration = row;
}

bool ButtonClicked(bool down) {
  if (down) {
    // On needs a display, a chosen input row and a selected profile. The button is put back up,
    // since the click has already pushed it down.
    if (!display() || display()->DeviceRow() < 0 || !SelectedSilenceProfile) {
      SilenceButton = false;
      if (display()) display()->ShowButton(false);
      if (display() && SelectedSilenceProfile) refuseStart(*SelectedSilenceProfile);
      return false;
    }
    SilenceButton = true;
    if (display()) display()->ShowButton(true);
    Start(SelectedSilenceProfile, QStringLiteral("button press"));
    return true;
  }
  // Stop returns early when nothing runs, so the button is put up here as well.
  SilenceButton = false;
  if (display()) display()->ShowButton(false);
  Stop(QStringLiteral("button press"));
  return false;
}

void ShowProfilesChanged() {
  if (display()) display()->ShowProfiles();
}

void SelectRow(int row) {
  if (display()) display()->SelectProfileRow(row);
}

QStringList ProfileNames() {
  QStringList names;
  for (const auto& profile : Profiles)
    if (profile) names << profile->Name;
  return names;
}

std::shared_ptr<SilenceProfileClass> ProfileWithId(int id) {
  for (const auto& profile : Profiles)
    if (profile && profile->id == id) return profile;
  return nullptr;
}

// Pointers are compared, not ids or names.
int RowOf(const SilenceProfileClass* profile) {
  for (size_t row = 0; row < Profiles.size(); ++row)
    if (Profiles[row].get() == profile) return int(row);
  return -1;
}

// The input and the timer are stopped before they are let go: the window's timer is not owned here
// and would otherwise go on running.
void ResetState() {
  Engine& e = engine();
  if (e.input) e.input->stop();
  QObject::disconnect(e.tick);
  if (e.timer) e.timer->stop();
  e.timer = nullptr;
  e.ownTimer.reset();
  e.input.reset();
  e.display = nullptr;
  e.ticks = nullptr;
  e.openFailure.clear();
  e.failureLogged = false;
  e.healthySince = -1;
  e.lastRebind = 0;
  e.noInputs.clear();
  Profiles.clear();
  ActiveSilenceProfile.reset();
  SelectedSilenceProfile.reset();
  audioDevices.clear();
  LastSilenceMsg.clear();
  SilenceButton = false;
  ResetLogState();
  ResetProfilesRead();
}

// Initializing this constant registers the reset when the program loads; its value is not used.
[[maybe_unused]] const bool kResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "silence", &ResetState);

}  // namespace SilenceSense
