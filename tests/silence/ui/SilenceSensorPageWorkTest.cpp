// The Silence Sensor page at work: the sensor on file inputs in virtual time, the page
// as its display, driven through its controls offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "library/MenuLists.h"
#include "library/PopulateMenus.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "silence/SilenceStation.h"
#include "silence/ui/SilenceSensorPage.h"
#include "store/SystemServices.h"
#include "support/PageHarness.h"
#include "support/RecordingEditor.h"
#include "ui/controls/MenuFill.h"

namespace {

class SilencePageWork : public SilenceStation {
 protected:
  void SetUp() override {
    SilenceStation::SetUp();
    page = new SilenceSensorPage(harness.page(8));
    harness.showPage(8);
  }
  void TearDown() override {
    SilenceSense::SetDisplay(nullptr);
    SilenceStation::TearDown();
  }
  // Profiles A, B, C on the input "in" (a tone), the page initialised and showing them.
  void threeProfiles(const QStringList& effects = tone(120)) {
    addDevice("in", "Studio", soxFile("in.wav", effects));
    for (const char* name : {"A", "B", "C"}) profile(name, "in", "Studio");
    page->Init(nullptr);
    page->ShowProfiles();
  }
  QStringList rows() const {
    QStringList out;
    for (int r = 0; r < page->SilenceProfileListbox->listCount(); ++r)
      out << page->SilenceProfileListbox->cell(r, 0);
    return out;
  }
  // The bar's drawn width: the gradient's pixels on the canvas's middle row.
  int barWidth() {
    const QImage image = page->SilenceTimeCanvas->grab().toImage();
    int w = 0;
    for (int x = 1; x < image.width() - 1; ++x)
      if (image.pixelColor(x, 10) != image.pixelColor(image.width() - 2, 10)) w = x + 1;
    return w;
  }

  // The bar's width as the window shows it now: the screen's pixels, no new paint.
  int shownBarWidth() {
    QWidget* canvas = page->SilenceTimeCanvas;
    const QPoint at = canvas->mapTo(canvas->window(), QPoint(0, 0));
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(canvas->window()->winId(), at.x(), at.y(),
                                          canvas->width(), canvas->height())
                             .toImage();
    int w = 0;
    for (int x = 1; x < image.width() - 1; ++x)
      if (image.pixelColor(x, 10) != image.pixelColor(image.width() - 2, 10)) w = x + 1;
    return w;
  }

  // Types `text` a character at a time, as a keyboard of any language does.
  static void type(QWidget* editor, const QString& text) {
    for (const QChar c : text)
      QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }

