#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <functional>

#include "ShellStation.h"
#include "app/App.h"
#include "app/StartUp.h"
#include "clock/ClockTimers.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "silence/SilenceSense.h"
#include "silence/ui/SilenceSensorPage.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/WeekDates.h"
#include "support/ProgramsWindow.h"
#include "support/ServeUntil.h"
#include "tasks/TaskClass.h"
#include "tasks/ui/TasksPage.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/DateTimeWindow.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/PreferencesWindow.h"
#include "ui/dialogs/RecordingOpener.h"
#include "ui/dialogs/SearchWindow.h"
#include "ui/menu/Menu.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/script/ScriptTab.h"
#include "window/ProgramList.h"

// A new user on the demo station, in the application's own start-up and window, offscreen:
// the silence profiles, a new one named and saved, then the small windows from the menus
// (Preferences, About, the help at its tips, Find & Replace, a task's date chooser), each
// closed again with File > Close Window, and at last the main window itself.
namespace {

// The window tests' helpers, reached from this fixture of the application's tests.
struct WindowHelpers : ProgramsWindowTest {
  using ProgramsWindowTest::answerModal;
  using WindowTest::frontWindow;
  using WindowTest::writePicture;
};

class SensorAndWindowsWalkthrough : public ShellStation {
 protected:
  void SetUp() override {
    ShellStation::SetUp();
    Logging::Install();
    ASSERT_NE(App::instance(), nullptr);
    const QString made = makeDemoStation();
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    // The walk is about the windows: the demo's DJ is not launched and the program it
    // missed is not built, here in the test's process (a later line of the preferences
    // holds over an earlier one).
    ASSERT_TRUE(writeFile(preferencesFile(),
                          readFile(preferencesFile()) +
                              "RemoteDJ=True\nMonitorDJ=False\nCheckForUnscheduled=False\n"));
    studio_ = readFile(profilesFolder() + "/001 - Studio");
    ASSERT_FALSE(studio_.isEmpty());
    App::instance()->startUp().run();
    // Nor does the clock start a build of its own while the walk goes on.
    ASSERT_TRUE(Module1::CheckProgramTimer);
    Module1::CheckProgramTimer->stop();
  }
  void TearDown() override {
    if (CalModule::CalTimeChooser) delete CalModule::CalTimeChooser.data();
    delete SearchWindow::Existing();
    delete HelpWindow::Existing();
    delete AboutBox::Existing();
    delete PreferencesWindow::Existing();
    delete Module1::CheckProgramTimer;
    Module1::CheckProgramTimer = nullptr;
    delete Module1::Timer1;
    Module1::Timer1 = nullptr;
    ProgramList::destroyInstance();
    App::instance()->startUp().stop();
    ShellStation::TearDown();
  }

  QString profilesFolder() const { return preferencesFolder() + "/Silence Sensor Profiles"; }
  QString preference(const QString& key) const {
    for (const QString& line : QString::fromUtf8(readFile(preferencesFile())).split('\n'))
      if (line.startsWith(key + "=")) return line.mid(key.size() + 1);
    return "<missing>";
  }

  // A menu item chosen as a user does: the menus enable their items as they open, and only
  // an enabled item can be chosen.
  static void choose(const QString& item) {
    Menu& bar = Menu::instance();
    bar.EnableMenuItems();
    QAction* action = bar.item(item);
    ASSERT_TRUE(action) << item.toStdString();
    ASSERT_TRUE(action->isEnabled()) << item.toStdString() << " is off";
    action->trigger();
    QApplication::processEvents();
  }
  // The window the user clicks into, as the window manager makes it the active one.
  static void activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(serveUntil([&] { return QApplication::activeWindow() == window; }, 30000))
        << window->windowTitle().toStdString();
  }
  // File > Close Window on a small window: it closes and is deleted.
  static void closeWindow(QWidget* window, const std::function<bool()>& stillOpen) {
    activate(window);
    choose("FileCloseWindow");
    EXPECT_TRUE(serveUntil(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return !stillOpen();
        },
        30000));
  }
  static void picture(QWidget& window, const QString& name) {
    EXPECT_TRUE(WindowHelpers::writePicture(window, name)) << name.toStdString();
  }
  static QStringList rows(const ui::Listbox* list, int column = 0) {
    QStringList texts;
    for (int row = 0; row < list->listCount(); ++row) texts << list->cell(row, column);
    return texts;
  }
  static void clickRow(ui::Listbox* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
    QApplication::processEvents();
  }

  QByteArray studio_;
};

