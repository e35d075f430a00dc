/*
 * Checks what selecting rows in the program list does to the program editor: which controls it
 * fills, empties, enables or disables, and that filling them does not change the stored programs.
 * Each test saves its programs with saveProgram, then calls openPrograms and load. Because load
 * runs the selection handler again when the rows are already selected, a test can alter a program
 * in Module1::FormatSet and reload the same row. The last two tests go on to save from the menu,
 * comparing the files byte for byte or reading an edited one back.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItem>
#include <QTest>

#include "clock/ClockState.h"
#include "library/PopulateMenus.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "support/QtPrinters.h"
#include "ui/dialogs/DateTimeWindow.h"
#include "ui/programs/EditorFlags.h"
#include "ui/programs/LoadFixture.h"

namespace {

using platform::LocalSeconds;
using Load = LoadFixture;

// The editor's controls that one selected program turns on and none or several turn off.
const QStringList& editorControls() {
  // Built once, on the first call, and kept for the run, so the returned reference stays valid.
  static const QStringList names = [] {
    QStringList list = {"ProgramNameLabel",
                        "LengthLabel",
                        "ProgramNameField",
                        "ProgramEnabledBox",
                        "ColorLabel",
                        "ColorButton",
                        "PlayiTunesPlaylistLabel",
                        "PlayiTunesPlaylistField",
                        "PlayRotatediniTunesCheckbox",
                        "GlobalRotatedCheckbox",
                        "RotatedDescription",
                        "ProgramStartDateLabel",
                        "ProgramStopDateLabel",
                        "ProgramStartTimeButton",
                        "ProgramStopTimeButton",
                        "SendToStatic",
                        "ProgramFileCopyStatic",
                        "SendtoButton(0)",
                        "SendtoButton(1)",
                        "SendtoButton(2)",
                        "ChooseProgramButton",
                        "RemoveProgramButton",
                        "ShowProgramButton",
                        "PlayiTunesPlaylistTestButton",
                        "PreferenceSetTitle",
                        "PreferenceSetMenu",
                        "DJVoiceTitle",
                        "DJVoiceMenu",
                        "SilenceSensorProfileLabel",
                        "SilenceSensorProfileMenu",
                        "ArtistSepLabel",
                        "TracksLabel",
                        "ArtistSepField",
                        "ArtistSepSlider",
                        "AlbumSepLabel",
                        "TracksLabel1",
                        "AlbumSepField",
                        "AlbumSepSlider",
                        "TitleSepLabel",
                        "TracksLabel2",
                        "TitleSepField",
                        "TitleSepSlider",
                        "ProgramLengthMenu",
                        "TimeListbox",
                        "NewTimeButton",
                        "ScriptListBox",
                        "AddScriptLineButton",
                        "PreAppleScriptMenu",
                        "PostAppleScriptMenu",
                        "PreAppleScriptNew",
                        "PostAppleScriptNew",
                        "NotesArea"};
    // Adds the indexed labels "ProgramScriptLabel(0)" to "ProgramScriptLabel(9)", in the same
    // object-name form as the SendtoButton entries.
    for (int k = 0; k < 10; ++k) list << QStringLiteral("ProgramScriptLabel(%1)").arg(k);
    return list;
  }();
  return names;
}

// Controls that the load always leaves off for these programs (no dates, no scripts) and
// with none or several programs selected.
const QStringList kOffForPlainPrograms = {"StartDatePopup", "StopDatePopup", "PreAppleScriptEdit",
                                          "PostAppleScriptEdit"};

TEST_F(Load, turnsTheEditorOnForOneProgramAndOffAndEmptyForNoneOrSeveral) {
  // Program number n lands in row n - 1, so P1 is row 0. Three programs allow a selection with a
  // gap, rows 0 and 2. The fields get visible values so that the later checks for empty controls
  // have something to detect.
  for (int n = 1; n <= 3; ++n) {
    FormatSegment p;
    p.name = QStringLiteral("P%1").arg(n);
    p.starttime = QStringLiteral("12/14");
    p.daysoftheweek = QStringLiteral("SMTWTFS/_M_____");
    p.artistsepmin = 40;
    p.Notes = QStringLiteral("notes");
    p.ProgramTo = 1;
    ASSERT_TRUE(saveProgram(n, p));
  }
  openPrograms();

  // New stays on with no or one program selected and goes off for several; Delete is on as soon as
  // something is selected; the editor needs exactly one.
  struct Case {
    const char* what;
    QList<int> rows;
    bool newOn, deleteOn, editorOn;
  };
  // One program first, so the emptying paths have filled controls to empty.
  const Case cases[] = {{"one", {1}, true, true, true},
                        {"none", {}, true, false, false},
                        {"one again", {0}, true, true, true},
                        {"two", {0, 2}, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.rows);
    EXPECT_EQ(page().NewProgramButton->isEnabled(), c.newOn);
    EXPECT_EQ(page().DeleteProgramButton->isEnabled(), c.deleteOn);
    for (const QString& name : editorControls()) {
      // A misspelt or renamed control yields null; the assertion stops there, before the
      // dereference on the next line.
      QWidget* w = control(name);
      ASSERT_NE(w, nullptr) << name.toStdString();
      EXPECT_EQ(w->isEnabled(), c.editorOn) << name.toStdString();
    }
    for (const QString& name : kOffForPlainPrograms)
      EXPECT_FALSE(control(name)->isEnabled()) << name.toStdString();
    // Checked apart from the list because it also depends on the program being enabled: a disabled
    // program turns it off even when it is the one selected.
    EXPECT_EQ(page().Displaybox->isEnabled(), c.editorOn);
    if (c.editorOn) {
      EXPECT_EQ(page().TimeListbox->listCount(), 2);
      EXPECT_EQ(page().ProgramNameField->text(), program(c.rows.first()).name);
      // The checks below describe the emptied editor and apply to no selection and to several
      // alike.
      continue;
    }
    EXPECT_EQ(page().ProgramStartTimeButton->text(), "Always");
    EXPECT_EQ(page().ProgramStopTimeButton->text(), "Never");
    EXPECT_EQ(page().ShowProgramButton->text(), "None");
    // The separation labels fall back to "0", not to empty text, in step with their sliders.
    for (QLabel* label : {page().ArtistSepField, page().AlbumSepField, page().TitleSepField})
      EXPECT_EQ(label->text(), "0");
    for (QSlider* slider : {page().ArtistSepSlider, page().AlbumSepSlider, page().TitleSepSlider})
      EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(page().TimeListbox->listCount(), 0);
    EXPECT_TRUE(page().ProgramNameField->text().isEmpty());
    EXPECT_TRUE(page().PlayiTunesPlaylistField->text().isEmpty());
    EXPECT_TRUE(page().NotesArea->toPlainText().isEmpty());
    EXPECT_FALSE(page().ProgramEnabledBox->isChecked());
    EXPECT_FALSE(page().Displaybox->isChecked());
    EXPECT_FALSE(page().GlobalRotatedCheckbox->isChecked());
    for (ui::BevelButton* target : page().SendtoButton) EXPECT_FALSE(target->value());
    // An index of -1 means that no row is shown, which differs from row 0, a real choice in these
    // menus.
    for (ui::PopupMenu* menu :
         {page().ProgramLengthMenu, page().PreferenceSetMenu, page().DJVoiceMenu,
          page().SilenceSensorProfileMenu, page().StartDatePopup, page().StopDatePopup,
          page().PreAppleScriptMenu, page().PostAppleScriptMenu})
      EXPECT_EQ(menu->listIndex(), -1) << menu->objectName().toStdString();
    EXPECT_FALSE(page().script->RemoveScriptLineButton->isEnabled());
  }
  // Both flags are raised state that must not outlast a load; one left set would carry over into
  // the user's next action.
  EXPECT_FALSE(Module1::SettingUpProgramSegmentInterface);
  EXPECT_FALSE(window().DayClick);
}

// One program carries awkward values on purpose of the checks: separations outside the slider's
// range, a mask too few, an ampersand in the copy's name and a date off the half hour. Each
// control must show them sensibly while the record keeps them.
TEST_F(Load, fillsEachControlFromTheStoredProgram) {
  FormatSegment p;
  p.name = QStringLiteral("Rock & Roll Hour");
  p.enabled = false;
  p.Display = true;  // kept, but not shown while the program is off
  p.PlayiTunesPlaylist = QStringLiteral("Classical 32/60");
  p.GlobalRotated = true;
  p.PlayRotatediniTunes = true;
  p.StartDate = LocalSeconds::from(QDate(2026, 12, 15), QTime(14, 45));
  // ProgramTo is the index of the pressed target button, so 2 means the third.
  p.ProgramTo = 2;
  p.ProgramFileCopy = home() + QStringLiteral("/Programs/Rock & Roll.kvprg");
  p.artistsepmin = 150;
  p.AlbumSepMin = -5;
  p.TitleSepMin = 7;
  p.starttime = QStringLiteral("12/26/40");
  p.daysoftheweek = QStringLiteral("SMTWTFS/S______");  // one mask short
  // Notes are stored with carriage returns and shown with line feeds, as the last check of this
  // test confirms.
  p.Notes = QStringLiteral("line one\rline two");
  ASSERT_TRUE(saveProgram(1, p));
  openPrograms();

  load({0});
  EXPECT_EQ(page().ProgramNameField->text(), "Rock & Roll Hour");
  EXPECT_FALSE(page().ProgramEnabledBox->isChecked());
  EXPECT_FALSE(page().Displaybox->isEnabled());
  EXPECT_FALSE(page().Displaybox->isChecked());
  // The box shows unchecked, yet the stored flag survives: the load must not write the displayed
  // state back.
  EXPECT_TRUE(program(0).Display);
  EXPECT_EQ(page().PlayiTunesPlaylistField->text(), "Classical 32/60");
  EXPECT_TRUE(page().GlobalRotatedCheckbox->isChecked());
  EXPECT_TRUE(page().PlayRotatediniTunesCheckbox->isChecked());

  const QDate start(2026, 12, 15);
  // dayOfWeek counts from 1 and WeekArray from 0, hence the subtraction.
  EXPECT_EQ(page().ProgramStartTimeButton->text(),
            Module1::WeekArray[platform::dayOfWeek(start) - 1] + ", " +
                platform::abbreviatedDateText(start));
  // Fourteen hours give 28 half hours and the 45 minutes add one more, 28 + 1 = 29.
  EXPECT_EQ(page().StartDatePopup->listIndex(), 29);  // 14:45 falls in the 14:30 slot
  EXPECT_TRUE(page().StartDatePopup->isEnabled());
  // No stop date was stored, so the button reads "Never" and the time menu has neither a row nor a
  // use.
  EXPECT_EQ(page().ProgramStopTimeButton->text(), "Never");
  EXPECT_EQ(page().StopDatePopup->listIndex(), -1);
  EXPECT_FALSE(page().StopDatePopup->isEnabled());

  EXPECT_FALSE(page().SendtoButton[0]->value());
  EXPECT_FALSE(page().SendtoButton[1]->value());
  EXPECT_TRUE(page().SendtoButton[2]->value());
  // The button shows one "&" for the doubled one.
  EXPECT_EQ(page().ShowProgramButton->text(), "Rock && Roll");
  EXPECT_TRUE(writePicture(window(), QStringLiteral("LoadedProgram")));
  // The button shows the last path component: a trailing slash is ignored, .kvppb and .kvprg are
  // dropped in either case, and other extensions stay. A name that is nothing but the extension is
  // kept whole, and an empty path reads "None". Each "&" is doubled so that the button does not
  // take it for a shortcut marker.
  const struct {
    const char *stored, *shown;
  } copies[] = {{"/p/Show & Tell.kvppb/", "Show && Tell"},
                {"/p/Loud.KVPRG", "Loud"},
                {"/p/notes.txt", "notes.txt"},
                {"/p/.kvprg", ".kvprg"},
                {"", "None"}};
  for (const auto& c : copies) {
    // The change is made in memory; row 0 is already selected, so load calls the selection handler
    // directly and the button is filled afresh.
    program(0).ProgramFileCopy = QString::fromUtf8(c.stored);
    load({0});
    EXPECT_EQ(page().ShowProgramButton->text(), QString::fromUtf8(c.shown)) << c.stored;
  }

  // The thumb stays inside the slider's range; the number shown is the stored one.
  EXPECT_EQ(page().ArtistSepSlider->value(), 100);
  EXPECT_EQ(page().ArtistSepField->text(), "150");
  EXPECT_EQ(page().AlbumSepSlider->value(), 0);
  EXPECT_EQ(page().AlbumSepField->text(), "-5");
  EXPECT_EQ(page().TitleSepSlider->value(), 7);
  EXPECT_EQ(page().TitleSepField->text(), "7");

  ASSERT_EQ(page().TimeListbox->listCount(), 3);
  // Three slots met two masks, so the third row has an empty day cell instead of being dropped.
  const QStringList masks = {"SMTWTFS", "S______", ""};
  const int halfHours[] = {12, 26, 40};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(page().TimeListbox->cell(r, 0), masks[r]);
    EXPECT_EQ(page().TimeListbox->cell(r, 1), Module1::HourArray[halfHours[r]]);
  }
  // Loading a program fills the time list but selects none of its rows.
  EXPECT_EQ(page().TimeListbox->selectedCount(), 0);
  EXPECT_EQ(page().NotesArea->toPlainText(), "line one\nline two");
}

TEST_F(Load, lengthRowsAndLengthsTheMenuHasNoRowFor) {
  FormatSegment p;
  p.name = QStringLiteral("Length");
  ASSERT_TRUE(saveProgram(1, p));
  openPrograms();
  // From one hour to eight the row is minutes / 30 - 1, rounded down: 479 / 30 = 15 gives row 14,
  // and 480 gives row 15. Shorter positive lengths such as 1 still get row 0. Zero, negative
  // values and lengths above 480 get no row, so 500 yields -1 although the division alone would
  // give 15.
  const struct {
    int minutes, row;
  } cases[] = {{30, 0},   {45, 0},   {59, 0},   {1, 0},  {60, 1},   {90, 2}, {479, 14},
               {480, 15}, {500, -1}, {510, -1}, {0, -1}, {-30, -1}, {-5, -1}};
  for (const auto& c : cases) {
    program(0).Lengthmins = c.minutes;
    load({0});
    EXPECT_EQ(page().ProgramLengthMenu->listIndex(), c.row) << c.minutes;
  }
}

TEST_F(Load, startTimesShowTheirStoredTextWhereTheSlotIsNoHalfHour) {
  FormatSegment p;
  p.name = QStringLiteral("Slots");
  // Six entries, one of them empty. 52 and -1 lie outside the day's slots 0 to 47 and "x" is no
  // number, so these appear as stored; 12.5 is cut to slot 12, and 47 is the last valid slot.
  p.starttime = QStringLiteral("52/x//12.5/-1/47");
  p.daysoftheweek = QStringLiteral("smtwtfs/S______12/_M_____E/______O/SMTWTFS1234567/S");
  ASSERT_TRUE(saveProgram(1, p));
  openPrograms();
  load({0});
  // The day cell repeats the stored mask unchanged, whether it is in lower case, too long or just
  // one letter.
  const QStringList masks = p.daysoftheweek.split('/');
  const QStringList times = {"52", "x", "", Module1::HourArray[12], "-1", Module1::HourArray[47]};
  ASSERT_EQ(page().TimeListbox->listCount(), times.size());
  for (int r = 0; r < times.size(); ++r) {
    EXPECT_EQ(page().TimeListbox->cell(r, 0), masks[r]) << r;
    EXPECT_EQ(page().TimeListbox->cell(r, 1), times[r]) << r;
  }
}

TEST_F(Load, menusMatchedByNameFallBackToTheirFirstRow) {
  for (const char* set : {"Evening", "Morning"})
    ASSERT_TRUE(writeFile(preferencesFolder() + "/Preferences/" + set, "x"));
  ASSERT_TRUE(QDir().mkpath(musicFolder() + "/DJ Voices/Anna"));
  // The first program's names differ from the menu entries in letter case alone and must still
  // match; the second's exist nowhere.
  FormatSegment found, missing;
  found.name = QStringLiteral("Found");
  found.preferenceset = QStringLiteral("evening");
  found.DJVoiceFolder = QStringLiteral("ANNA");
  found.SilSenProf = QStringLiteral("\u2022off\u2022");
  missing.name = QStringLiteral("Missing");
  missing.preferenceset = QStringLiteral("Gone Set");
  missing.DJVoiceFolder = QStringLiteral("Gone Voice");
  missing.SilSenProf = QStringLiteral("Gone Profile");
  ASSERT_TRUE(saveProgram(1, found));
  ASSERT_TRUE(saveProgram(2, missing));
  openPrograms();
  page().ResetPrefSetMenu();

  load({0});
  EXPECT_EQ(page().PreferenceSetMenu->currentText(), "Evening");
  EXPECT_EQ(page().DJVoiceMenu->currentText(), "Anna");
  // Row 1 is the entry for the stored off profile; row 0 is what an unknown name falls back to.
  EXPECT_EQ(page().SilenceSensorProfileMenu->listIndex(), 1);
  // After a program whose names were found, the first row, not the earlier names.
  load({1});
  EXPECT_EQ(page().PreferenceSetMenu->listIndex(), 0);
  EXPECT_EQ(page().DJVoiceMenu->currentText(), "Default");
  EXPECT_EQ(page().SilenceSensorProfileMenu->listIndex(), 0);
  // The menus show a fallback, but the program keeps its unknown names, so a set or voice that is
  // absent for now is not lost by looking at the program.
  EXPECT_EQ(program(1).preferenceset, "Gone Set");
  EXPECT_EQ(program(1).DJVoiceFolder, "Gone Voice");
  EXPECT_EQ(program(1).SilSenProf, "Gone Profile");
}

TEST_F(Load, scriptMenusMatchTheFileNameOrTheNameWithoutItsExtension) {
  FormatSegment p;
  p.name = QStringLiteral("Scripts");
  ASSERT_TRUE(saveProgram(1, p));
  openPrograms();
  const QString folder = musicFolder() + "/Scripts/";
  // The leading empty entry takes row 0, so real scripts start at row 1. The pairs "Twice" and
  // "Twice.sh", and "a.sh" and "A.sh", test which of two possible matches wins.
  Module1::Scripts = {QString(),        folder + "Intro.sh", folder + "Outro.scpt",
                      folder + "notes", folder + "Twice",    folder + "Twice.sh",
                      folder + "a.sh",  folder + "A.sh"};
  Module1::PopulateMenus();
  ASSERT_EQ(page().PreAppleScriptMenu->listCount(), 8);
  // Case is ignored, but an exact match goes first: "A.sh" finds row 7 although row 6 equals it
  // without regard to case. "Twice" picks the file of that very name in row 4. "Intro." matches
  // neither the file name nor the bare name, and an empty name gives -1, not the blank row 0.
  const struct {
    const char* stored;
    int row;
  } cases[] = {{"Intro.sh", 1}, {"intro", 1}, {"INTRO.SH", 1}, {"Outro", 2},   {"outro.scpt", 2},
               {"notes", 3},    {"Twice", 4}, {"twice.sh", 5}, {"Intro.", -1}, {"Missing", -1},
               {"", -1},        {"a.sh", 6},  {"A.sh", 7}};
  for (const auto& c : cases) {
    program(0).PreScheduleScriptName = QString::fromUtf8(c.stored);
    program(0).PostScheduleScriptName = QString::fromUtf8(c.stored);
    load({0});
    EXPECT_EQ(page().PreAppleScriptMenu->listIndex(), c.row) << c.stored;
    EXPECT_EQ(page().PostAppleScriptMenu->listIndex(), c.row) << c.stored;
    // The edit buttons need a real script, so they are on from row 1 upwards and off for -1.
    EXPECT_EQ(page().PreAppleScriptEdit->isEnabled(), c.row >= 1) << c.stored;
    EXPECT_EQ(page().PostAppleScriptEdit->isEnabled(), c.row >= 1) << c.stored;
    // A name without a match stays in the program even though the menu shows no row for it.
    EXPECT_EQ(program(0).PreScheduleScriptName, QString::fromUtf8(c.stored));
  }

  // A rescan the menus have not followed yet: the load goes by the menus' rows.
  Module1::Scripts = {QString(), folder + "Outro.scpt"};
  program(0).PreScheduleScriptName = QStringLiteral("Outro");
  program(0).PostScheduleScriptName = QStringLiteral("twice.sh");
  load({0});
  // "Outro" is now index 1 in Module1::Scripts but still row 2 in the menu; using the list's index
  // would show Intro.sh. Twice.sh has left the list and is found all the same, in the menu's old
  // row.
  EXPECT_EQ(page().PreAppleScriptMenu->currentText(), QStringLiteral("Outro.scpt"));
  EXPECT_EQ(page().PostAppleScriptMenu->currentText(), QStringLiteral("Twice.sh"));
}

TEST_F(Load, everyLoadEmptiesTheScriptUndoAndLeavesBothGuardsClear) {
  FormatSegment p;
  p.name = QStringLiteral("Undo");
  ASSERT_TRUE(saveProgram(1, p));
  openPrograms();
  // Covers both ways through a load, filling for one program and emptying for none.
  for (const QList<int>& rows : {QList<int>{0}, QList<int>{}}) {
    // Undo data left from another program could be applied to the one now shown, so it is planted
    // before each load and must be gone after it.
    page().script->scriptUndo.script = QStringLiteral("play\t\t\t\t\tRock");
    page().script->scriptUndo.selections = {true};
    load(rows);
    EXPECT_TRUE(page().script->scriptUndo.script.isEmpty());
    EXPECT_TRUE(page().script->scriptUndo.selections.empty());
    EXPECT_FALSE(Module1::SettingUpProgramSegmentInterface);
    EXPECT_FALSE(window().DayClick);
  }
}

TEST_F(Load, closesTheDateChooserOnlyWhenItIsInFront) {
  FormatSegment p;
  p.name = QStringLiteral("Dates");
  ASSERT_TRUE(saveProgram(1, p));
  openPrograms();
  // A window shown is activated once its show has been served; it is made active first,
  // so that late activation cannot follow another window's.
  auto activate = [](QWidget* front) {
    QApplication::setActiveWindow(front);
    // Activation arrives through the event loop, so the test waits for it; the assertion that
    // follows ends just this lambda, not the test.
    serveUntil([&] { return QApplication::activeWindow() == front; }, 30000);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), front);
  };

  // A window titled "Choose Date" that is not the program's chooser closes only when it is
  // the active window.
  QWidget titled(&window(), Qt::Tool);
  titled.setWindowTitle(QStringLiteral("Choose Date"));
  titled.show();
  activate(&titled);
  // Making the main window active leaves the titled window visible but no longer in front, and the
  // load must then spare it.
  activate(&window());
  load({0});
  EXPECT_TRUE(titled.isVisible());
  activate(&titled);
  load({0});
  EXPECT_FALSE(titled.isVisible());

  // The program's chooser floats over the main window: in front of it whenever that window
  // is active. Another of our windows in front leaves it open.
  QPointer<DateTimeWindow> chooser = new DateTimeWindow(&window());
  // Registering the window here is what makes it the program's chooser, as opposed to a window
  // that merely shares the title.
  CalModule::CalTimeChooser = chooser;
  chooser->show();
  activate(chooser);
  QWidget other;
  other.setWindowTitle(QStringLiteral("Other"));
  other.show();
  activate(&other);
  load({0});
  // The QPointer turns null when the chooser is deleted, so this guards the visibility check on
  // the next line.
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->isVisible());
  activate(&window());
  load({0});
  // Closing also deletes the chooser, possibly in a later pass of the event loop, so the test
  // waits for the pointer to clear instead of checking it at once.
  EXPECT_TRUE(serveUntil([&] { return chooser.isNull(); }, 30000));

  // The chooser itself active.
  chooser = new DateTimeWindow(&window());
  CalModule::CalTimeChooser = chooser;
  chooser->show();
  activate(chooser);
  load({0});
  EXPECT_TRUE(serveUntil([&] { return chooser.isNull(); }, 30000));
}

TEST_F(Load, duringABuildNoProgramCanBeAddedOrRemoved) {
  for (int n = 1; n <= 2; ++n) {
    FormatSegment p;
    p.name = QStringLiteral("P%1").arg(n);
    ASSERT_TRUE(saveProgram(n, p));
  }
  openPrograms();
  // Setting the flag imitates a running build; the buttons pick it up at the next load, so each
  // change of the flag is followed by one.
  Module1::Scheduling = true;
  load({0});
  EXPECT_FALSE(page().NewProgramButton->isEnabled());
  EXPECT_FALSE(page().DeleteProgramButton->isEnabled());
  // The rest of the editor stays usable during a build; adding and removing are what is blocked.
  EXPECT_TRUE(page().ProgramNameField->isEnabled());
  load({});
  EXPECT_FALSE(page().NewProgramButton->isEnabled());
  Module1::Scheduling = false;
  // With the flag cleared, a selection of two turns Delete on again, so the earlier state came
  // from the build and not from the selection.
  load({0, 1});
  EXPECT_TRUE(page().DeleteProgramButton->isEnabled());
}

TEST_F(Load, theOnAirStartTimesOfTheSelectedProgramAreBold) {
  for (int n = 1; n <= 2; ++n) {
    FormatSegment p;
    p.name = QStringLiteral("P%1").arg(n);
    p.starttime = QStringLiteral("12/14/16");
    p.daysoftheweek = QStringLiteral("SMTWTFS/SMTWTFS/SMTWTFS");
    ASSERT_TRUE(saveProgram(n, p));
  }
  openPrograms();
  load({0});
  const auto boldRows = [] {
    QList<int> rows;
    for (int r = 0; r < page().TimeListbox->listCount(); ++r) {
      const QFont f0 = page().TimeListbox->items()->item(r, 0)->data(Qt::FontRole).value<QFont>();
      const QFont f1 = page().TimeListbox->items()->item(r, 1)->data(Qt::FontRole).value<QFont>();
      // Day and time cells of a row must agree, so reading the first column is enough to report
      // the row as bold.
      EXPECT_EQ(f0.bold(), f1.bold()) << r;
      if (f0.bold()) rows << r;
    }
    return rows;
  };
  // As the clock's hook does: the list's on-air mark, then the time rows.
  const auto onAir = [](int program, const QList<int>& rows) {
    Module1::CurrentFormatSet = program;
    page().ApplyOnAirMark();
    page().ShowCurrentTimeRows(program, rows);
  };
  onAir(0, {1});
  EXPECT_EQ(boldRows(), QList<int>({1}));
  // Row 1 was bold before and must lose the mark as rows 0 and 2 gain it: each call replaces the
  // previous set.
  onAir(0, {0, 2});
  EXPECT_EQ(boldRows(), QList<int>({0, 2}));
  // Program 1 has the same three slots, but program 0 is the one displayed, so its row 1 must stay
  // plain.
  onAir(1, {1});  // another program is on air
  EXPECT_EQ(boldRows(), QList<int>());
  // An index of -1 stands for no program on air.
  onAir(-1, {});
  EXPECT_EQ(boldRows(), QList<int>());
}

// Loading programs one after another and saving writes every file back as it was: no
// fill of a control reaches a program, also where a control cannot show the stored value.
TEST_F(Load, loadingAndSavingLeavesEveryProgramFileAsItWas) {
  for (const char* set : {"Evening", "Morning"})
    ASSERT_TRUE(writeFile(preferencesFolder() + "/Preferences/" + set, "x"));
  ASSERT_TRUE(QDir().mkpath(musicFolder() + "/DJ Voices/Anna"));

  FormatSegment a;
  a.name = QStringLiteral("Alpha");
  a.preferenceset = QStringLiteral("Evening");
  a.DJVoiceFolder = QStringLiteral("Anna");
  a.starttime = QStringLiteral("12/14");
  a.daysoftheweek = QStringLiteral("SMTWTFS/_M_____");
  a.artistsepmin = 30;
  a.AlbumSepMin = 10;
  a.TitleSepMin = 20;
  a.Lengthmins = 90;
  a.Script = QStringLiteral("play\t\t\t\t\tRock\tPop");

  // This program holds values its controls cannot show: names with no menu entry, a length without
  // a row, separations outside 0 to 100, a slot past 47 and fewer masks than start times. Any
  // control that wrote its displayed value back would change the file.
  FormatSegment b;
  b.name = QStringLiteral("Beta & Odd");
  b.preferenceset = QStringLiteral("Gone Set");
  b.DJVoiceFolder = QStringLiteral("Gone Voice");
  b.SilSenProf = QStringLiteral("Gone Profile");
  b.PreScheduleScriptName = QStringLiteral("Gone Pre.sh");
  b.PostScheduleScriptName = QStringLiteral("Gone Post");
  b.Lengthmins = 510;
  b.artistsepmin = 150;
  b.AlbumSepMin = 150;
  b.TitleSepMin = -5;
  b.starttime = QStringLiteral("52/3");
  b.daysoftheweek = QStringLiteral("s______");
  b.Notes = QStringLiteral("first line\rsecond line\r\rlast");
  b.enabled = false;
  b.Display = true;
  // In US time zones this time falls in the hour skipped when daylight saving begins, so
  // converting it to a local clock time and back could shift it.
  b.StartDate = LocalSeconds::from(QDate(2026, 3, 8), QTime(2, 15));
  b.StopDate = LocalSeconds::from(QDate(2027, 1, 1), QTime(23, 59));
  b.ProgramTo = 2;
  b.ProgramFileCopy = home() + QStringLiteral("/gone/B & B.kvppb");
  b.PlayiTunesPlaylist = QStringLiteral("Classical 32/60");
  b.GlobalRotated = true;
  b.PlayRotatediniTunes = true;
  b.colorLabel = {300, 12, 255};

  FormatSegment c;
  c.name = QStringLiteral("Gamma");
  c.Display = false;
  // The length menu shows 45 minutes in row 0, the same row as 30, so writing the row back would
  // shorten the program.
  c.Lengthmins = 45;
  ASSERT_TRUE(saveProgram(1, a));
  ASSERT_TRUE(saveProgram(2, b));
  ASSERT_TRUE(saveProgram(3, c));
  // The reference is what the store's writer produced before the page opened, so every later
  // difference comes from loading or saving.
  const QMap<QString, QByteArray> before = scheduleFiles();
  ASSERT_EQ(before.size(), 3);

  openPrograms();
  page().ResetPrefSetMenu();
  // The order mixes the paths: one program after another, two at once, and a refill of the
  // preference set menu while a program with an unknown set is displayed.
  load({0});
  load({1});
  page().ResetPrefSetMenu();
  load({0});
  load({0, 2});
  load({2});
  page().ResetPrefSetMenu();
  EXPECT_FALSE(Module1::SettingUpProgramSegmentInterface);
  EXPECT_FALSE(window().DayClick);

  ASSERT_TRUE(saveFromMenu());
  const QMap<QString, QByteArray> after = scheduleFiles();
  // Comparing the names first catches a file that was added, dropped or renamed, which the byte
  // comparison over the old names could miss.
  EXPECT_EQ(after.keys(), before.keys());
  for (auto it = before.begin(); it != before.end(); ++it)
    EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
}

// After loads of other programs, each control's edit still reaches the program: no guard
// is left set and no fill was taken for an edit.
TEST_F(Load, afterOtherLoadsAnEditInEachControlLandsInTheFile) {
  for (const char* set : {"Evening", "Morning"})
    ASSERT_TRUE(writeFile(preferencesFolder() + "/Preferences/" + set, "x"));
  ASSERT_TRUE(QDir().mkpath(musicFolder() + "/DJ Voices/Anna"));
  FormatSegment a;
  a.name = QStringLiteral("Alpha");
  a.starttime = QStringLiteral("12");
  a.daysoftheweek = QStringLiteral("SMTWTFS");
  FormatSegment b;
  b.name = QStringLiteral("Beta");
  // Loaded between the two loads of Alpha, this length leaves the menu without a row; the edit of
  // Alpha's length afterwards must still take effect.
  b.Lengthmins = 510;
  ASSERT_TRUE(saveProgram(1, a));
  ASSERT_TRUE(saveProgram(2, b));
  openPrograms();
  page().ResetPrefSetMenu();
  load({0});
  load({1});
  load({0});

  ProgramsPage& p = page();
  // A menu row chosen as the pop-up chooses it: the row set, then its activation.
  const auto choose = [](QComboBox* menu, const QString& text) {
    const int row = menu->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the
    // signal is sent by hand for the handler to run.
    menu->setCurrentIndex(row);
    emit menu->activated(row);
  };
  p.ProgramNameField->setFocus();
  // Selecting the old name first makes the typed text replace it instead of being added to it.
  p.ProgramNameField->selectAll();
  QTest::keyClicks(p.ProgramNameField, QStringLiteral("Alpha Two"));
  // Row 2 is 90 minutes, the value read back from the file below.
  choose(p.ProgramLengthMenu, p.ProgramLengthMenu->itemText(2));
  choose(p.PreferenceSetMenu, QStringLiteral("Morning"));
  choose(p.DJVoiceMenu, QStringLiteral("Anna"));
  p.ArtistSepSlider->setValue(45);
  p.AlbumSepSlider->setValue(12);
  p.TitleSepSlider->setValue(33);
  p.ProgramEnabledBox->click();
  p.PlayRotatediniTunesCheckbox->click();
  p.PlayiTunesPlaylistField->setFocus();
  QTest::keyClicks(p.PlayiTunesPlaylistField, QStringLiteral("Jazz 1/9"));
  p.SendtoButton[1]->click();
  p.NotesArea->setFocus();
  QTest::keyClicks(p.NotesArea, QStringLiteral("note"));
  // The day boxes act on the selected start time, so the row has to be selected before Saturday is
  // clicked.
  selectRows(p.TimeListbox, {0});
  p.SaturdayCheckbox->click();

  ASSERT_TRUE(saveFromMenu());
  // The file is looked for under the new name, so the rename has to reach the disk as well.
  // Reading it with the store's reader checks what was written, not what the program holds in
  // memory.
  const Module1::ProgramFileRead read =
      Module1::ReadProgramFile(scheduleFolder() + QStringLiteral("/001 - Alpha Two"));
  // The record is empty when the file cannot be read; the test stops here with the reader's reason
  // and does not dereference it.
  ASSERT_TRUE(read.record) << read.reason.toStdString();
  const FormatSegment& saved = *read.record;
  EXPECT_EQ(saved.name, QStringLiteral("Alpha Two"));
  EXPECT_EQ(saved.Lengthmins, 90);
  EXPECT_EQ(saved.preferenceset, QStringLiteral("Morning"));
  EXPECT_EQ(saved.DJVoiceFolder, QStringLiteral("Anna"));
  EXPECT_EQ(saved.artistsepmin, 45);
  EXPECT_EQ(saved.AlbumSepMin, 12);
  EXPECT_EQ(saved.TitleSepMin, 33);
  EXPECT_FALSE(saved.enabled);
  EXPECT_TRUE(saved.PlayRotatediniTunes);
  EXPECT_EQ(saved.PlayiTunesPlaylist, QStringLiteral("Jazz 1/9"));
  EXPECT_EQ(saved.ProgramTo, 1);
  EXPECT_EQ(saved.Notes, QStringLiteral("note"));
  // Clicking Saturday off replaces the last letter of SMTWTFS with an underscore and leaves the
  // other six days in place.
  EXPECT_EQ(saved.daysoftheweek, QStringLiteral("SMTWTF_"));
}

}  // namespace
