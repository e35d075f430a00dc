// Start times: the time list of the selected program, its paint, the start-time pop-up,
// and adding, deleting and dragging start times. The day controls are in
// ProgramsPageDayControls.cpp.
#include <QCheckBox>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <optional>

#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/StartTimeList.h"
#include "ui/controls/Controls.h"
#include "ui/programs/ProgramListView.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/resources/Pictures.h"

namespace {

// The "Start Time" cell of a field: the slot's text, else the field as it is stored, so a
// value the pop-up cannot show is still seen and never rewritten.
QString slotCellText(QStringView field) {
  const std::optional<int> slot = StartTimeList::SlotOf(field);
  if (slot && *slot < Module1::HourArray.size()) return Module1::HourArray[*slot];
  return field.toString();
}

// The start time's row paint: a stripe on even rows and a separator at each column's
// right edge under the list's own highlight and text, and the caution sign on the
// "Start Time" cell of a start time that meets another program.
class TimeListDelegate : public ui::ListboxDelegate {
 public:
  using ui::ListboxDelegate::ListboxDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool dark = ui::isDarkAppearance();
    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->translate(option.rect.topLeft());
    if (index.row() % 2 == 0)
      painter->fillRect(QRect(0, 0, 180, 18), dark ? QColor(34, 34, 34) : QColor(243, 246, 250));
    const int x = list_->columnWidth(index.column()) - 1;
    painter->setPen(dark ? QColor(102, 102, 102) : QColor(207, 207, 207));
    painter->drawLine(x, -1, x, 18);
    painter->restore();

    ui::ListboxDelegate::paint(painter, option, index);

    if (index.column() == 1 && index.row() < list_->listCount() &&
        !list_->rowTag(index.row()).toString().isEmpty()) {
      painter->drawPixmap(option.rect.left() + list_->columnWidth(0) - 23, option.rect.top(),
                          Pictures::cautionicon1());
    }
  }
};

// The character of a key event (Backspace 8, forward delete 127), as the key handler
// takes it.
QChar keyCharacter(const QKeyEvent* event) {
  if (!event->text().isEmpty()) return event->text().at(0);
  switch (event->key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Delete: return QChar(127);
    default: return {};
  }
}

