#pragma once

#include <QList>
#include <QStringList>
#include <cstdio>

// What a process without a window needs around one operation: the start-up the window
// would have done, and the save the window would have done at its next save point.
namespace app {

// The least start-up an operation needs: the instance names, the system version (which
// chooses the music library's road), the time tables, the settings, the saved log, the
// programs, the flights, the user's scripts and the hooks the build's parts register. The
// podcast channels are left to ReadPodcastChannels, which a build's first podcast line
// calls.
void StartWithoutWindow();

// Reads the podcast channels with their stored feeds, once a process; operations on the
// channels call it after the start-up.
void ReadPodcastChannels();

// What an operation may move that outlives it: the programs' playlist rotations, the
// flights' folder rotations and the preferences (the combo connector rotation among
// them). Taken after the start-up; save() writes what moved since, and the preferences.
class SavePoint {
 public:
  SavePoint();
  void save() const;

 private:
  QStringList playlists_;
  QList<qint64> folderRotations_;
};

// One line of plain text to the stream, flushed at once.
void printLine(const QString& text, std::FILE* stream = stdout);
// A log line as a terminal shows it: the CRs that separate and end the log's lines
// become line feeds.
void printLogLine(const QString& lineWithCr, std::FILE* stream = stdout);

}  // namespace app