  PageHarness harness;
  SilenceSensorPage* page = nullptr;
};

TEST_F(SilencePageWork, loadingWritesNothingAndTheButtonNeedsAnInput) {
  threeProfiles();
  SilenceSense::Profiles[1]->ThresholdDB = 0;
  SilenceSense::Profiles[1]->InputDevice.clear();
  page->SelectProfileRow(1);
  EXPECT_EQ(SilenceSense::SelectedSilenceProfile, SilenceSense::Profiles[1]);
  EXPECT_EQ(page->dbLabel1->text(), "-60.0dB") << "the label follows the loaded slider";
  EXPECT_EQ(SilenceSense::Profiles[1]->ThresholdDB, 0);
  EXPECT_EQ(page->SilenceAudioInDevicesMenu->listIndex(), -1);
  // Inputs listed: nothing to say about them.
  EXPECT_FALSE(page->InputNoticeLabel->isVisibleTo(page->page()));
  // No input chosen: the button goes back up, nothing starts, and the page says why.
  page->SilenceButton->click();
  EXPECT_FALSE(page->SilenceButton->isChecked());
  EXPECT_EQ(page->SilenceButton->text(), "Off");
  EXPECT_FALSE(SilenceSense::IsRunning());
  EXPECT_TRUE(page->InputNoticeLabel->isVisibleTo(page->page()));
  EXPECT_EQ(page->InputNoticeLabel->text(), "On cannot start: no input is chosen.");
  EXPECT_TRUE(QString::fromUtf8(readFile(Logging::ErrorLogPath()))
                  .contains("The silence sensor cannot watch profile B: no input is chosen"));
  // An input chosen answers it.
  page->SilenceAudioInDevicesMenu->setListIndex(0);
  EXPECT_FALSE(page->InputNoticeLabel->isVisibleTo(page->page()));
  page->SilenceButton->click();
  EXPECT_TRUE(SilenceSense::IsRunning());
  page->SilenceButton->click();
  page->SilenceThresholdSlider->setValue(300);
  EXPECT_EQ(page->dbLabel1->text(), "-30.0dB");
  EXPECT_EQ(SilenceSense::Profiles[1]->ThresholdDB, 300);
  EXPECT_EQ(SilenceSense::Profiles[0]->ThresholdDB, 300);

  // An empty selection clears the editor.
  page->SelectProfileRow(-1);
  EXPECT_EQ(page->dbLabel->text(), "-0.0dB");
  EXPECT_FALSE(page->SilenceButton->isEnabled());
  EXPECT_FALSE(page->DeleteSilenceProfileButton->isEnabled());
  EXPECT_EQ(page->LastErrLabel->text(), "");
}

TEST_F(SilencePageWork, theButtonWatchesTheShownProfileAndTheBarFills) {
  threeProfiles(tone(120, "0"));
  page->SelectProfileRow(0);
  EXPECT_EQ(page->LastErrLabel->text(), "Last Error: Never");
  EXPECT_EQ(page->LastRestoreLabel->text(), "Last Restore:");
  page->SilenceButton->click();
  ASSERT_TRUE(SilenceSense::IsRunning());
  EXPECT_EQ(SilenceSense::ActiveSilenceProfile, SilenceSense::Profiles[0]);
  EXPECT_EQ(page->SilenceButton->text(), "On");
  EXPECT_EQ(logMessages(), QStringList{"Profile A On (from button press)"});
  // Row 3 is 20 s: 10 s of quiet fill half the bar, beyond the 200 px of the picture.
  run(9975);
  EXPECT_NEAR(barWidth(), 225, 2);
  EXPECT_EQ(page->silenceDurationLabel->text(), "10.0s");
  run(11000);
  EXPECT_NEAR(barWidth(), 450, 2);
  EXPECT_TRUE(page->SilenceErrCanvas->isVisibleTo(page->page()));
  EXPECT_TRUE(page->LastErrLabel->text().startsWith("Last Error: 2026-03-02 09:00:"));
  EXPECT_EQ(page->dbLabel->text(), "-60.0dB");
  EXPECT_EQ(page->audioLevelMeter->value(), 0);
  harness.show();
  EXPECT_TRUE(harness.grab("page-8-silence-sensor-watching.png"));

  // Another profile shown: the meter greys, the bar is outline only.
  page->SelectProfileRow(1);
  step();
  EXPECT_FALSE(page->audioLevelMeter->isEnabled());
  EXPECT_EQ(page->SilenceButton->text(), "Off");
  EXPECT_EQ(barWidth(), 0);
  // Off with the button on the watched profile.
  page->SelectProfileRow(0);
  EXPECT_FALSE(page->DeleteSilenceProfileButton->isEnabled());
  page->SilenceButton->click();
  EXPECT_FALSE(SilenceSense::IsRunning());
  EXPECT_EQ(logMessages().last(), "Profile A Off (from button press)");
}

// The clock's stop, and a profile change, leave the shown bar empty.
TEST_F(SilencePageWork, theBarEmptiesWhenTheClockOrAProfileChangeStopsTheSensor) {
  for (const bool profileChange : {false, true}) {
    SCOPED_TRACE(profileChange ? "profile change" : "clock stop");
    restartSensor();
    threeProfiles(tone(120, "0"));
    harness.show();
    page->SelectProfileRow(0);
    page->SilenceButton->click();
    run(9975);
    QApplication::processEvents();
    ASSERT_NEAR(shownBarWidth(), 225, 2);
    if (profileChange)
      SilenceSense::SwitchForProgram("B", "Late Show");
    else
      SilenceSense::SwitchForProgram("\u2022Off\u2022", "News");
    QApplication::processEvents();
    EXPECT_EQ(page->SilenceButton->text(), "Off");
    EXPECT_EQ(shownBarWidth(), 0);
  }
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

TEST_F(SilencePageWork, theShownBarIsDrawnAgainOnlyWhenItsFillChanges) {
  threeProfiles(toneSilenceTone(3, 3, 3));
  harness.show();
  page->SelectProfileRow(0);
  page->SilenceButton->click();
  ASSERT_TRUE(SilenceSense::IsRunning());
  QApplication::processEvents();
  const PaintCounter paints(page->SilenceTimeCanvas);
  // The paints of `n` level ticks, each served by the event loop as the window's timer is.
  const auto paintsOver = [&](int n) {
    const int before = paints.count;
    for (int i = 0; i < n; ++i) {
      step();
      QApplication::processEvents();
    }
    return paints.count - before;
  };
  EXPECT_EQ(paintsOver(30), 0) << "the tone keeps the bar empty";
  EXPECT_GE(paintsOver(40), 20) << "the quiet fills it tick by tick";
  EXPECT_GE(paintsOver(30), 1) << "the tone's return empties it";
  EXPECT_EQ(paintsOver(20), 0);
  EXPECT_EQ(page->silenceDurationLabel->text(), "0.0s");
}

TEST_F(SilencePageWork, deletingSelectsTheNeighbourAndStopsTheWatchedProfile) {
  struct Case {
    int selected;
    QStringList left;
    int selectedAfter;
  };
  const Case cases[] = {{0, {"B", "C"}, 0}, {2, {"A", "B"}, 1}, {1, {"A", "C"}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    restartSensor();
    threeProfiles();
    page->SelectProfileRow(c.selected);
    page->DeleteSilenceProfileButton->click();
    EXPECT_EQ(rows(), c.left);
    EXPECT_EQ(SilenceSense::ProfileNames(), c.left);
    EXPECT_EQ(page->SilenceProfileListbox->listIndex(), c.selectedAfter);
  }
  // The only row: the editor empties.
  restartSensor();
  addDevice("in", "Studio", soxFile("one.wav", tone(5)));
  profile("Solo", "in", "Studio");
  page->Init(nullptr);
  page->ShowProfiles();
  page->SelectProfileRow(0);
  // Watched, then turned on while shown: "-" stays enabled until the next load.
  page->SilenceButton->click();
  ASSERT_TRUE(page->DeleteSilenceProfileButton->isEnabled());
  page->DeleteSilenceProfileButton->click();
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_FALSE(SilenceSense::IsRunning()) << "the deleted profile is watched no longer";
  EXPECT_EQ(logMessages().last(), "Profile Solo Off (from profile deleted)");
  EXPECT_FALSE(page->SilenceButton->isEnabled());
  EXPECT_EQ(SilenceSense::SelectedSilenceProfile, nullptr);
}

// A drag moves the profile the editor shows: its row stays the highlighted one, so edits
// and "-" go to it.
TEST_F(SilencePageWork, aDraggedProfileStaysTheHighlightedAndEditedOne) {
  struct Case {
    int selected;
    int target;
    QStringList after;
  };
  const Case cases[] = {{0, 2, {"B", "C", "A"}},
                        {2, 0, {"C", "A", "B"}},
                        {1, 0, {"B", "A", "C"}},
                        {1, 2, {"A", "C", "B"}},
                        {0, 1, {"B", "A", "C"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected * 10 + c.target);
    restartSensor();
    threeProfiles();
    page->SelectProfileRow(c.selected);
    const auto shown = SilenceSense::SelectedSilenceProfile;
    ASSERT_TRUE(page->SilenceProfileListbox_DragReorderRows(c.target));
    EXPECT_EQ(rows(), c.after);
    EXPECT_EQ(SilenceSense::ProfileNames(), c.after);
    const int highlighted = page->SilenceProfileListbox->listIndex();
    EXPECT_EQ(page->SilenceProfileListbox->selectedCount(), 1);
    EXPECT_EQ(rows().value(highlighted), shown->Name);
    EXPECT_EQ(SilenceSense::SelectedSilenceProfile, shown);
    // "-" removes the profile in the editor.
    page->DeleteSilenceProfileButton->click();
    EXPECT_FALSE(SilenceSense::ProfileNames().contains(shown->Name));
    EXPECT_EQ(SilenceSense::ProfileNames().size(), 2);
  }
}

TEST_F(SilencePageWork, plusAddsOnTopAndTypingRenamesOnlyTheNewProfile) {
  threeProfiles();
  page->SelectProfileRow(2);
  harness.show();
  page->NewSilenceProfileButton->click();
  EXPECT_EQ(rows(), (QStringList{"New Silence Profile", "A", "B", "C"}));
  EXPECT_EQ(SilenceSense::SelectedSilenceProfile, SilenceSense::Profiles[0]);
  auto* editor = page->SilenceProfileListbox->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Studio B");
  EXPECT_EQ(rows(), (QStringList{"Studio B", "A", "B", "C"}));
  EXPECT_EQ(SilenceSense::ProfileNames(), (QStringList{"Studio B", "A", "B", "C"}));
}

// The editor takes every name a profile file can hold, exactly; a keystroke or a paste
// that would make one no file name can hold is refused, with the reason shown and logged.
TEST_F(SilencePageWork, theNameEditorRefusesOnlyWhatNoFileNameCanHoldAndSaysWhy) {
  ASSERT_TRUE(Module1::ReadSilenceSensor());
  threeProfiles();
  harness.show();
  page->NewSilenceProfileButton->click();
  auto* editor = page->SilenceProfileListbox->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  for (const QString& name : {QString("News: Morning"), QString("Studio~"), QString(".."),
                              QString(" Leading blank"), QString("Tab\there")}) {
    SCOPED_TRACE(name.toStdString());
    editor->selectAll();
    editor->insert(name);
    EXPECT_EQ(SilenceSense::Profiles[0]->Name, name);
    EXPECT_EQ(rows().value(0), name);
  }
  const QString longest(124, QChar(0xe9));
  editor->selectAll();
  type(editor, longest);
  EXPECT_EQ(SilenceSense::Profiles[0]->Name, longest);

  const QString refused = "The name of silence profile \"" + longest +
                          "\" is kept: it would take 250 bytes of its file name, and 248 fit";
  type(editor, QString(QChar(0xe9)));
  EXPECT_EQ(editor->text(), longest);
  EXPECT_EQ(SilenceSense::Profiles[0]->Name, longest);
  EXPECT_EQ(QToolTip::text(), refused);
  // A paste of 200 letters is refused whole.
  editor->selectAll();
  editor->insert(QString(200, QChar(0xe9)));
  EXPECT_EQ(editor->text(), longest);
  EXPECT_EQ(rows().value(0), longest);
  EXPECT_TRUE(QToolTip::text().contains("400 bytes")) << QToolTip::text().toStdString();
  editor->selectAll();
  editor->insert("News\nMorning");
  EXPECT_EQ(SilenceSense::Profiles[0]->Name, longest);
  EXPECT_TRUE(QToolTip::text().contains("a line break cannot be part of it"));
  const QString errors = errorLog();
  EXPECT_EQ(errors.count(refused), 1) << errors.toStdString();
  EXPECT_TRUE(errors.contains("400 bytes"));
  EXPECT_TRUE(errors.contains("line break"));

  // The name the editor holds is the one saved.
  ASSERT_TRUE(Module1::SaveSilenceSensor());
  ASSERT_TRUE(Module1::ReadSilenceSensor(false));
  EXPECT_EQ(SilenceSense::ProfileNames(), (QStringList{longest, "A", "B", "C"}));
}

TEST_F(SilencePageWork, theStatusPictureFollowsTheWatchedProfile) {
  threeProfiles();
  harness.show();
  // The picture's corner of each row, 30 px wide.
  auto corner = [this](int row) {
    const QRect cell = page->SilenceProfileListbox->visualRect(
        page->SilenceProfileListbox->model()->index(row, 0));
    return page->SilenceProfileListbox->viewport()
        ->grab(QRect(cell.topLeft(), QSize(30, cell.height())))
        .toImage();
  };
  const QImage plain0 = corner(0);
  const QImage plain1 = corner(1);
  auto healthAt = [&](int row) { return corner(row) != (row == 0 ? plain0 : plain1); };
  EXPECT_FALSE(healthAt(1));
  SilenceSense::Start(SilenceSense::Profiles[1], "test");
  QCoreApplication::processEvents();
  EXPECT_TRUE(healthAt(1));
  EXPECT_FALSE(healthAt(0));
  EXPECT_TRUE(harness.grab("page-8-silence-sensor-list.png"));
  SilenceSense::Stop("test");
  QCoreApplication::processEvents();
  EXPECT_FALSE(healthAt(1));
}

// The menu refill's view without a window: the script rows go to the page.
class PageMenusView final : public Module1::MenusView {
 public:
  explicit PageMenusView(SilenceSensorPage* page) : page_(page) {}
  QString CommandText() const override { return {}; }
  int SelectedProgramCount() const override { return 0; }
  QStringList VoiceMenuRows() const override { return {}; }
  void ShowMenuRows(const Module1::MenuRefill& refill) override {
    page_->FillScriptMenus(refill.scripts);
  }

 private:
  SilenceSensorPage* page_;
};

// The Scripts folder's menus as the refill gives them to the page.
class SilencePageScripts : public SilencePageWork {
 protected:
  void SetUp() override {
    SilencePageWork::SetUp();
    scripts = Module1::ScriptsFolder();
    ASSERT_TRUE(QDir().mkpath(scripts));
    ASSERT_TRUE(writeFile(scripts + "/Call the engineer.sh", "#!/bin/sh\n"));
    ASSERT_TRUE(writeFile(scripts + "/Back on air.sh", "#!/bin/sh\n"));
    view = std::make_unique<PageMenusView>(page);
    Module1::SetMenusView(view.get());
    threeProfiles();
    refill();
  }
  void TearDown() override {
    Module1::SetMenusView(nullptr);
    SilencePageWork::TearDown();
  }
  void refill() {
    Module1::RescanScripts();
    Module1::PopulateMenus();
  }
  std::unique_ptr<PageMenusView> view;
  // Answers the next modal dialog once it shows.
  static void answerModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(0);
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, answer] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal && !deadline->hasExpired()) return;
      timer->stop();
      timer->deleteLater();
      if (modal) answer(modal);
    });
    timer->start();
  }
  QString scripts;
};

