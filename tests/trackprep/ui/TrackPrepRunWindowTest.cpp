#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QSlider>
#include <QUrl>

#include "engine/timing/TrackProperties.h"
#include "support/AudioFixtures.h"
#include "trackprep/PageSettings.h"
#include "trackprep/ProcessOverlaps.h"
#include "trackprep/Selection.h"
#include "trackprep/TrackPrepRun.h"
#include "trackprep/ui/TrackPrepWindow.h"
#include "trackprep/ui/wRamp.h"
#include "window/Toolbar1.h"

// Runs started from the window: files dropped on the Track Prep page as the selection,
// the chooser when none are held, Process and its File menu item (which cancels a run in
// progress), Set Ramps with its dialog, and what the page, the toolbar and the menu show.
namespace {

class TrackPrepRunWindow : public TrackPrepWindowTest {
 protected:
  void SetUp() override {
    TrackPrepWindowTest::SetUp();
    Logging::Install();
    audio = home() + "/Music/Audio Files";
    QDir().mkpath(audio);
  }

  // Two-second tones in the audio folder.
  QStringList tones(int count) {
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
      const QString path = audio + QStringLiteral("/tone %1.wav").arg(i);
      EXPECT_TRUE(testaudio::makeTone(path, 88200));
      paths << path;
    }
    return paths;
  }

  static QString toolbarCaption() { return window().ProgramToolbar->item(8)->text(); }
  static QString processMenuText() { return Menu::instance().item("FileTrackPrepProcess")->text(); }
  static void waitForJobs() {
    ASSERT_TRUE(serveUntil([] { return !trackprep::JobsPending(); }, 120000));
  }
  // The files the rows name, each once, in row order.
  static QStringList rowFiles() {
    QStringList paths;
    for (int row = 0; row < prep().OverlapListBox->listCount(); ++row)
      if (!paths.contains(prep().OverlapListBox->cell(row, 7)))
        paths << prep().OverlapListBox->cell(row, 7);
    return paths;
  }
  static QStringList statuses() {
    QStringList texts;
    for (int row = 0; row < prep().OverlapListBox->listCount(); ++row)
      texts << prep().OverlapListBox->cell(row, 1);
    return texts;
  }

  // What the page, the toolbar and the menu show when the first row arrives; `then` runs
  // at that moment too.
  void watchFirstRow(std::function<void()> then = {}) {
    QObject::connect(
        prep().OverlapListBox->model(), &QAbstractItemModel::rowsInserted, prep().OverlapListBox,
        [this, then] {
          countsAtRows << QStringLiteral("%1 of %2, bar %3/%4")
                              .arg(prep().curTrack1->text(), prep().TotalTracks1->text())
                              .arg(prep().ProgressBar1->value())
                              .arg(prep().ProgressBar1->maximum());
          if (!duringRun.isEmpty()) return;
          duringRun = {prep().ProcessButton->text(), toolbarCaption(), processMenuText()};
          if (then) then();
        });
  }

  QString audio;
  QStringList duringRun;
  QStringList countsAtRows;  // as each row arrives: the counter, the total and the bar
};

TEST_F(TrackPrepRunWindow, droppedFilesAreProcessedWithThePageShowingTheRun) {
  const QStringList files = tones(3);
  open();
  window().viewPrograms();
  drop(files);
  EXPECT_EQ(trackprep::HeldFiles(), files);
  EXPECT_EQ(prep().TrackPrepPlaylistMenu->currentIndex(), 0);
  EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPlaylistMenu, 0);
  watchFirstRow();
  prep().ProcessButton->click();
  waitForJobs();
  EXPECT_EQ(duringRun, QStringList({"Cancel", QString("Track Prep") + QChar(0x2022),
                                    "Cancel Track Prep Processing"}));
  // The counter shows the files done before each row arrives, of all three.
  EXPECT_EQ(countsAtRows, QStringList({" of 3, bar 0/3", "1 of 3, bar 1/3", "2 of 3, bar 2/3"}));
  EXPECT_EQ(rowFiles(), files) << statuses().join(", ").toStdString();
  EXPECT_EQ(statuses().filter("Changed properties").size(), 3)
      << statuses().join(", ").toStdString();
  EXPECT_EQ(prep().OverlapListBox->cell(1, 0), "00002");
  // Idle again, on the page the run brought forward; the files were the run's selection.
  EXPECT_EQ(window().currentPage(), 4);
  EXPECT_EQ(prep().ProcessButton->text(), "Process");
  EXPECT_EQ(toolbarCaption(), "Track Prep");
  EXPECT_EQ(processMenuText(), "Track Prep Process");
  EXPECT_EQ(prep().TotalTracks1->text(), "3");
  EXPECT_EQ(prep().curTrack1->text(), "0");
  EXPECT_TRUE(trackprep::HeldFiles().isEmpty());
  // Show in Finder reveals the selected row's file.
  prep().OverlapListBox->setListIndex(1);
  EXPECT_EQ(prep().SelectedTrackPath(), files[1]);
}

