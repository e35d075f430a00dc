#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <stdexcept>

#include "ShellStation.h"
#include "app/App.h"
#include "app/StartUp.h"
#include "app/SystemVersion.h"
#include "clock/BuildStarter.h"
#include "clock/BuildWatcher.h"
#include "clock/ClockState.h"
#include "clock/ClockTimers.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "platform/Processes.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "podcasts/ui/PodcastsPage.h"
#include "settings/WindowSettings.h"
#include "store/Module1.h"
#include "store/Stores.h"
#include "support/Fifo.h"
#include "support/ServeUntil.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/PreferencesWindow.h"
#include "ui/menu/Menu.h"
#include "window/ProgramList.h"

// The application object inside the test process: its instance names, the screens, the
// handler of what escapes an event handler, and the start-up sequence on a test station.
namespace shelltest {

int timerTicks = 0;

// Always throws; a routine with a name of its own, so the logged stack can be checked for
// it. Kept out of line, and whole: an optimising build would otherwise fold it into its
// caller, or move the throw into an unnamed cold part.
[[gnu::noinline]] void throwFromTimerSlot() { throw std::runtime_error("the first tick fails"); }

}  // namespace shelltest

namespace {

TEST(InstanceNames, followTheExecutablesName) {
  struct Case {
    QString executable, display, folder, dj;
  };
  const InstanceNames defaults;
  const QList<Case> cases = {
      {"quillstone-scheduler", defaults.displayName, defaults.folder, defaults.djName},
      {"quillstone-scheduler.debug", defaults.displayName, defaults.folder, defaults.djName},
      {"Quillstone Scheduler.debug", defaults.displayName, defaults.folder, defaults.djName},
      {"Quillstone Scheduler.app", defaults.displayName, defaults.folder, defaults.djName},
      {"quillstone-dj--north", defaults.displayName, defaults.folder, defaults.djName},
      {"quillstone-scheduler--North", "Quillstone Scheduler--North", "Quillstone--North",
       "Quillstone DJ--North"},
      {"QUILLSTONE-SCHEDULER--north", "Quillstone Scheduler--north", "Quillstone--north",
       "Quillstone DJ--north"},
      {"Quillstone Scheduler--North.app", "Quillstone Scheduler--North", "Quillstone--North",
       "Quillstone DJ--North"},
      {"quillstone scheduler--North.app", "quillstone scheduler--North", "quillstone--North",
       "quillstone DJ--North"},
      // A suffix that would leave the data folder names nothing of its own.
      {"quillstone-scheduler--..", "Quillstone Scheduler--", "Quillstone--", "Quillstone DJ--"},
  };
  for (const Case& c : cases) {
    const InstanceNames names = InstanceNamesFor(c.executable);
    EXPECT_EQ(names.displayName, c.display) << c.executable.toStdString();
    EXPECT_EQ(names.folder, c.folder) << c.executable.toStdString();
    EXPECT_EQ(names.djName, c.dj) << c.executable.toStdString();
  }
}

TEST(ScreenSpan, keepsTheFarLeftEdgeAndTheWidthToTheRight) {
  const QRect main(0, 0, 1440, 900);
  struct Case {
    QList<QRect> screens;
    int farLeft, total;
  };
  const QList<Case> cases = {
      {{main}, 0, 1440},
      {{main, QRect(-1920, 0, 1920, 1080)}, -1920, 1440},
      {{main, QRect(1440, 0, 1920, 1080)}, 0, 3360},
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    const Preferences::ScreenSpan span = ScreenSpanOf(c.screens);
    EXPECT_EQ(span.farLeftScreen, c.farLeft);
    EXPECT_EQ(span.totalScreensWidth, c.total);
  }
}

TEST(SystemVersion, minorNumbers) {
  EXPECT_EQ(app::MinorVersionOf("10.14"), 14);
  EXPECT_EQ(app::MinorVersionOf("10.16.1"), 16);
  EXPECT_EQ(app::MinorVersionOf(" 10.15 "), 15);
  EXPECT_EQ(app::MinorVersionOf("ten"), -1);
  EXPECT_EQ(app::MinorVersionOf("10"), -1);
  EXPECT_EQ(app::MinorVersionOf("10.x"), -1);
}

class AppShell : public ShellStation {
 protected:
  void SetUp() override {
    ShellStation::SetUp();
    Logging::Install();
    shelltest::timerTicks = 0;
    ASSERT_NE(App::instance(), nullptr);
  }
  void TearDown() override {
    // What a start-up made goes, so no clock of this test ticks into the next.
    delete Module1::CheckProgramTimer;
    Module1::CheckProgramTimer = nullptr;
    delete Module1::Timer1;
    Module1::Timer1 = nullptr;
    ProgramList::destroyInstance();
    app().startUp().stop();
    ShellStation::TearDown();
  }

