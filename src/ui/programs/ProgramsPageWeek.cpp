// What the week view shows in the program editor: each program's conflict list on its row,
// the start-time conflict marks of the selected program, and the jump from a grid cell to
// its program's start time.
#include <QTabWidget>
#include <vector>

#include "store/ConflictDays.h"
#include "store/Module1.h"
#include "ui/programs/ProgramsPage.h"

void ProgramsPage::ShowConflictLists(const QStringList& lists) {
  for (int row = 0; row < ProgramListBox->listCount(); ++row)
    ProgramListBox->setRowTag(row, lists.value(row));
  // The rows' caution signs follow their new tags.
  ProgramListBox->viewport()->update();
  if (ProgramListBox->selectedCount() != 1) return;
  ShowTimeDayConflicts(ProgramListBox->rowTag(ProgramListBox->listIndex()).toString());
  showConflictsforSelectedTime();
}

void ProgramsPage::ShowTimeDayConflicts(const QString& text) {
  const int count = TimeListbox->listCount();
  std::vector<ConflictDays::StartRow> rows;
  rows.reserve(std::size_t(count));
  for (int row = 0; row < count; ++row)
    rows.push_back({TimeListbox->cell(row, 0), TimeListbox->cell(row, 1)});
  const QStringList lists =
      ConflictDays::ForRows(text, rows, ProgramLengthMenu->listIndex(), Module1::HourArray);
  for (int row = 0; row < count; ++row) TimeListbox->setRowTag(row, lists.value(row));
  if (!text.isEmpty()) TimeListbox->viewport()->update();
  ProgramListBox->viewport()->update();
}

void ProgramsPage::showConflictsforSelectedTime() {
  for (std::size_t day = 1; day <= 7; ++day) WeekdayConflictIcon[day]->hide();
  const int row = TimeListbox->listIndex();
  if (row >= 0) {
    const auto shown = ConflictDays::Markers(TimeListbox->rowTag(row).toString());
    for (std::size_t day = 1; day <= 7; ++day)
      if (shown[day - 1]) WeekdayConflictIcon[day]->show();
  }
  if (TimeListbox->listCount() > 0) TimeListbox->viewport()->update();
}

bool ProgramsPage::ShowStartTime(int program, int slot, int day) {
  // Selecting the row runs the load, which fills the time list with the program's starts.
  ProgramListBox->setListIndex(program);
  const QString time = Module1::HourArray.value(slot);
  for (int row = 0; row < TimeListbox->listCount(); ++row) {
    const QString mask = TimeListbox->cell(row, 0);
    if (TimeListbox->cell(row, 1) != time || day > mask.size() || mask[day - 1] == u'_') continue;
    TabPanel1->setCurrentIndex(0);
    TimeListbox->setListIndex(row);
    TimeListbox->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return false;
}
