#pragma once

#include <QList>
#include <QString>

#include "platform/AudioInput.h"

// What the silence sensor shows on its page, in the order its operations run. The page
// implements it on its controls; the test driver and tests record the calls.
class SilenceDisplay {
 public:
  virtual ~SilenceDisplay() = default;

  // The On/Off button down with "On", or up with "Off".
  virtual void ShowButton(bool down) = 0;
  // The level meter (0 to 600) and whether it is enabled.
  virtual int MeterValue() const = 0;
  virtual void SetMeterValue(int value) = 0;
  virtual bool MeterEnabled() const = 0;
  virtual void SetMeterEnabled(bool enabled) = 0;
  // The level label ("-23.0dB").
  virtual void SetLevelText(const QString& text) = 0;
  // The quiet-time label ("12.5s").
  virtual QString QuietText() const = 0;
  virtual void SetQuietText(const QString& text) = 0;
  // The quiet-time bar.
  virtual void RepaintBar() = 0;
  // The alarm's "Last Error: …" text, the caution icon shown.
  virtual void ShowAlarm(const QString& lastError) = 0;
  // The caution icon hidden, the "Last Restore: …" text.
  virtual void ShowRestore(const QString& lastRestore) = 0;

  // The input menu refilled, no row selected.
  virtual void SetDeviceRows(const QList<platform::AudioInputDevice>& devices) = 0;
  virtual int DeviceRow() const = 0;
  // Selects a row of the input menu (-1 none); a change runs the menu's change handling.
  virtual void SelectDeviceRow(int row) = 0;
  // The line beside the On button: why there is no input, or why On did not start; empty
  // hides it.
  virtual void ShowInputNotice(const QString& text) { (void)text; }

  // The profile list again from SilenceSense::Profiles, the selection kept.
  virtual void ShowProfiles() = 0;
  virtual void RepaintList() = 0;
  // Selects a row of the profile list; the selection loads it into the editor.
  virtual void SelectProfileRow(int row) = 0;
};
