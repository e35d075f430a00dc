#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "trackprep/ProcessOverlaps.h"
#include "trackprep/ui/TrackPrepWindow.h"
#include "trackprep/ui/wRamp.h"

// The ramp dialog on the window: what it shows on opening, the ramp and the "only tracks
// without a ramp" setting its buttons and keys leave.
namespace {

class RampDialog : public TrackPrepWindowTest {
 protected:
  // Opens the dialog, notes what it showed, types `keys` over the selected text ("<delete>"
  // deletes it), ticks the
  // box when asked and closes it by `close`; whether a ramp was chosen.
  bool answer(const QString& keys, bool tickBox, const std::function<void(wRamp*)>& close) {
    answerModal<wRamp>([=, this](wRamp* dialog) {
      shownText = dialog->fRamp->text();
      allSelected = dialog->fRamp->selectedText() == shownText;
      label = dialog->Label1->text();
      if (tickBox) dialog->RampOnlyToNotYetSetBox->click();
      if (keys == QLatin1String("<delete>"))
        QTest::keyClick(dialog->fRamp, Qt::Key_Delete);
      else
        QTest::keyClicks(dialog->fRamp, keys);
      typed = dialog->fRamp->text();
      close(dialog);
    });
    return wRamp::ask(&window());
  }
  QString shownText, typed, label;
  bool allSelected = false;
};

const auto kOk = [](wRamp* d) { d->bOK->click(); };
const auto kReturn = [](wRamp* d) { QTest::keyClick(d, Qt::Key_Return); };
const auto kCancel = [](wRamp* d) { d->bCancel->click(); };
const auto kEscape = [](wRamp* d) { QTest::keyClick(d, Qt::Key_Escape); };

TEST_F(RampDialog, showsTheRampKeptAndReadsTheTypedSecondsAsTenths) {
  frontWindow();
  struct Row {
    const char* keys;
    bool tick;
    std::function<void(wRamp*)> close;
    const char* shown;  // on opening
    const char* typed;  // after the keys
    bool chosen;
    int ramp;
    bool onlyNotYetSet;
  };
  // One run of the application: each row opens the dialog after the row before it.
  const Row rows[] = {
      {"12.5", false, kOk, ".0", "12.5", true, 125, false},
      {"", true, kCancel, "12.5", "12.5", false, -1, false},
      {"2.3", true, kReturn, "0.0", "2.3", true, 23, true},
      {"99.9", true, kEscape, "2.3", "99.9", false, -1, true},
      {"123.45", false, kOk, "0.0", "12.4", true, 124, true},
      {"<delete>", false, kOk, "12.4", "", true, 0, true},
      {"99.9", false, kOk, ".0", "99.9", true, 999, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.keys) + " over " + r.shown);
    EXPECT_EQ(answer(QString::fromLatin1(r.keys), r.tick, r.close), r.chosen);
    EXPECT_EQ(shownText, r.shown);
    EXPECT_TRUE(allSelected);
    EXPECT_EQ(typed, r.typed);
    EXPECT_EQ(ProcessOverlaps::ramp, r.ramp);
    EXPECT_EQ(Module1::RampOnlyToNotYetSet, r.onlyNotYetSet);
  }
  EXPECT_EQ(label, "Set the ramp on the iTunes selection to:");
}

TEST_F(RampDialog, namesTheMusicAppWhenItIsInUse) {
  frontWindow();
  Module1::UseMusicAPI = true;
  answer("", false, kCancel);
  EXPECT_EQ(label, "Set the ramp on the Music app selection to:");
}

TEST_F(RampDialog, writesAPictureOfTheDialog) {
  frontWindow();
  answerModal<wRamp>([](wRamp* dialog) {
    EXPECT_TRUE(grabScreen(dialog, "dialog-set-ramp.png"));
    // What the picture shows: the question, the kept ramp selected for typing over, the
    // box unticked and both buttons ready.
    EXPECT_EQ(dialog->Label1->text(), "Set the ramp on the iTunes selection to:");
    EXPECT_EQ(dialog->fRamp->text(), ".0");
    EXPECT_EQ(dialog->fRamp->selectedText(), ".0");
    EXPECT_FALSE(dialog->RampOnlyToNotYetSetBox->isChecked());
    for (QPushButton* b : {dialog->bOK, dialog->bCancel})
      EXPECT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(dialog->bOK->text(), "OK");
    EXPECT_EQ(dialog->bCancel->text(), "Cancel");
    EXPECT_TRUE(dialog->bOK->isDefault());
    dialog->bCancel->click();
  });
  EXPECT_FALSE(wRamp::ask(&window()));
}

}  // namespace
