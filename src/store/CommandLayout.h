#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <span>

struct ScriptRow;

// What the parameter menus (the playlist and fallback-playlist boxes) hold, as the command
// of the selected script line needs it. The numbers are the stored menu marker's.
enum class MenuKind { None = 0, Playlists = 1, Programs = 2, Voices = 3, Spots = 4, Podcasts = 5 };

// One row of a menu: the text it shows and the value a script line stores for it (a
// playlist's bare name, a program's name, a voice folder, a spot category's number), kept
// apart so that a shown count, length or "&" never reaches the script.
struct MenuRow {
  QString text;
  QString value;

  bool operator==(const MenuRow&) const = default;
};

// The script commands of the line editor and how it is laid out for each.
namespace CommandLayout {

enum class Family { Selection, Placement, Plain };

// The script commands, one for each entry of the table below.
enum class Command {
  Pick,
  Fill,
  Load,
  Play,
  Time,
  Date,
  DateWithYear,
  DateMinus1,
  DateMinus2,
  DatePlus1,
  DatePlus2,
  Month,
  Twin,
  Intro,
  Outro,
  Combo,
  UpNext,
  Podcast,
  Spot,
};

// One script command as the builder, the command menu, the line editor and the script
// list's rows know it.
struct CommandEntry {
  Command id;
  const char* name;
  Family family;
  MenuKind menu;     // what the parameter menus offer for it; also its parameter caption
  quint32 colour;    // 0xRRGGBB: the background of its rows in the script list
  const char* help;  // two lines joined by CR; "%1" stands for the station's data folder
};

// The nineteen commands in the command menu's order: the one table all of them read.
std::span<const CommandEntry> entries();

// The entry of a command (case ignored); nullptr for an unknown or empty command.
const CommandEntry* find(const QString& command);

// The nineteen commands, in the command menu's order.
const QStringList& commands();

// Whether the text is one of the nineteen commands (case ignored).
bool isKnown(const QString& command);

// "pick", "fill", "month" and every command beginning "date" select; "time", "play" and
// "podcast" place; all others, an unknown and the empty command are plain.
Family family(const QString& command);

// The rows the parameter menus show for the command; an unknown or empty command gets the
// playlists, as every command not named otherwise does.
MenuKind menuKind(const QString& command);

// The station's data folder as the help names it, the home folder written "~".
QString shownDataFolder();

// The two lines of the command's help, joined by CR; empty for an unknown or empty command.
// The folders it names are the station's own.
QString helpText(const QString& command);

// The line editor's controls for one command: which are enabled or shown, the parameter's
// caption and the help, and which values the layout empties or sets.
struct Layout {
  bool attributesEnabled = false;  // the attribute group and its check boxes
  bool actionsEnabled = false;     // the action group
  bool stationIdEnabled = false;
  bool lineInEnabled = false;       // its label and both buttons
  bool studioTimerEnabled = false;  // its label, menu and field
  bool streamEnabled = false;
  bool interruptEnabled = false;     // the field and its "None"
  bool lengthLimitsEnabled = false;  // Min and Max with their labels and buttons
  bool playlistEnabled = true;
  bool fallbackPlaylistEnabled = false;
  bool fallbackStepsEnabled = false;
  bool spotCountShown = false;  // "How many:" and its menu
  QString parameterCaption;
  QString help;

  bool untickAttributes = false;    // the eight attribute boxes and the station ID
  bool tickTwinAttributes = false;  // r and u ticked, a unticked
  bool clearStream = false;         // its empty first row chosen
  bool emptyLengthLimits = false;
  bool emptyFallbackPlaylist = false;
  bool clearAppleScript = false;    // no row chosen
  bool clearFallbackSteps = false;  // no row chosen

  bool operator==(const Layout&) const = default;
};

// The layout for the command. `breakChosen`: the parameter menu has its silence-break row
// (row 1) chosen, which disables the length limits of a selection command.
Layout layoutFor(const QString& command, bool breakChosen);

// The fields of a script row that the command does not use, blanked, and the marks it
// implies set: a placement command keeps only "s" and "t" in column 4, "twin" has "ru".
// Column 0 and the tags are never touched.
void applyCellRules(const QString& command, ScriptRow& row);

}  // namespace CommandLayout
