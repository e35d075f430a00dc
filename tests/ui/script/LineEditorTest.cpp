#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "ScriptWindow.h"
#include "library/MenuLists.h"
#include "library/PopulateMenus.h"
#include "support/ScopedEnv.h"
#include "support/ServeUntil.h"

// The line editor on the real window: the selected row in its controls, each control
// written back into the row and the stored script, one undo step per action.
namespace {

class LineEditor : public ScriptWindowTest {
 protected:
  void SetUp() override {
    ScriptWindowTest::SetUp();
    Module1::ITPlaylists = {QString::fromUtf8("\u2022Break (silence)"),
                            QString::fromUtf8("\u2022Rotated Playlist"), "Rock [12]",
                            "Jazz && Blues [3]"};
    Module1::ExistingPlaylists = {QString::fromUtf8("\u2022Break (silence)"),
                                  QString::fromUtf8("\u2022Rotated Playlist"), "Rock",
                                  "Jazz && Blues"};
  }
  // Selects one row of the script list as a click does.
  static void selectLine(int row) { selectRows(tab().ScriptListBox, {row}); }
};

const QString kPick =
    QStringLiteral("pick\t\t05:00\t10:00\tfrua\u21E1\tRock\tJazz && Blues\ta off\t\t\t\t\t\t");

TEST_F(LineEditor, aSelectedRowShowsInEveryControlAndNoneOrTwoClearThem) {
  ScriptTab& s = openScript({kPick, "spot\t\t\t\t3\t0-Default", "play\t\t\t\t\tRock"});
  selectLine(0);
  EXPECT_TRUE(s.BuildGroupBox->isEnabled());
  EXPECT_EQ(s.CommandMenu->currentText(), "pick");
  EXPECT_EQ(s.MinimumField->text(), "05:00");
  EXPECT_EQ(s.MaximumField->text(), "10:00");
  EXPECT_TRUE(s.FailoverCheckbox->isChecked());
  EXPECT_TRUE(s.RandomCheckbox->isChecked());
  EXPECT_TRUE(s.UniqueCheckbox->isChecked());
  EXPECT_TRUE(s.ArtistCheckbox->isChecked());
  EXPECT_FALSE(s.noLoopCheckbox->isChecked());
  EXPECT_TRUE(s.LineInOnButton->value());
  EXPECT_FALSE(s.LineInOffButton->value());
  EXPECT_EQ(s.PlaylistMenu->currentText(), "Rock [12]");
  EXPECT_EQ(s.FallbackplaylistMenu->currentText(), "Jazz && Blues [3]");
  EXPECT_EQ(s.FallbackStepsMenu->currentText(), "a off");
  EXPECT_EQ(s.StudioTimerMenu->currentText(), "Off");
  EXPECT_EQ(s.PlaylistStatic->text(), "Playlist:");
  EXPECT_TRUE(s.CommandTip->text().startsWith("Places only 1 track"));
  EXPECT_TRUE(s.AttributesGroupBox->isEnabled());
  EXPECT_FALSE(s.SpotSetMenu->isVisible());
  const QString before = stored();

  selectLine(1);
  EXPECT_EQ(s.CommandMenu->currentText(), "spot");
  EXPECT_EQ(s.PlaylistStatic->text(), "Category:");
  EXPECT_TRUE(s.SpotSetMenu->isVisible());
  EXPECT_EQ(s.SpotSetMenu->currentText(), "3");
  EXPECT_FALSE(s.AttributesGroupBox->isEnabled());
  // A selection lays the editor out and changes no cell.
  EXPECT_EQ(stored(), before);

  selectRows(s.ScriptListBox, {0, 2});
  EXPECT_FALSE(s.BuildGroupBox->isEnabled());
  EXPECT_EQ(s.CommandMenu->currentIndex(), -1);
  EXPECT_TRUE(s.MinimumField->text().isEmpty());
  EXPECT_FALSE(s.RandomCheckbox->isChecked());
  EXPECT_TRUE(s.PlaylistMenu->currentText().isEmpty());
  EXPECT_EQ(stored(), before);
}

TEST_F(LineEditor, tickingRUnticksNAndTheRowAndStoredScriptFollowAlsoByTheLetterKey) {
  ScriptTab& s = openScript({"pick\t\t\t\tn\tRock"});
  selectLine(0);
  ASSERT_TRUE(s.noLoopCheckbox->isChecked());
  QTest::mouseClick(s.RandomCheckbox, Qt::LeftButton, {},
                    QPoint(8, s.RandomCheckbox->height() / 2));
  EXPECT_TRUE(s.RandomCheckbox->isChecked());
  EXPECT_FALSE(s.noLoopCheckbox->isChecked());
  EXPECT_EQ(s.ScriptListBox->cell(0, 4), "r");
  EXPECT_EQ(storedLines().value(0).section(u'\t', 4, 4), "r");

  // The window's letter key, with the focus in the list: "n" ticks n and unticks r.
  s.ScriptListBox->setFocus();
  QApplication::processEvents();
  QTest::keyClick(&window(), Qt::Key_N);
  EXPECT_TRUE(s.noLoopCheckbox->isChecked());
  EXPECT_FALSE(s.RandomCheckbox->isChecked());
  EXPECT_EQ(storedLines().value(0).section(u'\t', 4, 4), "n");
  // One click, one undo step.
  s.BacktoSnapshot();
  EXPECT_EQ(storedLines().value(0).section(u'\t', 4, 4), "r");
  EXPECT_TRUE(s.RandomCheckbox->isChecked());
}

TEST_F(LineEditor, minutesTypedIntoMinimumAreCompletedAndLeavingStoresTheTimeAsOneStep) {
  ScriptTab& s = openScript({"pick\t\t\t\t\tRock"}, 60);
  selectLine(0);
  s.MinimumField->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(s.MinimumField, "1230");
  EXPECT_EQ(s.MinimumField->text(), "12:30");
  EXPECT_EQ(storedLines().value(0).section(u'\t', 2, 2), "12:30");
  // Letters and Return are dropped; a long program's minutes take three digits.
  QTest::keyClicks(s.MinimumField, "x");
  QTest::keyClick(s.MinimumField, Qt::Key_Return);
  EXPECT_EQ(s.MinimumField->text(), "12:30");
  EXPECT_EQ(QApplication::focusWidget(), s.MinimumField);

  s.MinimumField->selectAll();
  QTest::keyClicks(s.MinimumField, "3:5");
  const QString typed = stored();
  QTest::keyClick(s.MinimumField, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), s.MinimumField);
  EXPECT_EQ(s.MinimumField->text(), "03:50");
  EXPECT_EQ(storedLines().value(0).section(u'\t', 2, 2), "03:50");
  // The field left is one step: undo goes back to the text as typed.
  s.BacktoSnapshot();
  EXPECT_EQ(stored(), typed);
  EXPECT_EQ(s.MinimumField->text(), "3:5");
}

