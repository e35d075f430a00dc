#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

class QIODevice;

// The flight logs that Quillstone DJ writes: one file per flight, one line per run.
namespace TrafficModule {

// Counts run lines block by block: CR, LF and CR LF each end one line (a CR LF split
// between two blocks once), and a last line without an end counts. No text counts 0.
class RunLineCounter {
 public:
  void add(QByteArrayView block);
  qint64 lines() const { return ends_ + (open_ ? 1 : 0); }

 private:
  qint64 ends_ = 0;
  bool afterCr_ = false;  // the last byte seen was a CR
  bool open_ = false;     // bytes after the last line end
};

qint64 CountRunLines(QByteArrayView text);
// Reads the open device to its end in 64 KiB blocks, keeping none of its text; nullopt
// when a read fails.
std::optional<qint64> CountRunLines(QIODevice& device);

// The folder of the flight logs, Logs/<KVFolder>/Traffic; not made.
QString FlightLogFolder();
// Makes the flight-log folder and those above it; false (logged once until it works
// again) when something else stands in the way.
bool EnsureFlightLogFolder();
// The log of the flight with this serial. Empty when the serial is no file name as it
// stands (one the name rules would change or refuse): such a flight has no log, which
// is logged once per serial.
QString FlightLogPath(const QString& serial);

}  // namespace TrafficModule
