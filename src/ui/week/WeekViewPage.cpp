#include "ui/week/WeekViewPage.h"

#include <QAbstractItemView>
#include <QHeaderView>

#include "store/LocalizedStrings.h"
#include "ui/controls/AnchorLayout.h"

WeekViewPage::WeekViewPage(QWidget* page) : QObject(page), page_(page) {
  // Time of day, then Sunday to Saturday; the week view fills its 48 half-hour rows.
  Weeklist = ui::place(new ui::Listbox(page_), QStringLiteral("Weeklist"), QRect(0, 36, 1052, 614),
                       ui::kAllSides);
  Weeklist->setColumnCount(8);
  Weeklist->setHeadings(LocalizedStrings::dkTimeWeekdays());
  Weeklist->setColumnWidths(QStringLiteral("64,13.6%,13.6%,13.6%,13.6%,13.6%,13.6%,13.6%"));
  Weeklist->setHasHeading(true);
  Weeklist->setSortingEnabled(false);
  Weeklist->setRowHeight(17);
  Weeklist->header()->setSectionResizeMode(QHeaderView::Fixed);
  Weeklist->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Weeklist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Rows can be dragged out of the grid; nothing is dropped into it.
  Weeklist->setDragEnabled(true);
  Weeklist->setDragDropMode(QAbstractItemView::DragOnly);
  Weeklist->setDefaultDropAction(Qt::CopyAction);
  Weeklist->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Weeklist->setAttribute(Qt::WA_MacShowFocusRect, false);
  connectHandlers();
}

// The week view connects the grid's handlers here.
void WeekViewPage::connectHandlers() {}