TEST_F(LineEditor, aMaximumOfTothIsKeptAndLettersPastedIntoAFieldAreDroppedOnLeaving) {
  ScriptTab& s = openScript({"pick\t\t\tTOTH\t\tRock"});
  selectLine(0);
  s.MaximumField->setFocus();
  QApplication::processEvents();
  s.MinimumField->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(storedLines().value(0).section(u'\t', 3, 3), "TOTH");
  QGuiApplication::clipboard()->setText("abc");
  s.MinimumField->selectAll();
  ASSERT_TRUE(Menu::instance().choose(QStringLiteral("EditPaste")));
  EXPECT_EQ(s.MinimumField->text(), "abc");
  s.ScriptListBox->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(s.MinimumField->text().isEmpty());
  EXPECT_TRUE(storedLines().value(0).section(u'\t', 2, 2).isEmpty());
}

TEST_F(LineEditor, returnOnAPlaylistNoRowOffersEmptiesItAndARowKeepsIt) {
  ScriptTab& s = openScript({"pick\t\t\t\t\tRock"});
  selectLine(0);
  s.PlaylistMenu->setFocus();
  QApplication::processEvents();
  QLineEdit* text = s.PlaylistMenu->lineEdit();
  ASSERT_TRUE(text);
  text->selectAll();
  QTest::keyClicks(text, "Nowhere");
  EXPECT_EQ(storedLines().value(0).section(u'\t', 5, 5), "Nowhere");
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_TRUE(s.PlaylistMenu->currentText().isEmpty());
  EXPECT_TRUE(storedLines().value(0).section(u'\t', 5, 5).isEmpty());
  EXPECT_TRUE(text->hasFocus() || s.PlaylistMenu->hasFocus());

  // Typed text completes to a row; Return keeps it and stores the bare name.
  QTest::keyClicks(text, "Ja");
  EXPECT_EQ(s.PlaylistMenu->currentText(), "Jazz && Blues [3]");
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_EQ(storedLines().value(0).section(u'\t', 5, 5), "Jazz && Blues");
  EXPECT_FALSE(text->hasFocus());
  // A pasted line end becomes a blank: no field or line is split.
  text->setFocus();
  text->selectAll();
  QGuiApplication::clipboard()->setText("Ro\tck\nX");
  text->paste();
  EXPECT_EQ(storedLines().value(0).section(u'\t', 5, 5), "Ro ck X");
  EXPECT_EQ(storedLines().size(), 1);
}

