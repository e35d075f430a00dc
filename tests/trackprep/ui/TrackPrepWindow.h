#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "podcasts/ui/PodcastsPage.h"
#include "support/PageHarness.h"
#include "support/ProgramsWindow.h"
#include "trackprep/Presets.h"
#include "trackprep/ui/NewPreset.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "trackprep/ui/TrackPropertiesBackupPage.h"

// The main window on a test station with the presets store registered, as start-up
// leaves it; the Track Prep page's presets are loaded by loadPresets.
class TrackPrepWindowTest : public ProgramsWindowTest {
 protected:
  void SetUp() override {
    ProgramsWindowTest::SetUp();
    trackprep::RegisterPresetsStore();
  }

  static TrackPrepPage& prep() { return *window().trackPrepPage(); }
  static PodcastsPage& podcasts() { return *window().podcastsPage(); }

  // Writes the presets file, then makes the window and loads the presets as start-up does.
  void openWithPresets(const QByteArray& file) {
    ASSERT_TRUE(writeFile(trackprep::PresetsFilePath(), file));
    open();
  }
  static void open() {
    frontWindow();
    window().LoadTrackPrepPresets();
    window().viewTrackPrep();
  }
  static QByteArray presetsFile() { return readFile(trackprep::PresetsFilePath()); }

  // Drags the files onto the page and drops them there, as the file manager does.
  static void drop(const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QWidget* page = prep().page();
    const QPointF at(500, 400);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &dropped);
    ASSERT_TRUE(dropped.isAccepted());
  }

  // The user's choice of a row of a menu.
  static void choose(QComboBox* menu, const QString& text) {
    const int row = menu->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    menu->setCurrentIndex(row);
    emit menu->activated(row);
  }
  static QStringList rows(const QComboBox* menu) {
    QStringList texts;
    for (int i = 0; i < menu->count(); ++i) texts << menu->itemText(i);
    return texts;
  }
  static QString shown(const QComboBox* menu) {
    return menu->currentIndex() < 0 ? QString() : menu->currentText();
  }

  // The next preset name dialog gets `name` and OK; the dialog's prompt after OK.
  static void answerName(const QString& name, QString* prompt = nullptr, bool thenCancel = false) {
    answerModal<NewPreset>([=](NewPreset* dialog) {
      dialog->TextField1->setText(name);
      dialog->OKButton->click();
      if (prompt) *prompt = dialog->Label1->text();
      if (thenCancel) dialog->CancelButton->click();
    });
  }
  static void answerCancel() {
    answerModal<NewPreset>([](NewPreset* dialog) { dialog->CancelButton->click(); });
  }
};
