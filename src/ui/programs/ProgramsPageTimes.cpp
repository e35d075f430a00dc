// The program editor's tab panel and the right-hand column of its first tab: the start
// times, the day mask of the selected start time and the two build options.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include "store/LocalizedStrings.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/programs/ProgramsPageBuild.h"
#include "ui/resources/Pictures.h"

using ProgramsPageBuild::editorBevel;
using ProgramsPageBuild::takesFocus;
using ui::kLeftBottom;
using ui::kLeftOnly;

// Has to run before the other builders here: they take their parent widget from tabPages_[1],
// which the loop below fills. Slot 0 of tabPages_ is left alone, because pages are numbered from 1
// while the tab widget counts from 0.
void ProgramsPage::createTabPanel() {
  TabPanel1 = ui::place(new QTabWidget(page_), QStringLiteral("TabPanel1"),
                        QRect(184, 30, 860, 598), ui::kTopRightBottom);
  // The panel's 13-point font is its tab captions'; the controls on its tabs keep the
  // window's 11 points.
  TabPanel1->tabBar()->setFont(ui::systemFont(13));
  // A doubled ampersand is drawn as one; a single ampersand would instead mark the next character
  // as a keyboard shortcut.
  const QStringList captions = {QStringLiteral("Program Properties && Times"),
                                QStringLiteral("Script"), QStringLiteral("Pre/Post Schedule"),
                                QStringLiteral("Notes")};
  // Tab 2, for example, takes captions[1], "Script", is named TabPanel1Tab2 and lands in
  // tabPages_[2].
  for (int tab = 1; tab <= 4; ++tab) {
    tabPages_[static_cast<size_t>(tab)] =
        ui::addTabPage(TabPanel1, captions[tab - 1], QStringLiteral("TabPanel1Tab%1").arg(tab));
  }
  // Index 0 is the page held in tabPages_[1]; ShowStartTime passes the same 0 to bring the start
  // times to the front.
  TabPanel1->setCurrentIndex(0);
}

// Builds Monday to Thursday and their heading; createStartTimes adds Friday, Saturday and Sunday.
// The boxes stand 27 points apart, Monday at 125 down to Thursday at 206, so Friday continues at
// 233. Qt's default Tab-key order follows creation, so swapping these blocks also changes the
// keyboard order unless it is set explicitly. The boxes start disabled because they describe a
// selected start time and there is none yet.
void ProgramsPage::createWeekdayBoxes() {
  QWidget* tab = tabPages_[1];
  ThursdayCheckbox =
      ui::startDisabled(ui::makeCheckBox(tab, "ThursdayCheckbox", QRect(860, 206, 109, 20),
                                         LocalizedStrings::dkWeekdayThursday(), kLeftOnly));
  WednesdayCheckbox =
      ui::startDisabled(ui::makeCheckBox(tab, "WednesdayCheckbox", QRect(860, 179, 109, 20),
                                         LocalizedStrings::dkWeekdayWednesday(), kLeftOnly));
  TuesdayCheckbox =
      ui::startDisabled(ui::makeCheckBox(tab, "TuesdayCheckbox", QRect(860, 152, 78, 20),
                                         LocalizedStrings::dkWeekdayTuesday(), kLeftOnly));
  MondayCheckbox =
      ui::startDisabled(ui::makeCheckBox(tab, "MondayCheckbox", QRect(860, 125, 78, 20),
                                         LocalizedStrings::dkWeekdayMonday(), kLeftOnly));
  DaysLabel = ui::startDisabled(ui::withFont(
      ui::makeLabel(tab, "DaysLabel", QRect(850, 98, 110, 20), QStringLiteral("Days of the week:"),
                    Qt::AlignLeft | Qt::AlignVCenter, kLeftOnly),
      ui::systemFont(11, true)));
}

