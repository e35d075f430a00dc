#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <future>
#include <memory>
#include <optional>

#include "voicework/ListRows.h"

namespace SQLite {
class Database;
}
namespace platform {
class Player;
}
namespace engine::voice {
class KeyFiles;
}
class Plibsearch;

// One row of a search result as the search thread makes it: the nine cell texts, the
// row colour, and the cell tags of columns 0, 1 and 8; `clear` on the first row of a
// result.
struct LibraryCells {
  QStringList column = QStringList(Voicework::kListColumns);
  QRgb rtag = 0;
  bool clear = false;
  QStringList CellTags = QStringList(Voicework::kListColumns);
};

// The voicework library's shared state, on the main thread.
namespace Voicework {

// The voicework database, none until the first import.
extern std::unique_ptr<SQLite::Database> db;
// 0 while a playlist import runs, 4 at all other times.
extern int state;
// The one search thread; made by Initialize, not started.
extern std::unique_ptr<Plibsearch> PlibsearchA;
// Set while the menu refill fills the playlist menu: a change of it then imports nothing.
extern bool dontRefreshPlaylistMenu;

// The Finder label names and row colours by label number 0 to 7.
extern QStringList LabelNames;
extern QMap<int, QRgb> FinderColorDictionary;

// The folder of voice files the page lists, scans and adds to; empty for none.
extern QString VoiceworkFolder;
// Set while DetermineVoiceworkFolder works: the folder menus' handlers do nothing.
extern bool menusUpdating;
// The row of the Intros & Outros track list to select again when that page is shown.
extern int VoiceworkListLastIndex;

// The selected track's file (empty: none) and the values of its track-properties block:
// ramp and overlap in seconds (the ramp from the start point while a track is
// selected), start, stop and fade in tenths of a second.
extern QString selectedTrack;
extern double ramp;
extern int start;
extern int stop;
extern int fade;
extern double overlap;
extern int fadein;
extern QString endnote;
extern QString Badge;
extern QString process;

// The preview players of the selected track and voice file, and the preview mix's state.
extern std::unique_ptr<platform::Player> tplayer;
extern std::unique_ptr<platform::Player> vplayer;
extern bool introtriggered;
extern bool outroTriggered;
extern int fadeup;
extern int fadedown;

// At application open: the search thread (not started), the label names, the colours.
void Initialize();
// The colours of the eight labels, anew.
void SetupFinderColorDictionary();

// Reads the track-properties block of `path` into the nine values (cleared first) and
// gives the ramp after the start point in seconds as text: "" for no path, "0" when the
// file has no block, cannot be read or the ramp lies at or before the start point.
QString ReadTrackProperties(const QString& path);
// Writes the nine values into the block of `selectedTrack`; false when there is none or
// the file could not be written.
bool WriteProperties();

// What the coverage scan counts: the rows with voice files for each key column, and the
// rows with any.
struct CoverageCounts {
  std::array<int, kKeyColumns> columns{};
  int rows = 0;
  void add(const CoverageCounts& other);
};
// Rows marked off the main thread by one listing of the voice folder, with their counts.
struct RowCoverage {
  std::shared_ptr<const engine::voice::KeyFiles> files;
  CoverageCounts counts;
};

// Marks the rows of the Intros & Outros list that have voice files.
void DigVoiceFiles();
// The same when the rows were marked beforehand by `marked`: while its listing is the one
// the scan would take, only the counts are shown.
void DigVoiceFiles(const RowCoverage* marked);
// One row's coverage as the scan finds it by `files`, added to
// `counts`: rows made on another thread are marked there.
Coverage CoverRow(const ListRow& row, const engine::voice::KeyFiles& files, CoverageCounts& counts);
// A listing of the voice folder made ahead: ready once it has ended, with the folder's
// voice files.
using VoiceListing = std::shared_future<std::shared_ptr<const engine::voice::KeyFiles>>;
// Begins listing the voice folder on a thread of its own, for the next scan: a search
// calls it as it begins, so the scan that follows its result finds the folder listed. The
// scan takes the listing only while the folder's entries are unchanged since it began.
// Returns the listing the scan will take (none when the scan will list the folder
// itself), so that the search can mark its rows by it and hand its result over then.
VoiceListing ListVoiceFolderAhead();
// Whether a listing begun ahead has ended and waits for a scan.
bool VoiceFolderListedAhead();
// Drops a listing made ahead that no scan took (tests), waiting for it to end.
void ForgetVoiceFolderAhead();

// Back to the start of a run (tests): stops the search thread, drops the database and
// the players.
void ResetState();

}  // namespace Voicework

// The hand-over of search results from the search thread to the list.
namespace SearchMod {

// Result rows, the newest at index 0; the transfer takes them from the end.
extern QList<LibraryCells> LibCell;
// The row the transfer took last.
extern std::optional<LibraryCells> LCell;
// Set while the transfer and the coverage scan it starts run.
extern bool busy;
// Set by a search that found no rows: the next transfer empties the list.
extern bool clearList;
// The list's fill number after the last transfer: queued rows ahead of a result's first
// row (left by a stopped transfer) join only that filling.
extern std::uint64_t movedInto;

void ResetState();

}  // namespace SearchMod
