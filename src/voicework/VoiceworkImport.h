#pragma once

#include <QString>

// The playlist imports of the voicework library: the chosen playlist of the music
// library copied into the voicework database, then searched for the list.
namespace Voicework {

// The playlist menu's choice: the row's text as shown, and its value (the bare playlist
// name; empty for a row without one).
struct PlaylistChoice {
  QString text;
  QString value;
};

// The name a menu row stands for: the text less its last " [" count "]" ("Rock [1,234]"
// gives "Rock", "Hits [2019] [55]" gives "Hits [2019]").
QString PlaylistNameFromMenuText(const QString& text);
// True when the choice stands for the whole library.
bool IsWholeLibrary(const PlaylistChoice& choice);

// Recreates the database file and its table; `db` is none when that failed (logged).
void OpenDatabase();

// A playlist chosen in the menu: imported by the configured road. A choice made while
// an import runs (from its event turns) stops that import without writing; the newest
// choice is imported once it has returned, from the event loop.
void PlaylistChosen(const PlaylistChoice& choice);
// The two roads, one import each; false when the import failed (the reason is logged,
// the XML road's errors shown) or was stopped for a newer choice.
bool ImportXML(const PlaylistChoice& choice);
bool ImportMusic(const PlaylistChoice& choice);
// True while an import runs.
bool Importing();

// How long the last import's phases took, in milliseconds: reading the library (the XML
// file and its entries, or the music library's items), the file checks with their blocks
// and labels, the inserts with their commit, the compaction; and when the compaction ran
// (nanoseconds of std::chrono::steady_clock; 0 when it did not), so that a measure of the
// event turns can leave it out.
struct ImportPhases {
  double scan = 0;
  double files = 0;
  double inserts = 0;
  double vacuum = 0;
  qint64 vacuumBegin = 0;
  qint64 vacuumEnd = 0;
};
ImportPhases LastImportPhases();

}  // namespace Voicework