TEST_F(SilencePageScripts, aPickIsStoredAndEditOpensItAsOneArgument) {
  page->SelectProfileRow(0);
  auto a = SilenceSense::Profiles[0];
  const int row =
      Module1::ScriptMenuRow(ui::menuTexts(page->SilenceOnErrorMenu), "Call the engineer.sh");
  ASSERT_GT(row, 0);
  page->SilenceOnErrorMenu->setListIndex(row);
  EXPECT_EQ(a->OnError, "Call the engineer.sh");
  EXPECT_TRUE(page->SilenceOnErrEdit->isEnabled());
  const QString out = home() + "/arguments.txt";
  Module1::ScriptEditorCommand = recording_editor::command(home(), out);
  page->SilenceOnErrEdit->click();
  EXPECT_EQ(recording_editor::arguments(out),
            (QStringList{"--new-window", scripts + "/Call the engineer.sh"}));
  // A refill after the script went keeps the stored name; the menu shows none.
  QFile::remove(scripts + "/Call the engineer.sh");
  refill();
  page->SelectProfileRow(1);
  page->SelectProfileRow(0);
  EXPECT_EQ(a->OnError, "Call the engineer.sh");
  EXPECT_EQ(page->SilenceOnErrorMenu->listIndex(), -1);
  EXPECT_FALSE(page->SilenceOnErrEdit->isEnabled());
  EXPECT_TRUE(page->SilenceOnErrNew->isEnabled());
}

