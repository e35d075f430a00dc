/*
 * Drives the preferences window from opening to closing and compares three places: its controls,
 * the Module1 settings in memory and the preferences file on disk. SetUp puts a library file under
 * the test's home, clears settings left from earlier tests and registers a recording updater.
 * open() shows the window and closedAndGone() runs its pending deletion, so a later open() builds
 * a fresh one. The Module1 values outlive a window, so a test sets them before open() and reads
 * them again after OK or Cancel. Handlers for message boxes and file dialogs are armed with
 * answerModal before the step that raises them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "clock/ClockState.h"
#include "settings/PreferenceValues.h"
#include "settings/Preferences.h"
#include "support/PageHarness.h"
#include "support/ProgramsWindow.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/dialogs/PreferencesWindow.h"

// The preferences window over the real main window: what it loads, what OK stores and
// writes, and what Cancel leaves alone.
namespace {

// Stands in for the updater. What the window asks is answered from two plain fields a test sets
// before opening; what it orders is logged in calls, in sequence, so one list comparison checks
// values, order and the absence of extra calls.
struct RecordingUpdater : Preferences::UpdaterHooks {
  bool available = true;
  bool automatic = false;
  QStringList calls;
  void UsePrereleaseFeed(bool prerelease) override {
    calls << (prerelease ? "prerelease feed" : "release feed");
  }
  void SetAutomaticallyChecks(bool on) override { calls << (on ? "auto on" : "auto off"); }
  bool Available() const override { return available; }
  bool AutomaticallyChecks() const override { return automatic; }
};

class PreferencesWindowTest : public ProgramsWindowTest {
 protected:
  // The base set-up runs first because home() and the main window come from it. The library file
  // has to exist before a window opens, or opening raises the alert tested further down.
  void SetUp() override {
    ProgramsWindowTest::SetUp();
    library_ = home() + "/Music/iTunes/iTunes Music Library.xml";
    ASSERT_TRUE(writeFile(library_, "<plist/>"));
    Module1::iTunesXMLLocation.clear();
    Module1::LibraryPathSearch.clear();
    Module1::LibraryPathReplace.clear();
    Module1::UseMusicAPI = false;
    // Zero differs from the 2 that OK is expected to leave here, so the first test can tell that
    // OK set it.
    Module1::RefreshInSecs = 0;
    Preferences::SetUpdaterHooks(&updater_);
    main_ = &frontWindow();
    // A fixed geometry makes the centred position of the preferences window a known number.
    main_->setGeometry(130, 90, 1100, 700);
  }
  // A failed ASSERT leaves its test early with the window still open, so the window is deleted
  // here, while the hooks and the main window still exist. With no window this deletes null, which
  // does nothing.
  void TearDown() override {
    delete PreferencesWindow::Existing();
    // updater_ is a member of the fixture and dies with it, so the registered pointer has to be
    // dropped first.
    Preferences::SetUpdaterHooks(nullptr);
    Module1::UseMusicAPI = false;
    ProgramsWindowTest::TearDown();
  }

  // Uses EXPECT, not ASSERT, because a function that returns a value cannot hold a fatal
  // assertion. Callers check the pointer themselves before using it.
  PreferencesWindow* open() {
    PreferencesWindow* window = PreferencesWindow::Show(main_);
    EXPECT_EQ(PreferencesWindow::Existing(), window);
    return window;
  }
  // Closing deletes the window: the next opening starts from its layout.
  static bool closedAndGone() {
    // Qt holds a deferred deletion back until control returns to the event loop, so it is
    // delivered by hand here. The null receiver means deletions pending for any object are run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return PreferencesWindow::Existing() == nullptr;
  }
  // Reads the file from disk, so it proves what was written and not only what is in memory.
  // Matching the key together with its "=" keeps a key from matching a longer one that begins the
  // same way, and "<missing>" tells an absent key from one with an empty value.
  QString preference(const QString& key) const {
    for (const QString& line : QString::fromUtf8(readFile(Preferences::FilePath())).split('\n'))
      if (line.startsWith(key + "=")) return line.mid(key.size() + 1);
    return "<missing>";
  }
  // The label is on the main window, so it shows whether OK also refreshed the page behind the
  // dialog.
  QString leadTimeLabel() const { return main_->programsPage()->SchBLabel->text(); }

  RecordingUpdater updater_;
  QString library_;
  ProgramList* main_ = nullptr;
};

// The settings are a mix of on and off, so a checkbox wired to the wrong setting or left at a
// fixed state is likely to show. The second half changes some controls, presses Return and follows
// the values to memory, updater, page and file.
TEST_F(PreferencesWindowTest, opensCentredWithTheSettingsAndOKStoresThemAll) {
  Module1::schBMins = 15;
  Module1::MonitorDJ = true;
  Module1::FadeiTunes = true;
  Module1::OpenAudioFilesToGetTimes = false;
  Module1::UseComposerSeparation = false;
  Module1::CheckForUnscheduled = true;
  Module1::AudioEditor1 = "Wave Editor";
  Module1::SubscribeToBetas = true;
  Module1::LibraryPathSearch = "/Users/john smith";
  Module1::LibraryPathReplace = "/Volumes/john";
  updater_.automatic = true;

  PreferencesWindow* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Quillstone Scheduler Preferences");
  EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->size(), QSize(490, 500));
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  // Top first, then left: the main window's middle less half of its own size.
  const QRect main = main_->geometry();
  // With the geometry from SetUp this is 130 + 550 - 245 = 435 across and 90 + 350 - 250 = 190
  // down; 245 and 250 are half of 490 by 500.
  EXPECT_EQ(w->geometry().topLeft(), QPoint(int(main.left() + main.width() * 0.5 - 245),
                                            int(main.top() + main.height() * 0.5 - 250)));
  EXPECT_TRUE(w->OKButton->isDefault());
  // The flag has to be down again once the window is shown.
  EXPECT_FALSE(w->opening);
  EXPECT_EQ(w->schBMinsField->text(), "15");
  // The whole number is selected, so typing replaces it at once.
  EXPECT_EQ(w->schBMinsField->selectedText(), "15");
  EXPECT_TRUE(w->MonitorDJCheckbox->isChecked());
  EXPECT_TRUE(w->FadeiTunesCheckbox->isChecked());
  EXPECT_FALSE(w->OpenAudioFilesToGetTimesCheckbox->isChecked());
  EXPECT_FALSE(w->UseComposerSeparationCheckbox->isChecked());
  EXPECT_TRUE(w->CheckForUnscheduledCheckBox->isChecked());
  EXPECT_TRUE(w->UpdateCheckbox->isChecked());
  EXPECT_TRUE(w->betaCheckbox->isChecked());
  EXPECT_EQ(w->AudioEditor1Button->text(), "Wave Editor");
  // An empty iTunesXMLLocation selects the automatic option, and the label then shows the file
  // that was found.
  EXPECT_TRUE(w->UseiTunesPreferencesButton->isChecked());
  EXPECT_EQ(w->iTunesXMLLocationLabel->text(), library_);
  // A part with blanks stands in quotes, so it reads back as one part.
  EXPECT_EQ(w->LibraryPathReplaceField->text(), "\"/Users/john smith\" /Volumes/john");
  EXPECT_EQ(ui::designRect(w->AudioEditor1Button), QRect(138, 361, 160, 22));
  EXPECT_EQ(w->FadeiTunesCheckbox->text(), "Fade iTunes when playing iTunes playlist in iTunes");
  EXPECT_TRUE(grabScreen(w, "preferences-window.png"));

  // These three boxes were loaded as checked, so each click turns one off.
  w->MonitorDJCheckbox->click();
  w->betaCheckbox->click();
  w->UpdateCheckbox->click();
  w->schBMinsField->setText("45");
  // Return in the field reaches OK because OK is the default button.
  QTest::keyClick(w->schBMinsField, Qt::Key_Return);
  EXPECT_TRUE(closedAndGone());
  EXPECT_EQ(Module1::schBMins, 45);
  EXPECT_FALSE(Module1::MonitorDJ);
  EXPECT_FALSE(Module1::SubscribeToBetas);
  // The order is part of the check: automatic checking is set first, the feed second.
  EXPECT_EQ(updater_.calls, QStringList({"auto off", "release feed"}));
  EXPECT_EQ(Module1::LibraryPathSearch, "/Users/john smith");
  EXPECT_EQ(Module1::LibraryPathReplace, "/Volumes/john");
  // The automatic option is stored as an empty location, although the label showed the full path.
  // Storing the path would turn the choice into a custom one at the next opening.
  EXPECT_EQ(Module1::iTunesXMLLocation, "");
  EXPECT_EQ(Module1::AudioEditor1, "Wave Editor");
  EXPECT_EQ(Module1::RefreshInSecs, 2);
  EXPECT_EQ(leadTimeLabel(), "Normally auto builds 45 mins before program start time");
  EXPECT_EQ(preference("Schedule Mins Before Start"), "45");
  // The file keeps the two parts raw with a TAB between them. The quotes belong only to the text
  // field, where a blank separates the parts.
  EXPECT_EQ(preference("LibraryPathReplace"), "/Users/john smith\t/Volumes/john");
  EXPECT_EQ(preference("MonitorDJ"), "False");
}

// Each case goes round twice: the first window stores what was typed, the second shows how the
// stored pair is written back into the field. The second is cancelled, so it adds nothing to the
// settings.
TEST_F(PreferencesWindowTest, storesTheLeadTimeAndThePathRewritingAsTyped) {
  struct Case {
    const char* lead;
    int minutes;
    const char* rewriting;
    const char* search;
    const char* replace;
    const char* shownNext;
  };
  // A single blank separates the parts and the third part onwards is dropped, so "/a /b /c" gives
  // "/a" and "/b". Two blanks in a row enclose an empty part: "/a  /b" gives "/a" and "". A
  // leading blank makes the search part empty. Quotes hold blanks together, and a quote that is
  // never closed runs to the end of the text. An empty lead time is stored as 0, and "007" as 7.
  const Case cases[] = {
      {"", 0, "/Users/username /Volumes/username", "/Users/username", "/Volumes/username",
       "/Users/username /Volumes/username"},
      {"007", 7, "/a /b /c", "/a", "/b", "/a /b"},
      {"5", 5, "/only", "/only", "", "/only"},
      {"5", 5, "/a  /b", "/a", "", "/a"},
      {"5", 5, " /word", "", "/word", "/word"},
      {"5", 5, "\"/Users/john smith\" \"/Volumes/john smith\"", "/Users/john smith",
       "/Volumes/john smith", "\"/Users/john smith\" \"/Volumes/john smith\""},
      {"5", 5, "\"/Users/john smith /x", "/Users/john smith /x", "", "\"/Users/john smith /x\""},
      {"5", 5, "", "", "", ""},
  };
  for (const Case& c : cases) {
    PreferencesWindow* w = open();
    ASSERT_TRUE(w);
    w->schBMinsField->setText(c.lead);
    w->LibraryPathReplaceField->setText(QString::fromUtf8(c.rewriting));
    w->OKButton->click();
    ASSERT_TRUE(closedAndGone()) << c.rewriting;
    // The failing case is named by its input, since all cases share these lines.
    EXPECT_EQ(Module1::schBMins, c.minutes) << c.lead;
    EXPECT_EQ(Module1::LibraryPathSearch, c.search) << c.rewriting;
    EXPECT_EQ(Module1::LibraryPathReplace, c.replace) << c.rewriting;
    w = open();
    EXPECT_EQ(w->LibraryPathReplaceField->text(), c.shownNext) << c.rewriting;
    w->CancelButton->click();
    ASSERT_TRUE(closedAndGone());
  }
  // The last case stored 5, and the cancelled window after it left the label alone.
  EXPECT_EQ(leadTimeLabel(), "Normally auto builds 5 mins before program start time");
  // The field takes at most three digits.
  PreferencesWindow* w = open();
  w->schBMinsField->clear();
  // Typed key by key: 1 and 2 are taken, the letter is refused, 3 fills the field, and 4 and 5 no
  // longer fit.
  QTest::keyClicks(w->schBMinsField, "12a345");
  EXPECT_EQ(w->schBMinsField->text(), "123");

  // The old form of the file reads back into the field as it was written.
  ASSERT_TRUE(writeFile(Preferences::FilePath(), "LibraryPathReplace=/Users/john smith\t/V\n"));
  // The file was replaced while the window was open. Cancel must not write over it, or
  // ReadPreferences would load the old values instead of this line.
  w->CancelButton->click();
  ASSERT_TRUE(closedAndGone());
  Module1::ReadPreferences();
  w = open();
  EXPECT_EQ(w->LibraryPathReplaceField->text(), "\"/Users/john smith\" /V");
}

// OK with nothing changed writes the file back as it was read, byte for byte.
TEST_F(PreferencesWindowTest, okWithNothingChangedKeepsTheFileAsItWasRead) {
  // A place the reader keeps the window at, below the top edge it keeps clear.
  main_->setGeometry(130, 120, 1100, 700);
  // Writing first gives a file in the writer's own form, so a difference found later comes from
  // reading, the window or OK.
  ASSERT_TRUE(Module1::WritePreferences());
  QByteArray stored = readFile(Preferences::FilePath());
  // The search text is 16 bytes long, so this lands just behind the "=". If the key is missing,
  // indexOf gives -1 and the sum is 15, which the next line rejects.
  const qsizetype at = stored.indexOf("\nSpotCategories=") + 16;
  ASSERT_GT(at, 16);
  // Cuts the value up to the line end and leaves the key, giving a setting that is present but
  // empty.
  stored.remove(at, stored.indexOf('\n', at) - at);
  ASSERT_TRUE(writeFile(Preferences::FilePath(), stored));
  Module1::ReadPreferences();
  // The second OK works on the file the first one wrote, so a change that builds up from one save
  // to the next is caught too.
  for (int ok = 1; ok <= 2; ++ok) {
    PreferencesWindow* w = open();
    ASSERT_TRUE(w);
    w->OKButton->click();
    ASSERT_TRUE(closedAndGone());
    // Compared as lists of lines, which is as strict as comparing the text but makes a failure
    // show the line that differs.
    EXPECT_EQ(QString::fromUtf8(readFile(Preferences::FilePath())).split('\n'),
              QString::fromUtf8(stored).split('\n'))
        << "OK number " << ok;
  }
  // The emptied setting stays empty and is not filled with a default on the way through.
  EXPECT_EQ(preference("SpotCategories"), "");
}

// Each setting starts away from its default, so the checks after OK cannot pass merely because
// nothing happened. Default changes only the controls; the settings are to follow with OK.
TEST_F(PreferencesWindowTest, defaultsThenOKStoreTheDefaults) {
  Module1::schBMins = 50;
  Module1::UseComposerSeparation = false;
  Module1::FadeiTunes = true;
  Module1::OpenAudioFilesToGetTimes = false;
  Module1::iTunesXMLLocation = library_;
  Module1::LibraryPathSearch = "/a";
  Module1::LibraryPathReplace = "/b";
  Module1::MonitorDJ = Module1::CheckForUnscheduled = Module1::SubscribeToBetas = true;
  Module1::AudioEditor1 = "Wave Editor";
  PreferencesWindow* w = open();
  ASSERT_TRUE(w);
  // A stored location selects the custom option, even when it names the same file the automatic
  // option would find.
  EXPECT_TRUE(w->CustomButton->isChecked());
  w->DefaultButton->click();
  // Nothing stored before OK.
  EXPECT_EQ(Module1::schBMins, 50);
  EXPECT_EQ(Module1::iTunesXMLLocation, library_);
  EXPECT_EQ(w->schBMinsField->selectedText(), "20");
  w->OKButton->click();
  ASSERT_TRUE(closedAndGone());
  EXPECT_EQ(Module1::schBMins, 20);
  EXPECT_TRUE(Module1::UseComposerSeparation);
  EXPECT_FALSE(Module1::FadeiTunes);
  EXPECT_TRUE(Module1::OpenAudioFilesToGetTimes);
  EXPECT_EQ(Module1::iTunesXMLLocation, "");
  EXPECT_EQ(Module1::LibraryPathSearch, "");
  EXPECT_EQ(Module1::LibraryPathReplace, "");
  EXPECT_FALSE(Module1::MonitorDJ);
  EXPECT_FALSE(Module1::CheckForUnscheduled);
  EXPECT_FALSE(Module1::SubscribeToBetas);
  // The ellipsis is the button caption when no editor is chosen, and it is stored as the value
  // too.
  EXPECT_EQ(Module1::AudioEditor1, "…");
  // The recording updater starts with automatic checking off, so "auto on" comes from the default
  // and not from what was loaded.
  EXPECT_EQ(updater_.calls, QStringList({"auto on", "release feed"}));
  EXPECT_EQ(leadTimeLabel(), "Normally auto builds 20 mins before program start time");
}

// Covers both ways of having no updater: no hooks registered, and hooks that report themselves
// unavailable. Both boxes must show off although the values behind them are on, and OK must not
// store that off state.
TEST_F(PreferencesWindowTest, withoutAnUpdaterTheUpdateRowsAreOffAndIgnored) {
  for (const bool registered : {false, true}) {
    updater_.available = false;
    Preferences::SetUpdaterHooks(registered ? &updater_ : nullptr);
    updater_.automatic = true;
    Module1::SubscribeToBetas = true;
    PreferencesWindow* w = open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->UpdateCheckbox->isChecked()) << registered;
    EXPECT_FALSE(w->betaCheckbox->isChecked()) << registered;
    w->OKButton->click();
    ASSERT_TRUE(closedAndGone());
    // Still true, although the box was unchecked when OK was pressed: the row is skipped, not
    // saved.
    EXPECT_TRUE(Module1::SubscribeToBetas) << registered;
    EXPECT_TRUE(updater_.calls.isEmpty()) << registered;
  }
}

TEST_F(PreferencesWindowTest, onTheFrameworkRoadTheLibraryRowsAreHiddenAndKept) {
  Module1::UseMusicAPI = true;
  Module1::iTunesXMLLocation = "/media/library.xml";
  Module1::LibraryPathSearch = "/a";
  Module1::LibraryPathReplace = "/b";
  // Without UseMusicAPI a missing library file raises an alert on opening. Removing it here shows
  // that this road does not look for it.
  ASSERT_TRUE(QFile::remove(library_));
  // No alert: nothing is modal but the window itself.
  PreferencesWindow* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(QApplication::activeModalWidget(), w);
  // The window is 165 lower than the full 500, the height given up by the hidden rows.
  EXPECT_EQ(w->size(), QSize(490, 335));
  for (QWidget* hidden : std::initializer_list<QWidget*>{
           w->iTunesXMLLocationLabel, w->LibraryPathReplaceLabel, w->LibraryPathReplaceField,
           w->LibraryReplaceDescLabel, w->UseiTunesPreferencesButton, w->CustomButton})
    EXPECT_TRUE(w->isHidden() || hidden->isHidden()) << hidden->objectName().toStdString();
  EXPECT_EQ(w->FadeiTunesCheckbox->text(),
            "Fade Music app when playing Music app playlist in Music app");
  // The editor button is at 361 in the full layout and at 196 here, so it moved up by the same 165
  // the window lost. The rows from 135 to 255 are 30 apart, and the three bottom buttons share one
  // line.
  const std::pair<QWidget*, int> tops[] = {{w->CheckForUnscheduledCheckBox, 135},
                                           {w->MonitorDJCheckbox, 165},
                                           {w->AudioEditorsLabel, 195},
                                           {w->AudioEditor1Button, 196},
                                           {w->UpdateCheckbox, 225},
                                           {w->betaCheckbox, 255},
                                           {w->OKButton, 295},
                                           {w->CancelButton, 295},
                                           {w->DefaultButton, 295},
                                           {w->FadeiTunesCheckbox, 75}};
  for (const auto& [control, top] : tops)
    EXPECT_EQ(control->geometry().top(), top) << control->objectName().toStdString();
  EXPECT_EQ(w->OKButton->geometry().left(), 390);
  EXPECT_TRUE(grabScreen(w, "preferences-window-music-app.png"));
  w->OKButton->click();
  ASSERT_TRUE(closedAndGone());
  // The library controls are hidden but the stored values must survive OK, so they are still there
  // if the setting is switched back.
  EXPECT_EQ(Module1::iTunesXMLLocation, "/media/library.xml");
  EXPECT_EQ(Module1::LibraryPathSearch, "/a");
  EXPECT_EQ(Module1::LibraryPathReplace, "/b");
}

TEST_F(PreferencesWindowTest, withoutALibraryFileItAlertsAndKeepsTheStoredChoices) {
  ASSERT_TRUE(QFile::remove(library_));
  Module1::LibraryPathSearch = "/a";
  Module1::LibraryPathReplace = "/b";
  QString alerted;
  // Armed before open() because the alert comes up while the window is being opened, and a modal
  // box would otherwise wait for an answer.
  answerModal<QMessageBox>([&alerted](QMessageBox* box) {
    alerted = box->text() + "|" + box->informativeText();
    box->accept();
  });
  PreferencesWindow* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(alerted,
            "Unable to find iTunes library|In iTunes-->Preferences-->Advanced, make sure "
            "\"Share iTunes Library XML with other applications\" is checked.");
  // Nothing was found, so the label is empty, but the path rewriting is still loaded and survives
  // OK.
  EXPECT_EQ(w->iTunesXMLLocationLabel->text(), "");
  EXPECT_EQ(w->LibraryPathReplaceField->text(), "/a /b");
  w->OKButton->click();
  ASSERT_TRUE(closedAndGone());
  EXPECT_EQ(Module1::LibraryPathSearch, "/a");
  EXPECT_EQ(Module1::LibraryPathReplace, "/b");

  // A custom file that is away (a volume not mounted) stays the choice.
  ASSERT_TRUE(writeFile(library_, "<plist/>"));
  Module1::iTunesXMLLocation = "/media/away/library.xml";
  w = open();
  EXPECT_TRUE(w->CustomButton->isChecked());
  EXPECT_EQ(w->iTunesXMLLocationLabel->text(), "/media/away/library.xml");
  w->OKButton->click();
  ASSERT_TRUE(closedAndGone());
  EXPECT_EQ(Module1::iTunesXMLLocation, "/media/away/library.xml");
}

// Follows one stored custom location through the automatic option, a cancelled file dialog and
// Escape, then through a picked file and OK. The label shows the choice in progress, Module1 the
// stored one.
TEST_F(PreferencesWindowTest, theLibraryOptionsChooseTheFileAndOnlyOKStoresIt) {
  const QString custom = home() + "/Elsewhere/Station.xml";
  ASSERT_TRUE(writeFile(custom, "<plist/>"));
  Module1::iTunesXMLLocation = custom;
  PreferencesWindow* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->iTunesXMLLocationLabel->text(), custom);
  // The automatic option shows the automatic file; the stored choice is untouched.
  w->UseiTunesPreferencesButton->click();
  EXPECT_EQ(w->iTunesXMLLocationLabel->text(), library_);
  EXPECT_EQ(Module1::iTunesXMLLocation, custom);
  // The custom option asks for a file; cancelling keeps the label.
  answerModal<QFileDialog>([this](QFileDialog* dialog) {
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // It starts in the station's Music folder.
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(home() + "/Music").absolutePath());
    EXPECT_TRUE(dialog->nameFilters().join(";").contains("*.xml"));
    dialog->reject();
  });
  w->CustomButton->click();
  EXPECT_TRUE(w->CustomButton->isChecked());
  // The option button has moved to custom, but with no file picked the label still names the
  // automatic file.
  EXPECT_EQ(w->iTunesXMLLocationLabel->text(), library_);
  // Escape stores nothing.
  QTest::keyClick(w, Qt::Key_Escape);
  ASSERT_TRUE(closedAndGone());
  EXPECT_EQ(Module1::iTunesXMLLocation, custom);
  // No earlier step in this test writes the file, so its absence shows that Escape saved nothing.
  EXPECT_FALSE(QFileInfo::exists(Preferences::FilePath()));

  w = open();
  w->UseiTunesPreferencesButton->click();
  answerModal<QFileDialog>([custom](QFileDialog* dialog) {
    dialog->selectFile(custom);
    // QFileDialog declares accept() as protected while QDialog has it public. The call goes
    // through the base class, and being virtual it still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
  });
  w->CustomButton->click();
  EXPECT_EQ(w->iTunesXMLLocationLabel->text(), custom);
  w->OKButton->click();
  ASSERT_TRUE(closedAndGone());
  EXPECT_EQ(Module1::iTunesXMLLocation, custom);
  EXPECT_EQ(preference("iTunesXMLLocation"), custom);
}

// Picking an application changes the button's caption only; the setting follows with OK. The old
// name is stored first so that the moment of change can be seen.
TEST_F(PreferencesWindowTest, theEditorChooserSetsTheCaptionAndOKStoresIt) {
  const QString entry = home() + "/applications/Wave Editor.desktop";
  // The chooser picks a desktop entry, so one is written for it to select.
  ASSERT_TRUE(writeFile(entry, "[Desktop Entry]\nName=Wave Editor\n"));
  Module1::AudioEditor1 = "Old Editor";
  PreferencesWindow* w = open();
  ASSERT_TRUE(w);
  QString title;
  answerModal<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    dialog->selectFile(entry);
    static_cast<QDialog*>(dialog)->accept();
  });
  w->AudioEditor1Button->click();
  EXPECT_EQ(title, "Select an audio editing application");
  EXPECT_EQ(w->AudioEditor1Button->text(), "Wave Editor");
  EXPECT_EQ(Module1::AudioEditor1, "Old Editor");
  w->OKButton->click();
  ASSERT_TRUE(closedAndGone());
  EXPECT_EQ(Module1::AudioEditor1, "Wave Editor");
  EXPECT_EQ(preference("AudioEditor1"), "Wave Editor");

  // A cancelled chooser means no editor.
  w = open();
  answerModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  w->AudioEditor1Button->click();
  // The window opened with "Wave Editor", so cancelling clears the choice and does not keep the
  // former one.
  EXPECT_EQ(w->AudioEditor1Button->text(), "…");
  w->OKButton->click();
  ASSERT_TRUE(closedAndGone());
  EXPECT_EQ(Module1::AudioEditor1, "…");
}

}  // namespace
