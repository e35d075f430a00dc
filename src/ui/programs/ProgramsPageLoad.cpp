// Loading the selected program into the editor.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItem>
#include <cmath>
#include <initializer_list>

#include "clock/ClockState.h"
#include "clock/SlotWalk.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ScopedFlag.h"
#include "store/SystemServices.h"
#include "store/Utilities.h"
#include "ui/controls/MenuFill.h"
#include "ui/controls/NotesText.h"
#include "ui/dialogs/DateTimeWindow.h"
#include "ui/programs/EditorFlags.h"
#include "ui/programs/ProgramRows.h"
#include "ui/programs/ProgramsPage.h"

using platform::LocalSeconds;

namespace {

// Shows the selected program in the editor, or empties it when none or several are selected.
// ProgramListBoxSelChange is the entry: it closes an open date chooser, picks fillEditor or
// emptyEditor, and then brings the build lock, the program menus and the bold time rows up to
// date. Loading must not store anything back, so values are set with signals blocked, and
// Module1::SettingUpProgramSegmentInterface stays set for handlers that are called directly. Both
// paths go through emptyTimeList, which leaves the day controls off until a start time is
// selected.
constexpr int kLengthRows = 16;  // 30 to 480 minutes
constexpr int kMaxLength = 480;

// The length menu's row for a length: one row per half hour from 30 minutes, a length
// between two steps on the lower one, 1 to 59 minutes on the first. A length the menu
// has no row for (none, negative, above 8 hours) shows no row.
int lengthRow(int minutes) {
  // Checked before the division, which would cut 490 minutes down to row 15 and show it as 8
  // hours.
  if (minutes > kMaxLength) return -1;
  // 75 minutes gives 1.5 and so row 1, the 60-minute row. Truncation goes toward zero, so 10
  // minutes (-0.67) lands on row 0, where rounding down would give -1; 0 minutes gives exactly -1
  // and no row.
  const int row = static_cast<int>(std::trunc(minutes / 30.0 - 1));
  return row >= 0 && row < kLengthRows ? row : -1;
}

// The half-hour slot the moment's time of day falls in.
int dateRow(double moment) {
  // Rows run from 0 to 47: 14:45 is 885 minutes, which gives row 29.
  const QTime time = LocalSeconds::time(moment);
  return (time.hour() * 60 + time.minute()) / 30;
}

// Like the setters below, changes the control without its signal, so that loading a program does
// not run the handler for a user's change.
void setChecked(QCheckBox* box, bool on) {
  const QSignalBlocker blocker(box);
  box->setChecked(on);
}

void setText(QLineEdit* field, const QString& text) {
  const QSignalBlocker blocker(field);
  field->setText(text);
}

// A row the menu does not have shows as no selection, so callers may pass -1 or a number the menu
// is too short for.
void setRow(QComboBox* menu, int row) {
  const QSignalBlocker blocker(menu);
  menu->setCurrentIndex(row >= 0 && row < menu->count() ? row : -1);
}

void setSlider(QSlider* slider, QLabel* label, int value) {
  {
    const QSignalBlocker blocker(slider);
    slider->setValue(value);  // a value beyond 0 to 100 puts the thumb at its end
  }
  // The label is written here because the blocked slider announces nothing. It takes the stored
  // number and not the slider's: a stored 150 reads 150 while the thumb stands at 100.
  label->setText(QString::number(value));
}

void enable(std::initializer_list<QWidget*> controls, bool on) {
  for (QWidget* control : controls) control->setEnabled(on);
}

// Menus matched by name: no row first, then the first row equal to the stored text (case
// ignored), else row 0.
void selectByName(QComboBox* menu, const QString& stored) {
  const QSignalBlocker blocker(menu);
  menu->setEnabled(true);
  menu->setCurrentIndex(-1);
  // A stored name the menu does not list therefore shows the first row. Only the display falls
  // back; the program keeps its stored name.
  int row = 0;
  for (int k = 0; k < menu->count(); ++k) {
    if (menu->itemText(k).compare(stored, Qt::CaseInsensitive) == 0) {
      row = k;
      break;
    }
  }
  menu->setCurrentIndex(row < menu->count() ? row : -1);
}

}  // namespace

void ProgramsPage::connectLoadHandlers() {}

