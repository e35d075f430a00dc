#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QUrl>

#include "engine/timing/TrackProperties.h"
#include "log/Logging.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"
#include "support/ScopedEnv.h"
#include "trackprep/BackupDisplay.h"
#include "trackprep/TrackPrepRun.h"
#include "trackprep/ui/TrackPrepWindow.h"
#include "window/Toolbar1.h"

// Snapshots and restores of track properties started from the window: the File menu's
// items and the page's buttons, their file dialogs, the page's running state and its
// report.
namespace {

class BackupWindow : public TrackPrepWindowTest {
 protected:
  void SetUp() override {
    TrackPrepWindowTest::SetUp();
    Logging::Install();
  }

  // The counters are shown with the locale's grouping: the tests read en_US's.
  ScopedEnv locale{"QUILLSTONE_LOCALE", "en_US"};

  // A library XML listing one WAV file whose trailer holds an overlap.
  QString libraryWithOneFile() { return libraryWithFiles(1).value(0); }

  // A library XML listing WAV files whose trailers hold an overlap; their URLs.
  QStringList libraryWithFiles(int count) {
    QDir().mkpath(home() + "/Music/Audio Files");
    QStringList urls;
    QByteArray tracks;
    for (int i = 1; i <= count; ++i) {
      const QString audio = home() + QStringLiteral("/Music/Audio Files/%1.wav").arg(i);
      EXPECT_TRUE(testaudio::makeTone(audio, 4410));
      TrackProperties values;
      values.chain = "35";
      EXPECT_TRUE(SaveRestoreResources::WriteProperties(audio, values));
      const QByteArray url = QUrl::fromLocalFile(audio).toEncoded();
      tracks += "<key>" + QByteArray::number(i) + "</key><dict><key>Track ID</key><integer>" +
                QByteArray::number(i) + "</integer><key>Location</key><string>" + url +
                "</string></dict>";
      urls << QString::fromUtf8(url);
    }
    const QString xml = home() + "/Music/iTunes/iTunes Library.xml";
    QDir().mkpath(home() + "/Music/iTunes");
    EXPECT_TRUE(writeFile(xml, "<plist version=\"1.0\"><dict><key>Tracks</key><dict>" + tracks +
                                   "</dict><key>Playlists</key><array></array></dict></plist>"));
    Module1::iTunesXMLLocation = xml;
    return urls;
  }

  static QString report() {
    return window().trackPropertiesBackupPage()->TrackPropertiesEditField->toPlainText();
  }
  static QString backupCaption() { return window().ProgramToolbar->item(11)->text(); }
  static void waitForJobs() {
    serveUntil([] { return !trackprep::JobsPending(); }, 30000);
  }
};

TEST_F(BackupWindow, snapshotFromTheFileMenuShowsItsDialogRunningStateAndReport) {
  const QString location = libraryWithOneFile();
  frontWindow();
  TrackPropertiesBackupPage& page = *window().trackPropertiesBackupPage();
  const QString chosen = home() + "/snap.db";
  QString title, prompt, suggested;
  QStringList filters;
  QString directory;
  answerModal<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    if (auto* label = dialog->findChild<QLabel*>("PromptLabel")) prompt = label->text();
    suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    filters = dialog->nameFilters();
    directory = dialog->directory().absolutePath();
    EXPECT_TRUE(grabScreen(dialog, "dialog-snapshot-save.png"));
    dialog->selectFile(chosen);
    static_cast<QDialog*>(dialog)->accept();
  });
  // What the page and the toolbar show while the location line arrives.
  QString captionDuringRun;
  bool startButtonsOff = false;
  QObject::connect(page.TrackPropertiesEditField, &QPlainTextEdit::textChanged, &page, [&] {
    if (!report().contains(location) || !captionDuringRun.isEmpty()) return;
    captionDuringRun = backupCaption();
    startButtonsOff = !page.SnapshotButton->isEnabled() && !page.RestoreButton->isEnabled() &&
                      page.PropertiesCancelButton->isEnabled();
  });
  ASSERT_TRUE(Menu::instance().choose("FileSnapshotTrackProperties"));
  waitForJobs();

  EXPECT_EQ(title, "Save Quillstone Track Properties Snapshot");
  EXPECT_EQ(prompt, "Choose a name and location for your track properties snapshot");
  EXPECT_EQ(suggested, "Quillstone Track Properties Snapshot");
  EXPECT_EQ(directory, QDir(home() + "/Music").absolutePath());
  EXPECT_TRUE(filters.isEmpty() || filters == QStringList{QFileDialog::tr("All Files (*)")})
      << filters.join(";").toStdString();
  EXPECT_EQ(captionDuringRun, QString("Track Properties Backup") + QChar(0x2022));
  EXPECT_TRUE(startButtonsOff);
  EXPECT_EQ(report(), "Creating Snapshot of Track Properties\n" + location +
                          "\nFound and saved properties from 1 files, (1 with unique paths)\n");
  EXPECT_TRUE(QFile::exists(chosen));
  // Idle again, on the page.
  EXPECT_EQ(backupCaption(), "Track Properties Backup");
  EXPECT_EQ(window().currentPage(), 6);
  EXPECT_TRUE(page.SnapshotButton->isEnabled());
  EXPECT_FALSE(page.PropertiesCancelButton->isEnabled());
  EXPECT_EQ(page.ProgressBar2->value(), 0);
  EXPECT_EQ(page.filenameLabel->text(), "");
  // The File menu's items are offered again.
  Menu::instance().EnableMenuItems();
  EXPECT_TRUE(Menu::instance().item("FileRestoreTrackProperties")->isEnabled());
}

