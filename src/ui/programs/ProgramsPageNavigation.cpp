// Now, Next, Next Sched and the deletion of programs.
#include <QSignalBlocker>
#include <QStandardItem>

#include "clock/ClockState.h"
#include "clock/SlotWalk.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "ui/dialogs/SureDialog.h"
#include "ui/programs/ProgramsPage.h"

namespace {

int firstBoldRow(const ui::Listbox& list) {
  for (int row = 0; row < list.listCount(); ++row)
    if (ProgramsPage::BoldMark(list, row)) return row;
  return -1;
}

// Selects the program at `program` and its start time at position `time`, as the clock
// last found them. An index at or beyond the rows (left from before a delete) does
// nothing; a negative one clears the selection.
void selectStart(ProgramsPage& page, int program, int time) {
  if (program >= page.ProgramListBox->listCount()) return;
  page.ProgramListBox->setListIndex(program < 0 ? -1 : program);
  if (time > page.TimeListbox->listCount() - 1) return;
  page.TimeListbox->setListIndex(time < 0 ? -1 : time);
  page.TimeListbox->setFocus();
}

}  // namespace

void ProgramsPage::ProgramButtonNext_Action() {
  Module1::CheckForCurrentSchedulePeriod(platform::LocalSeconds::from(Logging::Now()));
  selectStart(*this, Module1::NextFormatSeg, Module1::NextTime);
}

void ProgramsPage::ProgramButtonNext1_Action() {
  selectStart(*this, Module1::NextUpFormatSeg, Module1::NextUpTime);
}

void ProgramsPage::ProgramButtonCurrent_Action() {
  if (ProgramListBox->listCount() == 0) return;
  if (const int onAir = firstBoldRow(*ProgramListBox); onAir >= 0)
    ProgramListBox->setListIndex(onAir);
  if (const int current = firstBoldRow(*TimeListbox); current >= 0) {
    TimeListbox->setListIndex(current);
    TimeListbox->setFocus();
  }
}

void ProgramsPage::DeleteProgramButton_Action() {
  if (ProgramListBox->listIndex() < 0) return;
  // A build holds its program by index too: nothing leaves the set while one runs.
  if (Module1::Scheduling) {
    Logging::LogIt(QStringLiteral("A build is running: the programs are not removed."));
    return;
  }
  if (!SureDialog::Ask(host().hostWindow())) return;
  // The clock may have started a build while the question was shown.
  if (Module1::Scheduling) {
    Logging::LogIt(
        QStringLiteral("A build began while the removal was confirmed: the programs are kept."));
    return;
  }
  const int r = ProgramListBox->listIndex();
  if (r < 0) return;
  auto& set = Module1::FormatSet;
  const OnAirProgram onAir;
  {
    // Rows and programs go together, highest first, so the indexes still to go hold.
    const QSignalBlocker blocker(ProgramListBox->selectionModel());
    for (int n = ProgramListBox->listCount() - 1; n >= 0; --n) {
      if (!ProgramListBox->selected(n)) continue;
      if (n < static_cast<int>(set.size())) set.erase(set.begin() + n);
      ProgramListBox->removeRow(n);
    }
  }
  Module1::RenumberMyIndex();
  onAir.follow();
  selectProgramRowAfterChange(ProgramListBox->listCount() == 1 ? 0 : r - 1);
}