// The controls that emptyEditor turns off as a group. Those whose state also depends on the
// program's values, such as Displaybox, the two date pop-ups and the script Edit buttons, are not
// in it, and emptyEditor turns them off one by one.
QList<QWidget*> ProgramsPage::loadedControls() const {
  QList<QWidget*> controls = {ProgramNameLabel,
                              LengthLabel,
                              ProgramNameField,
                              ProgramEnabledBox,
                              ColorLabel,
                              ColorButton,
                              PlayiTunesPlaylistLabel,
                              PlayiTunesPlaylistField,
                              PlayRotatediniTunesCheckbox,
                              GlobalRotatedCheckbox,
                              RotatedDescription,
                              ProgramStartDateLabel,
                              ProgramStopDateLabel,
                              ProgramStartTimeButton,
                              ProgramStopTimeButton,
                              SendToStatic,
                              ProgramFileCopyStatic,
                              ChooseProgramButton,
                              RemoveProgramButton,
                              ShowProgramButton,
                              PlayiTunesPlaylistTestButton,
                              PreferenceSetTitle,
                              PreferenceSetMenu,
                              DJVoiceTitle,
                              DJVoiceMenu,
                              SilenceSensorProfileLabel,
                              SilenceSensorProfileMenu,
                              ArtistSepLabel,
                              TracksLabel,
                              ArtistSepField,
                              ArtistSepSlider,
                              AlbumSepLabel,
                              TracksLabel1,
                              AlbumSepField,
                              AlbumSepSlider,
                              TitleSepLabel,
                              TracksLabel2,
                              TitleSepField,
                              TitleSepSlider,
                              ProgramLengthMenu,
                              TimeListbox,
                              NewTimeButton,
                              PreAppleScriptMenu,
                              PostAppleScriptMenu,
                              PreAppleScriptNew,
                              PostAppleScriptNew,
                              NotesArea};
  controls += QList<QWidget*>(SendtoButton.begin(), SendtoButton.end());
  return controls;
}

// Runs for each change of the program list's selection, and directly from ProgramListBox_Change
// when a row has to be loaded again.
void ProgramsPage::ProgramListBoxSelChange() {
  // A chooser left open would write its date into the program loaded now.
  DateTimeWindow::CloseFrontmost();

  // Held to the end of the method, so it covers filling, emptying and the updates after them.
  ScopedFlag settingUp(Module1::SettingUpProgramSegmentInterface);
  const int count = ProgramListBox->selectedCount();
  const int row = selectedIndex();
  // With several rows selected there is no single program to edit, so this counts as none.
  FormatSegment* program = count == 1 ? selectedProgram() : nullptr;

  if (program) {
    // DayoftheWeekBoxes returns at once while this flag is set, so no day mask is stored from
    // controls that are still being filled.
    ScopedFlag day(host().dayClick());
    fillEditor(row, *program);
    // The same tag makes the list draw its caution picture; here its text is shown for the program
    // just loaded.
    const QString conflicts = ProgramListBox->rowTag(row).toString();
    if (!conflicts.isEmpty()) ShowTimeDayConflicts(conflicts);
    ColorCanvas->update();
  } else {
    emptyEditor();
  }
  // A build holds its program by index: no program is added or removed meanwhile.
  applyBuildLock(Module1::Scheduling);

  host().ClearScriptUndo();
  ResetCheckButtonProgramsMenu();
  // The time rows were just rebuilt and carry no bold marks, so those for the current time are set
  // again.
  ShowCurrentTimeRows(Module1::CurrentFormatSet,
                      Module1::CheckforCurrentTimeList(LocalSeconds::from(Logging::Now())));
}

