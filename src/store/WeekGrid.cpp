#include "store/WeekGrid.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Calendar.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/StateReset.h"
#include "store/TextValues.h"

namespace WeekGrid {

namespace {

using platform::LocalSeconds;

const QString kBlank = QStringLiteral(" ");
const QString kRunsOn = QStringLiteral("\u2935");        // ⤵ in row 47 before midnight
const QString kStartRunsOn = QStringLiteral(" \u2935");  // ⤵ after a 23:30 start
const QString kContinued = QStringLiteral("\u2937 ");    // ⤷ in row 0 after midnight

// Programs whose faulty start entries or runs were logged: each fault once a run for the
// program as it stands, not at every rebuild.
QSet<QString>& faultsLogged() {
  static QSet<QString> logged;
  return logged;
}

[[maybe_unused]] const bool kResetRegistered =
    store::RegisterReset(store::ResetRank::Store, "WeekGrid", &ResetState);

void logOnce(const FormatSegment& program, const char* kind, const QString& message) {
  const QString key = QLatin1String(kind) + u'\n' + program.name + u'\n' + program.starttime +
                      u'\n' + program.daysoftheweek + u'\n' + QString::number(program.Lengthmins);
  if (faultsLogged().contains(key)) return;
  faultsLogged().insert(key);
  LogHook::LogIt(message);
}

// Field `index` (from 0) of a text whose fields are separated by `separator`; empty when
// the text has fewer fields.
QStringView field(QStringView text, QChar separator, int index) {
  qsizetype start = 0;
  for (int i = 0; i < index; ++i) {
    const qsizetype next = text.indexOf(separator, start);
    if (next < 0) return {};
    start = next + 1;
  }
  const qsizetype end = text.indexOf(separator, start);
  return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

// The spots a program's script asks for: the leading numbers of every line's fifth field
// (a spot line's count; attribute letters elsewhere count 0), each partial sum truncated.
int spotTotal(const QString& script) {
  double total = 0;
  for (QStringView line : QStringView(script).split(u'\r'))
    total = std::trunc(total + store::leadingNumber(field(line, u'\t', 4)));
  return store::truncatedToInt(total);
}

int digitCount(int value) {
  int count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}

// The length of "program TAB slot TAB day" (all three are 0 or more).
qsizetype recordLength(const ConflictRecord& record) {
  return digitCount(record.program) + digitCount(record.slot) + digitCount(record.day) + 2;
}

QChar* writeNumber(QChar* out, int value) {
  QChar* end = out + digitCount(value);
  for (QChar* at = end; at != out; value /= 10) *--at = QChar(u'0' + value % 10);
  return end;
}

// Slots and days are below 100: their figures are written without the loops.
int smallLength(int value) { return value < 10 ? 1 : value < 100 ? 2 : digitCount(value); }

QChar* writeSmall(QChar* out, int value) {
  if (value >= 100) return writeNumber(out, value);
  if (value >= 10) *out++ = QChar(u'0' + value / 10);
  *out++ = QChar(u'0' + value % 10);
  return out;
}

// Writes "program TAB slot TAB day" at `out`: a busy week has many thousands of records,
// so the lists are sized once and written in place.
QChar* writeRecord(QChar* out, const ConflictRecord& record) {
  out = writeNumber(out, record.program);
  *out++ = u'\t';
  out = writeNumber(out, record.slot);
  *out++ = u'\t';
  return writeNumber(out, record.day);
}

// The week-of-month and odd/even-week test reads only the mask and the date's day, and the
// programs repeat a few masks over thousands of start entries: each mask is tested once for
// each day of the week shown and the Saturday before it.
class WeekTests {
 public:
  explicit WeekTests(double weekStart)
      : firstDay_(std::floor(weekStart / LocalSeconds::kDay) - 1) {}

  bool allows(const FormatSegment& program, double date, QStringView mask) {
    const double day = std::floor(date / LocalSeconds::kDay) - firstDay_;
    if (day < 0 || day >= 8) return program.ActiveThisWkOfMonth(date, mask.toString());
    auto at = masks_.constFind(mask);
    if (at == masks_.constEnd()) {
      at = masks_.insert(mask, answers_.size());
      answers_.emplace_back();
    }
    qint8& answer = answers_[std::size_t(at.value())][std::size_t(day)];
    if (answer < 0) answer = program.ActiveThisWkOfMonth(date, mask.toString()) ? 1 : 0;
    return answer == 1;
  }

 private:
  using Answers = std::array<qint8, 8>;  // per day from the Saturday before; -1 untested
  struct Untested : Answers {
    Untested() { fill(-1); }
  };

  const double firstDay_;
  QHash<QStringView, qsizetype> masks_;  // views into the programs, alive for the build
  std::vector<Untested> answers_;
};

// Places the program at `index`: each start entry on each day of its mask, with its run.
class Placement {
 public:
  Placement(Grid& grid, double weekStart, const WeekBookings& bookings, int index,
            const std::shared_ptr<FormatSegment>& program, WeekTests& weeks)
      : grid_(grid),
        weekStart_(weekStart),
        bookings_(bookings),
        index_(index),
        program_(*program),
        owner_{index, program},
        displayed_(program->Display && program->enabled),
        spots_(spotTotal(program->Script)),
        weeks_(weeks) {}

  void placeAll() {
    if (program_.daysoftheweek.isEmpty() || program_.starttime.isEmpty()) return;
    const QList<QStringView> masks = QStringView(program_.daysoftheweek).split(u'/');
    const QList<QStringView> slotFields = QStringView(program_.starttime).split(u'/');
    // A start entry needs both its mask and its start time, as the clock reads them: a mask
    // without a start time is never built.
    const qsizetype entries = std::min(masks.size(), slotFields.size());
    for (qsizetype k = 0; k < entries; ++k) {
      const QStringView mask = masks[k];
      if (mask.startsWith(u"_______")) continue;
      const QStringView slotField = slotFields[k];
      const int slot = store::leadingInteger(slotField);
      if (slot < 0 || slot >= kSlots) {
        logOnce(program_, "slot",
                QStringLiteral("Week view: the program \"%1\" has a start slot \"%2\" outside "
                               "0-47; that start time is left out")
                    .arg(program_.name, slotField.toString()));
        continue;
      }
      for (int day = 1; day <= 7; ++day) placeOccurrence(mask, slot, day);
      if (displayed_) placeWeekWrap(mask, slot);
    }
  }

 private:
  // A place outside the grid takes its writes in a spare cell no one reads.
  Cell& cell(int slot, int column) {
    if (slot < 0 || slot > kSlots || column < 0 || column >= kColumns) return spare_ = Cell{};
    return grid_.cells[std::size_t(slot)][std::size_t(column)];
  }

  // Bookings lie in days 1 to 7 and slots 0 to 47; a place outside them has none.
  static bool bookable(int day, int slot) {
    return day >= 1 && day <= 7 && slot >= 0 && slot < kSlots;
  }
  qint64 booked(int day, int slot) const {
    return bookable(day, slot) ? bookings_.counts[std::size_t(day - 1)][std::size_t(slot)] : 0;
  }
  QString bookedCategories(int day, int slot) const {
    return bookable(day, slot) ? bookings_.categories[std::size_t(day - 1)][std::size_t(slot)]
                               : QString();
  }

  QString cellText(int day, int slot) const {
    if (spots_ <= 0) return program_.name;
    return program_.name + u' ' + QString::number(booked(day, slot)) + u'/' +
           QString::number(spots_);
  }

  bool activeOn(double date, QStringView mask) {
    return program_.ActiveThisDay(date) && weeks_.allows(program_, date, mask);
  }

  // The program takes a free cell: its text, colour and owner; the tag only on its own day.
  void fill(int slot, int column, const QString& text, const QString& scheduleText, bool tagged) {
    Cell& c = cell(slot, column);
    c.text = text;
    c.scheduleText = scheduleText;
    c.color = program_.colorLabel;
    c.owner = owner_;
    if (tagged) c.tag = index_;
  }

  // A held cell: recorded for this program and for the one that holds it, which keeps it.
  void collide(int slot, int column) {
    Cell& c = cell(slot, column);
    c.conflict = true;
    grid_.conflicts.push_back({index_, slot, column});
    grid_.conflicts.push_back({c.owner.index, slot, column});
  }

  void fillOrCollide(int slot, int column, const QString& text, const QString& scheduleText,
                     bool tagged) {
    if (cell(slot, column).text.isEmpty())
      fill(slot, column, text, scheduleText, tagged);
    else
      collide(slot, column);
  }

  void placeOccurrence(QStringView mask, int slot, int day) {
    // The mask is read first: it costs less than the date tests and decides alike. Days past
    // a short mask's end are off, as the clock reads them.
    if (day > mask.size() || mask[day - 1] == u'_') return;
    const double occurrence = weekStart_ + (day - 1) * LocalSeconds::kDay + slot * 1800.0;
    if (!activeOn(occurrence, mask)) return;
    placeStart(slot, day);
    if (displayed_) placeRun(slot, day);
  }

  void placeStart(int slot, int day) {
    Cell& start = cell(slot, day);
    if (!start.text.isEmpty()) {
      if (displayed_) collide(slot, day);
      return;
    }
    const bool runsPastMidnight = slot == kSlots - 1 && program_.Lengthmins > 30;
    if (displayed_) {
      start.centred = true;
      if (runsPastMidnight)
        fill(slot, day, cellText(day, slot) + kStartRunsOn, program_.name + kStartRunsOn, true);
      else
        fill(slot, day, cellText(day, slot), program_.name, true);
    }
    if (!runsPastMidnight && program_.enabled) addFlightTimesRow(slot, day);
  }

  // The half hours after the start cell, on the same day and after midnight.
  void placeRun(int slot, int day) {
    const int halfHours = program_.Lengthmins / 30;
    for (int m = 2; m <= halfHours; ++m) {
      if (slot + m <= kSlots) {
        const int row = slot + m - 1;
        cell(row, day).centred = true;
        fillOrCollide(row, day, kBlank, kBlank, true);
        continue;
      }
      const int row = slot + m - 49;
      if (row >= kSlots) {
        logOnce(program_, "length",
                QStringLiteral("Week view: the program \"%1\" runs %2 minutes, past the end of "
                               "the next day; it is shown up to there")
                    .arg(program_.name)
                    .arg(program_.Lengthmins));
        return;
      }
      if (row == 0) markRunsOn(day);
      if (day <= 6)
        placeNextDay(row, slot, day);
      else
        cell(row, 1).centred = true;  // that run is the next week's; Sunday shows the last one
    }
  }

  // Row 47 of the start day shows that the program goes on, when that cell is its own blank.
  void markRunsOn(int day) {
    Cell& last = cell(kSlots - 1, day);
    if (last.text != kBlank || last.owner.index != index_) return;
    last.text = kRunsOn;
    last.scheduleText = kRunsOn;
  }

  void placeAfterMidnight(int row, int column, int startSlot, int startDay) {
    if (row == 0) {
      if (cell(0, column).text.isEmpty())
        fill(0, column, kContinued + cellText(startDay, startSlot), kContinued + program_.name,
             false);
      else
        collide(0, column);
    } else {
      fillOrCollide(row, column, kBlank, kBlank, false);
    }
  }

  void placeNextDay(int row, int slot, int day) {
    cell(row, day + 1).centred = true;
    placeAfterMidnight(row, day + 1, slot, day);
  }

  // The run of the Saturday before the week shown goes on at the top of Sunday, whether or
  // not this week's Saturday is active: it is that Saturday's start that the clock builds.
  void placeWeekWrap(QStringView mask, int slot) {
    const int halfHours = program_.Lengthmins / 30;
    if (halfHours <= kSlots - slot || mask.size() < 7 || mask[6] == u'_') return;
    if (!activeOn(weekStart_ - LocalSeconds::kDay + slot * 1800.0, mask)) return;
    cell(0, 1).centred = true;
    placeAfterMidnight(0, 1, slot, 7);
    // The run's own rows stop at the column's end.
    const int lastRow = std::min(halfHours - 1 - (kSlots - slot), kSlots - 1);
    for (int q = 1; q <= lastRow; ++q) {
      cell(q, 1).centred = true;
      fillOrCollide(q, 1, kBlank, kBlank, false);
    }
  }

  void addFlightTimesRow(int slot, int day) {
    const QDate date = LocalSeconds::date(weekStart_ + (day - 1) * LocalSeconds::kDay);
    FlightTimesRow row;
    row.texts[0] = kBlank;
    row.texts[1] = Module1::WeekArray.value(day - 1).left(2) + u' ' + QString::number(date.day());
    row.texts[2] = Module1::HourArray.value(slot);
    row.texts[3] = program_.name;
    row.texts[4] = QString::number(program_.Lengthmins);
    row.texts[5] = kBlank + QString::number(booked(day, slot)) + u'/' + QString::number(spots_);
    row.texts[6] = bookedCategories(day, slot);
    row.texts[7] = QString::number(day - 1) + QStringLiteral("%1").arg(slot, 2, 10, QChar(u'0'));
    row.dayTag = day - 1;
    row.slotTag = slot;
    row.programTag = index_;
    row.italic = !program_.Display;
    grid_.flightTimes.push_back(std::move(row));
  }

  Grid& grid_;
  Cell spare_;
  const double weekStart_;
  const WeekBookings& bookings_;
  const int index_;
  const FormatSegment& program_;
  const CellOwner owner_;
  const bool displayed_;
  const int spots_;
  WeekTests& weeks_;
};

// At most the records the programs can make: each day a start entry's mask names fills or
// meets a cell per half hour of the run (a start cell, at most two columns' rows after it),
// two records for each meeting. Untouched reserve costs no memory, while growing the list
// a step at a time would copy it and fault in fresh pages at every step.
std::size_t conflictBound(const std::vector<std::shared_ptr<FormatSegment>>& programs) {
  std::size_t bound = 0;
  for (const std::shared_ptr<FormatSegment>& program : programs) {
    if (!program || program->daysoftheweek.isEmpty()) continue;
    const std::size_t cells = std::size_t(std::clamp(program->Lengthmins / 30, 1, 2 * kSlots));
    for (QStringView mask : QStringView(program->daysoftheweek).split(u'/')) {
      const QStringView week = mask.left(7);
      bound += 2 * cells * std::size_t(week.size() - week.count(u'_'));
    }
  }
  return bound;
}

}  // namespace

QString ConflictRecord::text() const {
  QString text(recordLength(*this), Qt::Uninitialized);
  writeRecord(text.data(), *this);
  return text;
}

Grid BuildWeekGrid(double weekStart, const std::vector<std::shared_ptr<FormatSegment>>& programs,
                   const WeekBookings& bookings) {
  Grid grid;
  grid.conflicts.reserve(conflictBound(programs));
  WeekTests weeks(weekStart);
  for (std::size_t i = 0; i < programs.size(); ++i)
    if (programs[i]) Placement(grid, weekStart, bookings, int(i), programs[i], weeks).placeAll();

  // Each program's records joined by CR, every list sized once and written in place. The
  // records of a list all begin with its program's figure, which is written out once.
  const std::size_t count = programs.size();
  std::vector<qsizetype> lengths(count, 0), records(count, 0);
  for (const ConflictRecord& record : grid.conflicts) {
    const std::size_t i = std::size_t(record.program);
    lengths[i] += smallLength(record.slot) + smallLength(record.day) + 3;  // 2 tabs and a CR
    ++records[i];
  }
  grid.conflictLists = QStringList(qsizetype(count), QString());
  std::vector<QString> figures(count);
  std::vector<QChar*> begins(count, nullptr), ends(count, nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    if (records[i] == 0) continue;
    figures[i] = QString::number(i);
    QString& list = grid.conflictLists[qsizetype(i)];
    list.resize(lengths[i] - 1 + records[i] * figures[i].size());
    begins[i] = ends[i] = list.data();
  }
  for (const ConflictRecord& record : grid.conflicts) {
    const std::size_t i = std::size_t(record.program);
    QChar* out = ends[i];
    if (out != begins[i]) *out++ = u'\r';
    for (QChar c : std::as_const(figures[i])) *out++ = c;
    *out++ = u'\t';
    out = writeSmall(out, record.slot);
    *out++ = u'\t';
    ends[i] = writeSmall(out, record.day);
  }
  return grid;
}

std::shared_ptr<FormatSegment> OwnerProgram(
    const CellOwner& owner, const std::vector<std::shared_ptr<FormatSegment>>& programs) {
  if (owner.index < 0 || std::size_t(owner.index) >= programs.size()) return nullptr;
  const std::shared_ptr<const FormatSegment> held = owner.program.lock();
  const std::shared_ptr<FormatSegment>& present = programs[std::size_t(owner.index)];
  return held && held == present ? present : nullptr;
}

void ResetState() { faultsLogged().clear(); }

}  // namespace WeekGrid
