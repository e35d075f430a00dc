/*
 * Offers a calendar for one date and hands the answer to a registered target instead of returning
 * it to the opener. OpenBeside closes the earlier chooser, records the new one in CalTimeChooser
 * and gives its content the date kind and the ProgTrafTask value before showing it. A picked day
 * or "None" then looks up the target under that value, and every answer ends in closeChooser.
 * Closing deletes the window, after which CalTimeChooser reads as null.
 */
#include "ui/dialogs/DateTimeWindow.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "clock/Housekeeping.h"
#include "log/Logging.h"

namespace CalModule {

QPointer<DateTimeWindow> CalTimeChooser;

}  // namespace CalModule

namespace {

// The chooser offers the years from four before to four after the current one.
constexpr int kYearsAround = 4;
// The chooser's top lies this far above the date button's top.
constexpr int kChooserAbove = 90;

// The table holds plain pointers and deletes none of them.
QHash<int, DateChooserTarget*>& targets() {
  static QHash<int, DateChooserTarget*> table;
  return table;
}

}  // namespace

Date_Time_Container::Date_Time_Container(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Date_Time_Container1"));
  Calendar_Container1 = new QWidget(this);
  Calendar_Container1->setObjectName(QStringLiteral("Calendar_Container1"));
  Calendar1 = new QCalendarWidget(Calendar_Container1);
  Calendar1->setObjectName(QStringLiteral("Calendar1"));
  // Weeks begin on Sunday, as everywhere in the scheduler.
  Calendar1->setFirstDayOfWeek(Qt::Sunday);
  Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  auto* calendarLayout = new QVBoxLayout(Calendar_Container1);
  calendarLayout->setContentsMargins(0, 0, 0, 0);
  calendarLayout->addWidget(Calendar1);

  NoneButton = new QPushButton(QStringLiteral("None"), this);
  NoneButton->setObjectName(QStringLiteral("NoneButton"));
  NoneButton->setAutoDefault(false);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(NoneButton);
  buttons->addStretch(1);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(Calendar_Container1);
  layout->addLayout(buttons);

  // A click on a day picks it; so does Return (or a double click) on the selected day.
  connect(Calendar1, &QCalendarWidget::clicked, this,
          &Date_Time_Container::Calendar_Container1_SelectedDate);
  connect(Calendar1, &QCalendarWidget::activated, this,
          &Date_Time_Container::Calendar_Container1_SelectedDate);
  connect(NoneButton, &QPushButton::clicked, this, &Date_Time_Container::NoneButton_Action);
  connect(CancelButton, &QPushButton::clicked, this, &Date_Time_Container::CancelButton_Action);
}

// Registering a second target under the same value replaces the first. Removal goes by the value
// alone, whichever target is stored there.
void Date_Time_Container::registerTarget(int progTrafTask, DateChooserTarget* target) {
  if (target)
    targets().insert(progTrafTask, target);
  else
    targets().remove(progTrafTask);
}

DateChooserTarget* Date_Time_Container::target(int progTrafTask) {
  return targets().value(progTrafTask, nullptr);
}

void Date_Time_Container::Calendar_Container1_SelectedDate(const QDate& day) {
  // Deletion on closing is deferred to the event loop, so signals can still arrive after the first
  // answer; the flag drops them. It is set before the target is called, so an answer arriving
  // during that call is dropped too.
  if (answered_ || !day.isValid()) return;
  answered_ = true;
  // A value without a target writes nothing; the chooser closes all the same.
  if (DateChooserTarget* to = target(ProgTrafTask)) to->DateChosen(isStart, day);
  closeChooser();
}

void Date_Time_Container::NoneButton_Action() {
  if (answered_) return;
  answered_ = true;
  if (DateChooserTarget* to = target(ProgTrafTask)) to->DateRemoved(isStart);
  Module1::RequestWeekRefresh();
  closeChooser();
}

void Date_Time_Container::CancelButton_Action() {
  if (answered_) return;
  answered_ = true;
  closeChooser();
}

void Date_Time_Container::closeChooser() {
  // In a chooser opened by OpenBeside both lines normally meet the same window, which is still
  // alive for the second close() because its deletion is deferred. A container without a window
  // around it is its own window() and is left open.
  if (CalModule::CalTimeChooser) CalModule::CalTimeChooser->close();
  if (QWidget* own = window(); own != this) own->close();
}

const QString& DateTimeWindow::Title() {
  static const QString title = QStringLiteral("Choose Date");
  return title;
}

DateTimeWindow::DateTimeWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("DateTimeWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Title());
  Date_Time_Container1 = new Date_Time_Container(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Date_Time_Container1);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void DateTimeWindow::SetCustomCalendarStartDate(const QDate& shown, int firstYear, int lastYear) {
  QCalendarWidget* calendar = Date_Time_Container1->Calendar1;
  // The calendar keeps its selection within this range, so `shown` must lie in the given years.
  // Setting the selection from code emits neither clicked nor activated, so it does not count as
  // an answer.
  calendar->setDateRange(QDate(firstYear, 1, 1), QDate(lastYear, 12, 31));
  calendar->setSelectedDate(shown);
  calendar->setCurrentPage(shown.year(), shown.month());
}

void DateTimeWindow::CloseFrontmost() {
  // There is no active window while another application is in front; nothing closes then.
  QWidget* front = QApplication::activeWindow();
  if (!front) return;
  // The chooser floats over its main window, so it is in front whenever it or that window
  // is active; another window of ours (a dialog, another chooser) is in front of it.
  if (DateTimeWindow* chooser = CalModule::CalTimeChooser.data(); chooser && chooser->isVisible()) {
    QWidget* owner = chooser->parentWidget() ? chooser->parentWidget()->window() : nullptr;
    if (front == chooser || (owner && front == owner)) {
      chooser->close();
      return;
    }
  }
  if (front->windowTitle() == Title()) front->close();
}

DateTimeWindow* DateTimeWindow::OpenBeside(QWidget* owner, const QWidget* button,
                                           const QDate& shown, bool isStart, int progTrafTask) {
  const QDate today = Logging::Now().date();
  const QDate day = shown.isValid() ? shown : today;
  // With a current year of 2030 and a shown year of 2024, the range runs from min(2026, 2024) =
  // 2024 to max(2034, 2024) = 2034.
  const int firstYear = std::min(today.year() - kYearsAround, day.year());
  const int lastYear = std::max(today.year() + kYearsAround, day.year());

  if (CalModule::CalTimeChooser) CalModule::CalTimeChooser->close();
  auto* chooser = new DateTimeWindow(owner);
  CalModule::CalTimeChooser = chooser;
  chooser->SetCustomCalendarStartDate(day, firstYear, lastYear);
  // Both settings must be in place before the chooser can be answered; the defaults would send the
  // answer to the start date of target 0.
  chooser->Date_Time_Container1->isStart = isStart;
  chooser->Date_Time_Container1->ProgTrafTask = progTrafTask;
  chooser->adjustSize();
  // The point is in the button's own coordinates: a button 120 wide at screen position (500, 400)
  // puts the chooser's top left corner at (620, 310). adjustSize() comes first so that size()
  // below is the laid-out size. `button` must not be null.
  const QPoint at = button->mapToGlobal(QPoint(button->width(), -kChooserAbove));
  chooser->setGeometry(QRect(at, chooser->size()));
  chooser->show();
  chooser->raise();
  chooser->activateWindow();
  return chooser;
}
