/*
 * Takes the place of the silence sensor's page: setters store what would be shown and add a line
 * to calls, while getters only read the fields. Two calls also act on SilenceSense, as a real page
 * would: SelectDeviceRow runs DeviceChosen, and SelectProfileRow sets the selected profile and the
 * button state. That state lives outside this object and stays changed after the display is gone.
 */
#pragma once

#include <QStringList>

#include "silence/SilenceDisplay.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"

// The silence sensor's display without a page: it keeps what a page would show and
// records each call as one line ("meter 250", "level -23.0dB", …).
class RecordingSilenceDisplay : public SilenceDisplay {
 public:
  QStringList calls;
  bool buttonDown = false;
  int meter = 0;
  bool meterEnabled = true;
  QString levelText = QStringLiteral("-60.0dB");
  QString quietText = QStringLiteral("0.0s");
  QString lastError = QStringLiteral("Last Error: Never");
  QString lastRestore = QStringLiteral("Last Restore:");
  bool errorIcon = false;
  QList<platform::AudioInputDevice> deviceRows;
  int deviceRow = -1;
  int profileRow = -1;

  void ShowButton(bool down) override {
    buttonDown = down;
    calls << (down ? "button On" : "button Off");
  }
  int MeterValue() const override { return meter; }
  void SetMeterValue(int value) override {
    meter = value;
    calls << "meter " + QString::number(value);
  }
  bool MeterEnabled() const override { return meterEnabled; }
  void SetMeterEnabled(bool enabled) override {
    meterEnabled = enabled;
    calls << (enabled ? "meter enabled" : "meter disabled");
  }
  void SetLevelText(const QString& text) override {
    levelText = text;
    calls << "level " + text;
  }
  QString QuietText() const override { return quietText; }
  void SetQuietText(const QString& text) override {
    quietText = text;
    calls << "quiet " + text;
  }
  void RepaintBar() override { calls << "bar"; }
  void ShowAlarm(const QString& text) override {
    lastError = text;
    // Alarm and restore share this icon: ShowRestore clears it but leaves the text in lastError.
    errorIcon = true;
    calls << "alarm " + text;
  }
  void ShowRestore(const QString& text) override {
    lastRestore = text;
    errorIcon = false;
    calls << "restore " + text;
  }
  void SetDeviceRows(const QList<platform::AudioInputDevice>& devices) override {
    deviceRows = devices;
    // An old row number could name another device in the new list. Set directly, so DeviceChosen
    // does not run.
    deviceRow = -1;
    calls << "devices " + QString::number(devices.size());
  }
  int DeviceRow() const override { return deviceRow; }
  // As the page: a changed selection runs the input menu's change handling.
  void SelectDeviceRow(int row) override {
    calls << "device row " + QString::number(row);
    if (row == deviceRow) return;
    // Stored before DeviceChosen runs, so a nested call with the same row ends at the comparison
    // above. Row -1 clears the selection without running DeviceChosen.
    deviceRow = row;
    if (row >= 0) SilenceSense::DeviceChosen(row);
  }
  void ShowProfiles() override { calls << "profiles"; }
  void RepaintList() override { calls << "list"; }
  // As the page's loader: the selected row's profile becomes the selected profile.
  void SelectProfileRow(int row) override {
    // Kept as given, even when the row is outside Profiles and the selected profile becomes
    // nullptr.
    profileRow = row;
    calls << "select " + QString::number(row);
    SilenceSense::SelectedSilenceProfile = row >= 0 && row < int(SilenceSense::Profiles.size())
                                               ? SilenceSense::Profiles[row]
                                               : nullptr;
    // Without a profile, the button and the device row stay as they were.
    if (SilenceSense::SelectedSilenceProfile) {
      buttonDown = SilenceSense::SelectedSilenceProfile->Enabled;
      SilenceSense::SilenceButton = buttonDown;
      const QByteArray id = SilenceSense::SelectedSilenceProfile->InputDevice;
      // Finds the profile's input by its id; -1 remains when no row has it, and the last match
      // wins. Assigned directly, so selecting a profile neither runs DeviceChosen nor logs a
      // device row.
      deviceRow = -1;
      for (int i = 0; i < deviceRows.size(); ++i)
        if (deviceRows[i].id == id) deviceRow = i;
    }
  }
};