// A refill that drops the chosen scripts leaves nothing for Edit to open: both go grey at
// once, and the profile keeps the names it stores.
TEST_F(SilencePageScripts, aRefillThatDropsTheChosenScriptDisablesEdit) {
  page->SelectProfileRow(0);
  auto a = SilenceSense::Profiles[0];
  page->SilenceOnErrorMenu->setListIndex(
      Module1::ScriptMenuRow(ui::menuTexts(page->SilenceOnErrorMenu), "Call the engineer.sh"));
  page->SilenceOnRestoreMenu->setListIndex(
      Module1::ScriptMenuRow(ui::menuTexts(page->SilenceOnRestoreMenu), "Back on air.sh"));
  ASSERT_TRUE(page->SilenceOnErrEdit->isEnabled());
  ASSERT_TRUE(page->SilenceOnRestoreEdit->isEnabled());
  QFile::remove(scripts + "/Call the engineer.sh");
  QFile::remove(scripts + "/Back on air.sh");
  refill();
  EXPECT_NE(ui::menuRowValue(page->SilenceOnErrorMenu, page->SilenceOnErrorMenu->listIndex()),
            "Call the engineer.sh");
  EXPECT_FALSE(page->SilenceOnErrEdit->isEnabled());
  EXPECT_FALSE(page->SilenceOnRestoreEdit->isEnabled());
  EXPECT_TRUE(page->SilenceOnErrNew->isEnabled());
  EXPECT_EQ(a->OnError, "Call the engineer.sh");
  EXPECT_EQ(a->OnRestore, "Back on air.sh");
  // A refill that keeps a script keeps its Edit.
  ASSERT_TRUE(writeFile(scripts + "/Back on air.sh", "#!/bin/sh\n"));
  refill();
  page->SelectProfileRow(1);
  page->SelectProfileRow(0);
  ASSERT_TRUE(page->SilenceOnRestoreEdit->isEnabled());
  ASSERT_TRUE(writeFile(scripts + "/Another.sh", "#!/bin/sh\n"));
  refill();
  EXPECT_TRUE(page->SilenceOnRestoreEdit->isEnabled());
  EXPECT_FALSE(page->SilenceOnErrEdit->isEnabled());
}

