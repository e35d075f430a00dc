#pragma once

#include <QObject>

#include "store/WeekGrid.h"
#include "ui/controls/Listbox.h"

class QPainter;
class WeekViewPageHost;

// The Week View page (panel value 2): the week grid.
// The controls are members under their names, created in their order with their
// settings, then connected.
class WeekViewPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit WeekViewPage(QWidget* page);
  QWidget* page() const { return page_; }

  // The window the refresh writes the other pages through; until it is set the page
  // refreshes its own grid alone.
  void setHost(WeekViewPageHost* host) { host_ = host; }

  // Rebuilds the week shown (Module1::WeekViewDate) from the program set: the label and
  // headings, the grid, the traffic page's flight-times list, the programs' conflict lists,
  // the runs of the selected flight, the playlist audit and the HTML week table, in that
  // order. Nothing changes while the flight category labels window is in front. A failure
  // ends the refresh where it happened and is passed on, the flight-times list shown again
  // (unless the application quits).
  void refreshweek();
  // The label and the seven day headings of the week shown.
  void RePrintWeekDates();

  // The grid the last refresh wrote; the cells' paint and clicks read it.
  const WeekGrid::Grid& grid() const { return grid_; }

  // The grid's handlers. The paint handlers draw on a painter whose origin is the cell's top
  // left and which is clipped to the cell; the text colour is the pen the text handler
  // leaves set. Both return false: the list's own highlight and text follow.
  bool Weeklist_CellBackgroundPaint(QPainter& g, int row, int column);
  bool Weeklist_CellTextPaint(QPainter& g, int row, int column, int x, int y);
  // A heading press never sorts: true in every case.
  bool Weeklist_HeaderPressed(int column);
  // x, y relative to the cell. True when the click opened the cell's program at its start
  // time (the list does nothing more with it); false lets the list select the row.
  bool Weeklist_CellClick(int row, int column, int x, int y);

  ui::Listbox* Weeklist = nullptr;

 private:
  void connectHandlers();
  // Writes the grid's 48 rows into the list in one pass, the selected row and the scroll
  // position kept.
  void writeRows();
  static void decorateCell(QStandardItem* item, const WeekGrid::Cell& cell);
  void BuildWeekViewTable();

  QWidget* page_;
  WeekViewPageHost* host_ = nullptr;
  WeekGrid::Grid grid_;
};
