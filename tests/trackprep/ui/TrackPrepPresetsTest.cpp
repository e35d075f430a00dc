/*
 * Drives the preset menu, sliders and buttons as a user would, then compares the controls with the
 * values held in ProcessOverlaps, the list in Module1 and the bytes of the presets file. A test
 * seeds that file through openWithPresets or starts with open, and only then reaches the page
 * through prep. Where a click brings up the name dialog, its answer is set up before the click.
 * The menu sorts user presets by name while the list and the file keep their own order, so a menu
 * row and a list index for one preset differ.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "settings/WindowSettings.h"
#include "trackprep/PageSettings.h"
#include "trackprep/ProcessOverlaps.h"
#include "trackprep/ui/TrackPrepFlags.h"
#include "trackprep/ui/TrackPrepWindow.h"

// The Track Prep page's settings and presets in the real window: value labels, the
// presets that apply to the page, the Save rule, the preset buttons with their name
// dialog, the presets file they write and both preset menus.
namespace {

// Rock: pad -3, fade 20, no length limit, start trim 36, threshold 18, overlap 50.
// Talk: pad 5, fade 10, limit 240 ticked, start trim 30, threshold 30, overlap 20.
const QByteArray kTwoPresets =
    "Menu=-1\nTalk\t5\t10\t240\tTrue\t30\t30\t20\rRock\t-3\t20\t0\tFalse\t36\t18\t50\r\n";

// The base fixture supplies the window and the helpers used throughout, such as choose, answerName
// and presetsFile. The derived class only groups these tests under their own name.
class TrackPrepPresets : public TrackPrepWindowTest {};

TEST_F(TrackPrepPresets, slidersLabelsAndTheLengthLimitFollowTheirControls) {
  open();
  TrackPrepPage& p = prep();
  struct Row {
    QSlider* slider;
    int value;
    QLabel* label;
    const char* text;
  };
  // Order matters: the last row for a slider leaves the value that the check after the loop
  // expects. Second sliders count tenths, so 99 reads "9.9 secs", and dB sliders show the negated
  // value. Start trim turns to "Off" at 49, one step past -48. MaxOverlapCheckbox is a slider in
  // spite of its name.
  const Row rows[] = {
      {p.StartTrimSlider, 49, p.StartTrimLabel, "Off"},
      {p.StartTrimSlider, 48, p.StartTrimLabel, "-48.0 dB"},
      {p.StartTrimSlider, 24, p.StartTrimLabel, "-24.0 dB"},
      {p.AddSecondsSlider, -10, p.AddSecondsLabel, "-1.0 secs"},
      {p.AddSecondsSlider, 0, p.AddSecondsLabel, "0.0 secs"},
      {p.AddSecondsSlider, 50, p.AddSecondsLabel, "5.0 secs"},
      {p.MaxOverlapCheckbox, 99, p.MaxOverlapLabel, "9.9 secs"},
      {p.FadeTimeSlider, 0, p.FadeDownLabel, "0.0 secs"},
      {p.ThresholdSlider, 6, p.ThresholdLabel, "-6.0 dB"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    r.slider->setValue(r.value);
    EXPECT_EQ(r.label->text(), r.text);
  }
  // The window settings keep what the sliders show, for the preferences and the runs.
  const ProcessOverlaps::SliderValues kept = ProcessOverlaps::CurrentSliders();
  // The fields run threshold, added seconds, overlap, start trim, fade. The loop left them at 6,
  // 50, 99, 24 and 0.
  EXPECT_EQ(kept, (ProcessOverlaps::SliderValues{6, 50, 99, 24, 0}));

  // Code that sets a slider runs its label handler even when the value stays.
  EXPECT_EQ(p.StartTrimSlider->value(), 24);
  // QSlider emits no valueChanged when it is given the value it already has. The false text
  // therefore disappears only if SetSliderValue runs the handler itself.
  p.StartTrimLabel->setText("stale");
  p.SetSliderValue(Preferences::TrackPrepSlider::StartTrim, 24);
  EXPECT_EQ(p.StartTrimLabel->text(), "-24.0 dB");

  p.MaxTrimBox->click();
  EXPECT_TRUE(p.MaxLengthField->isEnabled());
  // Typed keys reach the field only once the ticked box has enabled it. The limit is in seconds:
  // 300 shows as 0:05:00.
  QTest::keyClicks(p.MaxLengthField, "300");
  EXPECT_EQ(p.LengthLimitTimeField->text(), " (0:05:00)");
  EXPECT_TRUE(ProcessOverlaps::Page().MaxTrimBox);
  EXPECT_EQ(ProcessOverlaps::Page().MaxLengthField, "300");
  // Text that is not a number has no time to show, so the label goes empty instead of keeping the
  // last time.
  p.MaxLengthField->setText("abc");
  EXPECT_EQ(p.LengthLimitTimeField->text(), "");
  p.MaxTrimBox->click();
  EXPECT_FALSE(p.MaxLengthField->isEnabled());
}

TEST_F(TrackPrepPresets, evenGapSetsItsValuesAndLeavesTheUserPresetButtonsOff) {
  openWithPresets(kTwoPresets);
  TrackPrepPage& p = prep();
  // Talk ticks the limit box and fills in 240 first. Without that, the checks that Even Gap clears
  // both would pass on an untouched page.
  choose(p.TrackPrepPresetMenu, "Talk");
  ASSERT_TRUE(p.MaxTrimBox->isChecked());
  choose(p.TrackPrepPresetMenu, "Even Gap");
  EXPECT_EQ(p.ThresholdSlider->value(), 36);
  EXPECT_EQ(p.AddSecondsSlider->value(), 30);
  EXPECT_EQ(p.MaxOverlapCheckbox->value(), 40);
  EXPECT_EQ(p.StartTrimSlider->value(), 48);
  EXPECT_EQ(p.FadeTimeSlider->value(), 20);
  EXPECT_EQ(p.StartTrimLabel->text(), "-48.0 dB");
  EXPECT_FALSE(p.MaxTrimBox->isChecked());
  EXPECT_EQ(p.MaxLengthField->text(), "");
  EXPECT_FALSE(p.MaxLengthField->isEnabled());
  EXPECT_FALSE(p.TrackPrepPresetRemoveButton->isEnabled());
  EXPECT_FALSE(p.TrackPrepPresetRenameButton->isEnabled());
  EXPECT_FALSE(p.TrackPrepPresetSaveButton->isEnabled());
  // Menu rows count from 0, so Even Gap, the fifth built-in, is row 4.
  EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPresetMenu, 4);
}

TEST_F(TrackPrepPresets, editsEnableSaveOnlyWhileAUserPresetIsSelected) {
  openWithPresets(kTwoPresets);
  TrackPrepPage& p = prep();
  // One edit for each kind of control: a slider, the box and the text field. The last enables the
  // field first, because a built-in preset leaves the limit box clear and the field would take no
  // keys.
  const std::function<void()> edits[] = {
      [&] { p.ThresholdSlider->setValue(p.ThresholdSlider->value() + 1); },
      [&] { p.MaxTrimBox->click(); },
      [&] {
        p.MaxLengthField->setEnabled(true);
        QTest::keyClicks(p.MaxLengthField, "9");
      },
  };
  for (size_t i = 0; i < std::size(edits); ++i) {
    SCOPED_TRACE(i);
    // Going back to a built-in in each round also makes Talk a new choice afterwards, so its
    // stored values are applied again and the previous round's edit is gone.
    choose(p.TrackPrepPresetMenu, "Heavy Overlap");
    edits[i]();
    EXPECT_FALSE(p.TrackPrepPresetSaveButton->isEnabled());
    // Applying a user preset moves every control, yet Save stays off until an edit.
    choose(p.TrackPrepPresetMenu, "Talk");
    EXPECT_FALSE(p.TrackPrepPresetSaveButton->isEnabled());
    EXPECT_TRUE(p.TrackPrepPresetRemoveButton->isEnabled());
    edits[i]();
    EXPECT_TRUE(p.TrackPrepPresetSaveButton->isEnabled());
    // Choosing the row shown again applies nothing: the edit and Save stay.
    const int threshold = p.ThresholdSlider->value();
    // A second application would put the threshold back to Talk's 30 and, in the slider round,
    // lose the 31 set by the edit.
    choose(p.TrackPrepPresetMenu, "Talk");
    EXPECT_TRUE(p.TrackPrepPresetSaveButton->isEnabled());
    EXPECT_EQ(p.ThresholdSlider->value(), threshold);
  }
  // A user preset's limit of 0 with the box clear shows "0" in the disabled field.
  choose(p.TrackPrepPresetMenu, "Rock");
  EXPECT_EQ(p.MaxLengthField->text(), "0");
  EXPECT_FALSE(p.MaxLengthField->isEnabled());
  EXPECT_EQ(p.LengthLimitTimeField->text(), "");
}

TEST_F(TrackPrepPresets, saveStoresThePagesSettingsInTheSelectedPresetAndTheFile) {
  openWithPresets(kTwoPresets);
  TrackPrepPage& p = prep();
  choose(p.TrackPrepPresetMenu, "Rock");
  p.FadeTimeSlider->setValue(33);
  p.MaxTrimBox->click();
  // The fraction is dropped, not rounded: 90.9 is stored as 90, where rounding would give 91.
  p.MaxLengthField->setText("90.9");
  p.TrackPrepPresetSaveButton->click();
  EXPECT_FALSE(p.TrackPrepPresetSaveButton->isEnabled());
  // Rock is row 7 of the sorted menu (Rock before Talk), the list keeps the file's order.
  EXPECT_EQ(presetsFile(),
            "Menu=6\nTalk\t5\t10\t240\tTrue\t30\t30\t20\rRock\t-3\t33\t90\tTrue\t36\t18\t50\r\n");
}

TEST_F(TrackPrepPresets, addThenCancelChangesNothingAndWritesOnlyWithAUserPreset) {
  openWithPresets(kTwoPresets);
  TrackPrepPage& p = prep();
  choose(p.TrackPrepPresetMenu, "No Gap");
  // With the file deleted, its mere existence later shows whether a click wrote it. Here Cancel
  // with a built-in selected must leave it missing; with Talk selected below, the same Cancel
  // writes it again with the presets unchanged.
  ASSERT_TRUE(QFile::remove(trackprep::PresetsFilePath()));
  answerCancel();
  p.TrackPrepPresetAddButton->click();
  EXPECT_EQ(Module1::TrackPrepPresets.size(), 2u);
  EXPECT_FALSE(QFile::exists(trackprep::PresetsFilePath()));
  EXPECT_FALSE(p.TrackPrepPresetRemoveButton->isEnabled());

  choose(p.TrackPrepPresetMenu, "Talk");
  answerCancel();
  p.TrackPrepPresetAddButton->click();
  EXPECT_TRUE(p.TrackPrepPresetRemoveButton->isEnabled());
  EXPECT_TRUE(p.TrackPrepPresetRenameButton->isEnabled());
  // Rows 0 to 4 are the built-ins, 5 is the separator, and Rock and Talk follow at 6 and 7. Menu=7
  // is therefore Talk, though Talk is the first record in the file.
  EXPECT_EQ(presetsFile(),
            "Menu=7\nTalk\t5\t10\t240\tTrue\t30\t30\t20\rRock\t-3\t20\t0\tFalse\t36\t18\t50\r\n");
}

TEST_F(TrackPrepPresets, addedPresetTakesThePageAndItsOwnRowAfterTheBuiltIns) {
  open();
  TrackPrepPage& p = prep();
  choose(p.TrackPrepPresetMenu, "Light Overlap");
  // Light Overlap has a fade of 20, so the 7 in the saved record can come only from the page and
  // not from the built-in's own values.
  p.FadeTimeSlider->setValue(7);
  // Named like a built-in, it is found in its own row after the separator.
  answerModal<NewPreset>([](NewPreset* dialog) {
    // The name field starts empty, and OK stays off until there is a name to accept.
    EXPECT_FALSE(dialog->OKButton->isEnabled());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    QTest::keyClicks(dialog->TextField1, "Heavy Overlap");
    EXPECT_TRUE(grabScreen(dialog, "dialog-preset-name.png"));
    QTest::keyClick(dialog->TextField1, Qt::Key_Return);
  });
  p.TrackPrepPresetAddButton->click();
  EXPECT_EQ(rows(p.TrackPrepPresetMenu),
            QStringList({"Ultra Overlap", "Heavy Overlap", "Light Overlap", "No Gap", "Even Gap",
                         "", "Heavy Overlap"}));
  // A search by text from the top would stop at the built-in in row 1. The new preset must be
  // selected at row 6, or Remove and Rename would stay off.
  EXPECT_EQ(p.TrackPrepPresetMenu->currentIndex(), 6);
  EXPECT_EQ(p.FadeTimeSlider->value(), 7);
  EXPECT_TRUE(p.TrackPrepPresetRemoveButton->isEnabled());
  EXPECT_TRUE(p.TrackPrepPresetRenameButton->isEnabled());
  EXPECT_EQ(presetsFile(), "Menu=6\nHeavy Overlap\t0\t7\t0\tFalse\t36\t24\t40\r\n");
}

TEST_F(TrackPrepPresets, namesHoldingDashAmpersandOrLineBreaksStayNamesOfOneRecord) {
  open();
  TrackPrepPage& p = prep();
  // Each name holds a character with a meaning elsewhere: Qt reads "&" in menu text as a shortcut
  // mark, and a tab separates the fields of a preset record. Tab and line break become spaces, so
  // the third name stays in one field.
  for (const char* name : {"-", "A&B", "Late\tNight\nShow"}) {
    answerName(QString::fromUtf8(name));
    p.TrackPrepPresetAddButton->click();
  }
  EXPECT_EQ(rows(p.TrackPrepPresetMenu).mid(5), QStringList({"", "-", "A&B", "Late Night Show"}));
  // The podcast menu has "Don't process" ahead of the built-ins, which puts its separator at row 6
  // instead of 5.
  EXPECT_EQ(rows(podcasts().PodcastTrackPrepMenu).mid(6),
            QStringList({"", "-", "A&B", "Late Night Show"}));
  // Only row 5 is a separator: the "-" preset is a row that can be chosen.
  choose(p.TrackPrepPresetMenu, "A&B");
  choose(p.TrackPrepPresetMenu, "-");
  EXPECT_EQ(p.TrackPrepPresetMenu->currentIndex(), 6);
  EXPECT_TRUE(p.TrackPrepPresetRemoveButton->isEnabled());
  const QByteArray file = presetsFile();
  // Each record ends in one carriage return, so three presets give exactly three. A break kept
  // inside a name could add another and split the record.
  EXPECT_EQ(file.count('\r'), 3);
  EXPECT_TRUE(file.contains("\rLate Night Show\t")) << file.toStdString();
}

TEST_F(TrackPrepPresets, duplicateNamesAreRefusedWithTheDialogOpen) {
  openWithPresets(kTwoPresets);
  TrackPrepPage& p = prep();
  QString prompt;
  // Names are compared without regard to letter case, so "ROCK" collides with Rock. The prompt
  // text is captured while the dialog is up and compared after the click returns.
  answerName("ROCK", &prompt, true);
  p.TrackPrepPresetAddButton->click();
  EXPECT_EQ(prompt, "Type a unique name and click OK.");
  EXPECT_EQ(Module1::TrackPrepPresets.size(), 2u);

  // A rename to the preset's own name in other letter case is refused as well.
  choose(p.TrackPrepPresetMenu, "Talk");
  answerName("talk", &prompt, true);
  p.TrackPrepPresetRenameButton->click();
  EXPECT_EQ(prompt, "Rename to a unique name and click OK.");
  // Index 0 is Talk because the list keeps the file's order, although the sorted menu shows it
  // after Rock.
  EXPECT_EQ(Module1::TrackPrepPresets[0].pname, "Talk");
}

TEST_F(TrackPrepPresets, renameOkGivesThePresetTheNameAndThePagesSettings) {
  openWithPresets(kTwoPresets);
  TrackPrepPage& p = prep();
  choose(p.TrackPrepPresetMenu, "Talk");
  // Rename also stores the page: the record's threshold goes from 30 to 40, and Save turns off
  // because nothing is left unsaved.
  p.ThresholdSlider->setValue(40);
  ASSERT_TRUE(p.TrackPrepPresetSaveButton->isEnabled());
  QString opened;
  answerModal<NewPreset>([&](NewPreset* dialog) {
    opened = dialog->TextField1->selectedText() + "|" + dialog->Label1->text();
    dialog->TextField1->setText("Interviews");
    dialog->OKButton->click();
  });
  p.TrackPrepPresetRenameButton->click();
  EXPECT_EQ(opened, "Talk|Rename to");
  // Interviews sorts before Rock, so the selection moves from row 7 to row 6, which the file
  // records as Menu=6. The record itself stays first.
  EXPECT_EQ(shown(p.TrackPrepPresetMenu), "Interviews");
  EXPECT_EQ(p.ThresholdSlider->value(), 40);
  EXPECT_FALSE(p.TrackPrepPresetSaveButton->isEnabled());
  EXPECT_EQ(
      presetsFile(),
      "Menu=6\nInterviews\t5\t10\t240\tTrue\t30\t40\t20\rRock\t-3\t20\t0\tFalse\t36\t18\t50\r\n");
}

TEST_F(TrackPrepPresets, renameCancelLeavesThePresetSaveAndTheFileAlone) {
  openWithPresets(kTwoPresets);
  TrackPrepPage& p = prep();
  choose(p.TrackPrepPresetMenu, "Talk");
  p.ThresholdSlider->setValue(40);
  // Deleting the file makes any write visible. Unlike Cancel after Add with a user preset
  // selected, Cancel after Rename must write nothing.
  ASSERT_TRUE(QFile::remove(trackprep::PresetsFilePath()));
  answerCancel();
  p.TrackPrepPresetRenameButton->click();
  EXPECT_EQ(Module1::TrackPrepPresets[0].pname, "Talk");
  EXPECT_EQ(Module1::TrackPrepPresets[0].ThresholdSlider, 30);
  EXPECT_TRUE(p.TrackPrepPresetSaveButton->isEnabled());
  EXPECT_FALSE(QFile::exists(trackprep::PresetsFilePath()));
}

TEST_F(TrackPrepPresets, removingTheOnlyPresetLeavesTheBuiltInsAndAnEmptyFile) {
  openWithPresets("Menu=6\nSolo\t0\t20\t0\tFalse\t36\t18\t50\r\n");
  TrackPrepPage& p = prep();
  ASSERT_EQ(shown(p.TrackPrepPresetMenu), "Solo");
  // 20 differs from Solo's stored 18, so the later check can tell an untouched page from one where
  // the preset was applied again.
  p.ThresholdSlider->setValue(20);
  p.TrackPrepPresetRemoveButton->click();
  // The separator goes with the last user preset, leaving only the five built-in rows.
  EXPECT_EQ(rows(p.TrackPrepPresetMenu),
            QStringList({"Ultra Overlap", "Heavy Overlap", "Light Overlap", "No Gap", "Even Gap"}));
  EXPECT_EQ(p.TrackPrepPresetMenu->currentIndex(), -1);
  for (QWidget* b : {static_cast<QWidget*>(p.TrackPrepPresetSaveButton),
                     static_cast<QWidget*>(p.TrackPrepPresetRemoveButton),
                     static_cast<QWidget*>(p.TrackPrepPresetRenameButton)})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  // Removing changes none of the page's settings.
  EXPECT_EQ(p.ThresholdSlider->value(), 20);
  EXPECT_EQ(presetsFile(), "Menu=-1\n\n");
}

TEST_F(TrackPrepPresets, startUpSelectsTheSavedPresetAndAppliesIt) {
  // A preference of 5 that differs from Talk's fade of 10 shows which one wins at start-up: the
  // preset is applied over the preferences.
  Preferences::Window().FadeTimeSlider = 5;
  openWithPresets(
      "Menu=7\r\nTalk\t5\t10\t240\tTrue\t30\t30\t20\rRock\t-3\t20\t0\tFalse\t36\t18\t50\r");
  TrackPrepPage& p = prep();
  EXPECT_EQ(shown(p.TrackPrepPresetMenu), "Talk");
  EXPECT_EQ(p.FadeTimeSlider->value(), 10);
  EXPECT_TRUE(p.MaxTrimBox->isChecked());
  EXPECT_EQ(p.MaxLengthField->text(), "240");
  EXPECT_TRUE(p.TrackPrepPresetRenameButton->isEnabled());
  EXPECT_FALSE(p.TrackPrepPresetSaveButton->isEnabled());
}

TEST_F(TrackPrepPresets, noSavedRowKeepsTheSettingsOfThePreferences) {
  ProcessOverlaps::SetSliders({24, 5, 30, 40, 7});
  ProcessOverlaps::Page().TrackPrepPresetMenu = 2;
  // Without user presets the menu has only rows 0 to 4, so row 5 selects nothing. The -1 replaces
  // the 2 held in the page settings, and with no preset applied the sliders keep their values.
  openWithPresets("Menu=5\n\n");
  TrackPrepPage& p = prep();
  EXPECT_EQ(p.TrackPrepPresetMenu->currentIndex(), -1);
  EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPresetMenu, -1);
  EXPECT_EQ(ProcessOverlaps::CurrentSliders(), (ProcessOverlaps::SliderValues{24, 5, 30, 40, 7}));
}

TEST_F(TrackPrepPresets, rebuildsKeepThePodcastChoiceByNameAndRunNoMenuHandler) {
  openWithPresets(kTwoPresets);
  TrackPrepPage& p = prep();
  ui::PopupMenu* podcast = podcasts().PodcastTrackPrepMenu;
  EXPECT_EQ(rows(podcast),
            QStringList({"Don't process", "Ultra Overlap", "Heavy Overlap", "Light Overlap",
                         "No Gap", "Even Gap", "", "Rock", "Talk"}));
  podcast->setCurrentIndex(podcast->findText("Talk"));
  choose(p.TrackPrepPresetMenu, "Rock");
  // The spies are attached after both menus have been set, so they count only signals from the
  // rebuilds. A signal from a rebuild would run the handlers as if the user had chosen a row.
  QSignalSpy prepChanges(p.TrackPrepPresetMenu, &QComboBox::currentIndexChanged);
  QSignalSpy podcastChanges(podcast, &QComboBox::currentIndexChanged);
  // "Blues" moves Talk a row down, and Blues renamed "Chat" stays before it: the podcast
  // menu follows the name.
  answerName("Blues");
  p.TrackPrepPresetAddButton->click();
  EXPECT_EQ(shown(podcast), "Talk");
  // Talk was row 8. "Don't process", five built-ins and the separator fill rows 0 to 6, then
  // Blues, Rock and Talk take 7, 8 and 9.
  EXPECT_EQ(podcast->currentIndex(), 9);
  ASSERT_EQ(shown(p.TrackPrepPresetMenu), "Blues");
  answerName("Chat");
  p.TrackPrepPresetRenameButton->click();
  EXPECT_EQ(rows(podcast).mid(7), QStringList({"Chat", "Rock", "Talk"}));
  EXPECT_EQ(shown(podcast), "Talk");
  EXPECT_EQ(prepChanges.count(), 0);
  EXPECT_EQ(podcastChanges.count(), 0);

  // Talk removed: the podcast menu shows no preset.
  choose(p.TrackPrepPresetMenu, "Talk");
  p.TrackPrepPresetRemoveButton->click();
  EXPECT_EQ(podcast->currentIndex(), -1);
}

// The running state of a run and the idle state after it, for each control.
TEST_F(TrackPrepPresets, runningLocksThePageAndIdleRestoresItAsItWas) {
  openWithPresets(kTwoPresets);
  TrackPrepPage& p = prep();
  choose(p.TrackPrepPresetMenu, "Talk");
  p.ThresholdSlider->setValue(25);
  ASSERT_TRUE(p.TrackPrepPresetSaveButton->isEnabled());
  // Clearing the box disables the length field before the run starts, so idle must bring back one
  // disabled control among the enabled ones.
  p.MaxTrimBox->click();
  ASSERT_FALSE(p.MaxTrimBox->isChecked());
  // A count other than 0 shows that the running state leaves the counter alone and that the idle
  // state resets it.
  p.curTrack1->setText("12");

  p.showRunning();
  EXPECT_EQ(p.ProcessButton->text(), "Cancel");
  QWidget* const locked[] = {p.ThresholdSlider,
                             p.AddSecondsSlider,
                             p.OverrideCheckbox,
                             p.MaxOverlapCheckbox,
                             p.StartTrimSlider,
                             p.FadeTimeSlider,
                             p.GetPreviousProcessButton,
                             p.MaxTrimBox,
                             p.MaxLengthField,
                             p.TrackPrepPresetMenu,
                             p.TrackPrepPresetAddButton,
                             p.TrackPrepPresetRemoveButton,
                             p.TrackPrepPresetRenameButton,
                             p.TrackPrepPresetSaveButton,
                             p.TrackPrepPlaylistMenu,
                             p.RemovePropertiesButton,
                             p.LeaveLabel};
  for (QWidget* w : locked) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(p.curTrack1->text(), "12");
  EXPECT_TRUE(ProcessOverlaps::TrackPrepPresetWasNotSaved);

  p.showIdle();
  EXPECT_EQ(p.ProcessButton->text(), "Process");
  EXPECT_EQ(p.curTrack1->text(), "0");
  for (QWidget* w : locked)
    if (w != p.MaxLengthField) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  // The length field follows its cleared box; Save comes back as it was.
  EXPECT_FALSE(p.MaxLengthField->isEnabled());

  // With a built-in selected the three buttons are off before the run. Idle has to bring that
  // back, not simply enable everything it locked.
  choose(p.TrackPrepPresetMenu, "Ultra Overlap");
  p.showRunning();
  p.showIdle();
  EXPECT_FALSE(p.TrackPrepPresetSaveButton->isEnabled());
  EXPECT_FALSE(p.TrackPrepPresetRemoveButton->isEnabled());
  EXPECT_FALSE(p.TrackPrepPresetRenameButton->isEnabled());
}

TEST_F(TrackPrepPresets, resultRowsAreStripedAndRuledInTheLightAppearance) {
  open();
  TrackPrepPage& p = prep();
  for (int i = 1; i <= 3; ++i)
    p.appendResult({QStringLiteral("%1").arg(i, 5, 10, QChar('0')), "Changed properties", "1.0",
                    "00.0", "2.0", "-36.0", "0.5", "/music/a.m4a"});
  ui::Listbox* list = p.OverlapListBox;
  // A selected row would paint its highlight over the stripe, and a list scrolled sideways would
  // shift the columns away from the x positions computed from their widths.
  list->setListIndex(-1);
  list->horizontalScrollBar()->setValue(0);
  const QImage image = list->viewport()->grab().toImage();
  const QRect first = list->visualRect(list->items()->index(0, 0));
  const QRect second = list->visualRect(list->items()->index(1, 0));
  const int y0 = first.center().y(), y1 = second.center().y();
  // Inside column 1, away from its text.
  const int x = list->columnWidth(0) + list->columnWidth(1) - 20;
  EXPECT_EQ(image.pixelColor(x, y0), QColor(0xF3, 0xF6, 0xFA));
  EXPECT_NE(image.pixelColor(x, y1), QColor(0xF3, 0xF6, 0xFA));
  // The rule is the last pixel of column 0. It is sampled in the second row, whose background
  // lacks the stripe colour.
  EXPECT_EQ(image.pixelColor(list->columnWidth(0) - 1, y1), QColor(0xCF, 0xCF, 0xCF));
  EXPECT_TRUE(grabScreen(&window(), "page-4-track-prep-results.png"));
}

}  // namespace