// Copies one program into the controls. It takes the program as const, and the steps have an
// order: emptyTimeList comes before appendTimeRows, and the script menus are set before their
// handlers are called.
void ProgramsPage::fillEditor(int row, const FormatSegment& p) {
  script->EnableScriptList();
  BuildScriptList(row);
  script->EnableHeadings();

  enable({ProgramNameLabel, LengthLabel, ProgramNameField}, true);
  setText(ProgramNameField, p.name);
  ProgramEnabledBox->setEnabled(true);
  setChecked(ProgramEnabledBox, p.enabled);
  // A program that is not enabled shows Display off, whatever it stores.
  Displaybox->setEnabled(p.enabled);
  setChecked(Displaybox, p.enabled && p.Display);
  enable({ColorButton, ColorLabel}, true);

  enable({PlayiTunesPlaylistLabel, PlayiTunesPlaylistField, PlayRotatediniTunesCheckbox,
          GlobalRotatedCheckbox, RotatedDescription},
         true);
  setText(PlayiTunesPlaylistField, p.PlayiTunesPlaylist);
  setChecked(PlayRotatediniTunesCheckbox, p.PlayRotatediniTunes);
  setChecked(GlobalRotatedCheckbox, p.GlobalRotated);

  const auto fillDate = [](ui::BevelButton* button, ui::PopupMenu* popup,
                           const std::optional<double>& date, const QString& none) {
    button->setEnabled(true);
    button->setText(date ? DateCaption(*date) : none);
    setRow(popup, date ? dateRow(*date) : -1);
    // The time pop-up works only with a date to go with it. Without one it shows no row, and the
    // button reads Always or Never but can still be clicked to choose a date.
    popup->setEnabled(date.has_value());
  };
  enable({ProgramStartDateLabel, ProgramStopDateLabel}, true);
  fillDate(ProgramStartTimeButton, StartDatePopup, p.StartDate, QStringLiteral("Always"));
  fillDate(ProgramStopTimeButton, StopDatePopup, p.StopDate, QStringLiteral("Never"));

  enable({SendToStatic, ProgramFileCopyStatic}, true);
  for (ui::BevelButton* target : SendtoButton) {
    const QSignalBlocker blocker(target);
    // Every button is released first, since the blocked signals keep SendtoButton_Action from
    // releasing the others.
    target->setValue(false);
    target->setEnabled(true);
  }
  // A stored target outside the buttons leaves none pressed instead of reading past the array.
  if (p.ProgramTo >= 0 && p.ProgramTo < static_cast<int>(SendtoButton.size())) {
    ui::BevelButton* target = SendtoButton[static_cast<size_t>(p.ProgramTo)];
    const QSignalBlocker blocker(target);
    target->setValue(true);
  }
  enable({ChooseProgramButton, RemoveProgramButton, ShowProgramButton}, true);
  ShowProgramButton->setText(Module1::CleanforLabel(ProgramFileDisplayName(p.ProgramFileCopy)));

  PreferenceSetTitle->setEnabled(true);
  selectByName(PreferenceSetMenu, p.preferenceset);
  DJVoiceTitle->setEnabled(true);
  selectByName(DJVoiceMenu, p.DJVoiceFolder);
  SilenceSensorProfileLabel->setEnabled(true);
  selectByName(SilenceSensorProfileMenu, p.SilSenProf);

  enable({ArtistSepLabel, TracksLabel, ArtistSepField, ArtistSepSlider, AlbumSepLabel, TracksLabel1,
          AlbumSepField, AlbumSepSlider, TitleSepLabel, TracksLabel2, TitleSepField, TitleSepSlider,
          ProgramNameLabel, LengthLabel},
         true);
  // The labels show the stored numbers, also where the slider cannot.
  setSlider(ArtistSepSlider, ArtistSepField, p.artistsepmin);
  setSlider(AlbumSepSlider, AlbumSepField, p.AlbumSepMin);
  setSlider(TitleSepSlider, TitleSepField, p.TitleSepMin);

  ProgramLengthMenu->setEnabled(true);
  setRow(ProgramLengthMenu, lengthRow(p.Lengthmins));
  script->ScrollScriptListToTop();
  TimeListbox->setEnabled(true);
  // Removes the previous program's rows; without this, the rows appended at the end would follow
  // them.
  emptyTimeList();

  // Each menu is paired with a pointer to its stored name, so both are set by the same steps and
  // the strings are not copied.
  for (auto [menu, stored] : {std::pair{PreAppleScriptMenu, &p.PreScheduleScriptName},
                              std::pair{PostAppleScriptMenu, &p.PostScheduleScriptName}}) {
    menu->setEnabled(true);
    setRow(menu, Module1::ScriptMenuRow(ui::menuTexts(menu), *stored));
  }
  enable({PreAppleScriptNew, PostAppleScriptNew}, true);
  // The menus' handler sets their Edit buttons; the guard keeps it from storing.
  PreAppleScriptMenu_Change();
  PostAppleScriptMenu_Change();

  NotesArea->setEnabled(true);
  {
    const QSignalBlocker blocker(NotesArea);
    NotesArea->setPlainText(ui::NotesToShow(p.Notes));
  }
  NewTimeButton->setEnabled(true);

  // Comes last, after emptyTimeList has put the day controls into their state for no selected
  // time.
  appendTimeRows(p);
}

