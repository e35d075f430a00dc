// The day controls of the selected start time: loading its mask into them when a row of
// the time list is selected, and storing the mask they show after each change.
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <array>

#include "store/DayMask.h"
#include "store/FormatSegment.h"
#include "store/ScopedFlag.h"
#include "store/StartTimeList.h"
#include "ui/programs/ProgramsPage.h"

namespace {

std::array<QCheckBox*, 7> weekdayBoxes(const ProgramsPage& page) {
  return {page.SundayCheckbox,   page.MondayCheckbox, page.TuesdayCheckbox, page.WednesdayCheckbox,
          page.ThursdayCheckbox, page.FridayCheckbox, page.SaturdayCheckbox};
}

DayMask::DayControls shownControls(const ProgramsPage& page) {
  DayMask::DayControls controls;
  const auto boxes = weekdayBoxes(page);
  for (size_t k = 0; k < boxes.size(); ++k) controls.days[k] = boxes[k]->isChecked();
  for (size_t n = 1; n <= 5; ++n) controls.weeks[n - 1] = page.WkCheckbox[n]->value();
  controls.even = page.Even->value();
  controls.odd = page.Odd->value();
  return controls;
}

// Puts the week and parity buttons as the controls give them; the weekday boxes are the
// user's or are set one by one by their own callers.
void showWeekButtons(ProgramsPage& page, const DayMask::DayControls& controls) {
  for (size_t n = 1; n <= 5; ++n) {
    QSignalBlocker quiet(page.WkCheckbox[n]);
    page.WkCheckbox[n]->setValue(controls.weeks[n - 1]);
  }
  QSignalBlocker quietEven(page.Even);
  QSignalBlocker quietOdd(page.Odd);
  page.Even->setValue(controls.even);
  page.Odd->setValue(controls.odd);
}

// Turns the weekday boxes to the days of `target`, Sunday to Saturday, as clicks would:
// each box whose state changes runs its handler, so the mask is rebuilt once per changed
// box and ends as the boxes show.
void setWeekdays(ProgramsPage& page, const DayMask::DayControls& target) {
  const auto boxes = weekdayBoxes(page);
  for (size_t day = 0; day < boxes.size(); ++day) {
    QCheckBox* box = boxes[day];
    if (box->isChecked() == target.days[day]) continue;
    {
      QSignalBlocker quiet(box);
      box->setChecked(target.days[day]);
    }
    page.DayoftheWeekBoxes();
  }
}

}  // namespace

void ProgramsPage::TimeListbox_Change() {
  ++timeListChanges_;
  ScopedFlag day(host().dayClick());
  const FormatSegment* program = selectedProgram();
  const int row = TimeListbox->listIndex();
  const auto boxes = weekdayBoxes(*this);
  const std::array<QWidget*, 4> labels = {DaysLabel, DaysLabel1, DaysLabel11, StartTimeLabel};

  if (row < 0) {
    for (QWidget* label : labels) label->setEnabled(false);
    StartTimePopup->setEnabled(false);
    {
      QSignalBlocker quiet(StartTimePopup);
      StartTimePopup->setListIndex(-1);
    }
    for (QCheckBox* box : boxes) {
      QSignalBlocker quiet(box);
      box->setChecked(false);
      box->setEnabled(false);
    }
    WeekdaysButton->setEnabled(false);
    WeekendsButton->setEnabled(false);
    NoDaysButton->setEnabled(false);
    for (size_t n = 1; n <= 5; ++n) WkCheckbox[n]->setEnabled(false);
    Even->setEnabled(false);
    Odd->setEnabled(false);
    showWeekButtons(*this, DayMask::DayControls{});
    ScheduleButton->setEnabled(false);
    DeleteTimeButton->setEnabled(false);
  } else {
    for (QWidget* label : labels) label->setEnabled(true);
    StartTimePopup->setEnabled(true);
    {
      // A start time the pop-up has no row for shows no row.
      const QString field = program ? program->starttime.section(u'/', row, row) : QString();
      const int slot = StartTimeList::SlotOf(field).value_or(-1);
      QSignalBlocker quiet(StartTimePopup);
      StartTimePopup->setListIndex(slot < StartTimePopup->listCount() ? slot : -1);
    }
    const DayMask::DayControls controls = DayMask::ToControls(TimeListbox->cell(row, 0));
    for (size_t k = 0; k < boxes.size(); ++k) {
      QSignalBlocker quiet(boxes[k]);
      boxes[k]->setChecked(controls.days[k]);
      boxes[k]->setEnabled(true);
    }
    WeekdaysButton->setEnabled(true);
    WeekendsButton->setEnabled(true);
    NoDaysButton->setEnabled(true);
    showWeekButtons(*this, controls);
    for (size_t n = 1; n <= 5; ++n) WkCheckbox[n]->setEnabled(true);
    Even->setEnabled(true);
    Odd->setEnabled(true);
    // While a build runs the caption reads "Building..." and the button stays off.
    ScheduleButton->setEnabled(ScheduleButton->text() == QStringLiteral("Manually Build"));
    DeleteTimeButton->setEnabled(true);
  }
  showConflictsforSelectedTime();
}

