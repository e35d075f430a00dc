#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One row of a menu the script editor's refill fills: the text it shows, as it is (an "&"
// or a "-" is no caption mark), and the value a choice of it stands for (a playlist's bare
// name, a category number, a program's name). A choice is kept by its value, so a row text
// that changes (a track count, a program's length) keeps it.
struct MenuRow {
  QString text;
  QString value;

  bool operator==(const MenuRow&) const = default;
};
using MenuRowList = QList<MenuRow>;

// What a script line's command asks of PlaylistMenu and FallbackplaylistMenu; the numbers
// are the values of Module1::populateMenusState.
enum class MenuKind { None = 0, Playlists = 1, Programs = 2, Voices = 3, Spots = 4, Podcasts = 5 };

// How a menu finds again the row of the value it showed before a refill.
enum class MenuMatch {
  Last,        // the last row whose value is equal, case ignored
  First,       // the first such row
  ScriptName,  // Module1::ScriptMenuRow; a chosen empty row stays chosen
};

// What a menu showed before a refill: whether a row was chosen, its value, and whether it
// was the marked extra row of a stored name the rows did not offer.
struct MenuChoice {
  bool chosen = false;
  QString value;
  bool extra = false;
};

// The rows one menu gets and how its choice is kept.
struct MenuFill {
  MenuRowList rows;
  MenuMatch match = MenuMatch::Last;
  // Rows before this index are never compared (the empty row a kind puts first).
  int firstCompared = 0;
  // False where the kept value is not looked for (not exactly one program selected).
  bool keepChoice = true;
  // The row chosen when none matches; -1 for none.
  int fallback = -1;
  // The menu held rows of the same kind before: a chosen extra row the rows still do not
  // offer stays.
  bool keepExtra = true;

  bool operator==(const MenuFill&) const = default;
};

namespace MenuRows {

// The kind the command's rows are (case ignored): "podcast"; "time", "intro", "outro",
// "combo"; "load"; "spot"; any other text, the empty one too, gives playlists.
MenuKind kindForCommand(const QString& command);

// PlaylistMenu and FallbackplaylistMenu in the playlist kind: an empty row, then each
// playlist, shown with its count (`shown`) and standing for its bare name (`names`, the same
// length and order).
MenuRowList playlistRows(const QStringList& shown, const QStringList& names);
// The playlist menus of the voicework and Track Prep pages: `first` (an empty row, or the
// selected-tracks row), then the playlists from index 2 on (no pseudo-playlists).
MenuRowList libraryPlaylistRows(const QString& first, const QStringList& shown,
                                const QStringList& names);
// The Track Prep menu's first row, by the music application in use.
QString selectedTracksRow(bool useMusicApi);
// Saved programs: an empty row, then each program from index 1 on, its name followed by its
// length (none for 0) and standing for its name.
MenuRowList programRows(const QStringList& names, const QList<int>& seconds);
// DJ voices: an empty row, then each row of the program editor's voice menu.
MenuRowList voiceRows(const QStringList& voiceMenuRows);
// Spot categories: "j-name" for each category, standing for j; no empty row.
MenuRowList spotRows(const QStringList& categories);
// Podcast channels by name; no empty row.
MenuRowList podcastRows(const QStringList& channels);
// The AppleScript menus: an empty row, then the file name of each script of `scripts`
// (paths) from index 1 on.
MenuRowList scriptRows(const QStringList& scripts);
// Those rows with the AppleScript menus' rule: a stored name is found as the load finds it
// (Module1::ScriptMenuRow), a chosen empty row stays chosen, and nothing is chosen otherwise.
MenuFill scriptFill(const QStringList& scripts);

// The stream menu's rows of a stream profiles text (UTF-8): an empty row, "• Stop •", then
// the text before the first TAB of each line; CR, LF and CRLF each end a line, and a text
// without bytes still gives one empty row.
MenuRowList streamRows(const QByteArray& profiles);
// The profiles file: "StreamProfiles" in the Preferences data folder (made when missing).
QString streamProfilesPath();
// The rows of the profiles file, read as a regular file only (a FIFO never blocks); none
// when it is missing or cannot be read.
std::optional<MenuRowList> readStreamRows();

// The row of `rows` that a menu chooses after a refill, given what it showed before; -1 for
// none. `extraKept` (when given) says whether the choice stays on the marked extra row.
int chooseRow(const MenuFill& fill, const MenuChoice& before, bool* extraKept = nullptr);

}  // namespace MenuRows