TEST_F(TrackPrepRunWindow, theMenuItemCancelsTheRunInProgressAfterTheFileInWork) {
  const QStringList files = tones(3);
  open();
  drop(files);
  watchFirstRow([] { EXPECT_TRUE(Menu::instance().choose("FileTrackPrepProcess")); });
  // Command-T starts the run as Process does.
  ASSERT_TRUE(Menu::instance().choose("FileTrackPrepProcess"));
  waitForJobs();
  EXPECT_EQ(duringRun.value(0), "Cancel");
  EXPECT_EQ(rowFiles(), QStringList{files[0]}) << statuses().join(", ").toStdString();
  EXPECT_EQ(prep().ProcessButton->text(), "Process");
  EXPECT_FALSE(ProcessOverlaps::cancelling);
}

TEST_F(TrackPrepRunWindow, withNothingDroppedTheChooserGivesTheSelection) {
  const QStringList files = tones(2);
  open();
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept);
    QString filter;
    answerModal<QFileDialog>([&](QFileDialog* dialog) {
      filter = dialog->nameFilters().join(";");
      EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
      // It starts in the station's Music folder.
      EXPECT_EQ(dialog->directory().absolutePath(), QDir(home() + "/Music").absolutePath());
      if (!accept) return dialog->reject();
      dialog->setDirectory(audio);
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(name);
      name->setText("\"tone 1.wav\" \"tone 2.wav\"");
      static_cast<QDialog*>(dialog)->accept();
    });
    prep().ProcessButton->click();
    waitForJobs();
    EXPECT_TRUE(filter.contains("*.m4a")) << filter.toStdString();
    EXPECT_EQ(rowFiles(), accept ? files : QStringList());
    EXPECT_EQ(prep().ProcessButton->text(), "Process");
  }
}

TEST_F(TrackPrepRunWindow, setRampsAsksForTheRampAndSetsItOnTheSelection) {
  const QStringList files = tones(1);
  open();
  window().viewPrograms();
  drop(files);
  answerModal<wRamp>([](wRamp* dialog) {
    QTest::keyClicks(dialog->fRamp, "2.5");
    dialog->bOK->click();
  });
  ASSERT_TRUE(Menu::instance().choose("FileSetRamps"));
  EXPECT_EQ(window().currentPage(), 4);
  waitForJobs();
  EXPECT_EQ(ProcessOverlaps::ramp, 25);
  EXPECT_EQ(statuses(), QStringList({"Set ramp to 2.5"}));

  // Cancel: no run.
  drop(files);
  answerModal<wRamp>([](wRamp* dialog) { dialog->bCancel->click(); });
  ASSERT_TRUE(Menu::instance().choose("FileSetRamps"));
  waitForJobs();
  EXPECT_EQ(statuses(), QStringList({"Set ramp to 2.5"}));
}

TEST_F(TrackPrepRunWindow, theReadBackPutsTheFilesSettingsIntoThePage) {
  const QString file = tones(1)[0];
  TrackProperties values;
  values.process = "240:5:30:40:10:300";
  ASSERT_TRUE(SaveRestoreResources::WriteProperties(file, values));
  openWithPresets("Menu=6\nRock\t-3\t20\t0\tFalse\t36\t18\t50\r\n");
  drop({file});
  prep().GetPreviousProcessButton->click();
  waitForJobs();
  TrackPrepPage& p = prep();
  EXPECT_EQ(p.ThresholdSlider->value(), 24);
  EXPECT_EQ(p.AddSecondsSlider->value(), 5);
  EXPECT_EQ(p.MaxOverlapCheckbox->value(), 30);
  EXPECT_EQ(p.StartTrimSlider->value(), 40);
  EXPECT_EQ(p.FadeTimeSlider->value(), 10);
  EXPECT_EQ(p.ThresholdLabel->text(), "-24.0 dB");
  EXPECT_TRUE(p.MaxTrimBox->isChecked());
  EXPECT_EQ(p.MaxLengthField->text(), "300");
  EXPECT_TRUE(p.MaxLengthField->isEnabled());
  EXPECT_EQ(p.LengthLimitTimeField->text(), " (0:05:00)");
  // The preset keeps its row; the settings read differ from it, so Save is offered.
  EXPECT_EQ(p.TrackPrepPresetMenu->currentText(), "Rock");
  EXPECT_TRUE(p.TrackPrepPresetSaveButton->isEnabled());
  // A read-back leaves the dropped file as the selection.
  EXPECT_EQ(trackprep::HeldFiles(), QStringList{file});
}

}  // namespace
