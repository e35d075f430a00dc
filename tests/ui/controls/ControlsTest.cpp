/*
 * Exercises the shared widget helpers and controls by themselves, without the program's own pages.
 * The layout tests place widgets at design rectangles given in window coordinates, show the
 * harness page, change its size and compare where each widget ended up. The palette tests repeat
 * one set of checks before and after the window's palette changes. List tests written with TEST_P
 * run once for each way a list can keep its rows, so both ways must answer the same calls alike.
 * The drawing tests look at rendered pixels, partly against Qt's own output as the reference.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

#include "support/PageHarness.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"
#include "ui/controls/PaletteKeeper.h"

namespace {

using ui::AnchorBottom;
using ui::AnchorLeft;
using ui::AnchorRight;
using ui::AnchorTop;

// Pixel entries are taken as they stand, percentages are of the total, and stars share what is
// left by weight. With "2*,*,100" of 400, the fixed 100 leaves 300, split two to one into 200 and
// 100.
TEST(ColumnWidths, parsesPixelsSharesAndStars) {
  struct Case {
    const char* text;
    int total;
    int columns;
    std::vector<int> widths;
  };
  // The result has one width per column, whatever the text holds. A column the text does not reach
  // gets -1, as the eighth in the first case, and entries past the last column are dropped, as the
  // 30 in "10,20,30" for two columns.
  const Case cases[] = {
      {"25,40,60,130,39,42,150", 600, 8, {25, 40, 60, 130, 39, 42, 150, -1}},
      {"*,0", 209, 2, {209, 0}},
      {"25%,*", 400, 2, {100, 300}},
      {"2*,*,100", 400, 3, {200, 100, 100}},
      {" 10 , 20 ", 100, 3, {10, 20, -1}},
      {"10,20,30", 100, 2, {10, 20}},
  };
  for (const Case& c : cases) {
    const auto widths = ui::ParseColumnWidths(QString::fromUtf8(c.text), c.total, c.columns);
    ASSERT_TRUE(widths.has_value()) << c.text;
    EXPECT_EQ(*widths, c.widths) << c.text;
  }
  // One bad entry rejects the whole text with an empty result, so a caller never gets half a set
  // of widths. An empty entry between commas and a negative number count as bad too.
  for (const char* bad : {"a,b", "10,,20", "-5", "x%", "3x*"})
    EXPECT_FALSE(ui::ParseColumnWidths(QString::fromUtf8(bad), 100, 2).has_value()) << bad;
}

// An edge keeps its distance to the container side it is anchored to. Right alone moves the
// widget, left with right stretches it, and no anchor at all behaves like left and top.
TEST(AnchorLayout, movesAndStretchesByAnchorsWhenTheContainerGrows) {
  PageHarness h;
  QWidget* page = h.page(0);
  struct Case {
    const char* name;
    QRect design;
    ui::Anchors anchors;
    // How far the left and top edges move, and how much width and height are gained, once the
    // window is 300 wider and 200 higher.
    int dx, dy, dw, dh;
  };
  const Case cases[] = {
      {"leftTop", {10, 40, 50, 20}, ui::kLeftTop, 0, 0, 0, 0},
      {"rightOnly", {900, 40, 50, 20}, AnchorRight, 300, 0, 0, 0},
      {"leftRight", {10, 80, 500, 20}, AnchorLeft | AnchorRight, 0, 0, 300, 0},
      {"bottomOnly", {10, 600, 50, 20}, AnchorLeft | AnchorBottom, 0, 200, 0, 0},
      {"allSides", {10, 120, 400, 300}, ui::kAllSides, 0, 0, 300, 200},
      {"noAnchor", {700, 300, 50, 20}, ui::Anchors(), 0, 0, 0, 0},
      {"rightBottom", {990, 620, 50, 20}, AnchorRight | AnchorBottom, 300, 200, 0, 0},
  };
  // Filled in the order of the cases, so the same index finds a widget and its expectations in the
  // loops below.
  std::vector<QWidget*> widgets;
  for (const Case& c : cases)
    widgets.push_back(ui::place(new QWidget(page), QString::fromUtf8(c.name), c.design, c.anchors));
  h.show();
  for (size_t i = 0; i < widgets.size(); ++i)
    EXPECT_EQ(ui::windowRect(widgets[i]), cases[i].design) << cases[i].name;
  h.grow(300, 200);
  for (size_t i = 0; i < widgets.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(ui::windowRect(widgets[i]), movedRect(c.design, c.dx, c.dy, c.dw, c.dh)) << c.name;
  }
  // Growth counts from the design size and not from the last call, so zero undoes the 300 by 200.
  // Each widget must return to its exact design pixel, which a layout that adds up its moves could
  // miss.
  h.grow(0, 0);
  for (size_t i = 0; i < widgets.size(); ++i)
    EXPECT_EQ(ui::windowRect(widgets[i]), cases[i].design) << cases[i].name << " back";
}

// Rectangles are given in window coordinates even for widgets nested in a tab page or a group box.
// Placing them has to allow for the offsets of the containers, or they would land too far right
// and down by the position of their parents.
TEST(AnchorLayout, tabPageAndGroupBoxChildrenLandOnTheirDesignPixel) {
  PageHarness h;
  QWidget* page = h.page(0);
  auto* tabs = ui::place(new QTabWidget(page), QStringLiteral("Tabs"), QRect(184, 30, 860, 598),
                         AnchorTop | AnchorRight | AnchorBottom);
  // Qt reads a single ampersand in a tab caption as a shortcut mark, so the doubled form is what
  // shows one. tabText gives the caption back in its doubled form.
  QWidget* first = ui::addTabPage(tabs, QStringLiteral("One && Two"), QStringLiteral("Tab1"));
  ui::addTabPage(tabs, QStringLiteral("Second"), QStringLiteral("Tab2"));
  auto* inTab = ui::place(new QCheckBox(QStringLiteral("Enabled"), first), QStringLiteral("InTab"),
                          QRect(355, 100, 70, 20), ui::kLeftTop);
  auto* bottomInTab = ui::place(new QWidget(first), QStringLiteral("BottomInTab"),
                                QRect(200, 590, 100, 23), AnchorLeft | AnchorBottom);
  auto* group = ui::place(new QGroupBox(QStringLiteral("Attributes"), first),
                          QStringLiteral("Group"), QRect(551, 495, 280, 126), AnchorLeft);
  ui::makeContainer(group);
  auto* inGroup = ui::place(new QWidget(group), QStringLiteral("InGroup"), QRect(561, 588, 136, 20),
                            ui::kLeftTop);
  h.show();
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("One && Two"));
  EXPECT_EQ(ui::windowRect(inTab), QRect(355, 100, 70, 20));
  EXPECT_EQ(ui::windowRect(bottomInTab), QRect(200, 590, 100, 23));
  EXPECT_EQ(ui::windowRect(group), QRect(551, 495, 280, 126));
  EXPECT_EQ(ui::windowRect(inGroup), QRect(561, 588, 136, 20));
  h.grow(300, 200);
  // The tab panel is not anchored left: it moves right, and its page with it; the page
  // grows in height, so its bottom-anchored child moves down.
  EXPECT_EQ(ui::windowRect(tabs), QRect(484, 30, 860, 798));
  EXPECT_EQ(ui::windowRect(inTab), QRect(655, 100, 70, 20));
  // Both moves add up here: 300 to the right with the panel (200 to 500), and 200 down with the
  // page's bottom edge (590 to 790).
  EXPECT_EQ(ui::windowRect(bottomInTab), QRect(500, 790, 100, 23));
  // Anchored left to a page that itself moved by 300, the group keeps its place on that page, so
  // 551 becomes 851 in the window. The widget inside it follows in the same way, from 561 to 861.
  EXPECT_EQ(ui::windowRect(group), QRect(851, 495, 280, 126));
  EXPECT_EQ(ui::windowRect(inGroup), QRect(861, 588, 136, 20));
}

// A caption that needs more room than its box widens the control away from the edge its text is
// aligned to, so the text still starts or ends where the design put it.
TEST(AnchorLayout, aCaptionWiderThanItsBoxWidensTheControlFromItsAnchoredEdge) {
  PageHarness h;
  QWidget* page = h.page(0);
  const QString wide = QStringLiteral("A caption far wider than its little box");
  auto* left = ui::place(new QLabel(wide, page), QStringLiteral("Left"), QRect(20, 40, 30, 16));
  auto* right = new QLabel(wide, page);
  right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ui::place(right, QStringLiteral("Right"), QRect(300, 80, 30, 16));
  auto* wrapped = new QLabel(wide, page);
  // A wrapping label can break its text into more lines, so its long caption is no reason to widen
  // it and its box must stay as designed.
  wrapped->setWordWrap(true);
  ui::place(wrapped, QStringLiteral("Wrapped"), QRect(20, 120, 30, 40));
  h.show();
  EXPECT_EQ(ui::windowRect(left).left(), 20);
  EXPECT_GT(ui::windowRect(left).width(), 30);
  // QRect::right() is the last column inside the rectangle: 300 + 30 - 1 = 329.
  EXPECT_EQ(ui::windowRect(right).right(), 329);
  EXPECT_GT(ui::windowRect(right).width(), 30);
  EXPECT_EQ(ui::windowRect(wrapped), QRect(20, 120, 30, 40));
  // A caption that fits leaves the box as designed, also for buttons.
  auto* plus = ui::place(new ui::BevelButton(page), QStringLiteral("Plus"), QRect(21, 352, 23, 23));
  plus->setText(QStringLiteral("+"));
  auto* wideButton =
      ui::place(new QPushButton(wide, page), QStringLiteral("WideButton"), QRect(400, 40, 40, 20));
  // The two buttons joined a window that was already shown. They are measured only after this
  // call, which leaves the window at its design size, so any change of width comes from the
  // caption.
  h.grow(0, 0);
  EXPECT_EQ(ui::windowRect(plus), QRect(21, 352, 23, 23));
  EXPECT_GT(ui::windowRect(wideButton).width(), 40);
}

// Pins the limit to the pixel: a box of just the needed width stays as designed, and one a single
// pixel narrower grows by that one pixel.
TEST(AnchorLayout, checkBoxesAndRadioButtonsWidenOnlyPastIndicatorGapAndCaption) {
  PageHarness h;
  QWidget* page = h.page(0);
  const QString caption = QStringLiteral("d=Dependent");
  // The width a box needs: indicator, gap, caption and 2 pixels.
  auto needed = [&](const QAbstractButton* b, bool check) {
    // Styles keep separate indicator sizes and label gaps for check boxes and radio buttons, so
    // each kind is measured with its own pair of metrics.
    const QStyle* style = b->style();
    return style->pixelMetric(
               check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
           style->pixelMetric(
               check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing,
               nullptr, b) +
           b->fontMetrics().horizontalAdvance(caption) + 2;
  };
  struct Case {
    QAbstractButton* fits;
    // Placed one pixel narrower than its caption needs.
    QAbstractButton* short1;
    bool check;
  };
  const Case cases[] = {
      {new QCheckBox(caption, page), new QCheckBox(caption, page), true},
      {new QRadioButton(caption, page), new QRadioButton(caption, page), false},
  };
  int top = 40;
  int n = 0;
  for (const Case& c : cases) {
    const int width = needed(c.fits, c.check);
    // Less than the style's whole size hint, which pads the control further.
    EXPECT_LT(width, c.fits->sizeHint().width());
    ui::place(c.fits, QStringLiteral("Fits%1").arg(n), QRect(20, top, width, 20));
    ui::place(c.short1, QStringLiteral("Short%1").arg(n), QRect(300, top, width - 1, 20));
    top += 30;
    ++n;
  }
  h.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check ? "check box" : "radio button");
    EXPECT_EQ(ui::windowRect(c.fits), ui::designRect(c.fits));
    const QRect design = ui::designRect(c.short1);
    // The top left corner stays and only the width grows, from width - 1 back to the needed width.
    EXPECT_EQ(ui::windowRect(c.short1), QRect(design.topLeft(), QSize(design.width() + 1, 20)));
  }
}

// The same checks run under the starting palette and again under a dark one. Colours fixed by the
// helpers must survive the change, while the label's text must take on the new active colour
// instead of the one it had at set-up.
TEST(PaletteKeeper, keepsItsRolesWhenTheDesktopPaletteChanges) {
  QWidget window;
  auto* label = new QLabel(QStringLiteral("URL Path:"), &window);
  auto* log = new ui::TextArea(&window);
  ui::keepTextColourWhenDisabled(label);
  ui::setBlackOnWhite(log);
  ui::hideSelectionWithoutFocus(log);
  auto* player = new ui::BevelButton(&window);
  ui::keepActiveLook(player);
  label->setEnabled(false);
  // Only the label's expected colour depends on the desktop, so it is passed in. The other checks
  // hold fixed colours or compare a control's palette with itself.
  auto expectKept = [&](const QColor& windowText) {
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText), windowText);
    const QPalette p = log->palette();
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::transparent));
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::black));
    EXPECT_NE(p.color(QPalette::Active, QPalette::Highlight), QColor(Qt::transparent));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      EXPECT_EQ(p.color(group, QPalette::Base), QColor(Qt::white)) << group;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      EXPECT_EQ(p.color(group, QPalette::Text), QColor(Qt::black)) << group;
    // Disabled text stays dimmed.
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::Text), QColor(Qt::black));
    for (auto role : {QPalette::Highlight, QPalette::Button, QPalette::ButtonText})
      EXPECT_EQ(player->palette().color(QPalette::Inactive, role),
                player->palette().color(QPalette::Active, role))
          << role;
  };
  expectKept(window.palette().color(QPalette::Active, QPalette::WindowText));

  // A dark desktop: light text on dark grey, a light dimmed text.
  QPalette dark = window.palette();
  const QColor light(0xe0, 0xe0, 0xe0);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    dark.setColor(group, QPalette::WindowText, light);
    dark.setColor(group, QPalette::Text, light);
    dark.setColor(group, QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  // Active and inactive highlights are made different on purpose. The player's two groups can then
  // agree only if they are kept equal, and the log's inactive highlight can be transparent only if
  // it is kept so.
  dark.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x40, 0x40, 0x40));
  dark.setColor(QPalette::Active, QPalette::Highlight, QColor(0x80, 0x10, 0x10));
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x70));
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x70));
  // Qt hands a parent's palette down to its children for the roles they have not set themselves,
  // which is how the new colours reach the controls.
  window.setPalette(dark);
  expectKept(light);
  // A label without a keeper is dimmed as usual.
  auto* other = new QLabel(QStringLiteral("ftp, sftp"), &window);
  other->setEnabled(false);
  EXPECT_EQ(other->palette().color(QPalette::Disabled, QPalette::WindowText),
            QColor(0x70, 0x70, 0x70));
}

TEST(PaletteKeeper, aBlackOnWhiteFieldCanKeepItsDisabledTextBlack) {
  QWidget window;
  QPalette dimmed;
  // A distinct grey makes it plain whether a field's disabled text follows the window's palette or
  // stays black.
  dimmed.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x70));
  window.setPalette(dimmed);
  auto* dimmedField = new ui::TextField(&window);
  auto* blackField = new ui::TextField(&window);
  ui::setBlackOnWhite(dimmedField);
  // Without the extra argument only the active and inactive text is fixed to black. This choice
  // fixes the disabled text as well, so a disabled field looks the same as a usable one.
  ui::setBlackOnWhite(blackField, ui::DisabledText::Black);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    EXPECT_EQ(blackField->palette().color(group, QPalette::Base), QColor(Qt::white)) << group;
    EXPECT_EQ(blackField->palette().color(group, QPalette::Text), QColor(Qt::black)) << group;
  }
  EXPECT_EQ(dimmedField->palette().color(QPalette::Disabled, QPalette::Text),
            QColor(0x70, 0x70, 0x70));
}

// captionText turns each doubled ampersand into the single one a user sees, and doubleAmpersands
// goes the other way, so that Qt does not take the "&" in "R&B" for a shortcut mark.
TEST(Controls, captionsAndPlainText) {
  EXPECT_EQ(ui::captionText(QStringLiteral("Intros && Outros")), QStringLiteral("Intros & Outros"));
  EXPECT_EQ(ui::captionText(QStringLiteral("A && B && C")), QStringLiteral("A & B & C"));
  EXPECT_EQ(ui::doubleAmpersands(QStringLiteral("R&B")), QStringLiteral("R&&B"));
  QWidget parent;
  auto* label = ui::place(new QLabel(&parent), QStringLiteral("Name"), QRect(0, 0, 100, 20));
  // A QLabel guesses by default whether its text is rich text. Placing a label turns that off, so
  // a name holding tags is shown letter by letter.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->objectName(), QStringLiteral("Name"));
}

TEST(BevelButton, pushToggleAndStickyKinds) {
  // Declared before the buttons: locals are destroyed in reverse order, so each button has left
  // its parent by the time the parent deletes its remaining children.
  QWidget parent;
  ui::BevelButton push(&parent, ui::BevelButton::Push);
  ui::BevelButton toggle(&parent, ui::BevelButton::Toggle);
  ui::BevelButton sticky(&parent, ui::BevelButton::Sticky);
  // Without a focus policy a click on the button leaves the keyboard focus where it was, for
  // example in a text field.
  for (auto* b : {&push, &toggle, &sticky}) EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  push.click();
  EXPECT_FALSE(push.value());
  toggle.click();
  EXPECT_TRUE(toggle.value());
  toggle.click();
  EXPECT_FALSE(toggle.value());
  int clicks = 0;
  QObject::connect(&sticky, &QToolButton::clicked, [&] { ++clicks; });
  // A sticky button goes on with the first click and stays on with the second, yet both clicks are
  // reported. Only setValue(false) turns it off, after which a click can turn it on again.
  sticky.click();
  sticky.click();
  EXPECT_TRUE(sticky.value());
  EXPECT_EQ(clicks, 2);
  sticky.setValue(false);
  EXPECT_FALSE(sticky.value());
  sticky.click();
  EXPECT_TRUE(sticky.value());
}

TEST(PopupMenu, separatorRowsKeepRowNumbers) {
  QWidget parent;
  ui::PopupMenu menu(&parent);
  EXPECT_EQ(menu.listIndex(), -1);
  // The "-" entry becomes a separator but still counts as a row. "Sunday" is therefore row 3 and
  // the count is 5, so row numbers match the positions in the list passed in.
  menu.addRows({QStringLiteral("All Days"), QStringLiteral("Weekdays"), QStringLiteral("-"),
                QStringLiteral("Sunday"), QStringLiteral("R && B")});
  EXPECT_EQ(menu.listCount(), 5);
  EXPECT_EQ(menu.rowText(3), QStringLiteral("Sunday"));
  EXPECT_EQ(menu.rowText(4), QStringLiteral("R & B"));
  menu.setListIndex(3);
  EXPECT_EQ(menu.listIndex(), 3);
  menu.deleteAllRows();
  // With no rows left there is no choice, and the menu answers -1 as it did before rows were
  // added.
  EXPECT_EQ(menu.listIndex(), -1);
}

TEST(TextField, digitMaskTakesAtMostFourDigits) {
  QWidget parent;
  ui::TextField field(&parent);
  field.setDigitMask(4);
  // The letter is skipped without using up a place, so 1, 2, 3 and 4 fill the mask and the 5 is
  // refused.
  QTest::keyClicks(&field, QStringLiteral("12a345"));
  EXPECT_EQ(field.text(), QStringLiteral("1234"));
}

// Records the keys that reach the list's parent.
class KeyCatcher : public QWidget {
 public:
  QString keys;

 protected:
  // The event stays accepted, so the key stops here. It gets this far only if the list passed it
  // on unused.
  void keyPressEvent(QKeyEvent* e) override { keys += e->text(); }
};

// The list's calls on either way of keeping its rows.
class ListboxRows : public testing::TestWithParam<ui::Listbox::Rows> {};

// Both ways of keeping rows are run for all the TEST_P cases of this fixture, including those
// further down. The suffix names the way in the test's name, so a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(Listbox, ListboxRows,
                         testing::Values(ui::Listbox::Rows::Items, ui::Listbox::Rows::Values),
                         [](const testing::TestParamInfo<ui::Listbox::Rows>& info) {
                           return info.param == ui::Listbox::Rows::Items ? "items" : "values";
                         });

TEST_P(ListboxRows, rowsTagsChecksAndNoTypeAhead) {
  KeyCatcher parent;
  ui::Listbox list(&parent, GetParam());
  list.setColumnCount(3);
  // Tabs separate the headings, and a doubled ampersand is shown as one.
  list.setHeadings(QStringLiteral(" \u2714\tDay\tR && B"));
  list.setCheckboxColumn(0);
  list.setColumnWidths(QStringLiteral("25,40"));
  list.addRow({QString(), QStringLiteral("Sunday"), QStringLiteral("<b>bold</b>")});
  list.addRow({QString(), QStringLiteral("Monday"), QStringLiteral("x")});
  EXPECT_EQ(list.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("R & B"));
  EXPECT_EQ(list.listCount(), 2);
  EXPECT_FALSE(list.cellCheck(0, 0));
  list.setCellCheck(0, 0, true);
  EXPECT_TRUE(list.cellCheck(0, 0));
  list.setCellTag(1, 1, 42);
  list.setRowTag(1, QStringLiteral("row"));
  EXPECT_EQ(list.cellTag(1, 1).toInt(), 42);
  EXPECT_EQ(list.rowTag(1).toString(), QStringLiteral("row"));
  EXPECT_EQ(list.cell(0, 2), QStringLiteral("<b>bold</b>"));
  EXPECT_EQ(list.listIndex(), -1);
  list.setListIndex(1);
  EXPECT_EQ(list.listIndex(), 1);
  // "25,40" gives no width for the third column, and a column without a width is hidden.
  EXPECT_TRUE(list.isColumnHidden(2));
  EXPECT_EQ(list.columnWidth(1), 40);
  // Qt headers normally hold sections to a minimum size. A width of 2 has to be kept all the same.
  list.setColumnWidths(QStringLiteral("60,2"));
  EXPECT_EQ(list.columnWidth(1), 2);
  parent.show();
  list.setFocus();
  // Qt's item views search their rows for typed letters, so "s" would jump to "Sunday". The list
  // must instead let both keys go to its parent and keep row 1 selected.
  QTest::keyClicks(&list, QStringLiteral("sd"));
  EXPECT_EQ(parent.keys, QStringLiteral("sd"));
  EXPECT_EQ(list.listIndex(), 1);
  list.deleteAllRows();
  EXPECT_EQ(list.listIndex(), -1);
}

TEST_P(ListboxRows, replacedRowsTakeTheColumnsCheckBoxesAlignmentsAndFlags) {
  QWidget parent;
  ui::Listbox list(&parent, GetParam());
  list.setColumnCount(3);
  list.setCheckboxColumn(0);
  list.setColumnAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
  list.addRow({QString(), QStringLiteral("old"), QStringLiteral("1")});
  // A row is selected first so that the check for -1 after the replacement shows the selection
  // being dropped.
  list.setListIndex(0);
  // A short row is padded to the columns; a long one keeps its extra cell.
  list.replaceRows({{QString(), QStringLiteral("a")},
                    {QString(), QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("x")}});
  EXPECT_EQ(list.listCount(), 2);
  EXPECT_EQ(list.listIndex(), -1);
  EXPECT_EQ(list.cell(0, 2), QString());
  EXPECT_EQ(list.cell(1, 3), QStringLiteral("x"));
  const QAbstractItemModel* model = list.model();
  // Check box column and alignment were set before these rows existed. New rows must take them
  // over, with the box unticked, and must be usable for dragging and selecting but not for editing
  // or dropping onto.
  for (int row = 0; row < 2; ++row) {
    auto flags = [&](int column) { return model->flags(model->index(row, column)); };
    EXPECT_TRUE(flags(0) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(model->index(row, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(flags(1) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(qvariant_cast<Qt::Alignment>(model->index(row, 2).data(Qt::TextAlignmentRole)),
              Qt::AlignHCenter | Qt::AlignVCenter);
    for (int column = 0; column < 3; ++column) {
      EXPECT_FALSE(flags(column) & (Qt::ItemIsEditable | Qt::ItemIsDropEnabled));
      const Qt::ItemFlags usable = Qt::ItemIsDragEnabled | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
      EXPECT_EQ(flags(column) & usable, usable);
    }
  }
  list.setCellCheck(1, 0, true);
  EXPECT_TRUE(list.cellCheck(1, 0));
}

TEST(Listbox, malformedWidthsKeepTheLayoutWidths) {
  QWidget parent;
  ui::Listbox list(&parent);
  list.setColumnCount(2);
  list.setColumnWidths(QStringLiteral("30,70"));
  // The text is rejected as a whole, so even its valid first entry changes nothing and the widths
  // of the last good text stay.
  list.setColumnWidths(QStringLiteral("30,x"));
  EXPECT_EQ(list.columnWidth(0), 30);
  EXPECT_EQ(list.columnWidth(1), 70);
}

// A list showing another model reads its rows, tags and selection from that model, and
// its own rows again once it shows them.
TEST(Listbox, showsAnotherModelAndReadsItsRows) {
  ui::Listbox list(nullptr);
  list.setColumnCount(2);
  list.addRow({"own"});
  QStandardItemModel other(3, 2);
  for (int r = 0; r < 3; ++r) other.setData(other.index(r, 1), QString("row %1").arg(r));
  // A cell's tag lies on the cell itself under kTagRole, while a row's tag is read from the row's
  // first column under kRowTagRole. A model shown in a list has to fill these roles for cellTag
  // and rowTag to find anything.
  other.setData(other.index(2, 1), "tag", ui::kTagRole);
  other.setData(other.index(1, 0), QColor(Qt::red), ui::RowValueModel::kRowTagRole);
  list.showModel(&other);
  EXPECT_TRUE(list.showsOtherModel());
  EXPECT_EQ(list.listCount(), 3);
  EXPECT_EQ(list.cell(2, 1), "row 2");
  EXPECT_EQ(list.cellTag(2, 1).toString(), "tag");
  EXPECT_EQ(list.rowTag(1).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(list.listIndex(), -1);
  list.setListIndex(2);
  EXPECT_EQ(list.listIndex(), 2);
  EXPECT_TRUE(list.selected(2));
  // The model has rows 0 to 2, so 5 is out of range. That clears the selection instead of leaving
  // row 2 selected.
  list.setListIndex(5);
  EXPECT_EQ(list.listIndex(), -1);
  // Passing null gives the list its own model back, with the row added before the switch still in
  // it. It also means the list no longer shows the other model when that one is destroyed at the
  // end of the test.
  list.showModel(nullptr);
  EXPECT_FALSE(list.showsOtherModel());
  EXPECT_EQ(list.listCount(), 1);
  EXPECT_EQ(list.cell(0, 0), "own");
}

TEST(ProgressWheel, animatesOnlyWhileShown) {
  PageHarness h;
  auto* wheel =
      ui::place(new ui::ProgressWheel(h.page(0)), QStringLiteral("Wheel"), QRect(21, 36, 16, 16));
  // A child hidden explicitly stays hidden when its window is shown, so the wheel must not start
  // with the page.
  wheel->hide();
  h.show();
  EXPECT_FALSE(wheel->animating());
  wheel->show();
  EXPECT_TRUE(wheel->animating());
  wheel->hide();
  EXPECT_FALSE(wheel->animating());
}

TEST(Appearance, darkPaletteIsDark) {
  // The application's palette is shared by the tests that run later in this process, so it is kept
  // here and put back at the end. The checks between are EXPECTs, which do not leave the test
  // early and skip that step.
  const QPalette saved = QApplication::palette();
  QPalette dark = saved;
  dark.setColor(QPalette::Window, QColor(40, 40, 40));
  QApplication::setPalette(dark);
  EXPECT_TRUE(ui::isDarkAppearance());
  QPalette light = saved;
  light.setColor(QPalette::Window, QColor(236, 236, 236));
  // Asked a second time under a light palette, the answer must change, so it cannot be one
  // remembered from the first call.
  QApplication::setPalette(light);
  EXPECT_FALSE(ui::isDarkAppearance());
  QApplication::setPalette(saved);
}

}  // namespace

namespace {

TEST(Pictures, aMissingPictureIsAnEmptyOneOfItsSize) {
  // A null pixmap is replaced by a fully transparent one of the wanted size, so whatever shows it
  // keeps its measurements. A picture that exists is returned in its own size, 8 by 8 below, and
  // is not scaled to the wanted one.
  const QPixmap shown = ui::pictureOrEmpty(QPixmap(), QSize(46, 23), QStringLiteral("nothere"));
  EXPECT_EQ(shown.size(), QSize(46, 23));
  EXPECT_EQ(shown.toImage().pixelColor(10, 10).alpha(), 0);
  QPixmap real(8, 8);
  real.fill(Qt::red);
  EXPECT_EQ(ui::pictureOrEmpty(real, QSize(46, 23), QStringLiteral("real")).size(), QSize(8, 8));
}

}  // namespace

namespace {

TEST_P(ListboxRows, aDroppedRowGoesBetweenRowsNeverUnderOne) {
  QWidget parent;
  ui::Listbox list(&parent, GetParam());
  list.setColumnCount(1);
  list.addRow({QStringLiteral("a")});
  list.addRow({QStringLiteral("b")});
  list.addRow({QStringLiteral("c")});
  QAbstractItemModel* model = list.model();
  // The caller owns the data that mimeData returns, and dropping it does not hand it over, hence
  // the delete at the end.
  QMimeData* data = model->mimeData({model->index(0, 0)});
  // The view drops onto an item only when the item takes drops; between rows, the root does.
  for (int r = 0; r < model->rowCount(); ++r)
    EXPECT_FALSE(model->flags(model->index(r, 0)) & Qt::ItemIsDropEnabled) << r;
  EXPECT_TRUE(model->flags(QModelIndex()) & Qt::ItemIsDropEnabled);
  // Row 2 with an invalid parent means between the second and third rows. The drop adds a copy and
  // the source row stays, so three rows become four, and none of them may have gained a child row.
  EXPECT_TRUE(model->dropMimeData(data, Qt::CopyAction, 2, 0, QModelIndex()));
  EXPECT_EQ(list.listCount(), 4);
  for (int r = 0; r < model->rowCount(); ++r) EXPECT_EQ(model->rowCount(model->index(r, 0)), 0);
  delete data;
}

TEST_P(ListboxRows, aDropOverAnyColumnKeepsTheRowsCellsInTheirColumns) {
  QWidget parent;
  ui::Listbox list(&parent, GetParam());
  list.setColumnCount(3);
  list.addRow({QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("x")});
  list.addRow({QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("y")});
  QAbstractItemModel* model = list.model();
  QMimeData* data = model->mimeData({model->index(0, 0), model->index(0, 1), model->index(0, 2)});
  // Dropped with the pointer over the second column, and onto the second row itself.
  EXPECT_TRUE(model->dropMimeData(data, Qt::CopyAction, 1, 1, QModelIndex()));
  // Row and column -1 with a valid parent is how Qt reports a drop onto an item. It must become an
  // ordinary new row and not a child of that item.
  EXPECT_TRUE(model->dropMimeData(data, Qt::CopyAction, -1, -1, model->index(0, 2)));
  delete data;
  ASSERT_EQ(list.listCount(), 4);
  EXPECT_EQ(model->columnCount(), 3);
  for (int r : {0, 1}) {
    EXPECT_EQ(list.cell(r, 0), QStringLiteral("1")) << r;
    EXPECT_EQ(list.cell(r, 1), QStringLiteral("a")) << r;
    EXPECT_EQ(list.cell(r, 2), QStringLiteral("x")) << r;
  }
  EXPECT_EQ(list.cell(3, 0), QStringLiteral("2"));
  for (int r = 0; r < model->rowCount(); ++r) EXPECT_EQ(model->rowCount(model->index(r, 0)), 0);
}

// The second column of each row, top to bottom.
QString rowIds(const ui::Listbox& list) {
  QString ids;
  for (int r = 0; r < list.listCount(); ++r) ids += list.cell(r, 1);
  return ids;
}

TEST_P(ListboxRows, aHeadingSortIsStableCaseCountsAndTheSelectionFollows) {
  QWidget parent;
  ui::Listbox list(&parent, GetParam());
  list.setColumnCount(2);
  list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const QStringList& row :
       std::vector<QStringList>{{"b", "1"}, {"B", "2"}, {"a", "3"}, {"b", "4"}, {"A", "5"}})
    list.addRow(row);
  // Row 3 holds the id "4", so after each sort the tag is looked for wherever "4" has gone.
  list.setRowTag(3, QStringLiteral("four"));
  list.setSelected(3, true);
  list.setSelected(4, true);
  list.setSortingEnabled(true);
  // No column chosen: the rows keep their order.
  list.sortByColumn(-1, Qt::AscendingOrder);
  EXPECT_EQ(rowIds(list), QStringLiteral("12345"));

  struct Case {
    Qt::SortOrder order;
    QString ids;
    QList<int> selected;  // where rows 4 and 5 went
  };
  // Capitals sort before small letters, so ascending gives A, B, a, b, b, or 52314. Descending is
  // not simply the reverse: the two equal "b" rows keep their order, 1 before 4, which gives
  // 14325.
  for (const Case& c :
       {Case{Qt::AscendingOrder, "52314", {0, 4}}, Case{Qt::DescendingOrder, "14325", {1, 4}}}) {
    SCOPED_TRACE(c.order);
    list.sortByColumn(0, c.order);
    EXPECT_EQ(rowIds(list), c.ids);
    EXPECT_EQ(list.selectedRowNumbers(), c.selected);
    EXPECT_EQ(list.rowTag(c.ids.indexOf(u'4')).toString(), QStringLiteral("four"));
  }
}

// The target counts among the rows that stay. Moving rows 1 and 3 leaves 1, 3, 5, and target 1
// puts the pair 2, 4 after the first of them: 12435. Targets outside the range are brought to the
// nearest end, so 99 means last and -1 means first.
TEST_P(ListboxRows, movedRowsStandTogetherWhereTheyAreDropped) {
  struct Case {
    QList<int> rows;
    int target;  // among the rows left
    QString ids;
    int at;
  };
  const std::vector<Case> cases = {
      {{0}, 4, "23451", 4},       {{4}, 0, "51234", 0},  {{1, 3}, 1, "12435", 1},
      {{0, 2, 4}, 2, "24135", 2}, {{1}, 99, "13452", 4}, {{2, 3}, -1, "34125", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ids.toStdString());
    QWidget parent;
    ui::Listbox list(&parent, GetParam());
    list.setColumnCount(2);
    for (const QString id : {"1", "2", "3", "4", "5"}) list.addRow({"row " + id, id});
    list.setRowTag(c.rows.first(), QStringLiteral("moved"));
    list.setCellCheck(c.rows.first(), 0, true);
    // The return value is the row where the first moved row now stands, which a caller can use to
    // select the moved rows again.
    EXPECT_EQ(list.moveRowsTo(c.rows, c.target), c.at);
    EXPECT_EQ(rowIds(list), c.ids);
    // Text and id were added as a pair, so a mismatch would show cells of different rows mixed up.
    for (int r = 0; r < 5; ++r) EXPECT_EQ(list.cell(r, 0), "row " + list.cell(r, 1));
    // What a row holds besides its text goes with it.
    EXPECT_EQ(list.rowTag(c.at).toString(), QStringLiteral("moved"));
    EXPECT_TRUE(list.cellCheck(c.at, 0));
  }
}

}  // namespace

namespace {

// The columns of a grab that hold the caption's dark pixels.
std::pair<int, int> inkColumns(QWidget* w) {
  // Columns are scanned from left to right, and one pixel darker than grey 80 is enough for a
  // column to count. Both results stay -1 if there is none.
  const QImage image = w->grab().toImage();
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 80) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST(BevelButton, aCaptionAtTheLeadingEdgeStartsThereInsteadOfCentred) {
  PageHarness h;
  auto* centred =
      ui::place(new ui::BevelButton(h.page(0)), QStringLiteral("Centred"), QRect(20, 40, 120, 22));
  auto* leading =
      ui::place(new ui::BevelButton(h.page(0)), QStringLiteral("Leading"), QRect(20, 80, 120, 22));
  for (auto* b : {centred, leading}) b->setText(QStringLiteral("Reveal"));
  leading->setCaptionAtLeadingEdge(1);
  h.show();
  EXPECT_TRUE(leading->captionAtLeadingEdge());
  const auto [leadFirst, leadLast] = inkColumns(leading);
  const auto [centreFirst, centreLast] = inkColumns(centred);
  // Without ink the first column would be -1, which would pass the check for less than 8 below, so
  // a missing caption has to stop the test here.
  ASSERT_GE(leadFirst, 0);
  ASSERT_GE(centreFirst, 0);
  EXPECT_LT(leadFirst, 8);
  EXPECT_GT(centreFirst, 25);
  // The same caption must be drawn equally wide in both buttons, so the leading one is moved and
  // not cut off. One pixel is allowed for rounding.
  EXPECT_NEAR(leadLast - leadFirst, centreLast - centreFirst, 1);
}

// A cell's text as drawText draws what elidedText gives, whether it fits (shaped once) or
// not, in both alignments and both weights; texts drawText treats apart take its road.
TEST(ListCellText, drawsAsDrawTextDrawsTheElidedText) {
  struct Case {
    QString text;
    Qt::Alignment alignment;
    bool bold;
    int width = 120;
  };
  const std::vector<Case> cases = {
      {"Nina - Blue", Qt::AlignLeft, false},
      {"3:00.0", Qt::AlignRight, false},
      {"Tom & Ann", Qt::AlignLeft, true},
      {"Trailing space ", Qt::AlignRight, false},
      {" Leading", Qt::AlignRight, true},
      {QString::fromUtf8("Bj\xC3\xB6rk \xCE\xA3\xCE\x8A\xCE\xA3\xCE\xA5\xCE\xA6\xCE\x9F\xCE\xA3"),
       Qt::AlignLeft, false},
      {QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12"), Qt::AlignLeft, false},
      {"A title far too long for the width of its column", Qt::AlignLeft, false},
      {"A title far too long for the width of its column", Qt::AlignRight, true},
      {"Tab\there", Qt::AlignLeft, false},
      {"Two\nlines", Qt::AlignRight, false},
      // Drawn above in a wide area, kept, and now too wide for this one: elided.
      {"Nina - Blue", Qt::AlignLeft, false, 40},
  };
  for (const Case& c : cases) {
    // The area is smaller than the image on every side, covering columns 3 to 122 at full width
    // and rows 2 to 19, so ink that strays outside it can be seen.
    const QRect area(3, 2, c.width, 18);
    QFont font = ui::systemFont(11, c.bold);
    // True draws with the function under test, and false draws the reference by eliding the text
    // first and passing it to drawText. Both start from the same white image, font and pen, so the
    // images can be compared pixel by pixel.
    auto paint = [&](bool cellText) {
      QImage image(140, 22, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setFont(font);
      painter.setPen(Qt::black);
      if (cellText) {
        ui::drawCellText(painter, area, c.alignment, c.text);
      } else {
        const QString shown =
            QFontMetrics(painter.font()).elidedText(c.text, Qt::ElideRight, area.width());
        painter.drawText(area, int(c.alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
      }
      return image;
    };
    const QImage drawn = paint(true);
    EXPECT_EQ(drawn, paint(false)) << c.text.toStdString();
    // Drawn again from the shape kept of the first drawing.
    EXPECT_EQ(paint(true), drawn) << c.text.toStdString();
    // Something was drawn, inside the area (drawText's own road aside).
    const bool drawTextsRoad = c.text.contains(u'\t') || c.text.contains(u'\n');
    bool inked = false;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        if (drawn.pixel(x, y) != qRgb(255, 255, 255)) {
          inked = true;
          EXPECT_TRUE(drawTextsRoad || area.contains(x, y)) << c.text.toStdString();
        }
    // Two blank images would also be equal, so the comparisons above prove something only if there
    // is ink.
    EXPECT_TRUE(inked) << c.text.toStdString();
  }
}

}  // namespace
