/*
 * Answers what the line editor needs to know about a script command from one constant table.
 * Lookups go through find, which ignores letter case; family and menuKind add a fallback for text
 * the table does not hold. layoutFor combines family, menu kind and help into the set of controls
 * to enable, show or clear, while applyCellRules makes the matching cuts in a stored script row.
 * The two work separately but follow the same families, so a command moved to another family
 * changes in both.
 */
#include "store/CommandLayout.h"

#include <QChar>
#include <QDir>
#include <algorithm>

#include "platform/Folders.h"
#include "store/LocalizedStrings.h"
#include "store/Module1.h"
#include "store/ScriptText.h"

namespace CommandLayout {

namespace {

// Looks at the first four characters only, so "Date+3" passes although the table has no such
// entry. Shorter text such as "dat" is compared whole and fails.
bool isDateCommand(const QString& command) {
  return command.left(4).compare(QLatin1String("date"), Qt::CaseInsensitive) == 0;
}

constexpr quint32 kPlain = 0xFFFFFF;

// The commands in the command menu's order, with the editor's description of each to the
// user.
constexpr CommandEntry kEntries[] = {
    {Command::Pick, "pick", Family::Selection, MenuKind::Playlists, kPlain,
     "Places only 1 track from this playlist, using optional\r"
     "minimum and maximum lengths from program start time"},
    {Command::Fill, "fill", Family::Selection, MenuKind::Playlists, 0xBAD5FE,
     "Picks as many tracks from the playlist as needed to end\r"
     "between the minimum and maximum lengths from program start time"},
    {Command::Load, "load", Family::Plain, MenuKind::Programs, 0x8BFF92,
     "Schedules DJ program files\rfrom %1/Programs/"},
    {Command::Play, "play", Family::Placement, MenuKind::Playlists, 0xBAD5FE,
     "Adds all tracks from a playlist in playlist sort order\rup to 12 hours"},
    {Command::Time, "time", Family::Placement, MenuKind::Voices, 0xFEF7AC,
     "Places 1 time announcement which DJ uses from the files\r"
     "in %1/Time Announce/ or in the respective folder in the DJ Voices folder"},
    {Command::Date, "date", Family::Selection, MenuKind::Playlists, kPlain,
     "Picks 1 track based on search in title for today's month and date\r"
     "in YYYY-MM-DD, YYMMDD, MM-DD-YY, Jan 1, and January 1 patterns ignoring year"},
    {Command::DateWithYear, "date=", Family::Selection, MenuKind::Playlists, kPlain,
     "Picks 1 track based on search in title and comment for today's date in YYYY-MM-DD,\r"
     "YYMMDD, MM-DD-YY, Jan 1, 2018, and January 1, 2018 patterns using year"},
    {Command::DateMinus1, "date-1", Family::Selection, MenuKind::Playlists, kPlain,
     "Picks 1 track based on search in title for yesterday's month and date\r"
     "in YYYY-MM-DD, YYMMDD, MM-DD-YY, Jan 1, and January 1 patterns ignoring year"},
    {Command::DateMinus2, "date-2", Family::Selection, MenuKind::Playlists, kPlain,
     "Picks 1 track based on search in title for 2 days ago month and date\r"
     "in YYYY-MM-DD, YYMMDD, MM-DD-YY, Jan 1, and January 1 patterns ignoring year"},
    {Command::DatePlus1, "date+1", Family::Selection, MenuKind::Playlists, kPlain,
     "Picks 1 track based on search in title for tomorrow's month and date\r"
     "in YYYY-MM-DD, YYMMDD, MM-DD-YY, Jan 1, and January 1 patterns ignoring year"},
    {Command::DatePlus2, "date+2", Family::Selection, MenuKind::Playlists, kPlain,
     "Picks 1 track based on search in title for 2 days from now month and date\r"
     "in YYYY-MM-DD, YYMMDD, Jan 1, and January 1 patterns ignoring year"},
    {Command::Month, "month", Family::Selection, MenuKind::Playlists, kPlain,
     "Picks 1 track based on search in title for month in YYYY-MM-DD, YYMMDD,\r"
     "MM-DD-YY, Jan 1, and January 1 patterns ignoring year and day"},
    {Command::Twin, "twin", Family::Plain, MenuKind::Playlists, kPlain,
     "Use 2 twin commands anywhere in the same program to choose 2 random tracks\r"
     "from the same random artist. Use 2 twin commands again for a new random artist"},
    {Command::Intro, "intro", Family::Plain, MenuKind::Voices, 0x97E8DB,
     "Picks 1 voiceover track matching proceeding track's artist-title.aif or artist.aif\r"
     "in %1/Intros/ or in the respective folder in the DJ Voices folder"},
    {Command::Outro, "outro", Family::Plain, MenuKind::Voices, 0xFDB6A4,
     "Picks 1 voiceover track matching preceeding track's artist-title.aif or artist.aif\r"
     "in %1/Outros/ or in the respective folder in the DJ Voices folder"},
    {Command::Combo, "combo", Family::Plain, MenuKind::Voices, 0xFED898,
     "Uses any possible intro and outro voiceover tracks matching surrounding tracks\r"
     "along with any possible Combo Connectors to create a single voiceover track"},
    {Command::UpNext, "upnext", Family::Plain, MenuKind::Playlists, 0xD0D0D0,
     "Places dynamic \"Up Next.aif\" audio file using [Program Name].aif\r"
     "found in %1/Up Next/Programs/"},
    {Command::Podcast, "podcast", Family::Placement, MenuKind::Podcasts, 0xEE88EE,
     "Places the latest episode\rfrom the named podcast"},
    {Command::Spot, "spot", Family::Plain, MenuKind::Spots, 0xF6C8FE,
     "A placeholder for spots as determined\rby the flights on the Traffic tab"},
};

// Whether the text names this command (case ignored).
bool is(const QString& command, Command id) {
  // Unknown or empty text gives a null entry and so matches no command.
  const CommandEntry* entry = find(command);
  return entry && entry->id == id;
}

bool isAnyOf(const QString& command, std::initializer_list<Command> ids) {
  const CommandEntry* entry = find(command);
  return entry && std::find(ids.begin(), ids.end(), entry->id) != ids.end();
}

void blank(ScriptRow& row, std::initializer_list<int> columns) {
  // The numbers index row.cells directly with no range check, so each one listed must be a column
  // the row has.
  for (int column : columns) row.cells[std::size_t(column)].clear();
}

// A placement line keeps only its AppleScript and studio-timer marks.
QString placementMarks(const QString& marks) {
  // The marks are built anew instead of filtered, which fixes their case, order and number: "rTuS"
  // becomes "st", and a repeated mark is written once.
  QString kept;
  if (marks.contains(u's', Qt::CaseInsensitive)) kept += u's';
  if (marks.contains(u't', Qt::CaseInsensitive)) kept += u't';
  return kept;
}

// The parameter menu's caption for what it offers.
QString parameterCaption(MenuKind kind) {
  switch (kind) {
    case MenuKind::Programs: return QStringLiteral("Program:");
    case MenuKind::Voices: return QStringLiteral("DJ Voices Folder:");
    case MenuKind::Spots: return QStringLiteral("Category:");
    case MenuKind::Podcasts: return QStringLiteral("Podcast:");
    // MenuKind::Playlists and MenuKind::None both end here, so the caption is never empty for want
    // of a case.
    default: return LocalizedStrings::dkiTunesPlaylist();
  }
}

}  // namespace

std::span<const CommandEntry> entries() { return kEntries; }

const CommandEntry* find(const QString& command) {
  // The whole name must match, so "date" does not stop at "date+1" and the order of the table has
  // no effect on the result. The pointer returned refers to the static table and stays valid.
  for (const CommandEntry& entry : kEntries)
    if (command.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

const QStringList& commands() {
  // Built from the table on the first call and kept, so callers may hold the reference and a new
  // table entry appears here by itself.
  static const QStringList list = [] {
    QStringList names;
    for (const CommandEntry& entry : kEntries) names << QString::fromLatin1(entry.name);
    return names;
  }();
  return list;
}

bool isKnown(const QString& command) { return find(command) != nullptr; }

Family family(const QString& command) {
  // Any text that begins "date" selects, as the date commands do.
  if (const CommandEntry* entry = find(command)) return entry->family;
  // Reached only by text outside the table. "date+3" is a selection here, yet menuKind gives it
  // the playlists by default and helpText gives it nothing.
  return isDateCommand(command) ? Family::Selection : Family::Plain;
}

MenuKind menuKind(const QString& command) {
  const CommandEntry* entry = find(command);
  return entry ? entry->menu : MenuKind::Playlists;
}

QString shownDataFolder() {
  const QString folder = platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder);
  const QString home = QDir::homePath();
  // The slash after the home path keeps a sibling from matching: with home "/home/dj",
  // "/home/dj2/Music" stays whole while "/home/dj/Music" becomes "~/Music". mid starts at that
  // slash, so it is kept.
  if (home != QDir::rootPath() && folder.startsWith(home + u'/'))
    return u'~' + folder.mid(home.size());
  return folder;
}

QString helpText(const QString& command) {
  const CommandEntry* entry = find(command);
  if (!entry) return {};
  // Text without the "%1" marker passes through unchanged, and the CR between the two lines is
  // left for the caller to deal with.
  return QString::fromUtf8(entry->help).replace(QLatin1String("%1"), shownDataFolder());
}

// Starts from the defaults in Layout, where nearly everything is disabled, and each family turns
// on what it uses. breakChosen matters only in the selection branch.
Layout layoutFor(const QString& command, bool breakChosen) {
  Layout layout;
  const Family kind = family(command);
  if (kind == Family::Selection) {
    layout.attributesEnabled = layout.actionsEnabled = layout.stationIdEnabled = true;
    layout.lineInEnabled = layout.studioTimerEnabled = layout.streamEnabled = true;
    layout.interruptEnabled = true;
    layout.lengthLimitsEnabled = !breakChosen;
    layout.playlistEnabled = layout.fallbackPlaylistEnabled = layout.fallbackStepsEnabled = true;
  } else {
    // Values behind controls that stay disabled are cleared, so none lingers from a command chosen
    // earlier.
    layout.untickAttributes = layout.clearStream = layout.emptyLengthLimits = true;
    if (kind == Family::Placement) {
      layout.actionsEnabled = layout.interruptEnabled = layout.studioTimerEnabled = true;
      // "play" is the only placement command with a fallback playlist. The next line takes the
      // opposite value, so the box is either usable or emptied.
      layout.fallbackPlaylistEnabled = is(command, Command::Play);
      layout.emptyFallbackPlaylist = !layout.fallbackPlaylistEnabled;
    } else {
      // The action group stays disabled for plain commands, so the AppleScript choice goes too;
      // placement commands keep theirs because their actions are enabled.
      layout.clearAppleScript = layout.emptyFallbackPlaylist = true;
    }
    layout.playlistEnabled = !is(command, Command::UpNext);
    layout.tickTwinAttributes = is(command, Command::Twin);
    layout.clearFallbackSteps = true;
  }
  layout.parameterCaption = parameterCaption(menuKind(command));
  layout.spotCountShown = is(command, Command::Spot);
  layout.help = helpText(command);
  return layout;
}

void applyCellRules(const QString& command, ScriptRow& row) {
  // Selection commands use every field, and so does an unlisted one such as "date+3", so their
  // rows are left whole.
  if (family(command) == Family::Selection) return;
  if (is(command, Command::Play)) blank(row, {2, 3, 7});
  if (is(command, Command::Podcast)) blank(row, {7, 2, 3});
  // "time" has no blanking rule of its own, so this is the only change made to its row.
  if (family(command) == Family::Placement) row.cells[4] = placementMarks(row.cells[4]);
  if (is(command, Command::UpNext)) blank(row, {1, 2, 3, 4, 5, 6, 7});
  if (is(command, Command::Spot)) blank(row, {1, 2, 3, 6, 7});
  // Of columns 1 to 8, only column 5 survives for these four. An unknown command matches none of
  // the tests here and leaves its row unchanged.
  if (isAnyOf(command, {Command::Outro, Command::Intro, Command::Combo, Command::Load}))
    blank(row, {1, 2, 3, 4, 6, 7, 8});
  if (is(command, Command::Twin)) {
    blank(row, {1, 2, 3, 7, 8});
    // Replaces whatever marks column 4 held, in step with the r and u boxes that layoutFor has
    // ticked for "twin".
    row.cells[4] = QStringLiteral("ru");
  }
}

}  // namespace CommandLayout
