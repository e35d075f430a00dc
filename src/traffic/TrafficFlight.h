#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// One advertiser's spot flight: its audio, its dates and the weekly half hours in which
// its spots may run. Moments are total seconds (platform::LocalSeconds).
//
// A slot key is three characters: the weekday digit (0 = Sunday … 6 = Saturday) and the
// half hour of the day as two digits (00 … 47); "012" is Sunday 06:00.
class TrafficFlight {
 public:
  std::optional<double> Start;  // its day's midnight + starttimeIndex half hours
  std::optional<double> Stop;
  QString AudioFile;          // path of the spot file or folder of spots; empty = none
  QStringList FlightTimes;    // slot keys, in the order they were added
  qint64 starttimeIndex = 0;  // 0 … 47
  qint64 stoptimeIndex = 0;
  QString Serial;                 // the flight's identity; names its file and its DJ log
  qint64 Completed = 0;           // runs logged by Quillstone DJ; not stored
  QString AccountName;            // stored as the name of the file's folder
  QString FlightInfo;             // notes, lines separated by CR
  qint64 category = 0;            // index into Module1::SpotCategories
  QStringList FutureFlightTimes;  // runs to come, rebuilt by the runs evaluation
  // The runs before and after now that the last finished evaluation counted; none until
  // one has. Not stored.
  struct RunCounts {
    qint64 past = 0;
    qint64 future = 0;
  };
  std::optional<RunCounts> CountedRuns;
  // How many evaluations wrote their result into this flight; not stored. A count sees
  // whether another wrote one while it yielded.
  quint64 RunsWritten = 0;
  qint64 folderRotation = 0;      // next spot of a folder
  qint64 MultiplePerSegment = 0;  // not 0: may be placed more than once in one build

  // Writes the flight file whole or not at all, retrying a failed write 0.3 s apart
  // until `attempts` are spent. A flight that still fails is logged and its old file is
  // left byte for byte; false then.
  static constexpr int kWriteAttempts = 16;
  bool SaveSettings(int attempts = kWriteAttempts) const;
  // Take the start (stop) from the editor: the date button's caption and the position
  // of its half-hour menu. A caption that is no date ("None") clears the start (stop).
  void RecordStart(const QString& startCaption, int startMenuIndex);
  void RecordStop(const QString& stopCaption, int stopMenuIndex);

  // Where SaveSettings writes: Music/<KVFolder>/Traffic/<account folder>/<Serial>.
  QString FilePath() const;
  // The flight file's text: one key=value line per field.
  QByteArray FileText() const;
};

namespace TrafficModule {

struct FlightFileRead {
  std::optional<TrafficFlight> flight;
  QString error;      // why the text gave no flight
  QStringList notes;  // values read as something else than written, for the log
};

// A fresh flight from a flight file's text. Keys are matched without regard to letter
// case and in any order; a Start or Stop that is no year-month-day date fails the file.
// A half-hour index outside 0 to 47 reads as 0 and gets a note.
FlightFileRead ReadFlightFileText(const QByteArray& text);

// Milliseconds between two attempts to write a flight file.
extern int FlightWriteRetryPauseMs;

// The account's folder name under Traffic: one path component, "Account" when empty.
QString AccountFolderName(const QString& accountName);

// Why the account name cannot be its folder's name exactly, so that it would not come back
// as typed after a save and a restart; empty when it can. "." and ".." are refused too,
// though typing on may still make a name of them (IsStartOfAccountName).
QString AccountNameRefusal(const QString& name);
bool IsStartOfAccountName(const QString& name);

}  // namespace TrafficModule
