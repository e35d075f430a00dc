#include "store/WeekGrid.h"

namespace WeekGrid {

QString ConflictRecord::text() const {
  return QString::number(program) + u'\t' + QString::number(slot) + u'\t' + QString::number(day);
}

Grid BuildWeekGrid(double, const std::vector<std::shared_ptr<FormatSegment>>& programs,
                   const WeekBookings&) {
  Grid grid;
  grid.conflictLists = QStringList(qsizetype(programs.size()), QString());
  return grid;
}

std::shared_ptr<FormatSegment> OwnerProgram(
    const CellOwner& owner, const std::vector<std::shared_ptr<FormatSegment>>& programs) {
  if (owner.index < 0 || std::size_t(owner.index) >= programs.size()) return nullptr;
  const std::shared_ptr<const FormatSegment> held = owner.program.lock();
  const std::shared_ptr<FormatSegment>& present = programs[std::size_t(owner.index)];
  return held && held == present ? present : nullptr;
}

void ResetState() {}

}  // namespace WeekGrid