void ProgramsPage::DayoftheWeekBoxes() {
  if (host().dayClick()) return;
  if (ProgramListBox->selectedCount() != 1) return;
  FormatSegment* program = selectedProgram();
  if (!program) return;
  const int row = TimeListbox->listIndex();
  if (row < 0) return;

  // All five week buttons down means every week: they come up again.
  const DayMask::Built built = DayMask::FromControls(shownControls(*this));
  showWeekButtons(*this, built.controls);
  const auto lists =
      StartTimeList::SetMask({program->starttime, program->daysoftheweek}, row, built.mask);
  if (!lists) return;
  TimeListbox->setCell(row, 0, built.mask);
  program->daysoftheweek = lists->daysoftheweek;
  UpdateProgramListWithTimes();
}

void ProgramsPage::SundayCheckbox_Action() { DayoftheWeekBoxes(); }
void ProgramsPage::MondayCheckbox_Action() { DayoftheWeekBoxes(); }
void ProgramsPage::TuesdayCheckbox_Action() { DayoftheWeekBoxes(); }
void ProgramsPage::WednesdayCheckbox_Action() { DayoftheWeekBoxes(); }
void ProgramsPage::ThursdayCheckbox_Action() { DayoftheWeekBoxes(); }
void ProgramsPage::FridayCheckbox_Action() { DayoftheWeekBoxes(); }
void ProgramsPage::SaturdayCheckbox_Action() { DayoftheWeekBoxes(); }

void ProgramsPage::WkCheckbox_Action(int index) {
  if (index < 1 || index > 5) return;
  const bool down = WkCheckbox[static_cast<size_t>(index)]->value();
  showWeekButtons(*this, DayMask::WeekButtonSet(shownControls(*this), index, down));
  DayoftheWeekBoxes();
}

void ProgramsPage::Even_Action() {
  showWeekButtons(*this, DayMask::EvenSet(shownControls(*this), Even->value()));
  DayoftheWeekBoxes();
}

void ProgramsPage::Odd_Action() {
  showWeekButtons(*this, DayMask::OddSet(shownControls(*this), Odd->value()));
  DayoftheWeekBoxes();
}

// The push buttons set only the days they name; the other controls keep their state.
void ProgramsPage::WeekdaysButton_Action() {
  setWeekdays(*this, DayMask::Weekdays(shownControls(*this)));
}

void ProgramsPage::WeekendsButton_Action() {
  setWeekdays(*this, DayMask::Weekends(shownControls(*this)));
}

void ProgramsPage::NoDaysButton_Action() {
  setWeekdays(*this, DayMask::NoDays(shownControls(*this)));
}