TEST_F(LineEditor, theSilenceBreakEmptiesMinAndMaxInOneUndoStep) {
  ScriptTab& s = openScript({"pick\t\t05:00\t10:00\t\tRock"});
  selectLine(0);
  const QString before = stored();
  ASSERT_EQ(s.PlaylistMenu->itemText(1), QString::fromUtf8("\u2022Break (silence)"));
  s.PlaylistMenu->setCurrentIndex(1);
  emit s.PlaylistMenu->activated(1);
  EXPECT_TRUE(s.MinimumField->text().isEmpty());
  EXPECT_TRUE(s.MaximumField->text().isEmpty());
  EXPECT_FALSE(s.MinimumField->isEnabled());
  const QStringList fields = storedLines().value(0).split(u'\t');
  EXPECT_EQ(fields.value(5), QString::fromUtf8("\u2022Break (silence)"));
  EXPECT_TRUE(fields.value(2).isEmpty());
  EXPECT_TRUE(fields.value(3).isEmpty());
  s.BacktoSnapshot();
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(s.MinimumField->text(), "05:00");
  s.BacktoSnapshot();
  EXPECT_TRUE(storedLines().value(0).section(u'\t', 2, 2).isEmpty());
}

TEST_F(LineEditor, aNameNoMenuOffersIsKeptMarkedWhenAnotherControlOfItsLineChanges) {
  ScriptTab& s = openScript({"pick\t\t\t\t\tGone Away\tAlso Gone"});
  selectLine(0);
  EXPECT_EQ(s.PlaylistMenu->currentText(), "Gone Away");
  EXPECT_EQ(s.PlaylistMenu->currentIndex(), s.PlaylistMenu->count() - 1);
  EXPECT_TRUE(
      s.PlaylistMenu->itemData(s.PlaylistMenu->count() - 1, Qt::FontRole).value<QFont>().italic());
  QTest::mouseClick(s.UniqueCheckbox, Qt::LeftButton, {},
                    QPoint(8, s.UniqueCheckbox->height() / 2));
  const QStringList fields = storedLines().value(0).split(u'\t');
  EXPECT_EQ(fields.value(4), "u");
  EXPECT_EQ(fields.value(5), "Gone Away");
  EXPECT_EQ(fields.value(6), "Also Gone");
}

TEST_F(LineEditor, choosingSpotLaysTheEditorOutAndStoresTheBlankedFieldsAtOnce) {
  Module1::SpotCategories[0] = QStringLiteral("Default");
  ScriptTab& s = openScript({kPick});
  selectLine(0);
  const QString before = stored();
  const int spot = s.CommandMenu->findText("spot");
  s.CommandMenu->setCurrentIndex(spot);
  emit s.CommandMenu->activated(spot);
  EXPECT_EQ(s.PlaylistStatic->text(), "Category:");
  EXPECT_TRUE(s.spotSetStaticText->isVisible());
  EXPECT_EQ(s.PlaylistMenu->currentText(), "0-Default");
  const QStringList fields = storedLines().value(0).split(u'\t');
  EXPECT_EQ(fields.value(0), "spot");
  for (int f : {1, 2, 3, 6, 7}) EXPECT_TRUE(fields.value(f).isEmpty()) << f;
  EXPECT_EQ(fields.value(4), "1");
  for (int c : {1, 2, 3, 6, 7}) EXPECT_TRUE(s.ScriptListBox->cell(0, c).isEmpty()) << c;
  s.BacktoSnapshot();
  EXPECT_EQ(stored(), before);
}