TEST_F(BackupWindow, restoreButtonsDialogCancelledLeavesTheReport) {
  frontWindow();
  TrackPropertiesBackupPage& page = *window().trackPropertiesBackupPage();
  page.appendReport("Earlier report");
  QString title, prompt;
  answerModal<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    if (auto* label = dialog->findChild<QLabel*>("PromptLabel")) prompt = label->text();
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(home() + "/Music").absolutePath());
    dialog->reject();
  });
  page.RestoreButton->click();
  waitForJobs();
  EXPECT_EQ(title, "Restore Quillstone Track Properties");
  EXPECT_EQ(prompt, "Choose a track properties snapshot");
  EXPECT_EQ(report(), "Earlier report\n");
  EXPECT_FALSE(SaveRestoreResources::BackupRunning());
}

TEST_F(BackupWindow, cancelAsksTheRunToStopAndDisablesItself) {
  frontWindow();
  TrackPropertiesBackupPage& page = *window().trackPropertiesBackupPage();
  SaveRestoreResources::InterfaceRunning(SaveRestoreResources::CurrentBackupDisplay(), true);
  ASSERT_TRUE(page.PropertiesCancelButton->isEnabled());
  page.showCounts(1234, 0);
  EXPECT_EQ(page.curTrack->text(), "1,234");
  EXPECT_EQ(page.TotalTracks->text(), "");
  page.PropertiesCancelButton->click();
  EXPECT_TRUE(SaveRestoreResources::cancelling);
  EXPECT_FALSE(page.PropertiesCancelButton->isEnabled());
  // Until the run ends the menu keeps its items off.
  Menu::instance().EnableMenuItems();
  EXPECT_FALSE(Menu::instance().item("FileSnapshotTrackProperties")->isEnabled());
  EXPECT_TRUE(page.isRunning());
}

// The counts above the bar belong to the run: once it ends they go with the bar and the file
// name, and no number is left standing there.
TEST_F(BackupWindow, aFinishedSnapshotLeavesNoCountAboveTheEmptyBar) {
  const QStringList locations = libraryWithFiles(3);
  frontWindow();
  TrackPropertiesBackupPage& page = *window().trackPropertiesBackupPage();
  answerModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(home() + "/snap.db");
    static_cast<QDialog*>(dialog)->accept();
  });
  // The page is brought up to date during the run once a few ticks have passed: the first
  // file's line waits long enough for that.
  QString countDuringRun;
  QObject::connect(page.TrackPropertiesEditField, &QPlainTextEdit::textChanged, &page, [&] {
    if (report().contains(locations[0]) && !report().contains(locations[1])) QThread::msleep(120);
    if (report().contains(locations[1]) && countDuringRun.isEmpty())
      countDuringRun = page.curTrack->text();
  });
  page.SnapshotButton->click();
  waitForJobs();
  ASSERT_TRUE(report().contains("Found and saved properties from 3 files"))
      << report().toStdString();
  EXPECT_FALSE(countDuringRun.isEmpty());
  EXPECT_EQ(page.ProgressBar2->value(), 0);
  EXPECT_EQ(page.curTrack->text(), "");
  EXPECT_EQ(page.TotalTracks->text(), "");
  EXPECT_EQ(page.filenameLabel->text(), "");
}

}  // namespace
