#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a temporary station (QUILLSTONE_HOME) made once per
// process with an application object, the log lines dropped, and the input written to
// the file that the reader under test reads.
namespace fuzz {

// Makes the station and the application object; the first call does the work.
void setUp();

// The input as bytes (a view, valid for this run).
QByteArray input(const uint8_t* data, size_t size);

// Writes the input to `path`, making its folder; false when it could not be written.
bool writeInput(const QString& path, const uint8_t* data, size_t size);

}  // namespace fuzz