TEST_F(LineEditor, controlCharactersPastedIntoATimeFieldNeverReachTheStoredLine) {
  ScriptTab& s = openScript(
      {line({"pick", "", "", "", "t", "Rock", "Jazz && Blues", "a off", "", "", "", "1,03:00"})});
  selectLine(0);
  for (QLineEdit* field : {s.InterruptField, s.MinimumField, s.MaximumField, s.StudioTimerField}) {
    SCOPED_TRACE(field->objectName().toStdString());
    ASSERT_TRUE(field->isEnabled());
    field->setFocus();
    QApplication::processEvents();
    field->selectAll();
    // A real paste, by the field's own shortcut, of as many characters as the field takes.
    QGuiApplication::clipboard()->setText("5\t:0\n0");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "5:00");
    EXPECT_EQ(field->cursorPosition(), 4);
    const QString stored = storedLines().value(0);
    EXPECT_EQ(storedLines().size(), 1);
    const QStringList fields = stored.split(u'\t');
    EXPECT_EQ(fields.size(), 14) << stored.toStdString();
    EXPECT_EQ(fields.value(0), "pick");
    EXPECT_EQ(fields.value(5), "Rock");
    EXPECT_EQ(fields.value(6), "Jazz && Blues");
    EXPECT_EQ(fields.value(7), "a off");
  }
  const QStringList fields = storedLines().value(0).split(u'\t');
  // Each field was left for the next one, which completes its time.
  for (int f : {1, 2, 3}) EXPECT_EQ(fields.value(f), "05:00") << f;
  EXPECT_EQ(fields.value(11), "1,5:00");
}

TEST_F(LineEditor, aLineWithAnUnknownCommandKeepsEveryFieldItsEditDidNotTouch) {
  const QString unknown = line({"shout", "00:30", "05:00", "10:00", "urx", "Rock", "Jazz && Blues",
                                "a off", "Alarm.sh", "", "", "1,05:00", "Main"});
  ScriptTab& s = openScript({unknown});
  selectLine(0);
  EXPECT_EQ(s.CommandMenu->currentText(), "shout");
  EXPECT_EQ(stored(), unknown);
  // The one control such a line offers: its parameter.
  const int jazz = s.PlaylistMenu->findText("Jazz && Blues [3]");
  ASSERT_GE(jazz, 0);
  s.PlaylistMenu->setCurrentIndex(jazz);
  emit s.PlaylistMenu->activated(jazz);
  QStringList fields = unknown.split(u'\t');
  fields[5] = "Jazz && Blues";
  EXPECT_EQ(stored(), fields.join(u'\t'));
  // Shown again, it keeps them for the next edit too.
  selectLine(0);
  EXPECT_EQ(s.MinimumField->text(), "05:00");
  const int rock = s.PlaylistMenu->findText("Rock [12]");
  s.PlaylistMenu->setCurrentIndex(rock);
  emit s.PlaylistMenu->activated(rock);
  EXPECT_EQ(stored(), unknown);
}

TEST_F(LineEditor, aSpotLineGivenAnotherCommandStartsWithItsFirstRowNotACategoryNumber) {
  Module1::SpotCategories[0] = QStringLiteral("Default");
  Module1::SpotCategories[3] = QStringLiteral("Autos");
  ScriptTab& s = openScript({"spot\t\t\t\t2\t3-Autos"});
  const QString before = stored();
  for (const char* command : {"play", "pick", "load", "time", "intro"}) {
    SCOPED_TRACE(command);
    selectLine(0);
    const int row = s.CommandMenu->findText(command);
    s.CommandMenu->setCurrentIndex(row);
    emit s.CommandMenu->activated(row);
    const QStringList fields = storedLines().value(0).split(u'\t');
    EXPECT_EQ(fields.value(0), command);
    EXPECT_EQ(fields.value(5), "");
    EXPECT_EQ(s.PlaylistMenu->currentText(), "");
    s.BacktoSnapshot();
    ASSERT_EQ(stored(), before);
  }
}