// Builds the start-time popup, the list with its three buttons, and the remaining day boxes and
// headings. The list's column order is shared with the week view code: ShowTimeDayConflicts and
// ShowStartTime read column 0 as the day mask and column 1 as the time, so moving a column here
// means changing both.
void ProgramsPage::createStartTimes() {
  QWidget* tab = tabPages_[1];
  StartTimePopup = ui::place(new ui::PopupMenu(tab), QStringLiteral("StartTimePopup"),
                             QRect(915, 71, 90, 20), kLeftOnly);
  StartTimePopup->setEnabled(false);
  StartTimeLabel = ui::place(new QLabel(tab), QStringLiteral("StartTimeLabel"),
                             QRect(850, 72, 64, 20), kLeftOnly);
  StartTimeLabel->setText(QStringLiteral("Start Time:"));
  StartTimeLabel->setEnabled(false);
  FridayCheckbox =
      ui::startDisabled(ui::makeCheckBox(tab, "FridayCheckbox", QRect(860, 233, 109, 20),
                                         LocalizedStrings::dkWeekdayFriday(), kLeftOnly));

  TimeListbox = ui::place(new ui::Listbox(tab), QStringLiteral("TimeListbox"),
                          QRect(658, 67, 158, 501), ui::kLeftTopBottom);
  TimeListbox->setColumnCount(3);
  // The closing tab character leaves the third column's heading empty.
  TimeListbox->setHeadings(QStringLiteral("Days\tStart Time\t"));
  // The two visible columns fill the list exactly, 79 + 79 = 158, the width of its rectangle. The
  // third has no width, so its cells can hold a value without showing it.
  TimeListbox->setColumnWidths(QStringLiteral("79,79,0"));
  TimeListbox->setHasHeading(true);
  TimeListbox->setRowHeight(17);
  // One row at most can be selected, which lets showConflictsforSelectedTime take listIndex() as
  // the whole selection.
  TimeListbox->setSelectionMode(QAbstractItemView::SingleSelection);
  TimeListbox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  TimeListbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TimeListbox->setAttribute(Qt::WA_MacShowFocusRect, false);
  // Fixed sections keep the user from dragging a column edge, which would break the exact fit and
  // could uncover the third column.
  TimeListbox->header()->setSectionResizeMode(QHeaderView::Fixed);
  // A start time moves to a new place by dragging its row within the list.
  TimeListbox->setDragEnabled(true);
  // InternalMove accepts only rows dragged from this same list, and the move action below makes a
  // drop shift the row instead of copying it.
  TimeListbox->setDragDropMode(QAbstractItemView::InternalMove);
  TimeListbox->setDefaultDropAction(Qt::MoveAction);
  TimeListbox->setEnabled(false);

  // The three buttons form one strip under the list: 658, 680 and 702 are the left edges, and 702
  // + 114 = 816 matches the list's right edge, 658 + 158. Neighbours overlap by one point, as do
  // the strip and the list (67 + 501 = 568 against 567), so touching borders look like a single
  // line.
  ScheduleButton = editorBevel(tab, QStringLiteral("ScheduleButton"), QRect(702, 567, 114, 23),
                               QStringLiteral("Manually Build"), kLeftBottom);
  DeleteTimeButton = editorBevel(tab, QStringLiteral("DeleteTimeButton"), QRect(680, 567, 23, 23),
                                 QStringLiteral("-"), kLeftBottom);
  DeleteTimeButton->setFont(ui::standardFont(true));
  NewTimeButton = editorBevel(tab, QStringLiteral("NewTimeButton"), QRect(658, 567, 23, 23),
                              QStringLiteral("+"), kLeftBottom);
  NewTimeButton->setFont(ui::standardFont(true));

  DaysLabel1 =
      ui::startDisabled(ui::withFont(ui::makeLabel(tab, "DaysLabel1", QRect(850, 273, 168, 20),
                                                   QStringLiteral("Limit to DOTW of month:"),
                                                   Qt::AlignLeft | Qt::AlignVCenter, kLeftOnly),
                                     ui::systemFont(11, true)));
  DaysLabel1->setWordWrap(true);
  // Replaces the vertical centring given at creation, so that wrapped text starts at the top of
  // the label.
  DaysLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The weekend boxes form a second column 90 points to the right of the others, level with Monday
  // and Tuesday.
  SaturdayCheckbox =
      ui::startDisabled(ui::makeCheckBox(tab, "SaturdayCheckbox", QRect(950, 125, 78, 20),
                                         LocalizedStrings::dkWeekdaySaturday(), kLeftOnly));
  SundayCheckbox =
      ui::startDisabled(ui::makeCheckBox(tab, "SundayCheckbox", QRect(950, 152, 78, 20),
                                         LocalizedStrings::dkWeekdaySunday(), kLeftOnly));
  DaysLabel11 =
      ui::startDisabled(ui::withFont(ui::makeLabel(tab, "DaysLabel11", QRect(850, 424, 155, 20),
                                                   QStringLiteral("Limit to weeks of year:"),
                                                   Qt::AlignLeft | Qt::AlignVCenter, kLeftOnly),
                                     ui::systemFont(11, true)));
  DaysLabel11->setWordWrap(true);
  DaysLabel11->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Builds the toggles for weeks of the month and for even and odd weeks, then the seven conflict
// markers. The markers must all exist before showConflictsforSelectedTime runs, since it hides
// indexes 1 to 7 without testing the pointers.
void ProgramsPage::createWeekButtons() {
  QWidget* tab = tabPages_[1];
  // The empty entry at 0 is a filler, so that week i finds its caption at captions[i].
  const QStringList captions = {QString(),
                                QStringLiteral("1st"),
                                QStringLiteral("2nd"),
                                QStringLiteral("3rd"),
                                QStringLiteral("4th"),
                                QStringLiteral("5th")};
  for (int i = 1; i <= 5; ++i) {
    // The step of 21 is one less than the height of 22, so the buttons share their borders: week 1
    // starts at 300, week 2 at 321 and week 5 at 384. Even and Odd, at 451 and 472, follow the
    // same spacing.
    auto* member = editorBevel(tab, QStringLiteral("WkCheckbox(%1)").arg(i),
                               QRect(860, 300 + (i - 1) * 21, 60, 22), captions[i], ui::kLeftTop,
                               ui::BevelButton::Toggle);
    member->setFont(ui::standardFont());
    WkCheckbox[static_cast<size_t>(i)] = member;
  }
  Even = editorBevel(tab, QStringLiteral("Even"), QRect(860, 451, 60, 22), QStringLiteral("Even"),
                     ui::kLeftTop, ui::BevelButton::Toggle);
  Even->setFont(ui::standardFont());
  Odd = editorBevel(tab, QStringLiteral("Odd"), QRect(860, 472, 60, 22), QStringLiteral("Odd"),
                    ui::kLeftTop, ui::BevelButton::Toggle);
  Odd->setFont(ui::standardFont());

  // Each weekday box has its marker 18 points to its left and 2 lower; the member's index
  // is the weekday's place in the day mask (1 Sunday to 7 Saturday).
  const QPixmap caution =
      ui::pictureOrEmpty(Pictures::cautionicon1(), QSize(16, 16), QStringLiteral("cautionicon1"));
  // Sunday, for example, has index 1: its box is at 950, 152, so its marker goes to 932, 154. A
  // box moved in another builder needs its marker moved here too.
  const std::array<std::pair<int, QPoint>, 7> markers = {{{7, {932, 127}},
                                                          {1, {932, 154}},
                                                          {2, {842, 127}},
                                                          {3, {842, 154}},
                                                          {4, {842, 181}},
                                                          {5, {842, 208}},
                                                          {6, {842, 235}}}};
  for (const auto& [index, at] : markers) {
    auto* marker =
        ui::place(new ui::Canvas(tab), QStringLiteral("WeekdayConflictIcon(%1)").arg(index),
                  QRect(at, QSize(16, 16)), ui::kLeftTop);
    marker->setBackdrop(caution);
    // A marker is only a sign, so it must not become a stop for the Tab key.
    marker->setFocusPolicy(Qt::NoFocus);
    // Markers stay hidden until showConflictsforSelectedTime finds conflicts for the selected
    // start time.
    marker->hide();
    WeekdayConflictIcon[static_cast<size_t>(index)] = marker;
  }
}

// Adds the three day shortcut buttons beneath the weekend boxes, spaced 25 points apart so that
// they stay separate, and the build controls at the foot of the tab. The latter are anchored to
// the bottom, like the strip of buttons under the list.
void ProgramsPage::createWeekdayButtonsAndBuildOptions() {
  QWidget* tab = tabPages_[1];
  WeekdaysButton = editorBevel(tab, QStringLiteral("WeekdaysButton"), QRect(952, 179, 68, 22),
                               QStringLiteral("Weekdays"));
  takesFocus(WeekdaysButton);
  WeekendsButton = editorBevel(tab, QStringLiteral("WeekendsButton"), QRect(952, 204, 68, 22),
                               QStringLiteral("Weekends"));
  takesFocus(WeekendsButton);
  NoDaysButton = editorBevel(tab, QStringLiteral("NoDaysButton"), QRect(952, 229, 68, 22),
                             QStringLiteral("No Days"));
  takesFocus(NoDaysButton);

  ShowLogBuildingButton = ui::place(new QCheckBox(tab), QStringLiteral("ShowLogBuildingButton"),
                                    QRect(662, 594, 158, 20), kLeftBottom);
  ShowLogBuildingButton->setText(QStringLiteral("Show Log when building"));
  ShowLogBuildingButton->setChecked(true);
  SchBLabel = ui::place(new QLabel(tab), QStringLiteral("SchBLabel"), QRect(850, 582, 168, 32),
                        kLeftBottom);
  SchBLabel->setText(QStringLiteral("Normally auto builds 20 mins before program start time"));
  // The text is too long for the label's 168 points, so it wraps, and the height of 32 leaves room
  // for a second line.
  SchBLabel->setWordWrap(true);
  SchBLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}