// The counterpart of fillEditor for no program or several. It clears what the controls show as
// well as disabling them, so no value of the last program stays visible; the program itself is not
// touched.
void ProgramsPage::emptyEditor() {
  for (QWidget* control : loadedControls()) control->setEnabled(false);
  Displaybox->setEnabled(false);
  script->DisableScriptList();
  StartDatePopup->setEnabled(false);
  StopDatePopup->setEnabled(false);
  PreAppleScriptEdit->setEnabled(false);
  PostAppleScriptEdit->setEnabled(false);

  setText(ProgramNameField, QString());
  setChecked(ProgramEnabledBox, false);
  setChecked(Displaybox, false);
  setText(PlayiTunesPlaylistField, QString());
  setChecked(PlayRotatediniTunesCheckbox, false);
  setChecked(GlobalRotatedCheckbox, false);
  // The same captions that fillEditor gives a program without dates.
  ProgramStartTimeButton->setText(QStringLiteral("Always"));
  ProgramStopTimeButton->setText(QStringLiteral("Never"));
  for (ui::BevelButton* target : SendtoButton) {
    const QSignalBlocker blocker(target);
    target->setValue(false);
  }
  ShowProgramButton->setText(QStringLiteral("None"));
  for (ui::PopupMenu* menu :
       {StartDatePopup, StopDatePopup, PreferenceSetMenu, DJVoiceMenu, SilenceSensorProfileMenu,
        ProgramLengthMenu, PreAppleScriptMenu, PostAppleScriptMenu})
    setRow(menu, -1);
  setSlider(ArtistSepSlider, ArtistSepField, 0);
  setSlider(AlbumSepSlider, AlbumSepField, 0);
  setSlider(TitleSepSlider, TitleSepField, 0);
  {
    const QSignalBlocker blocker(NotesArea);
    NotesArea->clear();
  }
  // Also turns off the day controls, the start time pop-up and the Schedule and Delete buttons,
  // through TimeListbox_Change.
  emptyTimeList();
  // -1 stands for no program where fillEditor passes the row.
  BuildScriptList(-1);
}

// Clears the start times and puts the day controls in step. Call it only after the fills that need
// DayClick set.
void ProgramsPage::emptyTimeList() {
  {
    // Without the blocker, deleting a selected row could run the handler while rows are still
    // being removed, and then once more below.
    const QSignalBlocker selection(TimeListbox->selectionModel());
    TimeListbox->deleteAllRows();
    TimeListbox->scrollToTop();
  }
  // The rows went under a blocker; the handler runs for the list without a row (and
  // clears DayClick, which is why every guarded fill comes before this).
  TimeListbox_Change();
}

// Makes the time rows listed in `rows` bold, provided the program shown is the one on air, and
// returns the others to the plain font. The first argument is not used.
void ProgramsPage::ShowCurrentTimeRows(int, const QList<int>& rows) {
  // The program list's mark tells whether the program shown is the one on air.
  const int row = selectedIndex();
  // With several programs selected the time list is empty, and a row outside the list has no mark
  // to read, so both count as not on air.
  const bool onAirShown = ProgramListBox->selectedCount() == 1 && row >= 0 &&
                          row < ProgramListBox->listCount() && BoldMark(*ProgramListBox, row);
  QFont bold = TimeListbox->font();
  bold.setBold(true);
  QStandardItemModel* items = TimeListbox->items();
  for (int r = 0; r < items->rowCount(); ++r) {
    const bool current = onAirShown && rows.contains(r);
    // Only the first two columns are marked.
    for (int column = 0; column < 2; ++column) {
      QStandardItem* item = items->item(r, column);
      if (!item) continue;
      // Any font on the item counts as the mark, so giving these items a font for another purpose
      // would make them look current here, and the font would be removed.
      const bool isBold = item->data(Qt::FontRole).isValid();
      if (current && !isBold)
        item->setData(bold, Qt::FontRole);
      else if (!current && isBold)
        item->setData(QVariant(), Qt::FontRole);
    }
  }
}
