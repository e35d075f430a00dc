/*
 * Presses, drags and releases the page's colour swatches with hand-made mouse events, answers the
 * colour dialog, and compares the result in several places: the swatch's own picture, the selected
 * program's colorLabel, the colour well and the saved file. Every test starts from two program
 * files, "Morning" as program 0 and "Night" as program 1, with the page already open. The events
 * are sent synchronously, so a test can read the picture and the record straight after each one.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QMouseEvent>
#include <QtTest/QTest>

#include "ui/programs/EditorFixture.h"

namespace {

class ProgramColour : public EditorTest {
 protected:
  // The program files have to exist before the page is opened, because the tests reach them as
  // program(0) and program(1) without any further loading.
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_TRUE(writeProgramFile(1, "Morning", {}));
    ASSERT_TRUE(writeProgramFile(2, "Night", {}));
    openPrograms();
  }

  static PickerCanvas* swatch(int i) { return page().PickerCanvas1[size_t(i)]; }
  // A mouse event as the window system delivers it to the swatch: with the left button
  // pressed for a press and a drag, released for the release.
  static void mouse(QWidget* w, QEvent::Type type, QPoint at) {
    // Qt reports no button for a move, since no button changed, and gives the held buttons as they
    // stand after the event, so a release no longer counts the left one.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
  }
  // The corner pixel lies in the margin and so tells the frame's state: white at rest, 0x888888
  // while pressed. The mask drops the alpha byte, so that colours compare as plain 0xRRGGBB.
  static QRgb frame(int i) { return swatch(i)->myPict.pixel(0, 0) & 0xFFFFFF; }
  static QRgb shown(QWidget* w) {
    return w->grab().toImage().pixel(w->width() / 2, w->height() / 2) & 0xFFFFFF;
  }
};

TEST_F(ProgramColour, theSwatchesAreTheirColoursInAWhiteMargin) {
  const QRgb colours[] = {0x99CCE2, 0x99CC99, 0xEEEE99, 0xCC6666, 0xBB88CC,
                          0x3377BB, 0x448855, 0xCCBB55, 0xEE9933, 0xCCCCCC};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(swatch(i)->myPict.size(), QSize(18, 18));
    // In the 18 by 18 picture the colour fills 2 to 15 both ways, leaving two white pixels on each
    // side: 0 and 1, 16 and 17. The checks sit on both edges of that range.
    EXPECT_EQ(swatch(i)->myPict.pixel(2, 2) & 0xFFFFFF, colours[i]);
    EXPECT_EQ(swatch(i)->myPict.pixel(15, 15) & 0xFFFFFF, colours[i]);
    EXPECT_EQ(swatch(i)->myPict.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(swatch(i)->myPict.pixel(16, 9) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown(swatch(i)), colours[i]);
  }
  writePicture(window(), "ProgramColourSwatches");
}

TEST_F(ProgramColour, aSwatchTakesAPressOnlyWithOneProgramSelected) {
  const RGBColor before{10, 20, 30};
  // Both programs get the same colour, unlike any swatch, so that a write to the wrong one shows.
  // The case that does write comes last, as the record is not reset between cases.
  program(0).colorLabel = program(1).colorLabel = before;
  const struct {
    QList<int> rows;
    bool taken;
  } cases[] = {{{}, false}, {{0, 1}, false}, {{1}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows.size());
    selectRows(page().ProgramListBox, c.rows);
    mouse(swatch(3), QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(frame(3), c.taken ? 0x888888u : 0xFFFFFFu);
    mouse(swatch(3), QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(frame(3), 0xFFFFFFu);
    EXPECT_EQ(program(0).colorLabel, before);
    const RGBColor swatch3{204, 102, 102};
    EXPECT_EQ(program(1).colorLabel, c.taken ? swatch3 : before);
    // The well shows the program's colour only with one program selected.
    EXPECT_EQ(shown(page().ColorCanvas) == 0xCC6666u, c.taken);
  }
}

TEST_F(ProgramColour, aReleaseAppliesTheColourOnlyOverTheSwatch) {
  const RGBColor before{10, 20, 30};
  const struct {
    int swatch;
    QList<QPoint> drags;
    // A drag has one pixel more room than a release: at x = 18 the frame is still grey although a
    // release there applies nothing, and at x = 19 the frame goes white. A release counts from 0
    // to 17.
    QRgb frameAfterDrags;
    QPoint release;
    bool applied;
  } cases[] = {
      {3, {}, 0x888888, {17, 17}, true},
      {3, {{18, 5}}, 0x888888, {18, 5}, false},  // the line right of the swatch
      {3, {{5, 18}}, 0x888888, {5, 18}, false},  // the line below it
      {3, {}, 0x888888, {-1, 5}, false},
      // Dragged out and back: the grey frame stays off, the colour still applies.
      {3, {{19, 5}, {5, 5}}, 0xFFFFFF, {5, 5}, true},
      {0, {}, 0x888888, {0, 0}, true},
  };
  selectProgram(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.release.x() << "," << c.release.y());
    // Reset for each case, or a colour applied by an earlier case would hide that a later release
    // wrote nothing.
    program(0).colorLabel = before;
    mouse(swatch(c.swatch), QEvent::MouseButtonPress, {5, 5});
    for (const QPoint& to : c.drags) mouse(swatch(c.swatch), QEvent::MouseMove, to);
    EXPECT_EQ(frame(c.swatch), c.frameAfterDrags);
    mouse(swatch(c.swatch), QEvent::MouseButtonRelease, c.release);
    EXPECT_EQ(frame(c.swatch), 0xFFFFFFu);
    const QColor colour = swatch(c.swatch)->pickerColor;
    const RGBColor expected =
        c.applied ? RGBColor{colour.red(), colour.green(), colour.blue()} : before;
    EXPECT_EQ(program(0).colorLabel, expected);
  }
  // The last case was swatch 0: the default colour, in the well and in the file.
  EXPECT_EQ(shown(page().ColorCanvas), 0x99CCE2u);
  // The swatch colour 0x99CCE2 is written in decimal parts: 0x99 is 153, 0xCC is 204 and 0xE2 is
  // 226.
  EXPECT_TRUE(savedLines(1, "Morning").contains("ColorLabel=153,204,226"));
}

TEST_F(ProgramColour, theColourDialogSetsTheColourOnOkAndCancelKeepsTheStoredValues) {
  // Values outside 0 to 255 may stand in a record. The dialog starts from them brought into range,
  // 300 as 255 and -5 as 0, while Cancel leaves the raw numbers as they were.
  const RGBColor handEdited{300, -5, 10};
  const struct {
    bool ok;
    RGBColor after;
  } cases[] = {{false, handEdited}, {true, {1, 2, 3}}};
  selectProgram(0);
  ASSERT_TRUE(page().ColorButton->isEnabled());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ok);
    program(0).colorLabel = handEdited;
    Module1::Timer1->minuteInterleve = 0;
    QColor started;
    bool nonNative = false;
    // The answer is set up before the click, since the values it captures are checked as soon as
    // the click returns. A failed ASSERT in here leaves only the lambda; `started` then stays an
    // invalid colour and the check below fails too.
    answerModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QColorDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      started = dialog->currentColor();
      nonNative = dialog->testOption(QColorDialog::DontUseNativeDialog);
      // Set in the cancelled run as well, to show that Cancel drops a colour already chosen in the
      // dialog.
      dialog->setCurrentColor(QColor(1, 2, 3));
      c.ok ? dialog->accept() : dialog->reject();
    });
    QTest::mouseClick(page().ColorButton, Qt::LeftButton);
    EXPECT_EQ(started, QColor(255, 0, 10));
    EXPECT_TRUE(nonNative);
    EXPECT_EQ(program(0).colorLabel, c.after);
    // Expected after Cancel too: closing the dialog sets the counter whether or not the colour
    // changed.
    EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
  }
  EXPECT_EQ(shown(page().ColorCanvas), 0x010203u);
  EXPECT_TRUE(savedLines(1, "Morning").contains("ColorLabel=1,2,3"));
}

}  // namespace
