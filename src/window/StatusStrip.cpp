// The top strip: the status line with the build indicator and Cancel, the disclosure
// triangle, the week navigation, and the build states the builder and its watcher ask for.
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTabWidget>
#include <QTimer>

#include "clock/ClockState.h"
#include "clock/Housekeeping.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "settings/WindowSettings.h"
#include "store/LocalizedStrings.h"
#include "store/Module1.h"
#include "store/WeekDates.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Pages.h"
#include "ui/log/LogPage.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/resources/Pictures.h"
#include "window/ProgramList.h"
#include "window/Toolbar1.h"

namespace {

// Shared by the caption changes and by ShowLogPage, so the item that carries the busy mark is the
// same one that gets pressed.
const int kLogPosition = ui::ToolbarPositionOfPage(int(ui::Page::Log));
// How far right of the button's centre each arrow's picture sits.
constexpr int kForwardArrowShift = 5;
constexpr int kBackwardArrowShift = 3;

// The picture drawn `shift` pixels right of where the button centres it. The button centres
// its icon inside its frame and shrinks one wider than that, so the picture goes onto a
// transparent canvas as wide as the inside of the frame, `shift` pixels right of its middle.
void setShiftedIcon(ui::BevelButton* button, const QPixmap& picture, int shift) {
  // Without a picture the button keeps no icon; the canvas below would have no height to draw on.
  if (picture.isNull()) return;
  QStyleOptionToolButton option;
  option.initFrom(button);
  option.rect = QRect(QPoint(), button->size());
  const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
  const QSize size = picture.deviceIndependentSize().toSize();
  // With a 22-pixel button and a frame of 2, the inside is 18; a picture 8 wide shifted by 5 is
  // drawn at (18 - 8) / 2 + 5 = 10 and ends exactly at 18. A larger shift would cut off its right
  // edge. The maximum keeps the canvas from being narrower than the picture.
  const int inside = std::max(size.width(), button->width() - 2 * frame);
  const qreal ratio = picture.devicePixelRatio();
  // The canvas is allocated in device pixels and then told its ratio, so the drawing below works
  // in logical pixels: at ratio 2 an 18 by 12 canvas holds 36 by 24. The ratio must be set before
  // the painter opens.
  QPixmap shifted(QSize(inside, size.height()) * ratio);
  shifted.setDevicePixelRatio(ratio);
  // A new pixmap's contents are undefined until filled.
  shifted.fill(Qt::transparent);
  QPainter painter(&shifted);
  painter.drawPixmap((inside - size.width()) / 2 + shift, 0, picture);
  painter.end();
  button->setIcon(QIcon(shifted));
  // The icon size must match the whole canvas; a smaller one would scale the picture down and
  // shrink the shift with it.
  button->setIconSize(shifted.deviceIndependentSize().toSize());
}

}  // namespace

