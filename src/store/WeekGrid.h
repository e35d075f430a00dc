#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <memory>
#include <vector>

#include "store/FormatSegment.h"

// The week grid without widgets: which program fills every half hour of the week shown,
// where programs collide, what runs past midnight, and the program starts that traffic
// can book. The store sits below traffic, so the bookings come in as a plain value.
namespace WeekGrid {

inline constexpr int kSlots = 48;   // half-hour rows 0–47; row 48 exists and stays empty
inline constexpr int kColumns = 8;  // column 0 is the time column, 1–7 Sunday to Saturday

// The traffic bookings of the week shown, indexed [day column − 1][slot]: the number of
// flights booked into each half hour and the category numbers of those flights (a blank
// and a number per flight).
struct WeekBookings {
  std::array<std::array<qint64, kSlots>, 7> counts{};
  std::array<std::array<QString, kSlots>, 7> categories;
};

// The program that fills a cell. The program is held with its index so that a click on a
// cell whose program has since been deleted (or replaced at that index) can be told apart.
struct CellOwner {
  int index = -1;  // index in the program set; -1 for a free cell
  std::weak_ptr<const FormatSegment> program;

  bool isSet() const { return index >= 0; }
};

struct Cell {
  QString text;          // the grid's text, with the spot figures
  QString scheduleText;  // the text of the HTML table: the name and its continuation marks
  RGBColor color;        // black where no program was placed
  bool conflict = false;
  // The tag the return icon and a click read: the program index on a start cell and on the
  // same-day cells its run fills; -1 elsewhere (also on the cells filled after midnight).
  int tag = -1;
  bool centred = false;
  CellOwner owner;  // set on every cell a displayed program fills, after midnight too
};

// One collision: the program, the slot and the day column (1–7) of the collided cell.
struct ConflictRecord {
  int program = 0;
  int slot = 0;
  int day = 0;

  // "program TAB slot TAB day", the form the program list's row tags hold.
  QString text() const;
  bool operator==(const ConflictRecord&) const = default;
};

// A row of the traffic page's flight-times list: one bookable program start.
struct FlightTimesRow {
  std::array<QString, 8> texts;  // check box blank, day, time, name, length, spots, cats, key
  int dayTag = 0;                // column 1: day column − 1 (0 = Sunday)
  int slotTag = 0;               // column 2: the start slot
  int programTag = 0;            // column 3: the program index
  bool italic = false;           // column 3 in italic: the program is not displayed
};

struct Grid {
  // [slot 0–48][column 0–7]; column 0 and row 48 hold nothing (the time texts are
  // Module1::HourArray's).
  std::array<std::array<Cell, kColumns>, kSlots + 1> cells;
  std::vector<ConflictRecord> conflicts;  // in the order found, two per collision
  QStringList conflictLists;              // per program index: its records joined by CR
  std::vector<FlightTimesRow> flightTimes;

  // A place outside the grid reads as an empty cell rather than past the arrays.
  const Cell& at(int slot, int column) const {
    static const Cell outside;
    if (slot < 0 || slot > kSlots || column < 0 || column >= kColumns) return outside;
    return cells[std::size_t(slot)][std::size_t(column)];
  }
};

// Places every program of `programs` (index order; empty slots skipped) into the week that
// begins at `weekStart` (Sunday 00:00, platform::LocalSeconds), with the booked counts of
// `bookings`.
Grid BuildWeekGrid(double weekStart, const std::vector<std::shared_ptr<FormatSegment>>& programs,
                   const WeekBookings& bookings);

// The program a cell's owner names when it is still the program at that index of
// `programs`; nullptr when it was deleted or replaced since the grid was built.
std::shared_ptr<FormatSegment> OwnerProgram(
    const CellOwner& owner, const std::vector<std::shared_ptr<FormatSegment>>& programs);

// Forgets which programs' bad start entries were logged already (for tests).
void ResetState();

}  // namespace WeekGrid
