#pragma once

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

#include "clock/BuildStarter.h"
#include "engine/builder/BuildWait.h"
#include "engine/djfiles/DJFiles.h"
#include "engine/output/OutputHooks.h"
#include "engine/timing/TrackTiming.h"
#include "library/LibraryLoad.h"
#include "library/PlaylistList.h"
#include "library/SchedulingDatabase.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Stores.h"
#include "support/AudioFixtures.h"
#include "support/ProgramsWindow.h"
#include "ui/menu/AppCommands.h"

// The window on a station that builds for real: a library XML of sox-made tracks in the
// playlist "Hits" (and any others named), the builder's hooks as start-up installs them,
// and the build's waits on counted ticks, so a build runs through in the handler.
class BuildWindowTest : public ProgramsWindowTest {
 protected:
  void SetUp() override {
    ProgramsWindowTest::SetUp();
    Logging::Install();
    Library::ResetState();
    Module1::KVDJName = "Quillstone DJ";
    Module1::RemoteDJ = true;
    Module1::iTunesXMLLocation = home() + "/iTunes Music Library.xml";
    Module1::GetTrackProperties = false;
    engine::registerLibraryHooks();
    engine::registerBuildHooks();
    engine::SetDJFilePause([](int) {});
    engine::builder::SetBuildWait([this] { return ticks_; },
                                  [this](int ms) { ticks_ += ms * 60.0 / 1000; });
  }
  void TearDown() override {
    // Create… starts a refresh of the playlist lists; it ends before the station goes.
    serveUntil([] { return !ThreadsMod::GetPLThreadA || !ThreadsMod::GetPLThreadA->busy(); });
    engine::builder::SetBuildWait({}, {});
    engine::SetDJFilePause({});
    Module1::CloseDatabase();
    Library::ResetState();
    LogHook::Install({}, {});
    ProgramsWindowTest::TearDown();
  }

  // A program file whose script picks from "Hits", for these start slots.
  bool writeBuildable(int number, const QString& name, const QString& startSlots = "12/26/40") {
    ProgramFileFields fields;
    fields.startSlots = startSlots;
    fields.masks = QStringList(int(startSlots.count('/')) + 1, "SMTWTFS").join('/');
    fields.script = {
        QStringList({"pick", "", "", "", "", "Hits", "", "", "", "", "", "", ""}).join('\t') +
        '\t'};
    return writeProgramFile(number, name, fields);
  }

  void writeLibrary(const QStringList& morePlaylists = {}) {
    const QString audio = home() + "/Audio";
    QDir().mkpath(audio);
    QString tracks, items;
    for (int id = 1; id <= 3; ++id) {
      const QString path = audio + QString("/track%1.wav").arg(id);
      ASSERT_TRUE(testaudio::makeTone(path, 8000, 8000));
      tracks += QString(
                    "<key>%1</key><dict><key>Track ID</key><integer>%1</integer>"
                    "<key>Name</key><string>Song %1</string><key>Artist</key><string>Artist "
                    "%1</string><key>Kind</key><string>WAV audio file</string><key>Total "
                    "Time</key><integer>180000</integer><key>Persistent ID</key>"
                    "<string>ABCDEF000000%2</string><key>Track Type</key><string>File</string>"
                    "<key>Location</key><string>%3</string></dict>\n")
                    .arg(id)
                    .arg(id, 4, 10, QChar('0'))
                    .arg(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()));
      items += QString("<dict><key>Track ID</key><integer>%1</integer></dict>").arg(id);
    }
    QString playlists;
    int playlistId = 9001;
    for (const QString& name : QStringList{"Hits"} + morePlaylists)
      playlists += QString(
                       "<dict><key>Name</key><string>%1</string><key>Playlist ID</key>"
                       "<integer>%2</integer><key>Playlist Persistent ID</key>"
                       "<string>C0FFEE000000%2</string><key>All Items</key><true/>"
                       "<key>Playlist Items</key><array>%3</array></dict>\n")
                       .arg(name)
                       .arg(playlistId++)
                       .arg(items);
    const QString text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>"
        "<key>Major Version</key><integer>1</integer><key>Tracks</key><dict>\n" +
        tracks + "</dict><key>Playlists</key><array>\n" + playlists + "</array></dict></plist>\n";
    ASSERT_TRUE(writeFile(Module1::iTunesXMLLocation, text.toUtf8()));
  }

  // Selects program `row`, then start-time row `timeRow`; the editor's load has given the
  // time list one row per start time of the program.
  void selectStart(int row, int timeRow) {
    selectProgram(row);
    ui::Listbox* times = page().TimeListbox;
    const FormatSegment& program = *Module1::FormatSet[size_t(row)];
    EXPECT_EQ(times->listCount(), int(program.starttime.count('/')) + 1);
    if (timeRow >= 0) selectRows(times, {timeRow});
  }

  // Until no build is queued or running and the build watcher has recorded the last end.
  static bool waitForIdle() {
    return serveUntil([] { return !Module1::CancelButtonVisible() && !Module1::stopScheduling; },
                      20000);
  }

  // A File menu command, with the window in front again (a closed dialog leaves no active
  // window under the offscreen platform).
  static bool chooseFromMenu(const QString& item) {
    QApplication::setActiveWindow(&window());
    return Menu::instance().choose(item);
  }

  static QString log() { return Logging::OnScreen().text(); }
  static int linesWith(const QString& text) { return int(log().count(text)); }
  QString handOffPath() const { return musicFolder() + "/Schedule Playlist"; }
  QString programsFolder() const { return musicFolder() + "/Programs"; }
  static bool noProgramFileSet() {
    for (const auto& program : Module1::FormatSet)
      if (program && !program->programFile.isEmpty()) return false;
    return true;
  }

  // Answers the program copy dialog: `before` runs first (it may change the station), then
  // the name is typed and the dialog accepted; an empty name cancels it.
  struct DialogSeen {
    QString title, directory, suggested, prompt;
    QStringList filters;
  };
  static void answerCopyDialog(const QString& name, DialogSeen* seen = nullptr,
                               std::function<void()> before = {}) {
    answerModal<QFileDialog>([=](QFileDialog* dialog) {
      if (seen) {
        seen->title = dialog->windowTitle();
        seen->directory = dialog->directory().absolutePath();
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
          seen->suggested = edit->text();
        if (auto* prompt = dialog->findChild<QLabel*>("PromptLabel"))
          seen->prompt = prompt->isVisible() ? prompt->text() : QString();
        seen->filters = dialog->nameFilters();
      }
      if (before) before();
      if (name.isEmpty()) {
        dialog->reject();
        return;
      }
      dialog->selectFile(name);
      static_cast<QDialog*>(dialog)->accept();  // the dialog's own accept, as its button
    });
  }

  double ticks_ = 0;
};