// Needs the central widget with its AnchorLayout, and ScheduleCancelButton, which is connected
// here but not made here.
void ProgramList::buildStrip() {
  QWidget* root = centralWidget();
  SchedulingProgressWheel =
      ui::place(new ui::ProgressWheel(root), QStringLiteral("SchedulingProgressWheel"),
                QRect(21, 6, 16, 16), ui::AnchorLeft);
  SchedulingProgressWheel->hide();
  SchedulingStatic =
      ui::place(new QLabel(QStringLiteral("Scheduling\u2026"), root),
                QStringLiteral("SchedulingStatic"), QRect(43, 6, 70, 16), ui::AnchorLeft);
  SchedulingStatic->hide();
  // The line's right end follows the window's width.
  Line1 = ui::place(new ui::Shape(root, ui::Shape::Line), QStringLiteral("Line1"),
                    QRect(0, 26, ui::kWindowDesignWidth, 1), ui::kLeftRight);
  Line1->setBorderColor(QColor(0x7D, 0x7D, 0x7D));
  const ui::Anchors topRight = ui::kTopRight;
  // The three buttons overlap by one pixel, so neighbouring frames share an edge: the back arrow
  // covers 949 to 970, the forward arrow starts at 970 and ends at 991, where this one starts.
  BevelButton5 = ui::place(new ui::BevelButton(root), QStringLiteral("BevelButton5"),
                           QRect(991, 2, 59, 22), topRight);
  BevelButton5->setText(QStringLiteral("Current"));
  WeekForwardButton1 = ui::place(new ui::BevelButton(root), QStringLiteral("WeekForwardButton1"),
                                 QRect(970, 2, 22, 22), topRight);
  // The shift is worked out from the button's size, so this comes after the button is placed.
  setShiftedIcon(WeekForwardButton1, Pictures::rightarrow(), kForwardArrowShift);
  WeekBackwardbutton1 = ui::place(new ui::BevelButton(root), QStringLiteral("WeekBackwardbutton1"),
                                  QRect(949, 2, 22, 22), topRight);
  setShiftedIcon(WeekBackwardbutton1, Pictures::leftarrow(), kBackwardArrowShift);
  // The arrows show their pictures in their own 22-pixel boxes.
  for (ui::BevelButton* button : {WeekForwardButton1, WeekBackwardbutton1}) {
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The cast is unchecked: the root's layout has to be an AnchorLayout.
    static_cast<ui::AnchorLayout*>(root->layout())->setGrowToFit(button, false, true);
  }
  // Clicking through the weeks leaves the keyboard focus where it was.
  for (ui::BevelButton* button : {BevelButton5, WeekForwardButton1, WeekBackwardbutton1})
    button->setFocusPolicy(Qt::NoFocus);
  WeekBeginning = ui::place(new QLabel(LocalizedStrings::dkWeekBeginning(), root),
                            QStringLiteral("WeekBeginning"), QRect(739, 6, 202, 16), topRight);
  WeekBeginning->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  DisclosureCanvas = ui::place(new ui::Canvas(root), QStringLiteral("DisclosureCanvas"),
                               QRect(8, 9, 11, 11), ui::kLeftTop);
  DisclosureCanvas->setBackdrop(Pictures::disclosure());
  DisclosureCanvas->onMouseDown = [this](int, int) { return DisclosureCanvas_MouseDown(); };
  DisclosureCanvas->onMouseUp = [this](int, int) { DisclosureCanvas_MouseUp(); };
  connect(ScheduleCancelButton, &QPushButton::clicked, this,
          &ProgramList::ScheduleCancelButton_Action);
  connect(BevelButton5, &QToolButton::clicked, this, &ProgramList::BevelButton5_Action);
  connect(WeekForwardButton1, &QToolButton::clicked, this, &ProgramList::WeekForwardButton1_Action);
  connect(WeekBackwardbutton1, &QToolButton::clicked, this,
          &ProgramList::WeekBackwardbutton1_Action);
}

// The week strip moves the week shown; the grid follows at the next housekeeping tick, so
// presses before it add up to one rebuild.
void ProgramList::BevelButton5_Action() {
  // Taken from the clock at each press, so it returns to the present week however far the arrows
  // have moved.
  Module1::WeekViewDate = WeekDates::Current(platform::LocalSeconds::from(Logging::Now()));
  Module1::RequestWeekRefresh();
}

// Steps from the stored date, not from the grid on screen, so three quick presses move three weeks
// even though the grid has not followed yet.
void ProgramList::WeekForwardButton1_Action() {
  Module1::WeekViewDate = WeekDates::Forward(Module1::WeekViewDate);
  Module1::RequestWeekRefresh();
}

void ProgramList::WeekBackwardbutton1_Action() {
  Module1::WeekViewDate = WeekDates::Back(Module1::WeekViewDate);
  Module1::RequestWeekRefresh();
}

// Only raises a flag for the build to notice; the strip keeps its building look until ShowIdle.
void ProgramList::ScheduleCancelButton_Action() {
  // One cancel is enough; the build's end shows the button again, enabled.
  ScheduleCancelButton->setEnabled(false);
  SchedulingStatic->setText(QStringLiteral("Canceling\u2026"));
  Module1::CancelScheduling = true;
}

