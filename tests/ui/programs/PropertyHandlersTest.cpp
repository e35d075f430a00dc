/*
 * Works the programs page with key presses, mouse clicks and slider drags, then compares what the
 * page shows with the records in Module1::FormatSet and with files read back after a save. A test
 * opens three programs first; edit() then selects one, checks how the editor was filled from it
 * and returns a reference to its record, where later changes can be watched. Module1 globals such
 * as minuteInterleve, CurrentFormatSet and the clock hooks outlast a single step, so tests set
 * them to a known value before they look for a change.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItem>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "clock/ClockHooks.h"
#include "clock/ClockState.h"
#include "clock/ClockTimers.h"
#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "store/ProgramSet.h"
#include "store/ScopedFlag.h"
#include "store/Stores.h"
#include "support/ProgramsWindow.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/menu/AppCommands.h"
#include "ui/programs/EditorFlags.h"

// The program's properties edited as a user edits them, on the real window: each control
// writes into the selected program's record, its row, and after File > Save its file.
namespace {

class PropertyHandlers : public ProgramsWindowTest {
 protected:
  // One test installs a silenceSwitch that refers to a local list of its own; left in place, a
  // later call would write through a dangling reference. The other hooks are taken from the
  // current set and put back unchanged.
  void TearDown() override {
    Module1::ClockHooks hooks = Module1::CurrentClockHooks();
    hooks.silenceSwitch = nullptr;
    Module1::SetClockHooks(std::move(hooks));
    ProgramsWindowTest::TearDown();
  }

  // Three programs: "Morning Drive" at 6:00 for an hour every day, "Jazz" at 12:00 and
  // "Night" at 20:00.
  ProgramsPage& openStation() {
    EXPECT_TRUE(writeProgramFile(1, "Morning Drive", {}));
    ProgramFileFields jazz;
    // Start slots count half hours from midnight: 24 is 24 * 30 = 720 minutes, or 12:00, and 40 is
    // 1200 minutes, or 20:00.
    jazz.startSlots = "24";
    EXPECT_TRUE(writeProgramFile(2, "Jazz", jazz));
    ProgramFileFields night;
    night.startSlots = "40";
    EXPECT_TRUE(writeProgramFile(3, "Night", night));
    return openPrograms();
  }

  // The set holds shared pointers, so the returned reference survives growth of the vector as long
  // as the program itself stays in the set. The index is not checked and must be that of an
  // existing program.
  static FormatSegment& record(int i) { return *Module1::FormatSet[static_cast<size_t>(i)]; }

  // Selects one program on the first tab; the load fills the editor from it and turns the
  // property controls on.
  FormatSegment& edit(int row) {
    // The expectations hold the rule for the Display box: it is usable, and shows its stored
    // value, only while the program is enabled. A record with enabled false and Display true
    // therefore shows an unticked, disabled box. The result is the live record, not a copy.
    selectProgram(row);
    page().TabPanel1->setCurrentIndex(0);
    QApplication::processEvents();
    const FormatSegment& r = record(row);
    EXPECT_TRUE(page().ProgramNameField->isEnabled());
    EXPECT_EQ(page().ProgramNameField->text(), r.name);
    EXPECT_TRUE(page().ProgramEnabledBox->isEnabled());
    EXPECT_EQ(page().ProgramEnabledBox->isChecked(), r.enabled);
    EXPECT_EQ(page().Displaybox->isEnabled(), r.enabled);
    EXPECT_EQ(page().Displaybox->isChecked(), r.enabled && r.Display);
    EXPECT_TRUE(page().NotesArea->isEnabled());
    return record(row);
  }

  // A preference-sets folder and a DJ Voices folder, and the two menus filled from them.
  void makePreferenceSetsAndVoices() {
    const QString sets = preferencesFolder() + "/Preferences";
    // The last two names must stay out of the menu. With the empty row and Default in front,
    // Evening is row 2 of the sets and Anna row 1 of the voices, the positions the guard test
    // below chooses by number.
    for (const char* name : {"Evening", "Morning", ".hidden", "-Temp-"})
      ASSERT_TRUE(writeFile(sets + "/" + name, "x"));
    for (const char* name : {"Anna", "Bob"})
      ASSERT_TRUE(QDir().mkpath(musicFolder() + "/DJ Voices/" + name));
    page().ResetPrefSetMenu();
    EXPECT_EQ(rowsOf(page().PreferenceSetMenu), QStringList({"", "Default", "Evening", "Morning"}));
    EXPECT_EQ(rowsOf(page().DJVoiceMenu), QStringList({"Default", "Anna", "Bob"}));
  }

  static QStringList rowsOf(const QComboBox* menu) {
    QStringList rows;
    for (int row = 0; row < menu->count(); ++row) rows << menu->itemText(row);
    return rows;
  }

  // Chooses a row of a pop-up menu with the mouse, in its open list.
  static void chooseRow(QComboBox* menu, int row) {
    // A click in the open list takes the path of a real choice; setting the index from code would
    // not emit QComboBox's activated signal. The row's rectangle is in viewport coordinates, so
    // the click goes to the viewport and not to the view.
    menu->showPopup();
    QAbstractItemView* view = menu->view();
    ASSERT_TRUE(view->isVisible());
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
    // Closes a list that the click left open, so the next choice starts from a closed menu.
    if (view->isVisible()) menu->hidePopup();
  }
  static void chooseText(QComboBox* menu, const QString& text) {
    // findText gives -1 for a missing text. The assertion then leaves this helper alone: the
    // failure is recorded, no row is clicked, and the calling test goes on.
    const int row = menu->findText(text, Qt::MatchExactly);
    ASSERT_GE(row, 0) << text.toStdString();
    chooseRow(menu, row);
  }

  // File > Save, then program `number`'s file read back on its own.
  std::shared_ptr<FormatSegment> saved(int number, const QString& name) {
    EXPECT_TRUE(saveFromMenu());
    // The path is built from the number and the name passed in, so a test that renamed a program
    // also checks here that the file followed the new name.
    const Module1::ProgramFileRead read = Module1::ReadProgramFile(
        Module1::ScheduleFolder() + "/" + Module1::ProgramFileName(number, name));
    EXPECT_EQ(read.outcome, Module1::SegmentRead::Read) << name.toStdString();
    // After a failed read the caller gets a fresh record, so its own comparisons fail one by one
    // instead of dereferencing null.
    return read.record ? read.record : std::make_shared<FormatSegment>();
  }

  static bool nameItalic(int row) {
    // A cell without a font of its own has no valid FontRole value and counts as upright.
    const QVariant font = page().ProgramListBox->items()->item(row, 0)->data(Qt::FontRole);
    return font.isValid() && font.value<QFont>().italic();
  }

  // Types text key by key, letters outside ASCII too.
  static void type(QWidget* w, const QString& text) {
    // Qt's key codes for letters and digits equal their upper-case ASCII codes, so j is sent as
    // Key_J. A colon or an é goes out as Key_unknown, and the event's text carries the character.
    for (QChar c : text)
      QTest::sendKeyEvent(QTest::Click, w,
                          c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode())
                                                                    : Qt::Key_unknown,
                          QString(c), Qt::NoModifier);
  }
  static void typeName(const QString& text) {
    ui::TextField* field = page().ProgramNameField;
    // With the old name selected, the first character typed replaces it and the rest follow.
    field->selectAll();
    type(field, text);
  }
};

TEST_F(PropertyHandlers, aTypedColonIsSwallowedAndAPastedOneBecomesASlashInFieldRowRecordAndFile) {
  openStation();
  FormatSegment& jazz = edit(1);
  ui::TextField* field = page().ProgramNameField;

  // Typing sends the colon as a key of its own, which the field drops, so the blank after it is
  // kept and no slash appears. The paste below takes the other path.
  typeName("Late: Jazz");
  EXPECT_EQ(field->text(), "Late Jazz");
  EXPECT_EQ(jazz.name, "Late Jazz");
  EXPECT_EQ(page().ProgramListBox->cell(1, 0), "Late Jazz");

  // Pasted TAB and line breaks would split the file's lines, and the file name drops
  // control characters: each becomes a blank.
  QApplication::clipboard()->setText("Rock:Pop\tHour\r\n\x01Now");
  field->selectAll();
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  // Character by character: the colon becomes a slash, the TAB one blank, and CR, LF and the
  // control character one blank each, which makes the three blanks before Now.
  const QString expected = "Rock/Pop Hour   Now";
  EXPECT_EQ(field->text(), expected);
  EXPECT_EQ(field->cursorPosition(), expected.size());
  EXPECT_EQ(jazz.name, expected);
  EXPECT_EQ(page().ProgramListBox->cell(1, 0), expected);

  const auto file = saved(2, expected);
  EXPECT_EQ(file->name, expected);
  // A slash would split the path, so the file name has a colon where the record has the slash.
  EXPECT_TRUE(QFileInfo::exists(home() + "/Music/" + Module1::KVFolder +
                                "/Schedule/002 - Rock:Pop Hour   Now"));
  // Neither the name the program was loaded with nor the one typed in between may leave a file
  // behind, or number 2 would exist twice in the folder.
  EXPECT_FALSE(QFileInfo::exists(programFilePath(2, "Jazz")));
  EXPECT_FALSE(QFileInfo::exists(programFilePath(2, "Late Jazz")));
}

TEST_F(PropertyHandlers, eachKeystrokeRebuildsTheTrafficProgramFilterAtItsFirstRow) {
  openStation();
  edit(0);
  ui::PopupMenu* filter = window().trafficPage()->CheckButtonProgramsMenu;
  typeName("Breakfast");
  ASSERT_GT(filter->count(), 1) << "the name's keystroke refills the Traffic filter";
  EXPECT_EQ(filter->itemText(1), "Breakfast");
  // Row 0 stands for all programs, so the programs begin at row 1. Moving to row 2 first makes the
  // return to row 0 visible after a single further keystroke.
  filter->setCurrentIndex(2);
  QTest::keyClicks(page().ProgramNameField, QStringLiteral("X"));
  EXPECT_EQ(filter->currentIndex(), 0);
  EXPECT_EQ(filter->itemText(1), "BreakfastX");
}

// The name is the file name after "NNNN - ", which the store cuts at 255 bytes.
TEST_F(PropertyHandlers, theNameFieldRefusesInputBeyond248BytesAndTheLongestNameReadsBackWhole) {
  openStation();
  FormatSegment& morning = edit(0);
  ui::TextField* field = page().ProgramNameField;
  const QString e = QString::fromUtf8("é");  // two bytes

  // The prefix takes 7 of the 255 bytes, which leaves 248. The limit counts UTF-8 bytes, not
  // characters: 123 times é is 246 bytes, a and b fill it to 248, and c is refused.
  typeName(e.repeated(123));
  type(field, "abc");  // 248 bytes, then one too many
  EXPECT_EQ(field->text(), e.repeated(123) + "ab");
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Backspace);
  // Two Backspaces bring the name down to 246 bytes. The first é fits exactly at 248; the second
  // would need 250 and is refused, so 124 remain.
  type(field, e + e);
  const QString longest = e.repeated(124);
  EXPECT_EQ(field->text(), longest);
  EXPECT_EQ(morning.name, longest);

  // A paste that does not fit is refused whole.
  QApplication::clipboard()->setText("xyz");
  // Placing the cursor also clears any selection, so the paste has to add its three bytes to a
  // full name instead of replacing part of it.
  field->setCursorPosition(10);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->text(), longest);

  EXPECT_EQ(saved(1, longest)->name, longest);
}

TEST_F(PropertyHandlers, clickingIntoTheNameFieldSelectsTheWholeName) {
  openStation();
  edit(1);
  ui::TextField* field = page().ProgramNameField;
  // The focus is moved away first, so that the click is what brings it to the field. A plain click
  // near the left edge would otherwise just set the cursor there.
  page().ProgramListBox->setFocus();
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
  QApplication::processEvents();
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(field->selectedText(), "Jazz");
}

TEST_F(PropertyHandlers, theLengthMenuStoresHalfHoursOfItsRowWritesTheLengthCellAndAsksARefresh) {
  openStation();
  FormatSegment& morning = edit(0);
  // Row r stands for (r + 1) * 30 minutes: row 15 gives 480 and row 2, chosen below, gives 90.
  chooseRow(page().ProgramLengthMenu, 15);
  EXPECT_EQ(morning.Lengthmins, 480);
  EXPECT_EQ(page().ProgramListBox->cell(0, 1), "480m (8hr)");
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);

  // Cleared so that the 13 expected below can come from the second choice alone and not be left
  // over from the first.
  Module1::Timer1->minuteInterleve = 0;
  chooseRow(page().ProgramLengthMenu, 2);
  EXPECT_EQ(morning.Lengthmins, 90);
  EXPECT_EQ(page().ProgramListBox->cell(0, 1), "90m (1hr 30m)");
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
  EXPECT_EQ(saved(1, "Morning Drive")->Lengthmins, 90);
}

// The voice menu's "Default" is the empty folder; the preference-set menu's empty row and
// "Default" are two values; the silence menu stores its row's text.
TEST_F(PropertyHandlers, theMenusStoreTheirChosenRowsAsTheProgramFileKeepsThem) {
  openStation();
  // The folders have to exist and the menus be filled before a program is loaded, since the cases
  // find their rows by text.
  makePreferenceSetsAndVoices();
  FormatSegment& morning = edit(0);
  struct Case {
    ui::PopupMenu* menu;
    QString row;
    std::function<QString(const FormatSegment&)> field;
    QString stored;
  };
  const auto voice = [](const FormatSegment& p) { return p.DJVoiceFolder; };
  const auto set = [](const FormatSegment& p) { return p.preferenceset; };
  const auto silence = [](const FormatSegment& p) { return p.SilSenProf; };
  // The order matters. Anna comes before Default so that storing the empty folder is a real
  // change, and the last case of each menu is the value looked for in the saved file.
  const Case cases[] = {
      {page().DJVoiceMenu, "Anna", voice, "Anna"},
      {page().DJVoiceMenu, "Default", voice, ""},
      {page().DJVoiceMenu, "Bob", voice, "Bob"},
      {page().PreferenceSetMenu, "Default", set, "Default"},
      {page().PreferenceSetMenu, "", set, ""},
      {page().PreferenceSetMenu, "Evening", set, "Evening"},
      {page().SilenceSensorProfileMenu, "•Off•", silence, "•Off•"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu->objectName().toStdString() + " " + c.row.toStdString());
    chooseText(c.menu, c.row);
    EXPECT_EQ(c.field(morning), c.stored);
  }
  const auto file = saved(1, "Morning Drive");
  EXPECT_EQ(file->DJVoiceFolder, "Bob");
  EXPECT_EQ(file->preferenceset, "Evening");
  EXPECT_EQ(file->SilSenProf, "•Off•");
}

// The program on air is found again at once, so its new profile switches the sensor.
TEST_F(PropertyHandlers, aSilenceProfileChosenForTheProgramOnAirSwitchesTheSensorAtOnce) {
  openStation();
  // 6:15 lies within Morning Drive, which runs from 6:00 to 7:00, so program 0 is the one on air
  // whatever day the test runs.
  const QDateTime at(QDate::currentDate(), QTime(6, 15));
  Logging::SetClock([at] { return at; });
  QList<int> switched;
  Module1::ClockHooks hooks = Module1::CurrentClockHooks();
  hooks.silenceSwitch = [&switched](int program) { switched << program; };
  Module1::SetClockHooks(std::move(hooks));
  // With no program known to be on air, the handler has to find it from the clock; the first
  // choice below must turn this into 0.
  Module1::CurrentFormatSet = -1;

  FormatSegment& night = edit(2);
  // The profile goes to program 2 while program 0 is on air. The search still runs, but the
  // program it finds has an empty profile, so the hook is not called.
  chooseText(page().SilenceSensorProfileMenu, "•Off•");
  EXPECT_EQ(night.SilSenProf, "•Off•");
  EXPECT_EQ(Module1::CurrentFormatSet, 0);
  EXPECT_TRUE(switched.isEmpty()) << "the program on air has no profile";

  FormatSegment& morning = edit(0);
  chooseText(page().SilenceSensorProfileMenu, "•Off•");
  EXPECT_EQ(morning.SilSenProf, "•Off•");
  EXPECT_EQ(switched, QList<int>{0});
  // The list still holds its one entry from the choice before, which shows that storing an empty
  // profile did not call the hook a second time.
  chooseText(page().SilenceSensorProfileMenu, "");
  EXPECT_EQ(morning.SilSenProf, "");
  EXPECT_EQ(switched, QList<int>{0}) << "the empty profile leaves the sensor alone";
}

// A drag reports every value it passes; each is stored and shown.
TEST_F(PropertyHandlers, aSeparationSliderStoresEveryValueADragPassesAndItsLabelFollows) {
  openStation();
  FormatSegment& jazz = edit(1);
  struct Case {
    QSlider* slider;
    QLabel* label;
    int FormatSegment::*field;
  };
  const Case cases[] = {
      {page().ArtistSepSlider, page().ArtistSepField, &FormatSegment::artistsepmin},
      {page().AlbumSepSlider, page().AlbumSepField, &FormatSegment::AlbumSepMin},
      {page().TitleSepSlider, page().TitleSepField, &FormatSegment::TitleSepMin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider->objectName().toStdString());
    QSlider* slider = c.slider;
    {
      // The slider goes to 0 with its signals blocked, so the record is not written and the handle
      // starts at the left end, with room for the whole drag.
      const QSignalBlocker blocker(slider);
      slider->setValue(0);
    }
    QList<int> seen;
    // Qt runs the slots of a signal in the order they were connected. This one comes after the
    // page's own, so it sees the record and the label as the handler left them for that very
    // value.
    const auto spy = QObject::connect(slider, &QSlider::valueChanged, [&](int value) {
      seen << value;
      EXPECT_EQ(jazz.*c.field, value);
      EXPECT_EQ(c.label->text(), QString::number(value));
    });
    // QSlider's own initStyleOption is protected, so the option is filled by hand. The style needs
    // the range and position to tell where the handle is, and a press beside the handle would not
    // start a drag.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderHandle, slider);
    QPoint at = handle.center();
    const auto send = [slider](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
      QMouseEvent event(type, pos, slider->mapToGlobal(pos), Qt::LeftButton, buttons, {});
      QApplication::sendEvent(slider, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Six moves of 20 pixels carry the handle 120 pixels to the right. Each is expected to report
    // at least one new value, hence the minimum of six.
    for (int step = 0; step < 6; ++step) {
      at.rx() += 20;
      send(QEvent::MouseMove, at, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    // The slot refers to locals of this loop pass, so it is cut off before they go out of scope.
    QObject::disconnect(spy);
    EXPECT_GE(seen.size(), 6);
    EXPECT_GT(slider->value(), 30);
    // Where the drag ends depends on the slider's width and style. End goes to the maximum of 100,
    // a value that can be looked for exactly in the saved file.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(jazz.*c.field, 100);
    EXPECT_EQ(c.label->text(), "100");
  }
  const auto file = saved(2, "Jazz");
  EXPECT_EQ(file->artistsepmin, 100);
  EXPECT_EQ(file->AlbumSepMin, 100);
  EXPECT_EQ(file->TitleSepMin, 100);
}

// Enabled drives Display: it ticks or unticks it (running its handler when the value
// changes) and enables it; the name is italic only for an enabled program not displayed.
TEST_F(PropertyHandlers, theEnabledAndDisplayBoxesStoreAndFollowEachOtherWithTheNamesItalic) {
  struct Case {
    const char* what;
    bool enabled, display;  // the record before
    bool clickEnabled;      // else Display is clicked
    bool enabledAfter, displayAfter, boxEnabled, italic;
  };
  const Case cases[] = {
      {"untick Display", true, true, false, true, false, true, true},
      {"tick Display", true, false, false, true, true, true, false},
      {"untick Enabled", true, true, true, false, false, false, false},
      {"untick Enabled, Display off", true, false, true, false, false, false, false},
      {"tick Enabled", false, false, true, true, true, true, false},
      {"tick Enabled, stored Display on", false, true, true, true, true, true, false},
  };
  openStation();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Dropping the selection before the record is altered makes the later edit(1) a real change of
    // selection, so the boxes are filled from the new values.
    selectRows(page().ProgramListBox, {});
    record(1).enabled = c.enabled;
    record(1).Display = c.display;
    // Rebuilds the row from the altered record, so that the italic state left by the previous case
    // does not carry over.
    page().AssembleAProgram(1, false);
    FormatSegment& jazz = edit(1);
    Module1::Timer1->minuteInterleve = 0;
    // Space toggles a focused or unfocused box through its key handling, as a user's key press
    // does. Take the last case: Enabled is off, so Display shows unticked although stored as on;
    // ticking Enabled must tick and enable it again.
    QTest::keyClick(c.clickEnabled ? page().ProgramEnabledBox : page().Displaybox, Qt::Key_Space);
    EXPECT_EQ(jazz.enabled, c.enabledAfter);
    EXPECT_EQ(jazz.Display, c.displayAfter);
    EXPECT_EQ(page().Displaybox->isChecked(), c.displayAfter);
    EXPECT_EQ(page().Displaybox->isEnabled(), c.boxEnabled);
    EXPECT_EQ(nameItalic(1), c.italic);
    EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
  }
  // The last case's program, and one left enabled but not displayed.
  QTest::keyClick(page().Displaybox, Qt::Key_Space);
  // The last case ended with both boxes ticked, so unticking Display gives the one combination
  // that is drawn in italics, and the file must keep it.
  EXPECT_TRUE(nameItalic(1));
  const auto file = saved(2, "Jazz");
  EXPECT_TRUE(file->enabled);
  EXPECT_FALSE(file->Display);
}

// Ticking Enabled rewrites only the name cell: a new program's own length and start-time
// texts stay until the length menu, a start-time change or the list's assembly rewrite them.
TEST_F(PropertyHandlers, theEnabledBoxRewritesOnlyTheNameCellSoANewProgramKeepsItsRowTexts) {
  openStation();
  selectRows(page().ProgramListBox, {});
  QTest::mouseClick(page().NewProgramButton, Qt::LeftButton);
  ASSERT_EQ(Module1::FormatSet.size(), 4u);
  ASSERT_EQ(page().ProgramListBox->listIndex(), 3);
  const ui::Listbox* list = page().ProgramListBox;
  const auto cells = [list] {
    return QStringList{list->cell(3, 0), list->cell(3, 1), list->cell(3, 2)};
  };
  // These texts differ from what the list's assembly writes, such as 60m (1hr) for the same
  // length, so a rewrite of the whole row would show up here.
  const QStringList fresh = {"Program", "60 Mins", "_______ 12:00 AM"};
  ASSERT_EQ(cells(), fresh);
  FormatSegment& made = edit(3);
  // A new program starts enabled: the first Space turns it off and the second on again, with
  // Display following both times.
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    QTest::keyClick(page().ProgramEnabledBox, Qt::Key_Space);
    EXPECT_EQ(made.enabled, enabled);
    EXPECT_EQ(made.Display, enabled);
    EXPECT_EQ(cells(), fresh);
    EXPECT_FALSE(nameItalic(3));
  }
  // Unticking Enabled of a program shown in italics makes its name upright.
  QTest::keyClick(page().Displaybox, Qt::Key_Space);
  ASSERT_TRUE(nameItalic(3));
  // Display is already off, so unticking Enabled does not change it and its handler does not run.
  // The Enabled handler has to take the italics away by itself.
  QTest::keyClick(page().ProgramEnabledBox, Qt::Key_Space);
  EXPECT_FALSE(made.enabled);
  EXPECT_FALSE(nameItalic(3));
  EXPECT_EQ(cells(), fresh);
}

TEST_F(PropertyHandlers, notesStoreLineBreaksAsCRAndShowStoredCRsAsLineBreaks) {
  openStation();
  FormatSegment& morning = edit(0);
  page().TabPanel1->setCurrentIndex(3);
  QTest::keyClicks(page().NotesArea, "one");
  QTest::keyClick(page().NotesArea, Qt::Key_Return);
  QTest::keyClicks(page().NotesArea, "two");
  // Shift and Return put a line separator into the text instead of a new paragraph. It must be
  // stored as CR too, like the plain Return above.
  QTest::keyClick(page().NotesArea, Qt::Key_Return, Qt::ShiftModifier);
  // Qt's toPlainText turns a no-break space into an ordinary one, so this character shows whether
  // the notes keep the text exactly as typed.
  QTest::keyClicks(page().NotesArea, "three\u00a0four");
  EXPECT_EQ(morning.Notes, "one\rtwo\rthree\u00a0four");
  EXPECT_EQ(saved(1, "Morning Drive")->Notes, morning.Notes);

  // Selecting another program and coming back fills the notes from the record. That fill must
  // neither change the stored text nor turn its CRs into something else.
  edit(1);
  edit(0);
  // Both stored CRs come back as paragraph breaks, also the one typed as a line separator, which
  // gives three blocks.
  EXPECT_EQ(page().NotesArea->document()->blockCount(), 3);
  EXPECT_EQ(morning.Notes, "one\rtwo\rthree\u00a0four");
}

// The guard column of the handler table, and the selection column: with the guard set,
// with no row selected, and (for the handlers that need exactly one row) with two rows,
// no record changes; the slider labels still follow.
TEST_F(PropertyHandlers, noHandlerWritesUnderItsGuardOrWithoutTheSelectionItNeeds) {
  openStation();
  makePreferenceSetsAndVoices();
  enum Guard { DayClick, SettingUp };
  struct Row {
    const char* handler;
    Guard guard;
    bool exactlyOne;
    std::function<void(ProgramsPage&)> change;  // sets the control, runs the handler
  };
  // Sets a control without its signal, so that the handler runs just once, by the direct call that
  // follows, and not already while the value is being set.
  const auto blocked = [](QWidget* w, const std::function<void()>& set) {
    const QSignalBlocker blocker(w);
    set();
  };
  const Row rows[] = {
      {"ProgramNameField_TextChange", DayClick, true,
       [&](ProgramsPage& p) {
         blocked(p.ProgramNameField, [&] { p.ProgramNameField->setText("Other: Name"); });
         p.ProgramNameField_TextChange();
       }},
      {"ProgramLengthMenu_Change", SettingUp, false,
       [&](ProgramsPage& p) {
         // Row 7 means 240 minutes, unlike the program's 60. The values in this table have to
         // differ from the stored ones, or a wrong write would go unnoticed.
         blocked(p.ProgramLengthMenu, [&] { p.ProgramLengthMenu->setListIndex(7); });
         p.ProgramLengthMenu_Change();
       }},
      {"DJVoiceMenu_Change", DayClick, true,
       [&](ProgramsPage& p) {
         blocked(p.DJVoiceMenu, [&] { p.DJVoiceMenu->setListIndex(1); });
         p.DJVoiceMenu_Change();
       }},
      {"PreferenceSetMenu_Change", DayClick, true,
       [&](ProgramsPage& p) {
         blocked(p.PreferenceSetMenu, [&] { p.PreferenceSetMenu->setListIndex(2); });
         p.PreferenceSetMenu_Change();
       }},
      {"ArtistSepSlider_ValueChanged", DayClick, true,
       [&](ProgramsPage& p) {
         blocked(p.ArtistSepSlider, [&] { p.ArtistSepSlider->setValue(41); });
         p.ArtistSepSlider_ValueChanged();
         // This expectation is part of the change itself, so it is checked under the guard,
         // without a selection and with two rows selected.
         EXPECT_EQ(p.ArtistSepField->text(), "41");
       }},
      {"AlbumSepSlider_ValueChanged", DayClick, true,
       [&](ProgramsPage& p) {
         blocked(p.AlbumSepSlider, [&] { p.AlbumSepSlider->setValue(42); });
         p.AlbumSepSlider_ValueChanged();
         EXPECT_EQ(p.AlbumSepField->text(), "42");
       }},
      {"TitleSepSlider_ValueChanged", DayClick, true,
       [&](ProgramsPage& p) {
         blocked(p.TitleSepSlider, [&] { p.TitleSepSlider->setValue(43); });
         p.TitleSepSlider_ValueChanged();
         EXPECT_EQ(p.TitleSepField->text(), "43");
       }},
      {"Displaybox_Action", SettingUp, false,
       [&](ProgramsPage& p) {
         // The box is turned from whatever it shows, so the handler always meets a value other
         // than the one before.
         blocked(p.Displaybox, [&] { p.Displaybox->setChecked(!p.Displaybox->isChecked()); });
         p.Displaybox_Action();
       }},
      {"ProgramEnabledBox_Action", SettingUp, false,
       [&](ProgramsPage& p) {
         blocked(p.ProgramEnabledBox,
                 [&] { p.ProgramEnabledBox->setChecked(!p.ProgramEnabledBox->isChecked()); });
         p.ProgramEnabledBox_Action();
       }},
      {"SilenceSensorProfileMenu_Change", DayClick, true,
       [&](ProgramsPage& p) {
         blocked(p.SilenceSensorProfileMenu, [&] { p.SilenceSensorProfileMenu->setListIndex(1); });
         p.SilenceSensorProfileMenu_Change();
       }},
  };
  // Every field these handlers write, of every program, and the rows' first two cells.
  const auto state = [] {
    QStringList all;
    // All three programs are covered, so a write that lands in the wrong record is caught as well.
    for (int i = 0; i < 3; ++i) {
      const FormatSegment& r = record(i);
      all << r.name << QString::number(r.Lengthmins) << r.DJVoiceFolder << r.preferenceset
          << QString::number(r.artistsepmin) << QString::number(r.AlbumSepMin)
          << QString::number(r.TitleSepMin) << QString::number(r.Display)
          << QString::number(r.enabled) << r.SilSenProf << r.Notes
          << page().ProgramListBox->cell(i, 0) << page().ProgramListBox->cell(i, 1);
    }
    return all;
  };
  ProgramsPage& p = page();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.handler);
    // Loading the program again puts the controls back in step with its record after the previous
    // handler's test. The snapshot comes after it, so it holds the state right before the change.
    edit(1);
    const QStringList before = state();
    {
      // The flag is up for this block alone. The two checks after it run without a guard, so there
      // the selection by itself has to prevent the write.
      ScopedFlag guard(row.guard == DayClick ? p.host().dayClick()
                                             : Module1::SettingUpProgramSegmentInterface);
      row.change(p);
    }
    EXPECT_EQ(state(), before) << "under its guard";
    selectRows(p.ProgramListBox, {});
    row.change(p);
    EXPECT_EQ(state(), before) << "with no row selected";
    // The length, Display and Enabled handlers are marked false and left out here, as they do not
    // require a single row.
    if (row.exactlyOne) {
      selectRows(p.ProgramListBox, {0, 2});
      row.change(p);
      EXPECT_EQ(state(), before) << "with two rows selected";
    }
  }
  // The notes have no guard: a fill that is not blocked stores the same text.
  edit(0);
  {
    // Both guards are up at once, and the signals are not blocked, so the text goes through the
    // notes' handler and must reach the record.
    ScopedFlag day(p.host().dayClick());
    ScopedFlag setting(Module1::SettingUpProgramSegmentInterface);
    p.NotesArea->setPlainText("a\rb");
  }
  EXPECT_EQ(record(0).Notes, "a\rb");
  selectRows(p.ProgramListBox, {0, 2});
  // Two selected rows do stop the notes: the record keeps the text from before instead of taking
  // c.
  p.NotesArea->setPlainText("c");
  EXPECT_EQ(record(0).Notes, "a\rb");
}

}  // namespace