  static App& app() { return *App::instance(); }

  QStringList runStartUp() {
    QStringList ran;
    app().startUp().setObserver([&ran](const QString& step) { ran << step; });
    app().startUp().run();
    app().startUp().setObserver({});
    return ran;
  }

  QStringList errorLines() const {
    return QString::fromUtf8(readFile(errorLog())).split('\n', Qt::SkipEmptyParts);
  }
};

TEST_F(AppShell, aThrowingTimerSlotIsLoggedWithItsStackAndTheTimerGoesOn) {
  QTimer timer;
  timer.setInterval(5);
  // Throws on the first tick only.
  QObject::connect(&timer, &QTimer::timeout, [] {
    if (++shelltest::timerTicks == 1) shelltest::throwFromTimerSlot();
  });
  timer.start();
  ASSERT_TRUE(serveUntil([] { return shelltest::timerTicks >= 3; }, 30000))
      << "the timer stopped after the throw";
  const QStringList lines = errorLines();
  ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
  // The error line's text follows " : "; the four routines from the thrower outward.
  const QString text = lines[0].mid(lines[0].indexOf(" : ") + 3);
  const QStringList frames = text.split('\t');
  ASSERT_EQ(frames.size(), 4) << text.toStdString();
  EXPECT_TRUE(frames[0].contains("shelltest::throwFromTimerSlot")) << text.toStdString();
  EXPECT_FALSE(text.contains("the first tick fails"));
}

TEST_F(AppShell, startUpRunsItsStepsInOrderAndLeavesTheClocksRunning) {
  writeAllDay();
  // A stand-in for Quillstone DJ that ends at once: the watchdog finds it not running.
  const QString dj = home() + "/standin-dj";
  ASSERT_TRUE(writeFile(dj, "#!/bin/sh\nexit 0\n"));
  ASSERT_TRUE(QFile::setPermissions(dj, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  writePreferences({"RemoteDJ=False", "MonitorDJ=True", "DJCommand=" + dj});
  ASSERT_TRUE(writeFile(savedLog(), "            a line of the last run\r"));
  const QStringList ran = runStartUp();
  EXPECT_EQ(ran, QStringList({"hooks",
                              "DJ window restoration",
                              "system version",
                              "supported system",
                              "instance names",
                              "one copy per instance",
                              "screens",
                              "updater",
                              "start moment",
                              "voicework",
                              "Preflight item",
                              "already running",
                              "busy marker",
                              "programs",
                              "time tables",
                              "window",
                              "clock timers",
                              "preferences",
                              "playlist list",
                              "other stores",
                              "log folders",
                              "DJ watchdog names",
                              "background update check",
                              "podcast timer",
                              "presets",
                              "traffic",
                              "banner and clocks",
                              "data folders",
                              "first clock checks",
                              "DJ watchdog",
                              "power assertions",
                              "events",
                              "opening"}));
  for (const auto& step : app().startUp().times())
    EXPECT_FALSE(step.failed) << step.name.toStdString();
  EXPECT_TRUE(app().opening);
  EXPECT_TRUE(Module1::alreadyrunning);
  // The podcast timer ticks every 5 seconds from here on, the window's member too.
  EXPECT_TRUE(PodcastModule::PodcastTimer1().isActive());
  EXPECT_FALSE(PodcastModule::PodcastTimer1().isSingleShot());
  EXPECT_EQ(PodcastModule::PodcastTimer1().interval(), 5000);
  EXPECT_EQ(ProgramList::instance().PodcastTimer1, &PodcastModule::PodcastTimer1());
  EXPECT_EQ(ProgramList::instance().PodcastDownloader1, &PodcastModule::PodcastDownloader1());
  // "Run overbookings" shows the setting (on by default), set while the window was opening.
  EXPECT_TRUE(ProgramList::instance().trafficPage()->RunOverbookingsCheckbox->isChecked());
  ASSERT_NE(Module1::CheckProgramTimer, nullptr);
  EXPECT_TRUE(Module1::CheckProgramTimer->isActive());
  EXPECT_EQ(Module1::CheckProgramTimer->interval(), 1000);
  ASSERT_NE(Module1::Timer1, nullptr);
  EXPECT_TRUE(Module1::Timer1->isActive());
  // The program covering every half hour is on air.
  EXPECT_EQ(Module1::CurrentFormatSet, 0);
  // The saved log was read before the banner was written.
  const QString log = Logging::OnScreen().text();
  const qsizetype saved = log.indexOf("a line of the last run");
  const qsizetype banner = log.indexOf(" started on ");
  EXPECT_GE(saved, 0);
  EXPECT_GT(banner, saved);
  // The watchdog's launch at start-up, stamped with the start moment (after the indent).
  const QRegularExpression launch(
      "(^|[\r\n]) *\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d " +
      QRegularExpression::escape(Module1::KVDJName + " found not running, Launching"));
  EXPECT_TRUE(launch.match(log).hasMatch()) << log.toStdString();
  // The data folders and the style sheet.
  for (const char* folder : {"Intros", "Outros", "Web", "Schedule", "Scripts", "Traffic"})
    EXPECT_TRUE(QFileInfo(musicFolder() + "/" + folder).isDir()) << folder;
  EXPECT_EQ(QFileInfo(musicFolder() + "/Web/kvsc.css").size(), 732);
  // The window waits for its first housekeeping tick.
  EXPECT_FALSE(ProgramList::instance().isVisible());
  ASSERT_TRUE(serveUntil([] { return ProgramList::instance().isVisible(); }, 30000));
  EXPECT_FALSE(app().opening);
  EXPECT_EQ(ProgramList::instance().windowTitle(), "Quillstone Scheduler");
  // The first housekeeping tick of the clock puts the next build in the status line.
  EXPECT_TRUE(serveUntil(
      [] {
        return ProgramList::instance().NextLastScheduleLabel->text().startsWith(
            "Next to be scheduled");
      },
      30000));
  // A picture of the window after start-up, for a person to look at.
  QDir().mkpath(QS_TEST_OUTPUT);
  EXPECT_TRUE(ProgramList::instance().grab().save(QS_TEST_OUTPUT "/window-after-start-up.png"));
}

// The presets step fills both preset menus and applies the saved preset; the page's edits
// count as the user's from then on.
TEST_F(AppShell, startUpLoadsThePresetsIntoBothMenusAndAppliesTheSavedOne) {
  writeAllDay();
  writePreferences({"Fade Time=5"});
  ASSERT_TRUE(writeFile(preferencesFolder() + "/Track Prep Presets",
                        "Menu=6\nRock\t-3\t33\t0\tFalse\t36\t18\t50\r\n"));
  runStartUp();
  TrackPrepPage& prep = *ProgramList::instance().trackPrepPage();
  EXPECT_EQ(prep.TrackPrepPresetMenu->currentText(), "Rock");
  EXPECT_EQ(prep.FadeTimeSlider->value(), 33);
  EXPECT_EQ(Preferences::Window().FadeTimeSlider, 33);
  EXPECT_EQ(ProgramList::instance().podcastsPage()->PodcastTrackPrepMenu->itemText(7), "Rock");
  EXPECT_FALSE(prep.TrackPrepPresetSaveButton->isEnabled());
  prep.ThresholdSlider->setValue(20);
  EXPECT_TRUE(prep.TrackPrepPresetSaveButton->isEnabled());
  EXPECT_FALSE(ProgramList::instance().opening);
}

// An extra instance logs the product's own name in its start banner, not its display name.
TEST_F(AppShell, theStartBannerNamesTheProductWhateverTheInstance) {
  writeAllDay();
  writePreferences();
  app().startUp().setObserver([](const QString& step) {
    if (step == "one copy per instance") {
      Module1::KVDisplayName = "Quillstone Scheduler--North";
      Module1::KVDJName = "Quillstone DJ--North";
    }
  });
  app().startUp().run();
  app().startUp().setObserver({});
  const QString log = Logging::OnScreen().text();
  const QString banner = "----------- Quillstone Scheduler " + Logging::ShortVersion() + " (" +
                         QString::number(Logging::NonReleaseVersion()) + ") started on ";
  EXPECT_TRUE(log.contains(banner)) << log.toStdString();
  EXPECT_FALSE(log.contains("North")) << log.toStdString();
}

// Once the window is gone (the application ends), a late request to bring it to the front
// makes no new one.
TEST_F(AppShell, aLateFrontRequestMakesNoNewWindow) {
  writeAllDay();
  writePreferences();
  runStartUp();
  ProgramList::destroyInstance();
  platform::Processes::setFrontProcess(platform::Processes::currentProcessSerial());
  EXPECT_FALSE(ProgramList::hasInstance());
}

TEST_F(AppShell, theSystemVersionSettingChoosesTheMusicApplication) {
  struct Case {
    QStringList preferences;
    bool useMusicAPI;
    bool errorLogged;
  };
  const QList<Case> cases = {
      {{}, false, false},
      {{"SystemVersion=10.14"}, false, false},
      {{"SystemVersion=10.15"}, true, false},
      {{"SystemVersion=10.15", "ForceiTunes=true"}, false, false},
      {{"SystemVersion=ten"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preferences.join(' ').toStdString());
    TearDown();
    SetUp();
    writeAllDay();
    writePreferences(c.preferences);
    runStartUp();
    EXPECT_EQ(Module1::UseMusicAPI, c.useMusicAPI);
    const QAction* item = Menu::instance().item("FileGetProcessSettingsfromiTunesSelection");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().contains("Music Selection"), c.useMusicAPI);
    EXPECT_EQ(errorLines().join('\n').contains("SystemVersion"), c.errorLogged);
    EXPECT_TRUE(app().opening);
  }
}

TEST_F(AppShell, aFifoInPlaceOfThePreferencesIsReportedOnceAndStartUpGoesOn) {
  writeAllDay();
  ASSERT_TRUE(QDir().mkpath(preferencesFolder()));
  ASSERT_TRUE(makeFifo(preferencesFile()));
  QString version;
  ASSERT_TRUE(runBesideFifo(preferencesFile(), [&] {
    version = app::PreReadSystemVersion(InstanceNames{}.folder);
  })) << "the system version was read from the FIFO";
  EXPECT_EQ(version, "10.14");

  runStartUp();
  EXPECT_TRUE(app().opening);
  EXPECT_FALSE(Module1::UseMusicAPI);
  EXPECT_EQ(errorLines().filter("not a regular file").size(), 1) << errorLines().join('\n');
  EXPECT_FALSE(QFileInfo(preferencesFile()).isFile()) << "the FIFO is left where it is";
}

TEST_F(AppShell, aStoreThatStartUpNeverReadIsNotSavedAtQuit) {
  for (const char* step : {"programs", "preferences", "other stores"}) {
    const QString failing = QString::fromLatin1(step);
    SCOPED_TRACE(step);
    TearDown();
    SetUp();
    writeAllDay();
    writePreferences({"CheckForUnscheduled=True"});
    ASSERT_TRUE(writeFile(savedLog(), "            the last run\r"));
    const QByteArray program = readFile(musicFolder() + "/Schedule/001 - All Day");
    const QByteArray preferences = readFile(preferencesFile());
    // The step fails before it reads anything.
    app().startUp().setObserver([failing](const QString& name) {
      if (name == failing) throw std::runtime_error("stopped for the test");
    });
    app().startUp().run();
    app().startUp().setObserver({});
    // It is logged by name, the steps after it ran and the clocks tick.
    EXPECT_TRUE(errorLines().join('\n').contains(
        "Start-up step \"" + failing + "\" failed, start-up goes on: stopped for the test"));
    EXPECT_TRUE(app().opening);
    EXPECT_TRUE(Module1::CheckProgramTimer && Module1::CheckProgramTimer->isActive());
    // A build's end writes the preferences and the log itself, then the quit saves.
    Module1::stopScheduling = true;
    Module1::BuildWatcherTick(platform::LocalSeconds::now());
    app().SaveAtQuit();
    if (failing == "programs") {
      EXPECT_EQ(readFile(musicFolder() + "/Schedule/001 - All Day"), program);
    } else if (failing == "preferences") {
      EXPECT_EQ(readFile(preferencesFile()), preferences);
    } else {
      EXPECT_EQ(readFile(savedLog()), "            the last run\r");
    }
  }
}

// Every owner has registered what it answers; an item that nothing answers stays off
// whatever the enabling rules say, on every page.
TEST_F(AppShell, noMenuItemIsEnabledThatNothingAnswers) {
  writeAllDay();
  writePreferences();
  runStartUp();
  ProgramList& window = ProgramList::instance();
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(serveUntil([&] { return QApplication::activeWindow() == &window; }, 30000));
  Menu& bar = Menu::instance();
  for (int page = 0; page < ProgramList::kPageCount; ++page) {
    window.PagePanel1->setCurrentIndex(page);
    bar.EnableMenuItems();
    for (QAction* top : bar.actions()) {
      for (QAction* item : top->menu()->actions()) {
        if (item->isSeparator() || !item->isEnabled()) continue;
        EXPECT_TRUE(bar.reachable(item->objectName()))
            << "page " << page << ": " << item->objectName().toStdString();
      }
    }
    // While no snapshot or restore runs, either may start.
    for (const char* item : {"FileSnapshotTrackProperties", "FileRestoreTrackProperties"})
      EXPECT_TRUE(bar.item(item)->isEnabled()) << item;
  }
}

TEST_F(AppShell, theApplicationsItemsOpenPreferencesAboutAndTheHelpAtItsTips) {
  writeAllDay();
  writeLibrary();
  writePreferences();
  runStartUp();
  ProgramList& window = ProgramList::instance();
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(serveUntil([&] { return QApplication::activeWindow() == &window; }, 30000));
  Menu& bar = Menu::instance();
  ASSERT_TRUE(bar.choose("EditPreferences"));
  ASSERT_TRUE(PreferencesWindow::Existing());
  EXPECT_TRUE(PreferencesWindow::Existing()->isVisible());
  delete PreferencesWindow::Existing();
  ASSERT_TRUE(bar.choose("EditAboutQuillstoneScheduler"));
  ASSERT_TRUE(AboutBox::Existing());
  EXPECT_EQ(AboutBox::Existing()->parentWidget(), &window);
  delete AboutBox::Existing();
  // The help page of the resources, at its Tips anchor, in the help window.
  ASSERT_TRUE(bar.choose("HelpTipsTroubleshooting"));
  HelpWindow* help = HelpWindow::Existing();
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->HTMLViewer1->source().fragment(), "Tips");
  EXPECT_TRUE(help->HTMLViewer1->source().toLocalFile().endsWith("/Resources/Help/index.htm"));
  ASSERT_TRUE(bar.choose("HelpQuillstoneSchedulerHelp"));
  EXPECT_EQ(HelpWindow::Existing(), help);
  EXPECT_TRUE(help->HTMLViewer1->source().fragment().isEmpty());
  delete help;
}

TEST_F(AppShell, activationAsksForTheMenuRefreshOnceTheStoresAreRead) {
  app().Event_Activate();
  EXPECT_EQ(Module1::RefreshInSecs, 0) << "before start-up nothing is refreshed";
  writeAllDay();
  writePreferences();
  runStartUp();
  app().Event_Activate();
  EXPECT_EQ(Module1::RefreshInSecs, 2);
}

TEST_F(AppShell, activationOnThePodcastsPageShowsTheSelectedChannelAgain) {
  writeAllDay();
  writePreferences();
  runStartUp();
  ProgramList& window = ProgramList::instance();
  window.ViewPodcasts();
  PodcastsPage& page = *window.podcastsPage();
  auto channel = std::make_shared<PodcastChannelClass>();
  channel->Title = QStringLiteral("Shown again");
  PodcastModule::PodcastChannels.push_back(channel);
  page.AddChannelRow(channel->Name);
  {
    // Selected while the application was in the background: nothing showed it yet.
    const QSignalBlocker quiet(page.PodcastListbox->selectionModel());
    page.PodcastListbox->setListIndex(int(PodcastModule::PodcastChannels.size()) - 1);
  }
  ASSERT_NE(PodcastModule::SelectedPodcast, channel);
  app().Event_Activate();
  EXPECT_EQ(PodcastModule::SelectedPodcast, channel);
  EXPECT_EQ(page.PodcastTitleField->text(), QStringLiteral("Shown again"));
}

TEST_F(AppShell, anEditedStyleSheetIsKept) {
  writeAllDay();
  writePreferences();
  ASSERT_TRUE(writeFile(musicFolder() + "/Web/kvsc.css", "body { color: teal }\n"));
  runStartUp();
  EXPECT_EQ(readFile(musicFolder() + "/Web/kvsc.css"), "body { color: teal }\n");
}

TEST_F(AppShell, aFailingStepIsLoggedAndStartUpGoesOn) {
  writeAllDay();
  writePreferences();
  // The data folders cannot be made: a file stands where the Music data folder's Web
  // folder goes.
  ASSERT_TRUE(writeFile(musicFolder() + "/Web", "not a folder"));
  const QStringList ran = runStartUp();
  EXPECT_TRUE(
      errorLines().join('\n').contains("Could not create the folder " + musicFolder() + "/Web"))
      << errorLines().join('\n').toStdString();
  // The other folders are made and the steps after it ran.
  EXPECT_TRUE(QFileInfo(musicFolder() + "/Intros").isDir());
  const qsizetype at = ran.indexOf("data folders");
  ASSERT_GE(at, 0);
  EXPECT_EQ(ran.mid(at + 1), QStringList({"first clock checks", "DJ watchdog", "power assertions",
                                          "events", "opening"}));
  EXPECT_TRUE(app().opening);
  EXPECT_TRUE(Module1::CheckProgramTimer && Module1::CheckProgramTimer->isActive());
}

TEST_F(AppShell, storesThatCouldNotBeReadAreLeftAsTheyWereAtQuit) {
  writeAllDay();
  ASSERT_TRUE(makeUnreadable(musicFolder() + "/Schedule/002 - Broken"));
  ASSERT_TRUE(makeUnreadable(preferencesFile()));
  const QString presets = preferencesFolder() + "/Track Prep Presets";
  ASSERT_TRUE(makeUnreadable(presets));
  runStartUp();
  app().SaveAtQuit();
  EXPECT_TRUE(Module1::IsQuitting);
  EXPECT_TRUE(stillUnreadable(musicFolder() + "/Schedule/002 - Broken"));
  EXPECT_TRUE(stillUnreadable(preferencesFile()));
  EXPECT_TRUE(stillUnreadable(presets));
  // The programs that were read are saved as usual.
  EXPECT_TRUE(
      readFile(musicFolder() + "/Schedule/001 - All Day").startsWith("Quillstone Schedule"));
  // The stores that were read are saved: the on-screen log ends with the quit banner.
  EXPECT_TRUE(QString::fromUtf8(readFile(savedLog())).contains(" quit on "));
}

}  // namespace