TEST_F(LineEditor, aNameFromTheListsWithATabOrLineEndIsStoredWithBlanksInTheirPlace) {
  // Names as a library can give them: the menus offer them as they are.
  Module1::ITPlaylists << "Tab\tName [2]"
                       << "Line\nEnd [1]";
  Module1::ExistingPlaylists << "Tab\tName"
                             << "Line\nEnd";
  ScriptTab& s = openScript({"pick\t\t\t\t\tRock\tJazz && Blues"});
  selectLine(0);
  const int tab = s.PlaylistMenu->findText("Tab\tName [2]");
  ASSERT_GE(tab, 0);
  s.PlaylistMenu->setCurrentIndex(tab);
  emit s.PlaylistMenu->activated(tab);
  const int end = s.FallbackplaylistMenu->findText("Line\nEnd [1]");
  ASSERT_GE(end, 0);
  s.FallbackplaylistMenu->setCurrentIndex(end);
  emit s.FallbackplaylistMenu->activated(end);
  ASSERT_EQ(storedLines().size(), 1);
  const QStringList fields = storedLines().value(0).split(u'\t');
  EXPECT_EQ(fields.size(), 14);
  EXPECT_EQ(fields.value(5), "Tab Name");
  EXPECT_EQ(fields.value(6), "Line End");
}

// Choosing the row a box or menu already shows changes nothing, so the undo still holds the
// state from before the real change.
TEST_F(LineEditor, rePickingTheRowAMenuShowsKeepsTheUndoOfTheRealChange) {
  ScriptTab& s = openScript({"pick\t\t\t\t\tRock\t\ta off"});
  selectLine(0);
  const QString before = stored();
  const int jazz = s.PlaylistMenu->findText("Jazz && Blues [3]");
  ASSERT_GE(jazz, 0);
  s.PlaylistMenu->setCurrentIndex(jazz);
  emit s.PlaylistMenu->activated(jazz);
  const QString changed = stored();
  ASSERT_NE(changed, before);
  emit s.PlaylistMenu->activated(jazz);
  emit s.FallbackStepsMenu->activated(s.FallbackStepsMenu->currentIndex());
  EXPECT_EQ(stored(), changed);
  s.BacktoSnapshot();
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(s.PlaylistMenu->currentText(), "Rock [12]");
  s.BacktoSnapshot();
  EXPECT_EQ(stored(), changed);
}

// The menus refilled while a name is being typed: the box keeps the typed text, so it and
// the script agree, and leaving the box stores the row the text completed to, or nothing.
TEST_F(LineEditor, aRefillWhileTypingKeepsTheTextAndLeavingStoresTheCompletedRow) {
  ScriptTab& s = openScript({"pick\t\t\t\t\tJazz && Blues"});
  selectLine(0);
  QLineEdit* text = s.PlaylistMenu->lineEdit();
  ASSERT_TRUE(text);
  const auto refill = [](const QString& name) {
    Module1::ITPlaylists << name + " [4]";
    Module1::ExistingPlaylists << name;
    Module1::populateMenusState = 0;  // as the housekeeping tick does when new lists arrive
    Module1::PopulateMenus();
  };
  const auto typeAfterRefill = [&](const char* typed, const QString& newList) {
    s.PlaylistMenu->setFocus();
    QApplication::processEvents();
    text->selectAll();
    QTest::keyClicks(text, typed);
    const QString shown = s.PlaylistMenu->currentText();
    refill(newList);
    EXPECT_EQ(s.PlaylistMenu->currentText(), shown);
    QTest::keyClick(text, Qt::Key_Tab);
  };
  typeAfterRefill("Ro", "Other");
  EXPECT_EQ(s.PlaylistMenu->currentText(), "Rock [12]");
  EXPECT_EQ(storedLines().value(0).section(u'\t', 5, 5), "Rock");
  typeAfterRefill("Nowh", "More");
  EXPECT_EQ(s.PlaylistMenu->currentText(), "");
  EXPECT_EQ(storedLines().value(0).section(u'\t', 5, 5), "");
}