bool ProgramList::DisclosureCanvas_MouseDown() {
  DisclosureCanvas->setBackdrop(Pictures::disclosureblk());
  return true;
}

// Switches between the two status texts by comparing what is shown: the next program's text gives
// way to the last build's, and anything else, a blank label included, gives way to the next
// program's.
void ProgramList::DisclosureCanvas_MouseUp() {
  NextLastScheduleLabel->setText(NextLastScheduleLabel->text() != Module1::NextProgramText
                                     ? Module1::NextProgramText
                                     : Module1::LastScheduledText);
  // The window settings hold the text itself, so they are updated along with the label.
  Preferences::Window().NextLastScheduleLabel = NextLastScheduleLabel->text();
  DisclosureCanvas->setBackdrop(Pictures::disclosure());
}

// ShowIdle undoes only part of this: the title mark stays until ClearBadge, and the blanked label
// stays blank until SetNextLastScheduleLabel or a click on the triangle fills it.
void ProgramList::ShowBuilding() {
  SetToolbarCaption(kLogPosition, QStringLiteral("Log\u2022"));
  programsPage_->ShowScheduleButtonBuilding();
  badge_ = true;
  updateTitle();
  SchedulingProgressWheel->show();
  // Set again each time because a cancelled build leaves "Canceling…" here.
  SchedulingStatic->setText(QStringLiteral("Scheduling\u2026"));
  SchedulingStatic->show();
  DisclosureCanvas->setBackdrop(QPixmap());
  NextLastScheduleLabel->clear();
  programsPage_->BuildStateChanged(true);
  Preferences::Window().NextLastScheduleLabel.clear();
  // A cancel leaves the button disabled and ShowIdle merely hides it, so it is enabled here for
  // the new build.
  ScheduleCancelButton->setEnabled(true);
  ScheduleCancelButton->show();
}

void ProgramList::RestartBuildTimers() {
  Timer1W->stop();
  Timer1W->start();
  LogTimer->stop();
  LogTimer->start();
  // Changing the interval of a running timer restarts its count, so the first tick comes 50 ms
  // from here. ShowIdle does not restore the slower period; that takes a call to
  // SetLogTimerPeriod.
  LogTimer->setInterval(kLogTimerBuildingPeriod);
}

void ProgramList::ShowLogPage() {
  HitToolbar(kLogPosition, int(ui::Page::Log));
  logPage_->ShowRunLogTab();
}

void ProgramList::ShowIdle() {
  programsPage_->ShowScheduleButtonIdle();
  SchedulingProgressWheel->hide();
  SchedulingStatic->hide();
  ScheduleCancelButton->hide();
  NextLastScheduleLabel->show();
  DisclosureCanvas->setBackdrop(Pictures::disclosure());
  SetToolbarCaption(kLogPosition, QStringLiteral("Log"));
  programsPage_->BuildStateChanged(false);
}

void ProgramList::EnableManualBuildButton() { programsPage_->EnableScheduleButton(); }

// Changes the label alone; unlike a click on the triangle, it leaves the copy in the window
// settings as it was.
void ProgramList::SetNextLastScheduleLabel(const QString& text) {
  NextLastScheduleLabel->setText(text);
}

int ProgramList::SelectedProgram() const { return programsPage_->selectedIndex(); }

void ProgramList::SetPlaylistField(const QString& text) {
  programsPage_->ShowRotatedPlaylist(text);
}

int ProgramList::LogTimerPeriod() const { return LogTimer->interval(); }

// A running timer starts counting afresh with the new period; a stopped one stays stopped.
void ProgramList::SetLogTimerPeriod(int milliseconds) { LogTimer->setInterval(milliseconds); }

void ProgramList::ClearBadge() {
  badge_ = false;
  updateTitle();
}