// Moves a row to `to` and keeps it the one selected row. The selection model is quiet
// while it does, so the time list's change handler does not run for a row that is
// still the same start time.
void moveRow(ui::Listbox* list, int from, int to) {
  QSignalBlocker quiet(list->selectionModel());
  QStandardItemModel* model = list->items();
  model->insertRow(to, model->takeRow(from));
  list->selectionModel()->setCurrentIndex(
      model->index(to, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list->viewport()->update();
}

// The time list's keys and drops. A drop is taken here, so the list and the program's
// lists move together or not at all; the drag then ends with no action, which the view
// does not follow with a removal of its own. (An internal move offers no copy: a copy
// would be turned back into a move, and the view would remove the moved row.)
class TimeListEvents : public QObject {
 public:
  explicit TimeListEvents(ProgramsPage* page) : QObject(page->TimeListbox), page_(page) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The page goes before its controls when the window is destroyed.
    if (!page_) return false;
    ui::Listbox* list = page_->TimeListbox;
    if (watched == list && event->type() == QEvent::KeyPress) {
      page_->TimeListbox_KeyDown(keyCharacter(static_cast<QKeyEvent*>(event)));
      return false;
    }
    if (watched != list->viewport()) return false;
    const bool entering = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove;
    if (!entering && event->type() != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    // Only the list's rows move; a drop from another control is refused.
    const bool ownRows =
        (!drop->source() || drop->source() == list) &&
        drop->mimeData()->hasFormat(QStringLiteral("application/x-qstandarditemmodeldatalist"));
    if (entering) {
      // The view follows its own drags (indicator, scrolling); a drag whose source the
      // platform does not tell is taken here, so its drop arrives too.
      if (!ownRows || drop->source()) return false;
      drop->acceptProposedAction();
      return true;
    }
    if (!ownRows) {
      drop->ignore();
      return true;
    }
    const int row = list->listIndex();
    const int target = StartTimeList::DropTarget(
        ProgramListEvents::DropRow(*list, drop->position().toPoint()), row);
    if (page_->TimeListbox_DragReorderRows(target)) {
      drop->ignore();
    } else {
      moveRow(list, row, target);
      drop->setDropAction(Qt::IgnoreAction);
      drop->accept();
    }
    list->viewport()->update();
    return true;
  }

 private:
  QPointer<ProgramsPage> page_;
};

// The selected program's two lists.
StartTimeList::Lists listsOf(const FormatSegment& program) {
  return {program.starttime, program.daysoftheweek};
}

void storeLists(FormatSegment& program, const StartTimeList::Lists& lists) {
  program.starttime = lists.starttime;
  program.daysoftheweek = lists.daysoftheweek;
}

}  // namespace

void ProgramsPage::connectTimeHandlers() {
  StartTimePopup_Open();
  TimeListbox->setItemDelegate(new TimeListDelegate(TimeListbox));
  // The rows keep the program's order: no heading sorts or shows a sort mark.
  TimeListbox->setSortingEnabled(false);
  auto* events = new TimeListEvents(this);
  TimeListbox->installEventFilter(events);
  TimeListbox->viewport()->installEventFilter(events);

  connect(TimeListbox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { TimeListbox_Change(); });
  connect(StartTimePopup, &QComboBox::activated, this, [this] { StartTimePopup_Change(); });
  connect(NewTimeButton, &QAbstractButton::clicked, this, [this] { NewTimeButton_Action(); });
  connect(DeleteTimeButton, &QAbstractButton::clicked, this, [this] { DeleteTimeButton_Action(); });

  connect(SundayCheckbox, &QAbstractButton::clicked, this, [this] { SundayCheckbox_Action(); });
  connect(MondayCheckbox, &QAbstractButton::clicked, this, [this] { MondayCheckbox_Action(); });
  connect(TuesdayCheckbox, &QAbstractButton::clicked, this, [this] { TuesdayCheckbox_Action(); });
  connect(WednesdayCheckbox, &QAbstractButton::clicked, this,
          [this] { WednesdayCheckbox_Action(); });
  connect(ThursdayCheckbox, &QAbstractButton::clicked, this, [this] { ThursdayCheckbox_Action(); });
  connect(FridayCheckbox, &QAbstractButton::clicked, this, [this] { FridayCheckbox_Action(); });
  connect(SaturdayCheckbox, &QAbstractButton::clicked, this, [this] { SaturdayCheckbox_Action(); });
  for (int i = 1; i <= 5; ++i) {
    connect(WkCheckbox[static_cast<size_t>(i)], &QAbstractButton::clicked, this,
            [this, i] { WkCheckbox_Action(i); });
  }
  connect(Even, &QAbstractButton::clicked, this, [this] { Even_Action(); });
  connect(Odd, &QAbstractButton::clicked, this, [this] { Odd_Action(); });
  connect(WeekdaysButton, &QAbstractButton::clicked, this, [this] { WeekdaysButton_Action(); });
  connect(WeekendsButton, &QAbstractButton::clicked, this, [this] { WeekendsButton_Action(); });
  connect(NoDaysButton, &QAbstractButton::clicked, this, [this] { NoDaysButton_Action(); });

  connect(NewProgramButton, &QAbstractButton::clicked, this, [this] { NewProgramButton_Action(); });
}

void ProgramsPage::appendTimeRows(const FormatSegment& program) {
  const int count = StartTimeList::Count(program.starttime);
  const QStringList starts = program.starttime.split(u'/');
  const QStringList masks = program.daysoftheweek.split(u'/');
  {
    QSignalBlocker quiet(TimeListbox->selectionModel());
    for (int k = 0; k < count; ++k) TimeListbox->addRow({masks.value(k), slotCellText(starts[k])});
  }
  TimeListbox->scrollToTop();
}

bool ProgramsPage::TimeListbox_KeyDown(QChar key) {
  if (key == QChar(8)) DeleteTimeAction();
  return false;
}

void ProgramsPage::StartTimePopup_Open() {
  QSignalBlocker quiet(StartTimePopup);
  StartTimePopup->addRows(Module1::HourArray);
  StartTimePopup->setListIndex(-1);
}

void ProgramsPage::StartTimePopup_Change() {
  if (host().dayClick()) return;
  if (ProgramListBox->selectedCount() != 1) return;
  FormatSegment* program = selectedProgram();
  if (!program) return;
  const int row = TimeListbox->listIndex();
  const auto lists = StartTimeList::SetSlot(listsOf(*program), row, StartTimePopup->listIndex());
  if (!lists) return;
  program->starttime = lists->starttime;
  TimeListbox->setCell(row, 1, StartTimePopup->currentText());
  UpdateProgramListWithTimes();
}

void ProgramsPage::NewTimeButton_Action() {
  if (ProgramListBox->selectedCount() != 1) return;
  FormatSegment* program = selectedProgram();
  if (!program) return;
  const int row = StartTimeList::Count(program->starttime);
  const auto lists = StartTimeList::Append(listsOf(*program), program->Lengthmins);
  if (!lists) {
    Logging::LogIt(QStringLiteral("No start time added to \"%1\": it has the most start times a "
                                  "program keeps (%2)")
                       .arg(program->name)
                       .arg(StartTimeList::Count(program->starttime)));
    return;
  }
  storeLists(*program, *lists);

  // The new start time is entry `row` of both lists; a mask list that was longer than the
  // start list keeps its extra entries after it.
  const QString mask = lists->daysoftheweek.section(u'/', row, row);
  const QString slot = lists->starttime.section(u'/', row, row);
  {
    QSignalBlocker quiet(TimeListbox->selectionModel());
    TimeListbox->addRow({mask, slotCellText(slot)});
  }
  // Selecting the new row loads it into the day controls and the pop-up.
  TimeListbox->setListIndex(TimeListbox->listCount() - 1);
  UpdateProgramListWithTimes();
}

void ProgramsPage::DeleteTimeButton_Action() { DeleteTimeAction(); }

void ProgramsPage::DeleteTimeAction() {
  const int row = TimeListbox->listIndex();
  if (row < 0) return;
  if (ProgramListBox->selectedCount() != 1) return;
  FormatSegment* program = selectedProgram();
  if (!program) return;
  const auto lists = StartTimeList::Delete(listsOf(*program), row);
  if (!lists) return;
  storeLists(*program, *lists);
  {
    QSignalBlocker quiet(TimeListbox->selectionModel());
    TimeListbox->removeRow(row);
  }
  UpdateProgramListWithTimes();

  // The controls show the row selected now, never the deleted start time.
  selectTimeRowAfterChange(StartTimeList::RowAfterDelete(row, TimeListbox->listCount()));
}

void ProgramsPage::selectTimeRowAfterChange(int row) {
  const int before = timeListChanges_;
  TimeListbox->setListIndex(row);
  if (timeListChanges_ == before) TimeListbox_Change();
}

bool ProgramsPage::TimeListbox_DragReorderRows(int target) {
  if (TimeListbox->listCount() == 0) return true;
  if (ProgramListBox->selectedCount() != 1) return true;
  FormatSegment* program = selectedProgram();
  if (!program) return true;
  const int row = TimeListbox->listIndex();
  // A short mask list, or a row or target outside the lists, moves nothing.
  const auto lists = StartTimeList::Move(listsOf(*program), row, target);
  if (!lists || row >= TimeListbox->listCount() || target >= TimeListbox->listCount()) return true;
  storeLists(*program, *lists);
  UpdateProgramListWithTimes();
  return false;
}