// "+" takes no focus, so the box is never left: the name its text completed to is the one the
// line and its copy store, not the letters typed.
TEST_F(LineEditor, aNameCompletedInTheBoxIsTheOneTheLineAndItsCopyStore) {
  ScriptTab& s = openScript({"pick\t\t\t\t\tRock"});
  selectLine(0);
  QLineEdit* text = s.PlaylistMenu->lineEdit();
  ASSERT_TRUE(text);
  s.PlaylistMenu->setFocus();
  QApplication::processEvents();
  text->selectAll();
  QTest::keyClicks(text, "Ja");
  ASSERT_EQ(s.PlaylistMenu->currentText(), "Jazz && Blues [3]");
  QTest::mouseClick(s.AddScriptLineButton, Qt::LeftButton);
  ASSERT_EQ(storedLines().size(), 2);
  for (const QString& stored : storedLines())
    EXPECT_EQ(stored.section(u'\t', 5, 5), "Jazz && Blues");
  EXPECT_EQ(s.PlaylistMenu->currentText(), "Jazz && Blues [3]");
}

// The help of a command that names a folder names the station's own, and all of its lines
// stand inside the label.
TEST_F(LineEditor, theHelpNamesTheStationsFoldersAndShowsEveryLine) {
  const struct {
    const char* command;
    const char* folder;
  } cases[] = {{"time", "/Time Announce/"},
               {"load", "/Programs/"},
               {"intro", "/Intros/"},
               {"outro", "/Outros/"},
               {"upnext", "/Up Next/Programs/"}};
  const QTemporaryDir elsewhere;
  ScriptTab& s = openScript({kPick});
  for (const bool homeHoldsStation : {false, true}) {
    // Under the home folder the station's folder is written from "~".
    const ScopedEnv homeFolder("HOME", (homeHoldsStation ? home() : elsewhere.path()).toUtf8());
    const QString station =
        homeHoldsStation ? QStringLiteral("~/Music/") + Module1::KVFolder : musicFolder();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.command) + (homeHoldsStation ? " under home" : ""));
      selectLine(0);
      const int row = s.CommandMenu->findText(c.command);
      s.CommandMenu->setCurrentIndex(row);
      emit s.CommandMenu->activated(row);
      const QString help = s.CommandTip->text();
      EXPECT_TRUE(help.contains(station + c.folder)) << help.toStdString();
      EXPECT_EQ(help.count(u'\n'), 1);
      const QRect room = s.CommandTip->contentsRect();
      const QRect needed = QFontMetrics(s.CommandTip->font())
                               .boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                             Qt::TextWordWrap | Qt::AlignLeft, help);
      EXPECT_LE(needed.height(), room.height());
      s.BacktoSnapshot();
    }
  }
  // A short help goes back to the label's own size.
  selectLine(0);
  EXPECT_TRUE(s.CommandTip->text().startsWith("Places only 1 track"));
  EXPECT_EQ(s.CommandTip->font().pixelSize(), 10);
}

// The playlist audit reads every program, so it waits while a name is typed into a parameter
// box and marks the line once the typing pauses.
TEST_F(LineEditor, theAuditMarksATypedNameOnceTheTypingPauses) {
  ScriptTab& s = openScript({"pick\t\t\t\t\tRock", "pick\t\t\t\t\tJazz && Blues"});
  selectLine(0);
  ASSERT_EQ(s.ScriptListBox->cellTag(0, 5).toString(), "");
  QLineEdit* text = s.PlaylistMenu->lineEdit();
  ASSERT_TRUE(text);
  s.PlaylistMenu->setFocus();
  QApplication::processEvents();
  text->selectAll();
  QTest::keyClicks(text, "Gone");
  // Each keystroke wrote the line; the audit has not run yet.
  EXPECT_EQ(storedLines().value(0).section(u'\t', 5, 5), "Gone");
  EXPECT_EQ(s.ScriptListBox->cellTag(0, 5).toString(), "");
  ASSERT_TRUE(serveUntil([&] { return !s.ScriptListBox->cellTag(0, 5).toString().isEmpty(); }));
  EXPECT_EQ(s.ScriptListBox->cellTag(0, 5).toString(), "orphan");
  EXPECT_EQ(s.ScriptListBox->cellTag(1, 5).toString(), "");
}

}  // namespace
