#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>

class QCalendarWidget;
class QPushButton;

// One editor's side of the date chooser: what a picked day and "None" do to its record
// and its date button. The editors register one target each under their ProgTrafTask
// (0 the program, 1 the traffic flight, 2 the task).
class DateChooserTarget {
 public:
  virtual ~DateChooserTarget() = default;
  // A day was picked for the start (isStart) or stop date.
  virtual void DateChosen(bool isStart, const QDate& day) = 0;
  // "None" was pressed: the date is removed.
  virtual void DateRemoved(bool isStart) = 0;
};

// The chooser's content: the month calendar, "None" and "Cancel", and the two settings the
// opening date button gives it.
class Date_Time_Container : public QWidget {
  Q_OBJECT

 public:
  explicit Date_Time_Container(QWidget* parent);

  bool isStart = true;   // the start date (true) or the stop date (false)
  int ProgTrafTask = 0;  // 0 program, 1 traffic flight, 2 task

  QWidget* Calendar_Container1 = nullptr;
  QCalendarWidget* Calendar1 = nullptr;
  QPushButton* NoneButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // A day was picked: the target's branch writes it, then the chooser closes.
  void Calendar_Container1_SelectedDate(const QDate& day);
  // "None": the target's branch removes the date, the week refresh is asked for whatever
  // the target, then the chooser closes.
  void NoneButton_Action();
  // "Cancel": the chooser closes and nothing changes.
  void CancelButton_Action();

  // The target of one ProgTrafTask value (nullptr removes it). The caller keeps ownership;
  // a target removes itself before it is destroyed.
  static void registerTarget(int progTrafTask, DateChooserTarget* target);
  static DateChooserTarget* target(int progTrafTask);

 private:
  // Closes the chooser held in CalModule::CalTimeChooser and the one this content is in.
  void closeChooser();
  // One answer per chooser: a double click or Return after a pick finds it answered.
  bool answered_ = false;
};

// The date chooser: a non-modal tool window over the main window, titled "Choose Date",
// showing the calendar only. It is deleted when it closes.
class DateTimeWindow : public QWidget {
  Q_OBJECT

 public:
  static const QString& Title();  // "Choose Date"

  // parent: the window the chooser floats over (nullptr for none).
  explicit DateTimeWindow(QWidget* parent);

  Date_Time_Container* Date_Time_Container1 = nullptr;

  // Shows `shown` in the calendar and offers the days from 1 January of firstYear to
  // 31 December of lastYear.
  void SetCustomCalendarStartDate(const QDate& shown, int firstYear, int lastYear);

  // Closes the chooser when it is the frontmost window (a tab or selection change in the
  // main window): CalModule::CalTimeChooser when it or the main window it floats over is
  // active, and any active window titled "Choose Date". With another of our windows
  // active the chooser stays open.
  static void CloseFrontmost();

  // A date button was pressed: a new chooser floats over `owner` beside `button` (its left
  // edge at the button's right edge, its top 90 above the button's top), showing `shown`
  // (today when it is no date) with the years from four before to four after this year,
  // stretched to take in the shown one. It answers for the start (isStart) or stop date to
  // the target of progTrafTask. One chooser at a time: an earlier one closes first, so no
  // old chooser writes into whatever record is selected when it is answered.
  static DateTimeWindow* OpenBeside(QWidget* owner, const QWidget* button, const QDate& shown,
                                    bool isStart, int progTrafTask);
};

namespace CalModule {

// The chooser opened last; null once it has closed and gone.
extern QPointer<DateTimeWindow> CalTimeChooser;

}  // namespace CalModule
