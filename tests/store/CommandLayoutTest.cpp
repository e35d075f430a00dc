/*
 * Checks what each script command means to the editor: its help text, its family and menu kind,
 * the controls it enables or clears, and the row cells it keeps. The tests run through tables of
 * cases and put the command in a trace, so a failure shows which case broke. Expected layouts
 * start from one shared constant for each family, and a command that departs from its family
 * changes a copy. Empty and unknown commands are among the cases, as they need an answer too.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>

#include "platform/Folders.h"
#include "store/CommandLayout.h"
#include "store/Module1.h"
#include "store/ScriptText.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

namespace {

// Exactly one carriage return, at neither end, means two lines of help with text in both. Empty
// and unknown commands get an empty help text.
TEST(CommandLayout, offersTheNineteenCommandsWithTwoLinesOfHelpEach) {
  ASSERT_EQ(CommandLayout::commands().size(), 19);
  for (const QString& command : CommandLayout::commands()) {
    SCOPED_TRACE(command.toStdString());
    const QString help = CommandLayout::helpText(command);
    EXPECT_EQ(help.count(u'\r'), 1);
    EXPECT_FALSE(help.startsWith(u'\r') || help.endsWith(u'\r'));
    EXPECT_TRUE(CommandLayout::isKnown(command));
  }
  EXPECT_EQ(CommandLayout::helpText(""), "");
  EXPECT_EQ(CommandLayout::helpText("shuffle"), "");
}

TEST(CommandLayout, helpTextsAreTheEditorsOwnTwoLines) {
  // The folders named are the station's, below the home folder here.
  const ScopedEnv station("QUILLSTONE_HOME", (QDir::homePath() + "/station").toUtf8());
  // Folder paths are kept once found, so they are dropped here for the new QUILLSTONE_HOME to be
  // read; otherwise a path kept by an earlier test could end up in the help text.
  platform::Folders::forgetKept();
  EXPECT_EQ(CommandLayout::helpText("pick"),
            "Places only 1 track from this playlist, using optional\r"
            "minimum and maximum lengths from program start time");
  // The path in the help comes from the station folder set above, with the home folder shortened
  // to ~. The capitals show that the command is matched in any case.
  EXPECT_EQ(CommandLayout::helpText("UPNEXT"),
            "Places dynamic \"Up Next.aif\" audio file using [Program Name].aif\r"
            "found in ~/station/Music/" +
                Module1::KVFolder + "/Up Next/Programs/");
  EXPECT_EQ(CommandLayout::helpText("spot"),
            "A placeholder for spots as determined\rby the flights on the Traffic tab");
  EXPECT_TRUE(CommandLayout::helpText("date").contains("MM-DD-YY"));
  EXPECT_EQ(CommandLayout::helpText("date+2"),
            "Picks 1 track based on search in title for 2 days from now month and date\r"
            "in YYYY-MM-DD, YYMMDD, Jan 1, and January 1 patterns ignoring year");
  // Drops the paths found under this test's station, so that a later test does not get them.
  platform::Folders::forgetKept();
}

TEST(CommandLayout, familiesAndParameterKinds) {
  // Family and menu kind are separate answers: time, play and podcast are all Placement but offer
  // voices, playlists and podcasts. DATE-2 shows that case is ignored, and datex goes with the
  // date commands though the table of controls below has no such command. Empty and unknown
  // commands come out as Plain with the playlist menu.
  const struct {
    const char* command;
    CommandLayout::Family family;
    MenuKind kind;
  } cases[] = {
      {"pick", CommandLayout::Family::Selection, MenuKind::Playlists},
      {"DATE-2", CommandLayout::Family::Selection, MenuKind::Playlists},
      {"datex", CommandLayout::Family::Selection, MenuKind::Playlists},
      {"month", CommandLayout::Family::Selection, MenuKind::Playlists},
      {"play", CommandLayout::Family::Placement, MenuKind::Playlists},
      {"time", CommandLayout::Family::Placement, MenuKind::Voices},
      {"podcast", CommandLayout::Family::Placement, MenuKind::Podcasts},
      {"load", CommandLayout::Family::Plain, MenuKind::Programs},
      {"combo", CommandLayout::Family::Plain, MenuKind::Voices},
      {"spot", CommandLayout::Family::Plain, MenuKind::Spots},
      {"twin", CommandLayout::Family::Plain, MenuKind::Playlists},
      {"upnext", CommandLayout::Family::Plain, MenuKind::Playlists},
      {"", CommandLayout::Family::Plain, MenuKind::Playlists},
      {"shuffle", CommandLayout::Family::Plain, MenuKind::Playlists},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(CommandLayout::family(c.command), c.family);
    EXPECT_EQ(CommandLayout::menuKind(c.command), c.kind);
  }
}

using Layout = CommandLayout::Layout;

// What the layout gives each kind of command, apart from the caption and the help.
const Layout kSelection{.attributesEnabled = true,
                        .actionsEnabled = true,
                        .stationIdEnabled = true,
                        .lineInEnabled = true,
                        .studioTimerEnabled = true,
                        .streamEnabled = true,
                        .interruptEnabled = true,
                        .lengthLimitsEnabled = true,
                        .playlistEnabled = true,
                        .fallbackPlaylistEnabled = true,
                        .fallbackStepsEnabled = true};
// Placement leaves the actions, studio timer and interrupt in use and resets attributes, stream,
// length limits and fallback. Unlike the plain layout it does not clear the AppleScript.
const Layout kPlacement{.actionsEnabled = true,
                        .studioTimerEnabled = true,
                        .interruptEnabled = true,
                        .untickAttributes = true,
                        .clearStream = true,
                        .emptyLengthLimits = true,
                        .emptyFallbackPlaylist = true,
                        .clearFallbackSteps = true};
const Layout kPlain{.untickAttributes = true,
                    .clearStream = true,
                    .emptyLengthLimits = true,
                    .emptyFallbackPlaylist = true,
                    .clearAppleScript = true,
                    .clearFallbackSteps = true};

// Takes the layout by value, so the shared constants stay as they are. The help comes from
// helpText itself, so this checks that the layout carries the same text, not how it is worded.
Layout with(Layout layout, const char* caption, const QString& command) {
  layout.parameterCaption = caption;
  layout.help = CommandLayout::helpText(command);
  return layout;
}

TEST(CommandLayout, eachCommandsControls) {
  // play is a placement command that may still use a fallback playlist. Both flags have to change
  // together, or the layout would offer the control and empty it as well.
  Layout play = kPlacement;
  play.fallbackPlaylistEnabled = true;
  play.emptyFallbackPlaylist = false;
  Layout upnext = kPlain;
  upnext.playlistEnabled = false;
  Layout spot = kPlain;
  spot.spotCountShown = true;
  // twin keeps untickAttributes from the plain layout, so both attribute flags are set at once.
  Layout twin = kPlain;
  twin.tickTwinAttributes = true;
  const struct {
    const char* command;
    Layout layout;
    const char* caption;
  } cases[] = {
      {"pick", kSelection, "Playlist:"},
      {"fill", kSelection, "Playlist:"},
      {"month", kSelection, "Playlist:"},
      {"date", kSelection, "Playlist:"},
      {"date=", kSelection, "Playlist:"},
      {"date-1", kSelection, "Playlist:"},
      {"date-2", kSelection, "Playlist:"},
      {"date+1", kSelection, "Playlist:"},
      {"date+2", kSelection, "Playlist:"},
      {"time", kPlacement, "DJ Voices Folder:"},
      {"play", play, "Playlist:"},
      {"podcast", kPlacement, "Podcast:"},
      {"upnext", upnext, "Playlist:"},
      {"spot", spot, "Category:"},
      {"intro", kPlain, "DJ Voices Folder:"},
      {"outro", kPlain, "DJ Voices Folder:"},
      {"combo", kPlain, "DJ Voices Folder:"},
      {"load", kPlain, "Program:"},
      {"twin", twin, "Playlist:"},
      {"", kPlain, "Playlist:"},
      {"shuffle", kPlain, "Playlist:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(CommandLayout::layoutFor(c.command, false), with(c.layout, c.caption, c.command));
  }
  EXPECT_EQ(CommandLayout::layoutFor("shuffle", false).help, "");
  // With true as the second argument date= loses the length limits that the table above expects
  // for false, while play gives the same layout either way.
  EXPECT_FALSE(CommandLayout::layoutFor("date=", true).lengthLimitsEnabled);
  EXPECT_EQ(CommandLayout::layoutFor("play", true), CommandLayout::layoutFor("play", false));
}

TEST(CommandLayout, cellRulesBlankWhatTheCommandDoesNotUse) {
  // The after text is cells 1 to 9 joined with bars, so an empty place is a blanked cell. Marks
  // are filtered too: time turns rusT into st, dropping r and u and writing T small, while twin
  // replaces a with ru. Empty and unknown commands keep all their cells, although their layout is
  // the plain one.
  const struct {
    const char* command;
    const char* marks;
    const char* after;
  } cases[] = {
      {"pick", "fruah⇡st", "1:00|2:00|3:00|fruah⇡st|Rock|Jazz|None|Fade|nine"},
      {"date+1", "fruah⇡st", "1:00|2:00|3:00|fruah⇡st|Rock|Jazz|None|Fade|nine"},
      {"time", "rusT", "1:00|2:00|3:00|st|Rock|Jazz|None|Fade|nine"},
      {"play", "ruS", "1:00|||s|Rock|Jazz||Fade|nine"},
      {"podcast", "ai", "1:00||||Rock|Jazz||Fade|nine"},
      {"podcast", "t", "1:00|||t|Rock|Jazz||Fade|nine"},
      {"upnext", "fruah⇡st", "|||||||Fade|nine"},
      {"spot", "3", "|||3|Rock|||Fade|nine"},
      {"intro", "fruah⇡st", "||||Rock||||nine"},
      {"load", "fruah⇡st", "||||Rock||||nine"},
      {"twin", "a", "|||ru|Rock|Jazz|||nine"},
      {"", "fruah⇡st", "1:00|2:00|3:00|fruah⇡st|Rock|Jazz|None|Fade|nine"},
      {"shuffle", "fruah⇡st", "1:00|2:00|3:00|fruah⇡st|Rock|Jazz|None|Fade|nine"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ScriptRow row;
    const QStringList cells = {c.command, "1:00", "2:00", "3:00", QString::fromUtf8(c.marks),
                               "Rock",    "Jazz", "None", "Fade", "nine"};
    for (int i = 0; i < ScriptRow::kColumns; ++i) row.cells[std::size_t(i)] = cells[i];
    // These two values sit outside the cells, and the rules must leave them alone even where
    // nearly all the cells are blanked.
    row.studioTimer = "1,05:00";
    row.streamProfile = "Main";
    CommandLayout::applyCellRules(c.command, row);
    QStringList after(row.cells.begin() + 1, row.cells.end());
    EXPECT_EQ(after.join(u'|'), QString::fromUtf8(c.after));
    EXPECT_EQ(row.cells[0], c.command);
    EXPECT_EQ(row.studioTimer, "1,05:00");
    EXPECT_EQ(row.streamProfile, "Main");
  }
}

}  // namespace