TEST_F(SilencePageScripts, newCopiesTheSilenceTemplateAndChoosesTheListedScript) {
  page->SelectProfileRow(1);
  auto b = SilenceSense::Profiles[1];
  const QString out = home() + "/arguments.txt";
  Module1::ScriptEditorCommand = recording_editor::command(home(), out);
  const QString path = scripts + "/Page me.sh";
  answerModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Create new AppleScript file");
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Create");
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();
  });
  page->SilenceOnRestoreNew->click();
  QFile templ(platform::Folders::resource("NewSilScript.sh"));
  ASSERT_TRUE(templ.open(QIODevice::ReadOnly));
  EXPECT_EQ(readFile(path), templ.readAll());
  EXPECT_TRUE(readFile(path).startsWith("#!/bin/sh\n"));
  EXPECT_EQ(recording_editor::arguments(out), (QStringList{"--new-window", path}));
  EXPECT_EQ(b->OnRestore, "Page me.sh");
  EXPECT_TRUE(page->SilenceOnRestoreEdit->isEnabled());
  EXPECT_EQ(b->OnError, "");

  // A name the Scripts folder does not list (no script suffix): no row, no script stored.
  answerModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(scripts + "/notes.md");
    static_cast<QDialog*>(dialog)->accept();
  });
  page->SilenceOnRestoreNew->click();
  recording_editor::arguments(out);
  EXPECT_EQ(b->OnRestore, "");
  EXPECT_EQ(page->SilenceOnRestoreMenu->listIndex(), -1);
  EXPECT_FALSE(page->SilenceOnRestoreEdit->isEnabled());
}

}  // namespace
