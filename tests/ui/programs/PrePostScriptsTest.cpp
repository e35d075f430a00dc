#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QtTest/QTest>

#include "library/PopulateMenus.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "store/ScopedFlag.h"
#include "store/SystemServices.h"
#include "support/RecordingEditor.h"
#include "ui/programs/EditorFixture.h"
#include "ui/programs/EditorFlags.h"
#include "window/HousekeepingTimer.h"

namespace {

class PrePostScripts : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ProgramFileFields fields;
    fields.preScript = "a.sh";
    ASSERT_TRUE(writeProgramFile(1, "Morning", fields));
    ASSERT_TRUE(writeProgramFile(2, "Night", {}));
    for (const char* name : {"a.sh", "B Show.sh", "c.scpt", "notes.py"})
      ASSERT_TRUE(writeFile(scripts() + "/" + name, "#!/bin/sh\n"));
    openPrograms();
    rescan();
  }

  QString scripts() const { return musicFolder() + "/Scripts"; }
  static void rescan() {
    Module1::RescanScripts();
    Module1::PopulateMenus();
  }
  static QString rows(const ui::PopupMenu* menu) {
    QStringList texts;
    for (int i = 0; i < menu->listCount(); ++i) texts << menu->rowText(i);
    return texts.join('|') + QStringLiteral(" @%1").arg(menu->listIndex());
  }
  // Selects the program; the editor's load has turned the tab's controls on.
  static void selectLoaded(int row) {
    selectProgram(row);
    for (QWidget* w : {static_cast<QWidget*>(page().PreAppleScriptMenu),
                       static_cast<QWidget*>(page().PostAppleScriptMenu),
                       static_cast<QWidget*>(page().PreAppleScriptNew),
                       static_cast<QWidget*>(page().PostAppleScriptNew)})
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  }
  // The user chooses a row with the keyboard (from the row above it).
  static void choose(ui::PopupMenu* menu, int row) {
    {
      const QSignalBlocker blocker(menu);
      menu->setListIndex(row - 1);
    }
    QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->listIndex(), row);
  }
  QString recorder(const QString& out) const { return recording_editor::command(home(), out); }
  static QStringList recorded(const QString& out) { return recording_editor::arguments(out); }
};

