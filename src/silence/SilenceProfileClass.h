#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// One named set of silence-sensor settings and its run state. Thresholds and levels are
// meter units (0 = -60.0 dB, 600 = 0.0 dB, ten a dB); the duration is a row of the
// duration menu, (ThresholdDuration + 1) × 5 seconds.
class SilenceProfileClass {
 public:
  SilenceProfileClass();

  QString Name = QStringLiteral("New Silence Profile");
  int ThresholdDB = 300;
  int ThresholdDuration = 3;
  QString OnError;
  QString OnRestore;
  // True while this profile is the one watched.
  bool Enabled = false;
  // The input watched: the id of a listed device, empty for none.
  QByteArray InputDevice;
  // The input's name as stored; kept while its device is missing, so it binds again when
  // the device returns.
  QString InputName;
  int PlaythroughVolume = 0;
  // Tick count (sixtieths) of the last loud reading or of the start.
  qint64 ThresholdTicks = 0;
  bool Alarm = false;
  std::optional<QDateTime> LastSilence;
  std::optional<QDateTime> LastRestored;
  // Names the profile for the run (list rows); never stored.
  const int id;

  // Raises (restore false) or clears the alarm and starts the matching script. Empty when
  // no script is named or it started; else why it could not be run.
  QString ExecuteScript(bool restore);
  // Writes this profile's file numbered `index` into the profiles folder, which must
  // exist; a file already holding its text is left as it is. With `syncFolder` false the
  // caller syncs the folder after its writes. False (logged) when it was not written.
  bool SaveSettings(int index, bool syncFolder = true) const;
  // The file's lines, in their order, and its bytes.
  QStringList fileLines() const;
  QByteArray FileBytes() const;
};

namespace Module1 {

// <Preferences>/<KVFolder>/Silence Sensor Profiles.
QString SilenceProfilesFolder();

// The bytes a profile's name may take in its file name, after "<NNNN> - ".
constexpr qsizetype kMaxSilenceProfileNameBytes = 248;

// "<NNN> - <name>": the name with "/" as ":", and "%", ":", control characters and a last
// "~" as %XX, so that it reads back exactly (older files, with ":" for "/" and nothing
// escaped, read as before). Empty for a name SilenceProfileNameRefusal refuses.
QString SilenceProfileFileName(int number, const QString& name);

// Why `name` cannot be a profile's name (a line break, too long for a file name); empty
// when it can.
QString SilenceProfileNameRefusal(const QString& name);

// Saves SilenceSense::Profiles, numbered by their rows, as one step (store::SaveFileSet):
// the folder then holds the new set of profile files or, after a failure or a kill, the old
// one. Only files this run read or wrote as profiles are removed; files the read could not
// take are first moved into the folder's "Unread" folder (logged). Refused (logged) while
// the profiles were not read this run. False when it was not saved.
bool SaveSilenceSensor();

// Fills SilenceSense::Profiles from the profiles folder and, with `restoreWatched`, starts
// the one saved as watched. A save that a kill interrupted is finished first and the work
// files of ended saves removed. Files that are not profile files are passed over; one that
// cannot be read is skipped and logged. False when the folder cannot be read.
bool ReadSilenceSensor(bool restoreWatched = true);

}  // namespace Module1
