#include "store/CommandLayout.h"

#include <QChar>
#include <QDir>

#include "platform/Folders.h"
#include "store/LocalizedStrings.h"
#include "store/Module1.h"
#include "store/ScriptText.h"

namespace CommandLayout {

namespace {

bool is(const QString& command, const char* name) {
  return command.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isAnyOf(const QString& command, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (is(command, name)) return true;
  return false;
}

bool isDateCommand(const QString& command) {
  return command.left(4).compare(QLatin1String("date"), Qt::CaseInsensitive) == 0;
}

struct Help {
  const char* command;
  const char* first;
  const char* second;
};

// The editor's description of each command to the user; %1 stands for the station's data
// folder.
constexpr Help kHelp[] = {
    {"pick", "Places only 1 track from this playlist, using optional",
     "minimum and maximum lengths from program start time"},
    {"fill", "Picks as many tracks from the playlist as needed to end",
     "between the minimum and maximum lengths from program start time"},
    {"load", "Schedules DJ program files", "from %1/Programs/"},
    {"play", "Adds all tracks from a playlist in playlist sort order", "up to 12 hours"},
    {"time", "Places 1 time announcement which DJ uses from the files",
     "in %1/Time Announce/ or in the respective folder in the DJ Voices folder"},
    {"date", "Picks 1 track based on search in title for today's month and date",
     "in YYYY-MM-DD, YYMMDD, MM-DD-YY, Jan 1, and January 1 patterns ignoring year"},
    {"date=", "Picks 1 track based on search in title and comment for today's date in YYYY-MM-DD,",
     "YYMMDD, MM-DD-YY, Jan 1, 2018, and January 1, 2018 patterns using year"},
    {"date-1", "Picks 1 track based on search in title for yesterday's month and date",
     "in YYYY-MM-DD, YYMMDD, MM-DD-YY, Jan 1, and January 1 patterns ignoring year"},
    {"date-2", "Picks 1 track based on search in title for 2 days ago month and date",
     "in YYYY-MM-DD, YYMMDD, MM-DD-YY, Jan 1, and January 1 patterns ignoring year"},
    {"date+1", "Picks 1 track based on search in title for tomorrow's month and date",
     "in YYYY-MM-DD, YYMMDD, MM-DD-YY, Jan 1, and January 1 patterns ignoring year"},
    {"date+2", "Picks 1 track based on search in title for 2 days from now month and date",
     "in YYYY-MM-DD, YYMMDD, Jan 1, and January 1 patterns ignoring year"},
    {"month", "Picks 1 track based on search in title for month in YYYY-MM-DD, YYMMDD,",
     "MM-DD-YY, Jan 1, and January 1 patterns ignoring year and day"},
    {"twin", "Use 2 twin commands anywhere in the same program to choose 2 random tracks",
     "from the same random artist. Use 2 twin commands again for a new random artist"},
    {"intro", "Picks 1 voiceover track matching proceeding track's artist-title.aif or artist.aif",
     "in %1/Intros/ or in the respective folder in the DJ Voices folder"},
    {"outro", "Picks 1 voiceover track matching preceeding track's artist-title.aif or artist.aif",
     "in %1/Outros/ or in the respective folder in the DJ Voices folder"},
    {"combo", "Uses any possible intro and outro voiceover tracks matching surrounding tracks",
     "along with any possible Combo Connectors to create a single voiceover track"},
    {"upnext", "Places dynamic \"Up Next.aif\" audio file using [Program Name].aif",
     "found in %1/Up Next/Programs/"},
    {"podcast", "Places the latest episode", "from the named podcast"},
    {"spot", "A placeholder for spots as determined", "by the flights on the Traffic tab"},
};

void blank(ScriptRow& row, std::initializer_list<int> columns) {
  for (int column : columns) row.cells[std::size_t(column)].clear();
}

// A placement line keeps only its AppleScript and studio-timer marks.
QString placementMarks(const QString& marks) {
  QString kept;
  if (marks.contains(u's', Qt::CaseInsensitive)) kept += u's';
  if (marks.contains(u't', Qt::CaseInsensitive)) kept += u't';
  return kept;
}

}  // namespace

const QStringList& commands() {
  static const QStringList list = {
      "pick",   "fill",  "load", "play",  "time",  "date",  "date=",  "date-1",  "date-2", "date+1",
      "date+2", "month", "twin", "intro", "outro", "combo", "upnext", "podcast", "spot"};
  return list;
}

bool isKnown(const QString& command) { return commands().contains(command, Qt::CaseInsensitive); }

Family family(const QString& command) {
  if (isAnyOf(command, {"pick", "fill", "month"}) || isDateCommand(command))
    return Family::Selection;
  if (isAnyOf(command, {"time", "play", "podcast"})) return Family::Placement;
  return Family::Plain;
}

MenuKind menuKind(const QString& command) {
  if (is(command, "load")) return MenuKind::Programs;
  if (isAnyOf(command, {"time", "intro", "outro", "combo"})) return MenuKind::Voices;
  if (is(command, "spot")) return MenuKind::Spots;
  if (is(command, "podcast")) return MenuKind::Podcasts;
  return MenuKind::Playlists;
}

QString shownDataFolder() {
  const QString folder = platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder);
  const QString home = QDir::homePath();
  if (home != QDir::rootPath() && folder.startsWith(home + u'/'))
    return u'~' + folder.mid(home.size());
  return folder;
}

QString helpText(const QString& command) {
  for (const Help& help : kHelp)
    if (is(command, help.command))
      return QString::fromUtf8(help.first) + u'\r' +
             QString::fromUtf8(help.second).replace(QLatin1String("%1"), shownDataFolder());
  return {};
}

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
    layout.untickAttributes = layout.clearStream = layout.emptyLengthLimits = true;
    if (kind == Family::Placement) {
      layout.actionsEnabled = layout.interruptEnabled = layout.studioTimerEnabled = true;
      layout.fallbackPlaylistEnabled = is(command, "play");
      layout.emptyFallbackPlaylist = !layout.fallbackPlaylistEnabled;
    } else {
      layout.clearAppleScript = layout.emptyFallbackPlaylist = true;
    }
    layout.playlistEnabled = !is(command, "upnext");
    layout.tickTwinAttributes = is(command, "twin");
    layout.clearFallbackSteps = true;
  }
  if (is(command, "load")) {
    layout.parameterCaption = QStringLiteral("Program:");
  } else if (isAnyOf(command, {"time", "intro", "outro", "combo"})) {
    layout.parameterCaption = QStringLiteral("DJ Voices Folder:");
  } else if (is(command, "spot")) {
    layout.parameterCaption = QStringLiteral("Category:");
  } else if (is(command, "podcast")) {
    layout.parameterCaption = QStringLiteral("Podcast:");
  } else {
    layout.parameterCaption = LocalizedStrings::dkiTunesPlaylist();
  }
  layout.spotCountShown = is(command, "spot");
  layout.help = helpText(command);
  return layout;
}

void applyCellRules(const QString& command, ScriptRow& row) {
  if (family(command) == Family::Selection) return;
  if (is(command, "play")) blank(row, {2, 3, 7});
  if (is(command, "podcast")) blank(row, {7, 2, 3});
  if (family(command) == Family::Placement) row.cells[4] = placementMarks(row.cells[4]);
  if (is(command, "upnext")) blank(row, {1, 2, 3, 4, 5, 6, 7});
  if (is(command, "spot")) blank(row, {1, 2, 3, 6, 7});
  if (isAnyOf(command, {"outro", "intro", "combo", "load"})) blank(row, {1, 2, 3, 4, 6, 7, 8});
  if (is(command, "twin")) {
    blank(row, {1, 2, 3, 7, 8});
    row.cells[4] = QStringLiteral("ru");
  }
}

}  // namespace CommandLayout
