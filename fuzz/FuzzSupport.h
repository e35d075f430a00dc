#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

class FormatSegment;

// What every fuzz target shares: a temporary station (QUILLSTONE_HOME) made once per
// process with an application object, the log lines dropped, and the input written to
// the file that the reader under test reads.
namespace fuzz {

// Makes the station and the application object; the first call does the work. The
// station lies in memory (/dev/shm) where the system has it, so that the files each run
// writes and reads never wait for a disk.
void setUp();

// The station's folder (QUILLSTONE_HOME).
QString home();

// The input as bytes (a view, valid for this run).
QByteArray input(const uint8_t* data, size_t size);

// Writes the input to `path`, making its folder; false when it could not be written.
bool writeInput(const QString& path, const uint8_t* data, size_t size);
bool writeInput(const QString& path, const QByteArray& bytes);

// The build's load of the library file at `libraryFile` into the scheduling database, for
// a script that picks from each of `playlists`; `retrying` is the reason of a failed
// attempt before, as the builder passes it. Defined in FuzzLibrary.cpp, on the engine.
bool loadLibrary(FormatSegment& program, const QString& libraryFile, const QStringList& playlists,
                 const char* retrying = "");

}  // namespace fuzz