TEST_F(SensorAndWindowsWalkthrough, aNewProfileIsSavedAndEachSmallWindowOpensAndCloses) {
  RecordingOpener desktop;
  ProgramList& window = WindowHelpers::frontWindow();
  ProgramsPage& programs = *window.programsPage();
  // From the window's first showing the week view is on the present week (either side of
  // a Sunday midnight passed since start-up).
  const auto weekOf = [](double at) {
    return WeekDates::TextsOf(Module1::GetSunMidnight(at)).label;
  };
  const double now = platform::LocalSeconds::now();
  EXPECT_TRUE(window.WeekBeginning->text() == weekOf(now) ||
              window.WeekBeginning->text() == weekOf(now - 600))
      << window.WeekBeginning->text().toStdString();

  // View > Silence Sensor: the demo's profile.
  choose("ViewSilenceSensor");
  EXPECT_EQ(window.currentPage(), 8);
  SilenceSensorPage& silence = *window.silenceSensorPage();
  EXPECT_EQ(rows(silence.SilenceProfileListbox), QStringList{"Studio"});
  picture(window, "SilenceSensorDemo");

  // "+", the name typed into the new row: it comes first, loaded into the editor with the
  // defaults; File > Save writes both, numbered in the list's order.
  QTest::mouseClick(silence.NewSilenceProfileButton, Qt::LeftButton);
  auto* editor = silence.SilenceProfileListbox->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Studio B");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(rows(silence.SilenceProfileListbox), (QStringList{"Studio B", "Studio"}));
  EXPECT_EQ(SilenceSense::ProfileNames(), (QStringList{"Studio B", "Studio"}));
  EXPECT_EQ(silence.SilenceProfileListbox->listIndex(), 0);
  EXPECT_EQ(silence.dbLabel1->text(), "-30.0dB");
  EXPECT_EQ(silence.SilenceDurationMenu->currentIndex(), 3);
  picture(window, "SilenceSensorStudioB");
  choose("FileSave");
  EXPECT_EQ(QDir(profilesFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"001 - Studio B", "002 - Studio"}));
  EXPECT_EQ(readFile(profilesFolder() + "/001 - Studio B"),
            "Enabled=False\nAlarm=False\nInput=\nOnError=\nOnRestore=\nPlaythroughVolume=0\n"
            "ThresholdDB=300\nThresholdDuration=3\n");
  // Studio as the demo wrote it, its input kept though no such device is here.
  EXPECT_EQ(readFile(profilesFolder() + "/002 - Studio"), studio_);

  // Preferences…: application-modal; a lead time of 15 minutes, OK.
  choose("ViewPrograms");
  EXPECT_EQ(programs.SchBLabel->text(), "Normally auto builds 20 mins before program start time");
  bool answered = false;
  WindowHelpers::answerModal<PreferencesWindow>(
      [&answered](PreferencesWindow* w) {
        picture(*w, "Preferences");
        EXPECT_EQ(w->schBMinsField->text(), "20");
        w->schBMinsField->setFocus();
        w->schBMinsField->selectAll();
        QTest::keyClicks(w->schBMinsField, "15");
        QTest::mouseClick(w->OKButton, Qt::LeftButton);
        answered = true;
      },
      30000);
  choose("EditPreferences");
  ASSERT_TRUE(serveUntil([&] { return answered; }, 60000));
  EXPECT_TRUE(serveUntil(
      [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !PreferencesWindow::Existing();
      },
      30000));
  EXPECT_EQ(Module1::schBMins, 15);
  EXPECT_EQ(programs.SchBLabel->text(), "Normally auto builds 15 mins before program start time");
  EXPECT_EQ(preference("Schedule Mins Before Start"), "15");
  picture(window, "ProgramsAfterPreferences");
  // Opened again it shows the stored lead time; Close Window changes nothing.
  choose("EditPreferences");
  PreferencesWindow* preferences = PreferencesWindow::Existing();
  ASSERT_TRUE(preferences);
  EXPECT_EQ(preferences->schBMinsField->text(), "15");
  closeWindow(preferences, [] { return PreferencesWindow::Existing() != nullptr; });
  EXPECT_EQ(Module1::schBMins, 15);
  EXPECT_EQ(preference("Schedule Mins Before Start"), "15");

  // About: the station's name and version, centred on the main window.
  activate(&window);
  choose("EditAboutQuillstoneScheduler");
  AboutBox* about = AboutBox::Existing();
  ASSERT_TRUE(about);
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(about->AppNamelabel->text(), Module1::KVDisplayName);
  EXPECT_TRUE(about->versionlabel->text().startsWith("Version ")) << about->versionlabel->text();
  EXPECT_LE((about->geometry().center() - window.geometry().center()).manhattanLength(), 2);
  picture(*about, "About");
  closeWindow(about, [] { return AboutBox::Existing() != nullptr; });

  // The help page from the Help menu, in the help window, made low enough to scroll; then
  // Help > Tips & Troubleshooting: the same window, at its tips.
  activate(&window);
  choose("HelpQuillstoneSchedulerHelp");
  HelpWindow* help = HelpWindow::Existing();
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle(), "Quillstone DJ Help");
  help->resize(900, 300);
  QTextBrowser* view = help->HTMLViewer1;
  EXPECT_EQ(view->verticalScrollBar()->value(), 0);
  picture(*help, "Help");
  activate(&window);
  choose("HelpTipsTroubleshooting");
  ASSERT_EQ(HelpWindow::Existing(), help);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(view->source().fragment(), "Tips");
  EXPECT_TRUE(view->source().toLocalFile().endsWith("/Resources/Help/index.htm"))
      << view->source().toString();
  const QTextCursor tips = view->document()->find("Tips & Troubleshooting");
  ASSERT_FALSE(tips.isNull());
  EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect(tips).center()));
  if (view->verticalScrollBar()->maximum() > 0) {
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
  }
  picture(*help, "HelpTips");
  closeWindow(help, [] { return HelpWindow::Existing() != nullptr; });

  // Edit > Find & Replace on Morning Drive: its two "Station IDs" lines renamed, in the
  // editor at once and in its file at the next save.
  activate(&window);
  const int morning = int(rows(programs.ProgramListBox).indexOf("Morning Drive"));
  ASSERT_GE(morning, 0);
  clickRow(programs.ProgramListBox, morning);
  ASSERT_EQ(programs.selectedIndex(), morning);
  const QString before = Module1::FormatSet[std::size_t(morning)]->Script;
  ASSERT_EQ(before.count("\tStation IDs\t"), 2);
  choose("EditFindReplaceMenu");
  SearchWindow* search = SearchWindow::Existing();
  ASSERT_TRUE(search);
  EXPECT_TRUE(search->isVisible());
  QTest::keyClicks(search->FindMenu->lineEdit(), "Station IDs");
  QTest::keyClicks(search->ReplaceMenu->lineEdit(), "Top of Hour IDs");
  ASSERT_EQ(search->FindMenu->currentText(), "Station IDs");
  ASSERT_EQ(search->ReplaceMenu->currentText(), "Top of Hour IDs");
  QTest::mouseClick(search->ReplaceButton, Qt::LeftButton);
  EXPECT_EQ(search->HowManyField->text(), "2 replaced");
  const QString after = Module1::FormatSet[std::size_t(morning)]->Script;
  EXPECT_EQ(after, QString(before).replace("\tStation IDs\t", "\tTop of Hour IDs\t"));
  const ui::Listbox* scriptRows = programs.script->ScriptListBox;
  int shown = 0;
  for (int row = 0; row < scriptRows->listCount(); ++row)
    for (int column = 0; column < scriptRows->columnCount(); ++column) {
      EXPECT_NE(scriptRows->cell(row, column), "Station IDs") << row;
      shown += scriptRows->cell(row, column) == "Top of Hour IDs";
    }
  EXPECT_EQ(shown, 2);
  picture(*search, "FindReplace");
  picture(window, "MorningDriveReplaced");
  closeWindow(search, [] { return SearchWindow::Existing() != nullptr; });
  activate(&window);
  choose("FileSave");
  const QString saved = QString::fromUtf8(readFile(
      musicFolder() + QString("/Schedule/%1 - Morning Drive").arg(morning + 1, 3, 10, QChar('0'))));
  EXPECT_EQ(saved.count("\tTop of Hour IDs\t"), 2);
  EXPECT_FALSE(saved.contains("Station IDs"));

  // A task's date button: the chooser beside it; Close Window closes it, choosing nothing.
  choose("ViewTasks");
  TasksPage& tasks = *window.tasksPage();
  ASSERT_EQ(rows(tasks.TasksListBox), QStringList{"Demo Marker"});
  clickRow(tasks.TasksListBox, 0);
  ASSERT_TRUE(tasks.TaskStartTimeButton->isEnabled());
  const QString caption = tasks.TaskStartTimeButton->text();
  QTest::mouseClick(tasks.TaskStartTimeButton, Qt::LeftButton);
  const QPointer<DateTimeWindow> chooser = CalModule::CalTimeChooser.data();
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->isVisible());
  EXPECT_EQ(chooser->windowTitle(), "Choose Date");
  EXPECT_EQ(chooser->Date_Time_Container1->ProgTrafTask, 2);
  picture(window, "TasksDateButton");
  picture(*chooser, "TaskDateChooser");
  closeWindow(chooser, [&chooser] { return !chooser.isNull(); });
  EXPECT_FALSE(TasksModule::Tasks.at(0)->StartDate.has_value());
  EXPECT_EQ(tasks.TaskStartTimeButton->text(), caption);

  // Close Window on the main window hides it; the application goes on.
  activate(&window);
  choose("FileCloseWindow");
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(ProgramList::hasInstance());
  // Nothing on the way was handed to the desktop.
  EXPECT_TRUE(desktop.opened().isEmpty()) << desktop.opened().join(' ').toStdString();
}

}  // namespace
