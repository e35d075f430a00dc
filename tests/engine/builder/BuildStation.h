#pragma once

#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/EngineStation.h"
#include "engine/builder/BuildDisplay.h"

class FormatSegment;

// A station for whole builds: programs in Module1::FormatSet, Quillstone DJ's files, a
// library XML with tracks made by sox, user scripts in Scripts/, the log clock fixed at
// 06:40 on Thursday 5 March 2026 and the build's waits run on counted ticks.
class BuildStation : public EngineStation {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A program at the next index of FormatSet, built for `slot`; the script lines are
  // joined by CR.
  FormatSegment& addProgram(const QString& name, const QStringList& lines, int slot = 14,
                            int lengthMins = 60);
  // One script line from its fields (1 to 13), each followed by a TAB.
  static QString scriptLine(const QStringList& fields);

  // Builds the program at `index` as the window's Build Now would, then records its end.
  bool build(int index = 0, bool manual = true, const QString& outputFile = {});

  // The top time of slot 14 on the fixed day, in total seconds.
  double topTime(int slot = 14) const;
  // Quillstone DJ's "Queue Point" with the queue ending at `queueEnd` (0: no end known).
  void writeQueuePoint(double queueEnd);
  // "Program Playlist" with one item of `programAndStart` (field 14).
  void writeProgramPlaylist(const QString& programAndStart);
  // A library XML with `count` tracks, each a short WAV, in the playlist "Hits" and in
  // each of `morePlaylists`.
  void writeLibrary(int count = 3, const QStringList& morePlaylists = {});
  QString libraryPath() const;
  // A user script in Scripts/ that appends its name to the marker file.
  void writeMarkerScript(const QString& name);
  QStringList markers() const;

  // The stand-in Quillstone DJ: a shell script named by DJCommand, with the body given.
  void writeStandInDJ(const QString& body);
  QString standInName;

  // The waits: every pause adds its ticks and then calls onPause.
  double ticks = 0;
  int pauses = 0;
  std::function<void()> onPause;
  // Real pauses on a tick clock that runs ten times as fast, for waits on real processes.
  void useFastRealWait();

  // Empties the logs, keeping the fixed clock.
  void clearLog();
  QString log() const;
  QString lastLine() const;
  bool databaseExists() const;
  QString handOffPath() const;

  QDateTime clock;
};
