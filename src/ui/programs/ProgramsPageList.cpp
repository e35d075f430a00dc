// The program list with its row of buttons, and the program editor's controls of the
// layout's second half: the Enabled and Synced boxes and the script tab's notice line.
#include <QCheckBox>
#include <QLabel>

#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/programs/ProgramsPageBuild.h"

using ProgramsPageBuild::takesFocus;
using ui::kLeftBottom;

namespace {

// Builds the program list with the buttons along its foot, and three controls that sit on the
// editor's tabs. createProgramList puts its controls on page_, while createEditorChecksAndNotice
// parents its own to tabPages_[1] and tabPages_[2], so those pages have to exist before it runs.
// Nothing is connected to handlers here. The controls that act on a selected program start
// disabled, which matches a list without a selection.
ui::BevelButton* listButton(QWidget* page, const char* name, const QRect& rect,
                            const QString& caption) {
  auto* button = ui::makeBevelButton(page, QString::fromLatin1(name), rect, caption, kLeftBottom);
  takesFocus(button);
  return button;
}

}  // namespace

void ProgramsPage::createProgramList() {
  // Neighbours in the button row overlap by one pixel, so their borders fall together: this one
  // spans 79 to 115 and Next Sched starts at 114.
  ProgramButtonNext =
      listButton(page_, "ProgramButtonNext", QRect(79, 627, 36, 23), QStringLiteral("Next"));
  ProgramButtonNext1 = listButton(page_, "ProgramButtonNext1", QRect(114, 627, 71, 23),
                                  QStringLiteral("Next Sched"));
  ProgramButtonCurrent =
      listButton(page_, "ProgramButtonCurrent", QRect(44, 627, 36, 23), QStringLiteral("Now"));
  DeleteProgramButton =
      listButton(page_, "DeleteProgramButton", QRect(22, 627, 23, 23), QStringLiteral("-"));
  DeleteProgramButton->setFont(ui::standardFont(true));
  // This comes after listButton has called takesFocus, so it has the last word: a click on this
  // button leaves the keyboard focus where it was.
  DeleteProgramButton->setFocusPolicy(Qt::NoFocus);
  // applyBuildLock turns it on once a row is selected and no build runs.
  DeleteProgramButton->setEnabled(false);

  // Widening the window widens the list (the tab panel keeps its width) and uncovers the
  // Length and Times columns; the fourth column is never seen.
  ProgramListBox = ui::place(new ui::Listbox(page_), QStringLiteral("ProgramListBox"),
                             QRect(0, 47, 185, 581), ui::kAllSides);
  ProgramListBox->setColumnCount(4);
  ProgramListBox->setHeadings(QStringLiteral("Program Name\tLength\tTimes\t"));
  // Times is 4000 wide so that it fills whatever room a wide window gives; with the horizontal
  // scroll bar off, the rest is simply clipped.
  ProgramListBox->setColumnWidths(QStringLiteral("175,75,4000,0"));
  ProgramListBox->setHasHeading(true);
  // The cell painting assumes the same 17 pixels (kCellHeight); change both together.
  ProgramListBox->setRowHeight(17);
  // Several rows may be selected for deleting or dragging, but the editor loads a program only
  // when exactly one is.
  ProgramListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ProgramListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ProgramListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ProgramListBox->setAttribute(Qt::WA_MacShowFocusRect, false);
  // Rows move by dragging within the list only, with no drop indicator drawn.
  ProgramListBox->setDragEnabled(true);
  // Row n must stay program n of Module1::FormatSet, so a drop has to move both, as
  // ProgramListBox_DragReorderRows does.
  ProgramListBox->setDragDropMode(QAbstractItemView::InternalMove);
  ProgramListBox->setDefaultDropAction(Qt::MoveAction);
  ProgramListBox->setDropIndicatorShown(false);

  ProgramCountLabel = ui::place(new QLabel(page_), QStringLiteral("ProgramCountLabel"),
                                QRect(197, 627, 84, 20), kLeftBottom);
  ProgramCountLabel->setText(QStringLiteral("ProgramCount"));
  // The label stays hidden, yet ProgramListBox_Change still writes its text.
  ProgramCountLabel->hide();
}

void ProgramsPage::createEditorChecksAndNotice() {
  QWidget* first = tabPages_[1];
  ProgramEnabledBox = ui::place(new QCheckBox(first), QStringLiteral("ProgramEnabledBox"),
                                QRect(355, 100, 70, 20), ui::kLeftTop);
  ProgramEnabledBox->setText(QStringLiteral("Enabled"));
  ProgramEnabledBox->setEnabled(false);
  GlobalRotatedCheckbox = ui::place(new QCheckBox(first), QStringLiteral("GlobalRotatedCheckbox"),
                                    QRect(557, 529, 68, 20), kLeftBottom);
  GlobalRotatedCheckbox->setText(QStringLiteral("Synced"));
  GlobalRotatedCheckbox->setEnabled(false);
  ui::setPlainToolTip(GlobalRotatedCheckbox,
                      QStringLiteral("When incremented at schedule time, this syncs the increment "
                                     "with other programs with the same playlist root name that "
                                     "have this option on."));

  // The notice is anchored left, right and bottom, so it stretches with the window's width.
  NotfiyLabel = ui::place(new QLabel(tabPages_[2]), QStringLiteral("NotfiyLabel"),
                          QRect(260, 391, 771, 17), ui::kLeftRightBottom);
  NotfiyLabel->setFont(ui::systemFont(11, true));
  // The palette is copied, changed in one role and set back, so the label's other colours stay as
  // they were.
  QPalette red = NotfiyLabel->palette();
  red.setColor(QPalette::WindowText, QColor(0xFB, 0x34, 0x2A));
  NotfiyLabel->setPalette(red);
}
