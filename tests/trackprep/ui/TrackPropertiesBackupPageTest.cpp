/*
 * Builds the page on a harness of its own and checks its state before any work has started. One
 * table of controls drives much of this: the expected names, their order and the moves at the
 * window's edges are all derived from it. The fixture makes a new harness and page for each test,
 * so a state changed in one test cannot reach another. Tests about keys, visibility or geometry
 * first bring the page to the front with showPage and then show the window; the others read the
 * controls without showing it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "support/PageHarness.h"
#include "trackprep/ui/PageChecks.h"
#include "trackprep/ui/TrackPropertiesBackupPage.h"
#include "ui/controls/AnchorLayout.h"

// The Track Properties Backup page before any snapshot or restore: its controls, their first
// states, the keyboard order, Escape and what follows the window's edges.
namespace {

// The number the harness knows this page by. The picture's file name repeats the 6 as plain text,
// so the two have to be changed together.
constexpr int kPage = 6;

using Control = PageControl<TrackPropertiesBackupPage>;
// Fixes the page class for PAGE_CONTROL, so that a row of the table gives just the field, its kind
// and the four anchor numbers.
#define CONTROL(Name, Kind, ...) PAGE_CONTROL(TrackPropertiesBackupPage, Name, Kind, __VA_ARGS__)

// Every control of the page in the order the window makes them, with its anchors' effect.
const std::vector<Control>& controls() {
  // The order of the rows is itself tested, so a new control goes in where the window makes it and
  // not at the end. The table is static, so it is built once and the reference handed out stays
  // valid between tests.
  static const std::vector<Control> table = {
      CONTROL(PropertiesCancelButton, PushButton, 300, 0, 0, 0),
      CONTROL(RestoreButton, PushButton, 0, 0, 0, 0),
      CONTROL(SnapshotButton, PushButton, 0, 0, 0, 0),
      CONTROL(ProgressBar2, ProgressBar, 0, 0, 300, 0),
      CONTROL(TotalTracks, Label, 300, 0, 0, 0),
      CONTROL(curTrack, Label, 0, 0, 0, 0),
      CONTROL(StaticText30, Label, 0, 0, 0, 0),
      CONTROL(TrackPropertiesEditField, TextArea, 0, 0, 300, 200),
      CONTROL(filenameLabel, Label, 0, 0, 300, 0),
  };
  return table;
}

class TrackPropertiesBackupPageTest : public ::testing::Test {
 protected:
  PageHarness harness;
  // Has to stay below harness: members are initialised in the order of their declaration, and this
  // one already asks the harness for a page.
  TrackPropertiesBackupPage* page = new TrackPropertiesBackupPage(harness.page(kPage));

  QWidget* control(const char* name) const { return controlNamed(harness.page(kPage), name); }
};

TEST_F(TrackPropertiesBackupPageTest, makesEveryControlUnderItsNameAndKindInOrder) {
  page_checks::expectControls(harness.page(kPage),
                              controlsIn(harness.page(kPage), *page, controls()),
                              page_checks::Others::None);
}

TEST_F(TrackPropertiesBackupPageTest, startsIdleAndEmpty) {
  // Only Cancel starts disabled; the counters keep the system's standard size.
  const std::vector<FirstState> states = {
      {"PropertiesCancelButton", false, kNoAlignment, 11},
      {"RestoreButton", true, kNoAlignment, 11},
      {"SnapshotButton", true, kNoAlignment, 11},
      {"ProgressBar2", true, kNoAlignment, 11},
      {"TotalTracks", true, kRightAligned, kStandardPixels},
      {"curTrack", true, kLeftAligned, kStandardPixels},
      {"StaticText30", true, kLeftAligned, 11},
      {"TrackPropertiesEditField", true, kNoAlignment, 11},
      {"filenameLabel", true, kLeftAligned, 11},
  };
  // The states carry names of their own and are passed beside the table's names, so a control
  // added to the table needs a row in the states as well.
  page_checks::expectFirstStates(harness.page(kPage), namesOf(controls()), states);

  EXPECT_EQ(page->PropertiesCancelButton->text(), "Cancel");
  // The caption ends in the single ellipsis character, so three full stops would not match.
  EXPECT_EQ(page->RestoreButton->text(), QString::fromUtf8("Restore from file\u2026"));
  EXPECT_EQ(page->SnapshotButton->text(), QString::fromUtf8("Snapshot to file\u2026"));

  EXPECT_EQ(page->ProgressBar2->minimum(), 0);
  // The bar counts to 900, so its value is not a percentage: half way is 450.
  EXPECT_EQ(page->ProgressBar2->maximum(), 900);
  EXPECT_EQ(page->ProgressBar2->value(), 0);
  EXPECT_FALSE(page->ProgressBar2->isTextVisible());
  for (QLabel* l : {page->TotalTracks, page->curTrack, page->filenameLabel})
    EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();

  // The description's two lines, shown as two paragraphs of plain text.
  const QStringList lines = page->StaticText30->text().split(u'\n');
  // Stops the test here if the text does not split in two, because the checks below index both
  // lines.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0],
            "Track properties set in Quillstone DJ such as overlap, ramp, fades and trims are "
            "kept in the audio files.");
  // The second line is compared at its start and its end, so a change of wording between them does
  // not fail the test.
  EXPECT_TRUE(lines[1].startsWith("You can use this utility to snapshot these settings"));
  EXPECT_TRUE(lines[1].endsWith("uses the iTunes database as its source for the audio files."));
  EXPECT_TRUE(page->StaticText30->wordWrap());
  EXPECT_EQ(page->StaticText30->textFormat(), Qt::PlainText);

  // The report: empty, read-only, plain text that scrolls sideways rather than wrapping.
  ui::TextArea* report = page->TrackPropertiesEditField;
  EXPECT_TRUE(report->toPlainText().isEmpty());
  EXPECT_TRUE(report->isReadOnly());
  EXPECT_EQ(report->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(report->palette().color(QPalette::Base), QColor(Qt::white));
  // Read-only stops the user's typing but not text added by the program. The tags must come back
  // as written; taken as HTML, the line would read "Applied properties to 2 tracks".
  report->appendPlainText("Applied properties to <b>2</b> tracks");
  EXPECT_EQ(report->toPlainText(), "Applied properties to <b>2</b> tracks");
}

TEST_F(TrackPropertiesBackupPageTest, tabVisitsCancelRestoreSnapshotThenTheReport) {
  // Cancel is in the list although it starts disabled, so this checks the order set up between the
  // controls. A real Tab press would pass over a disabled button.
  const QStringList expected = {"PropertiesCancelButton", "RestoreButton", "SnapshotButton",
                                "TrackPropertiesEditField"};
  EXPECT_EQ(tabChain(harness.page(kPage), page->PropertiesCancelButton), expected);
}

TEST_F(TrackPropertiesBackupPageTest, escapePressesCancelOnlyWhileItIsEnabledAndShown) {
  harness.showPage(kPage);
  harness.show();
  harness.root()->activateWindow();
  // The window must be active before keys are sent. Otherwise the first check, which expects no
  // click, could pass merely because the key reached nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(harness.root()));
  QSignalSpy clicks(page->PropertiesCancelButton, &QPushButton::clicked);

  QTest::keyClick(harness.root(), Qt::Key_Escape);
  // An Escape that should do nothing gives no signal to wait for, so events are left to run for
  // 300 ms before the clicks are counted.
  QTest::qWait(300);
  EXPECT_EQ(clicks.count(), 0);

  page->PropertiesCancelButton->setEnabled(true);
  QTest::keyClick(harness.root(), Qt::Key_Escape);
  // The wait succeeds for a click that arrives while it runs, so the press is expected from the
  // event loop and not from within keyClick.
  EXPECT_TRUE(clicks.wait(2000));
  EXPECT_EQ(clicks.count(), 1);

  // On another page the button is hidden and Escape leaves it alone.
  harness.showPage(0);
  // Cancel is still enabled from the step above, so its being hidden is what must hold the click
  // back, and the count stays at 1.
  QTest::keyClick(harness.root(), Qt::Key_Escape);
  QTest::qWait(300);
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(TrackPropertiesBackupPageTest, reportBarAndFileNameFollowTheWindowsEdges) {
  harness.showPage(kPage);
  harness.show();
  // The positions are checked before the anchors, so that the moves start from a known layout.
  page_checks::expectAtDesignRects(harness.page(kPage),
                                   page_checks::controlsOf(movesOf(controls())), {});
  page_checks::expectAnchors(harness, movesOf(controls()));
}

TEST_F(TrackPropertiesBackupPageTest, writesAPictureOfThePage) {
  harness.showPage(kPage);
  harness.show();
  // The picture is written for a person to look at and is not compared with another one here; the
  // expectations after it put its content into words.
  EXPECT_TRUE(harness.grab("page-6-track-properties-backup.png"));
  // What the picture shows: an idle page, Snapshot and Restore ready, Cancel not, an empty
  // report and no counts.
  EXPECT_TRUE(page->SnapshotButton->isEnabled());
  EXPECT_TRUE(page->RestoreButton->isEnabled());
  EXPECT_FALSE(page->PropertiesCancelButton->isEnabled());
  // A widget counts as visible when its parents are shown too, so this relies on both showPage and
  // show above.
  EXPECT_TRUE(page->PropertiesCancelButton->isVisible());
  EXPECT_EQ(page->SnapshotButton->text(), QString::fromUtf8("Snapshot to file\u2026"));
  EXPECT_EQ(page->RestoreButton->text(), QString::fromUtf8("Restore from file\u2026"));
  EXPECT_TRUE(page->TrackPropertiesEditField->toPlainText().isEmpty());
  EXPECT_TRUE(page->TrackPropertiesEditField->isVisible());
  for (QLabel* l : {page->TotalTracks, page->curTrack, page->filenameLabel})
    EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
  EXPECT_TRUE(page->StaticText30->text().startsWith("Track properties set in Quillstone DJ"));
  EXPECT_EQ(page->ProgressBar2->value(), 0);
}

}  // namespace
