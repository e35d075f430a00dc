// The program's start and stop dates and the date chooser.
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <optional>

#include "clock/Housekeeping.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "traffic/TrafficModule.h"
#include "ui/dialogs/DateTimeWindow.h"
#include "ui/programs/ProgramsPage.h"

using platform::LocalSeconds;

namespace {

constexpr double kHalfHour = 1800.0;
const char* const kTargetName = "ProgramDatesTarget";

// The program editor as the chooser's target 0: the day reaches the page as its local
// midnight.
class ProgramDatesTarget : public QObject, public DateChooserTarget {
 public:
  explicit ProgramDatesTarget(ProgramsPage* page) : QObject(page), page_(page) {
    setObjectName(QLatin1String(kTargetName));
  }
  ~ProgramDatesTarget() override {
    if (Date_Time_Container::target(0) == this) Date_Time_Container::registerTarget(0, nullptr);
  }
  void DateChosen(bool isStart, const QDate& day) override {
    page_->ProgramDateChosen(isStart, LocalSeconds::from(day));
  }
  void DateRemoved(bool isStart) override { page_->ProgramDateRemoved(isStart); }

 private:
  ProgramsPage* page_;
};

// The one program the date controls act on, or nullptr unless exactly one is selected.
FormatSegment* singleProgram(const ProgramsPage& page) {
  return page.ProgramListBox->selectedCount() == 1 ? page.selectedProgram() : nullptr;
}

std::optional<double>& dateOf(FormatSegment& program, bool isStart) {
  return isStart ? program.StartDate : program.StopDate;
}

void openDateChooser(ProgramsPage& page, bool isStart) {
  ui::BevelButton* button = isStart ? page.ProgramStartTimeButton : page.ProgramStopTimeButton;
  const FormatSegment* program = singleProgram(page);
  if (!program) return;
  // The date the caption was written from; none shows today.
  const std::optional<double>& stored = isStart ? program->StartDate : program->StopDate;
  const QDate shown = stored ? LocalSeconds::date(*stored) : QDate();
  if (auto* target = page.findChild<ProgramDatesTarget*>(QLatin1String(kTargetName)))
    Date_Time_Container::registerTarget(0, target);
  QWidget* window = page.host().hostWindow();
  DateTimeWindow::OpenBeside(window ? window : button->window(), button, shown, isStart, 0);
}

void datePopupChange(ProgramsPage& page, bool isStart) {
  if (page.host().dayClick()) return;
  const ui::PopupMenu* menu = isStart ? page.StartDatePopup : page.StopDatePopup;
  if (FormatSegment* program = singleProgram(page)) {
    std::optional<double>& date = dateOf(*program, isStart);
    if (date && menu->listIndex() >= 0)
      date = LocalSeconds::midnight(*date) + menu->listIndex() * kHalfHour;
  }
  // Only the flight evaluation of the next refresh is narrowed, before it is asked for.
  if (isStart) TrafficModule::RefreshAllFlights = false;
  Module1::RequestWeekRefresh();
}

}  // namespace

void ProgramsPage::connectDateHandlers() {
  // The half-hour menus get their rows when they are made; none is chosen.
  for (ui::PopupMenu* menu : {StartDatePopup, StopDatePopup}) {
    const QSignalBlocker blocker(menu);
    menu->addItems(Module1::HourArray);
    menu->setListIndex(-1);
  }
  Date_Time_Container::registerTarget(0, new ProgramDatesTarget(this));

  connect(ProgramStartTimeButton, &QAbstractButton::clicked, this,
          &ProgramsPage::ProgramStartTimeButton_Action);
  connect(ProgramStopTimeButton, &QAbstractButton::clicked, this,
          &ProgramsPage::ProgramStopTimeButton_Action);
  connect(StartDatePopup, &QComboBox::activated, this, &ProgramsPage::StartDatePopup_Change);
  connect(StopDatePopup, &QComboBox::activated, this, &ProgramsPage::StopDatePopup_Change);
  connect(TabPanel1, &QTabWidget::currentChanged, this, &ProgramsPage::TabPanel1_Change);

  connectColourHandlers();
  connectScriptHandlers();
}

void ProgramsPage::ProgramStartTimeButton_Action() { openDateChooser(*this, true); }

void ProgramsPage::ProgramStopTimeButton_Action() { openDateChooser(*this, false); }

void ProgramsPage::StartDatePopup_Change() { datePopupChange(*this, true); }

void ProgramsPage::StopDatePopup_Change() { datePopupChange(*this, false); }

void ProgramsPage::ProgramDateChosen(bool isStart, double dayMidnight) {
  FormatSegment* program = singleProgram(*this);
  if (!program) return;
  ui::BevelButton* button = isStart ? ProgramStartTimeButton : ProgramStopTimeButton;
  ui::PopupMenu* menu = isStart ? StartDatePopup : StopDatePopup;
  button->setText(ProgramsPage::DateCaption(dayMidnight));
  // A date without a time yet starts at 00:00 or stops at 23:30; a shown row is kept.
  if (menu->listIndex() < 0) {
    const QSignalBlocker blocker(menu);
    menu->setListIndex(isStart ? 0 : 47);
  }
  menu->setEnabled(true);
  dateOf(*program, isStart) = dayMidnight + std::max(0, menu->listIndex()) * kHalfHour;
  Module1::RequestWeekRefresh();
}

void ProgramsPage::ProgramDateRemoved(bool isStart) {
  FormatSegment* program = singleProgram(*this);
  if (!program) return;
  ui::BevelButton* button = isStart ? ProgramStartTimeButton : ProgramStopTimeButton;
  ui::PopupMenu* menu = isStart ? StartDatePopup : StopDatePopup;
  button->setText(isStart ? QStringLiteral("Always") : QStringLiteral("Never"));
  // The date goes first, so nothing can re-time it from the menu.
  dateOf(*program, isStart).reset();
  {
    const QSignalBlocker blocker(menu);
    menu->setListIndex(-1);
  }
  menu->setEnabled(false);
}

void ProgramsPage::TabPanel1_Change() { DateTimeWindow::CloseFrontmost(); }
