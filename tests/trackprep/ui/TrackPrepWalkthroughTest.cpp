#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "engine/timing/TrackProperties.h"
#include "log/Logging.h"
#include "trackprep/PageSettings.h"
#include "trackprep/Presets.h"
#include "trackprep/TrackPrepRun.h"
#include "trackprep/ui/TrackPrepWindow.h"
#include "window/Toolbar1.h"

// What a new user does with track preparation on the demo station, through the real
// window: three songs prepared with a preset, a second run cancelled, a preset added and
// found again after a restart, and a snapshot of the library's track properties.
namespace {

class TrackPrepWalkthrough : public TrackPrepWindowTest {
 protected:
  void SetUp() override {
    TrackPrepWindowTest::SetUp();
    Logging::Install();
  }

  // The first `count` songs of the demo library, in name order.
  QStringList demoSongs(int count) const {
    const QDir folder(home() + "/Music/Demo Audio");
    QStringList paths;
    for (const QString& name : folder.entryList({"*.mp3"}, QDir::Files, QDir::Name).mid(0, count))
      paths << folder.filePath(name);
    return paths;
  }

  static QString caption(int item) { return window().ProgramToolbar->item(item)->text(); }
  static QString processMenuText() { return Menu::instance().item("FileTrackPrepProcess")->text(); }
  static QStringList statuses() {
    QStringList texts;
    for (int row = 0; row < prep().OverlapListBox->listCount(); ++row)
      texts << prep().OverlapListBox->cell(row, 1);
    return texts;
  }
  static void waitForJobs() {
    ASSERT_TRUE(serveUntil([] { return !trackprep::JobsPending(); }, 180000));
  }
  static QByteArray processOf(const QString& path) {
    TrackProperties values;
    SaveRestoreResources::ReadProperties(path, values);
    return values.process;
  }
};

TEST_F(TrackPrepWalkthrough, threeDemoSongsAPresetKeptOverARestartAndASnapshot) {
  ASSERT_EQ(makeDemoStation(), "");
  open();
  window().viewPrograms();
  ASSERT_TRUE(Menu::instance().choose("ViewTrackPrep"));
  EXPECT_EQ(window().currentPage(), 4);
  choose(prep().TrackPrepPresetMenu, "Light Overlap");
  const QStringList songs = demoSongs(3);
  ASSERT_EQ(songs.size(), 3);
  drop(songs);

  // A timer of the window's keeps firing while the rows arrive.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(5);
  QStringList duringRun;
  QList<int> ticksAtRows;
  const auto watch = QObject::connect(
      prep().OverlapListBox->model(), &QAbstractItemModel::rowsInserted, prep().OverlapListBox,
      [&] {
        ticksAtRows << ticks;
        if (duringRun.isEmpty())
          duringRun = {prep().ProcessButton->text(), caption(8), processMenuText()};
      });
  QTest::mouseClick(prep().ProcessButton, Qt::LeftButton);
  waitForJobs();
  QObject::disconnect(watch);
  EXPECT_EQ(duringRun, QStringList({"Cancel", QString("Track Prep") + QChar(0x2022),
                                    "Cancel Track Prep Processing"}));
  EXPECT_EQ(statuses(), QStringList(3, "Changed properties"));
  ASSERT_EQ(ticksAtRows.size(), 3);
  EXPECT_GT(ticksAtRows.last(), ticksAtRows.first());
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(prep().OverlapListBox->cell(row, 7), songs[row]);
    EXPECT_EQ(processOf(songs[row]), "240:0:40:36:20");
  }
  EXPECT_EQ(prep().ProcessButton->text(), "Process");

  // A second run, cancelled once its first row is there, stops after the file in work.
  drop(songs);
  const auto cancel = QObject::connect(
      prep().OverlapListBox->model(), &QAbstractItemModel::rowsInserted, prep().OverlapListBox, [] {
        if (prep().ProcessButton->text() == "Cancel") prep().ProcessButton->click();
      });
  QTest::mouseClick(prep().ProcessButton, Qt::LeftButton);
  waitForJobs();
  QObject::disconnect(cancel);
  EXPECT_EQ(statuses(), QStringList({"No change"}));
  EXPECT_EQ(prep().ProcessButton->text(), "Process");
  EXPECT_EQ(caption(8), "Track Prep");

  // A preset added with "+", then a slider moved: Save is offered.
  answerName("Morning Show");
  QTest::mouseClick(prep().TrackPrepPresetAddButton, Qt::LeftButton);
  ASSERT_EQ(shown(prep().TrackPrepPresetMenu), "Morning Show");
  EXPECT_FALSE(prep().TrackPrepPresetSaveButton->isEnabled());
  prep().ThresholdSlider->setFocus();
  QTest::keyClick(prep().ThresholdSlider, Qt::Key_Right);
  EXPECT_TRUE(prep().TrackPrepPresetSaveButton->isEnabled());

  // Quit and start again: the preset is selected and offered to podcast channels.
  window().Event_CancelClose(true);
  ProgramList::destroyInstance();
  trackprep::ResetPresets();
  ProcessOverlaps::ResetPageSettings();
  store::ReadStores({trackprep::kPresetsStore});
  open();
  EXPECT_EQ(shown(prep().TrackPrepPresetMenu), "Morning Show");
  EXPECT_TRUE(rows(podcasts().PodcastTrackPrepMenu).contains("Morning Show"));

  // File > Snapshot Track Properties…, its dialog answered.
  const QString snapshot = home() + "/snap.db";
  answerModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(snapshot);
    static_cast<QDialog*>(dialog)->accept();
  });
  QString backupCaption;
  TrackPropertiesBackupPage& backup = *window().trackPropertiesBackupPage();
  QObject::connect(backup.TrackPropertiesEditField, &QPlainTextEdit::textChanged, &backup, [&] {
    if (backupCaption.isEmpty() && backup.TrackPropertiesEditField->toPlainText().contains("file:"))
      backupCaption = caption(11);
  });
  ASSERT_TRUE(Menu::instance().choose("FileSnapshotTrackProperties"));
  waitForJobs();
  EXPECT_EQ(backupCaption, QString("Track Properties Backup") + QChar(0x2022));
  EXPECT_EQ(caption(11), "Track Properties Backup");
  EXPECT_TRUE(backup.TrackPropertiesEditField->toPlainText().trimmed().endsWith(
      "Found and saved properties from 3 files, (3 with unique paths)"))
      << backup.TrackPropertiesEditField->toPlainText().toStdString();
  EXPECT_TRUE(QFileInfo::exists(snapshot));
}

}  // namespace
