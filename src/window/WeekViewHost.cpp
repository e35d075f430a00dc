// What the Week View page asks of the window: the week label of the top strip, and the
// calls into the Programs and Traffic pages that a week refresh and a grid click make.
#include <QLabel>

#include "traffic/ui/TrafficEditorPage.h"
#include "ui/programs/ProgramsPage.h"
#include "window/ProgramList.h"

void ProgramList::ShowWeekBeginning(const QString& label) { WeekBeginning->setText(label); }

void ProgramList::HideFlightTimes() { trafficPage_->HideFlightTimes(); }

void ProgramList::SetFlightTimesRows(const std::vector<WeekGrid::FlightTimesRow>& rows) {
  trafficPage_->SetFlightTimesRows(rows);
}

int ProgramList::SelectedFlightRow() const { return trafficPage_->SelectedFlightRow(); }

void ProgramList::ShowFlightTimes() { trafficPage_->ShowFlightTimes(true); }

void ProgramList::ShowFlightTimesAfterFailure() { trafficPage_->ShowFlightTimes(false); }

void ProgramList::ShowConflictLists(const QStringList& lists) {
  programsPage_->ShowConflictLists(lists);
}

void ProgramList::AuditPlaylists() { programsPage_->AuditPlaylists(); }

bool ProgramList::ShowStartTime(int program, int slot, int day) {
  return programsPage_->ShowStartTime(program, slot, day);
}