TEST_F(PrePostScripts, aChoiceStoresItsNameAndEditFollowsTheRow) {
  EXPECT_EQ(rows(page().PreAppleScriptMenu), "|a.sh|B Show.sh|c.scpt @-1");
  EXPECT_EQ(rows(page().PostAppleScriptMenu), "|a.sh|B Show.sh|c.scpt @-1");
  EXPECT_FALSE(page().PreAppleScriptEdit->isEnabled());
  selectLoaded(0);
  const struct {
    bool pre;
    int row;
    QString pre_, post;
    bool edit;
  } cases[] = {
      {true, 2, "B Show.sh", "", true},
      {false, 1, "B Show.sh", "a.sh", true},
      {true, 0, "", "a.sh", false},
      {true, 3, "c.scpt", "a.sh", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    choose(c.pre ? page().PreAppleScriptMenu : page().PostAppleScriptMenu, c.row);
    EXPECT_EQ(program(0).PreScheduleScriptName, c.pre_);
    EXPECT_EQ(program(0).PostScheduleScriptName, c.post);
    EXPECT_EQ((c.pre ? page().PreAppleScriptEdit : page().PostAppleScriptEdit)->isEnabled(),
              c.edit);
  }
  // While a program loads, a row change stores nothing; Edit still follows it.
  {
    ScopedFlag loading(Module1::SettingUpProgramSegmentInterface);
    choose(page().PreAppleScriptMenu, 0);
  }
  EXPECT_EQ(program(0).PreScheduleScriptName, "c.scpt");
  EXPECT_FALSE(page().PreAppleScriptEdit->isEnabled());
  EXPECT_TRUE(savedLines(1, "Morning").contains("PrePostAppleScripts=c.scpt\ta.sh"));
}

TEST_F(PrePostScripts, aRefillKeepsTheShownScriptAndNeverWritesTheProgram) {
  selectLoaded(0);
  choose(page().PreAppleScriptMenu, 2);   // "B Show.sh"
  choose(page().PostAppleScriptMenu, 1);  // "a.sh"
  // A script briefly missing (an editor rewriting it) and a new one sorting first.
  ASSERT_TRUE(QFile::remove(scripts() + "/B Show.sh"));
  ASSERT_TRUE(writeFile(scripts() + "/0 first.sh", "#!/bin/sh\n"));
  rescan();
  EXPECT_EQ(rows(page().PreAppleScriptMenu), "|0 first.sh|a.sh|c.scpt @-1");
  EXPECT_EQ(rows(page().PostAppleScriptMenu), "|0 first.sh|a.sh|c.scpt @2");
  EXPECT_FALSE(page().PreAppleScriptEdit->isEnabled());
  EXPECT_TRUE(page().PostAppleScriptEdit->isEnabled());
  EXPECT_EQ(program(0).PreScheduleScriptName, "B Show.sh");
  EXPECT_EQ(program(0).PostScheduleScriptName, "a.sh");
  // The empty row stays chosen; the script back again is not chosen by the refill.
  choose(page().PostAppleScriptMenu, 0);
  ASSERT_TRUE(writeFile(scripts() + "/B Show.sh", "#!/bin/sh\n"));
  rescan();
  EXPECT_EQ(rows(page().PostAppleScriptMenu), "|0 first.sh|a.sh|B Show.sh|c.scpt @0");
  EXPECT_EQ(page().PreAppleScriptMenu->listIndex(), -1);
  EXPECT_TRUE(savedLines(1, "Morning").contains("PrePostAppleScripts=B Show.sh\t"));
}

TEST_F(PrePostScripts, aRefillKeepsTheScriptOfExactlyTheShownName) {
  // Two names equal but for case: each menu keeps its own after a refill, whichever sorts
  // first; a shown name gone but for case falls back to its other-case twin.
  ASSERT_TRUE(writeFile(scripts() + "/A.sh", "#!/bin/sh\n"));
  rescan();
  selectLoaded(1);
  auto rowOf = [](const ui::PopupMenu* menu, const QString& text) {
    for (int i = 0; i < menu->listCount(); ++i)
      if (menu->rowText(i) == text) return i;
    return -1;
  };
  ui::PopupMenu* pre = page().PreAppleScriptMenu;
  ui::PopupMenu* post = page().PostAppleScriptMenu;
  choose(pre, rowOf(pre, "a.sh"));
  choose(post, rowOf(post, "A.sh"));
  rescan();
  EXPECT_EQ(pre->currentText(), "a.sh");
  EXPECT_EQ(post->currentText(), "A.sh");
  ASSERT_TRUE(QFile::remove(scripts() + "/A.sh"));
  rescan();
  EXPECT_EQ(pre->currentText(), "a.sh");
  EXPECT_EQ(post->currentText(), "a.sh");
  EXPECT_EQ(program(1).PreScheduleScriptName, "a.sh");
  EXPECT_EQ(program(1).PostScheduleScriptName, "A.sh");
}

TEST_F(PrePostScripts, editStartsTheEditorCommandWithThePathAsOneArgument) {
  const QString name = "it's \"x\" y.sh";
  ASSERT_TRUE(writeFile(scripts() + "/" + name, "#!/bin/sh\n"));
  rescan();
  selectLoaded(0);
  choose(page().PreAppleScriptMenu, 4);
  ASSERT_EQ(page().PreAppleScriptMenu->currentText(), name);
  const QString out = home() + "/arguments.txt";
  Module1::ScriptEditorCommand = recorder(out);
  QTest::mouseClick(page().PreAppleScriptEdit, Qt::LeftButton);
  EXPECT_EQ(recorded(out), QStringList({"--new-window", scripts() + "/" + name}));

  // An editor that cannot be started is logged; nothing else happens.
  Module1::ScriptEditorCommand = "\"" + home() + "/no such editor\" --wait";
  QTest::mouseClick(page().PreAppleScriptEdit, Qt::LeftButton);
  EXPECT_TRUE(QString::fromUtf8(readFile(Logging::ErrorLogPath()))
                  .contains("could not be started for " + scripts() + "/" + name));

  // A script gone since the menus were filled opens nothing; it is logged.
  ASSERT_TRUE(QFile::remove(scripts() + "/" + name));
  Module1::ScriptEditorCommand = recorder(out);
  QTest::mouseClick(page().PreAppleScriptEdit, Qt::LeftButton);
  EXPECT_TRUE(Logging::OnScreen().text().contains("The script \"" + name +
                                                  "\" was not found in the Scripts folder"));
  EXPECT_FALSE(QFile::exists(out));
}

TEST_F(PrePostScripts, newCopiesTheTemplateOpensItAndChoosesItsRow) {
  const QString out = home() + "/arguments.txt";
  Module1::ScriptEditorCommand = recorder(out);
  QFile templ(platform::Folders::resource("NewScript.sh"));
  ASSERT_TRUE(templ.open(QIODevice::ReadOnly)) << templ.fileName().toStdString();
  const QByteArray templateBytes = templ.readAll();
  EXPECT_TRUE(templateBytes.startsWith("#!/bin/sh\n#"));
  const struct {
    QString name;
    bool existing;
    int row;  // in the menu afterwards
  } cases[] = {
      {"NewScript.sh", false, 4},
      {"a.sh", true, 1},       // replaces the listed script's content
      {"notes.py", true, -1},  // the Scripts folder's listing leaves it out
  };
  selectLoaded(0);
  // New… refills the menus through the housekeeping tick's registered refill.
  int refills = 0;
  const std::function<void()> registered = housekeeping::Later().PopulateMenus;
  ASSERT_TRUE(registered);
  housekeeping::Later().PopulateMenus = [&] {
    ++refills;
    registered();
  };
  const struct Restore {
    std::function<void()> registered;
    ~Restore() { housekeeping::Later().PopulateMenus = registered; }
  } restore{registered};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    program(0).PreScheduleScriptName = "c.scpt";
    const QString path = scripts() + "/" + c.name;
    answerModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Create new AppleScript file");
      EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Create");
      EXPECT_EQ(dialog->directory().absolutePath(), scripts());
      EXPECT_EQ(dialog->nameFilters(),
                QStringList({"Shell Script (*.sh)", "AppleScriptFile (*.scpt)"}));
      EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith("/NewScript.sh"));
      EXPECT_NE(dialog->findChild<QLabel*>("NewScriptPrompt"), nullptr);
      dialog->selectFile(path);
      // Replacing a file is confirmed in a question of its own.
      if (c.existing)
        answerModal([](QWidget* question) {
          auto* box = qobject_cast<QMessageBox*>(question);
          ASSERT_NE(box, nullptr);
          box->button(QMessageBox::Yes)->click();
        });
      static_cast<QDialog*>(dialog)->accept();  // as the Create button does
    });
    const int before = refills;
    QTest::mouseClick(page().PreAppleScriptNew, Qt::LeftButton);
    // The handler's own refill, then the tick's once the playlist refresh has ended; the
    // next case starts after it.
    EXPECT_EQ(refills, before + 1);
    EXPECT_TRUE(serveUntil([&] { return refills == before + 2; }, 30000));
    EXPECT_EQ(readFile(path), templateBytes);
    EXPECT_EQ(recorded(out), QStringList({"--new-window", path}));
    EXPECT_EQ(page().PreAppleScriptMenu->listIndex(), c.row);
    EXPECT_EQ(program(0).PreScheduleScriptName, c.row < 0 ? QString() : c.name);
    EXPECT_EQ(page().PreAppleScriptEdit->isEnabled(), c.row > 0);
  }
  EXPECT_EQ(rows(page().PostAppleScriptMenu), "|a.sh|B Show.sh|c.scpt|NewScript.sh @-1");
  EXPECT_EQ(refills, 6);

  // Cancel: nothing is written or chosen.
  program(0).PreScheduleScriptName = "c.scpt";
  answerModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  QTest::mouseClick(page().PreAppleScriptNew, Qt::LeftButton);
  EXPECT_EQ(program(0).PreScheduleScriptName, "c.scpt");
  EXPECT_EQ(QDir(scripts()).entryList(QDir::Files).size(), 5);
}

}  // namespace
