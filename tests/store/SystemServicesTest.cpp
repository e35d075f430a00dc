/*
 * Exercises the system helpers of Module1: finding and running scripts, listing them for a menu,
 * deleting files, showing messages and raising the app. The scripts are real shell files that
 * write a word into a marker file, so the marker tells which one ran, if any. The fixture collects
 * scheduler and error log lines through hooks, and tests compare them with what happened on disk.
 * Hooks, clock, dialogs and front handler are process-wide, so they are removed after each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/Dialogs.h"
#include "platform/DoEvents.h"
#include "platform/Processes.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/SystemServices.h"
#include "support/ImmutableFlag.h"
#include "support/TestStation.h"

namespace {

// A data root whose scheduler and error log lines are kept for the test to read.
class ServicesStation : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    LogHook::Install([this](const QString& m) { logLines.append(m); },
                     [this](const QString& m) { errorLines.append(m); });
  }
  // The hooks point into this fixture, and tests register dialogs and a handler that use their own
  // local variables. All of these are dropped here, before the base class clears up.
  void TearDown() override {
    LogHook::Install({}, {});
    LogHook::InstallClock({});
    platform::registerDialogs(nullptr);
    platform::Processes::setFrontHandler({});
    TestStation::TearDown();
  }

  QString scripts() const { return Module1::ScriptsFolder(); }
  QString marker() const { return home() + "/marker"; }

  // A script that writes `tag` into the marker file.
  void writeScript(const QString& fileName, const QString& tag, bool executable = false) {
    const QString path = scripts() + "/" + fileName;
    // A fatal check in a helper leaves only the helper, not the test that called it. The script
    // uses printf without a line end so that the marker holds exactly the tag, and a later run
    // overwrites it.
    ASSERT_TRUE(
        writeFile(path, ("#!/bin/sh\nprintf '" + tag + "' > '" + marker() + "'\n").toUtf8()));
    // Only the file without an extension is made executable by the tests; the .scpt, .txt and .sh
    // ones run without that permission.
    if (executable) QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
  }

  QString markerText() const { return QString::fromUtf8(readFile(marker())); }

  QStringList logLines, errorLines;
};

// Notes the messages in order in place of showing them. Questions are answered with yes, and their
// explanation and icon are not noted.
class RecordingDialogs : public platform::Dialogs {
 public:
  void alert(const QString& message, const QString& explanation, int icon) override {
    calls.append(QStringLiteral("alert %1|%2|%3").arg(message, explanation).arg(icon));
  }
  bool automationQuestion(const QString& message, const QString&, int) override {
    calls.append("question " + message);
    return true;
  }
  QStringList calls;
};

}  // namespace

TEST_F(ServicesStation, scriptsFolderIsInTheMusicDataFolder) {
  EXPECT_EQ(Module1::ScriptsFolder(), musicFolder() + "/Scripts");
}

// Three files fit the same name, each with its own tag. The one that wins is deleted after its
// run, so the next in line shows itself.
TEST_F(ServicesStation, runsTheExactNameBeforeScptBeforeTxt) {
  Module1::DoNamedAppleScript("Order", 0, "x");  // creates the folder, finds nothing
  ASSERT_TRUE(QFileInfo(scripts()).isDir());
  writeScript("Order", "exact", true);
  writeScript("Order.scpt", "scpt");
  writeScript("Order.txt", "txt");

  // Mode 0 waits for the script to end, which is why the marker can be read right after the call.
  Module1::DoNamedAppleScript("Order", 0, "Pre-schedule");
  EXPECT_EQ(markerText(), "exact");
  // One line in all: the first call of the test, which found no script, logged nothing.
  ASSERT_EQ(logLines.size(), 1);
  EXPECT_TRUE(
      QRegularExpression(
          "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Running Pre-schedule Applescript: Order$")
          .match(logLines[0])
          .hasMatch())
      << logLines[0];

  QFile::remove(scripts() + "/Order");
  Module1::DoNamedAppleScript("Order", 0, "PostSchedule");
  EXPECT_EQ(markerText(), "scpt");

  QFile::remove(scripts() + "/Order.scpt");
  Module1::DoNamedAppleScript("Order", 0, "PostSchedule");
  EXPECT_EQ(markerText(), "txt");
  EXPECT_TRUE(errorLines.isEmpty()) << errorLines;
}

// Looking up a script already writes the "Running" line, although the script is not started. A
// fixed clock lets the whole line be compared, time included.
TEST_F(ServicesStation, theLookupLogsItsLineByTheLoggersClockAndGivesThePath) {
  writeScript("Found.sh", "found");
  LogHook::InstallClock([] { return QDateTime(QDate(2026, 3, 2), QTime(9, 0, 5)); });
  EXPECT_EQ(Module1::FindNamedAppleScript("Found", "TaskScript1"), scripts() + "/Found.sh");
  LogHook::InstallClock({});
  EXPECT_EQ(logLines, QStringList{"2026-03-02 09:00:05 Running TaskScript1 Applescript: Found"});
  EXPECT_FALSE(QFile::exists(marker()));  // found, not run
  EXPECT_EQ(Module1::FindNamedAppleScript("Missing", "TaskScript1"), QString());
  // Still the one line from the script that was found.
  EXPECT_EQ(logLines.size(), 1);
}

TEST_F(ServicesStation, aNameThatMatchesNothingRunsNothingAndLogsNothing) {
  // This file is here so that the empty name below has something it could wrongly match.
  writeScript("Other.sh", "other");
  Module1::DoNamedAppleScript("Missing", 0, "TaskScript1");
  Module1::DoNamedAppleScript("", 0, "TaskScript1");
  EXPECT_FALSE(QFile::exists(marker()));
  EXPECT_TRUE(logLines.isEmpty()) << logLines;
  EXPECT_TRUE(errorLines.isEmpty()) << errorLines;
}

TEST_F(ServicesStation, aNameNeverReachesOutsideTheScriptsFolder) {
  ASSERT_TRUE(QDir().mkpath(scripts()));
  // A real script one level above the scripts folder: if a name could climb out, the marker would
  // appear.
  const QString outside = musicFolder() + "/outside.sh";
  ASSERT_TRUE(writeFile(outside, ("printf outside > '" + marker() + "'\n").toUtf8()));

  // Tried as a relative path without and with its extension, and then as a full path.
  Module1::DoNamedAppleScript("../outside", 0, "TaskScript1");
  Module1::DoNamedAppleScript("../outside.sh", 0, "TaskScript1");
  Module1::DoNamedAppleScript(musicFolder() + "/outside.sh", 0, "TaskScript1");
  EXPECT_FALSE(QFile::exists(marker()));
  EXPECT_TRUE(logLines.isEmpty()) << logLines;

  Module1::DoNamedAppleScript("..", 0, "TaskScript1");
  // One error line in total over the four refused names.
  EXPECT_EQ(errorLines.size(), 1);

  // A slash inside a name is kept as a dash within the folder.
  writeScript("Pre-Post.sh", "inside");
  Module1::DoNamedAppleScript("Pre/Post", 0, "TaskScript2");
  EXPECT_EQ(markerText(), "inside");
}

TEST_F(ServicesStation, aWaitedScriptIsStoppedAndLoggedAtItsTimeOut) {
  Module1::ScriptTimeoutSecs = 1;
  const QString childPid = home() + "/child.pid";
  // The script starts a child, stores the child's process number and waits for it, so both are
  // still running when the time is up.
  ASSERT_TRUE(writeFile(scripts() + "/Sleeper.sh",
                        ("sleep 30 &\necho $! > '" + childPid + "'\nwait\n").toUtf8()));
  QElapsedTimer clock;
  clock.start();
  Module1::DoNamedAppleScript("Sleeper", 0, "TaskScript1");
  // The bounds show that the one-second limit ended the call, not the 30-second sleep; the lower
  // one leaves some room for timer rounding.
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_GE(clock.elapsed(), 900);

  ASSERT_EQ(logLines.size(), 2) << logLines;
  // The tag stands right before the text: the expanded time is the whole 12-character column.
  EXPECT_EQ(logLines[1], "<time>TaskScript1 Applescript stopped after 1 seconds: Sleeper");
  ASSERT_EQ(errorLines.size(), 1);
  EXPECT_TRUE(errorLines[0].contains("Sleeper")) << errorLines[0];

  // The script's own child is stopped with it.
  const QString pid = QString::fromUtf8(readFile(childPid)).trimmed();
  // Without a number the path below would name no process, and the final check would pass without
  // proving anything.
  ASSERT_FALSE(pid.isEmpty());
  QElapsedTimer wait;
  wait.start();
  // On Linux a process that has ended but has not been collected by its parent keeps its folder in
  // /proc with an empty command line. An empty text therefore counts as ended, just as a missing
  // file does.
  while (QFile::exists("/proc/" + pid + "/cmdline") &&
         !readFile("/proc/" + pid + "/cmdline").isEmpty() && wait.elapsed() < 3000)
    platform::PauseWithEvents(50);
  EXPECT_TRUE(readFile("/proc/" + pid + "/cmdline").isEmpty());
}

// The script sleeps for a second before writing, so returning within half a second with no marker
// shows that nobody waited for it. The "Running" line is there already.
TEST_F(ServicesStation, modeOneStartsTheScriptAndReturnsAtOnce) {
  ASSERT_TRUE(writeFile(scripts() + "/Silence.sh",
                        ("sleep 1\nprintf late > '" + marker() + "'\n").toUtf8()));
  QElapsedTimer clock;
  clock.start();
  Module1::DoNamedAppleScript("Silence", 1, "Silence Sensor: Error Studio");
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_FALSE(QFile::exists(marker()));
  ASSERT_EQ(logLines.size(), 1);
  EXPECT_TRUE(logLines[0].endsWith(" Running Silence Sensor: Error Studio Applescript: Silence"));

  while (!QFile::exists(marker()) && clock.elapsed() < 10000) platform::PauseWithEvents(50);
  // The shell creates the marker file before printf fills it, so the file can exist while still
  // empty; the pause gives the text time to arrive.
  platform::PauseWithEvents(100);
  EXPECT_EQ(markerText(), "late");
}

TEST_F(ServicesStation, rescanListsTheScriptsInNameOrderAfterAnEmptyEntry) {
  ASSERT_FALSE(QFileInfo::exists(scripts()));
  // Old entries that the rescan must throw away, not add to.
  Module1::Scripts = {"", "/stale.scpt"};
  Module1::RescanScripts();
  EXPECT_EQ(Module1::Scripts, QStringList({""}));
  EXPECT_TRUE(QFileInfo(scripts()).isDir());

  // Left out are the unknown extension, the name without one, the hidden file and the name that
  // starts with the U+F8FF character. Capitals in an extension do not matter, as "c.TXT" is
  // listed.
  for (const QString& name :
       QStringList{"b.sh", "A.scpt", "c.TXT", "notes.md", "e.applescript", "noext",
                   QString(u'\uF8FF') + " DJEvent Start.scpt", ".DS_Store"})
    ASSERT_TRUE(writeFile(scripts() + "/" + name, "#!/bin/sh\n"));
  // A .scptd script is a folder, yet it is listed like a file.
  QDir().mkpath(scripts() + "/d.scptd/Contents");
  Module1::RescanScripts();
  QStringList expected = {""};
  for (const QString& name : {"A.scpt", "b.sh", "c.TXT", "d.scptd", "e.applescript"})
    expected << scripts() + "/" + name;
  EXPECT_EQ(Module1::Scripts, expected);
}

// The four names share the extension .sh, so only the tab, line feed or carriage return can keep
// three of them out.
TEST_F(ServicesStation, rescanLeavesOutNamesNoProgramFileCanStore) {
  for (const QString& name : QStringList{"a.sh", "tab\tname.sh", "line\nbreak.sh", "cr\rx.sh"})
    ASSERT_TRUE(writeFile(scripts() + "/" + name, "#!/bin/sh\n"));
  Module1::RescanScripts();
  EXPECT_EQ(Module1::Scripts, QStringList({"", scripts() + "/a.sh"}));
}

// An exact match comes before one that ignores case: "A.sh" gives row 2 although "a.sh" stands
// earlier, while "a.SH" takes the first that fits, row 1. A stored name may lack the extension, so
// "night" finds "Night.scpt". The empty name gives -1 and not the empty row 0.
TEST(ScriptMenuRow, findsAStoredNameAsTheLoadDoes) {
  const QStringList rows = {"", "a.sh", "A.sh", "Night.scpt", "b"};
  const std::pair<const char*, int> cases[] = {
      {"A.sh", 2}, {"a.SH", 1}, {"night", 3}, {"NIGHT.SCPT", 3}, {"b", 4}, {"", -1}, {"x", -1},
  };
  for (const auto& [stored, row] : cases)
    EXPECT_EQ(Module1::ScriptMenuRow(rows, QString::fromUtf8(stored)), row) << stored;
}

TEST_F(ServicesStation, fullyDeleteFileRemovesALockedFile) {
  const QString path = home() + "/locked.db";
  ASSERT_TRUE(writeFile(path, "data"));
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
  // Setting the flag can be refused by the file system or for lack of rights, and then there is
  // nothing to test.
  if (!setImmutable(path, true)) GTEST_SKIP() << "this file system cannot lock a file here";
  // The plain delete fails, so only the fallback can remove it.
  const bool plainDelete = QFile::remove(path);
  if (plainDelete) GTEST_SKIP() << "a locked file can be deleted here";
  Module1::FullyDeleteFile(path);
  const bool removed = !QFileInfo::exists(path);
  // If the file is still there, the flag is taken off so that clearing up after the test can
  // delete it.
  if (!removed) setImmutable(path, false);
  EXPECT_TRUE(removed);
  Module1::FullyDeleteFile(path);  // already gone: nothing to report
  EXPECT_TRUE(errorLines.isEmpty()) << errorLines;
}

TEST_F(ServicesStation, fullyDeleteFileLogsWhatItCannotRemove) {
  // A folder that holds a file cannot be deleted as a file, not even by root.
  const QString path = home() + "/folder.db";
  // Writing the inner file also creates the folder that stands in for the database.
  ASSERT_TRUE(writeFile(path + "/inner", "data"));
  Module1::FullyDeleteFile(path);
  EXPECT_TRUE(QFileInfo(path).isDir());
  ASSERT_EQ(errorLines.size(), 1);
  EXPECT_TRUE(errorLines[0].startsWith("Could not delete " + path)) << errorLines[0];
}

// With no dialogs registered, message and explanation are joined by a space. An empty explanation
// adds no space, so "Saved" stays bare, and the icon number is not logged.
TEST_F(ServicesStation, messagesWithoutAWindowGoToTheErrorLog) {
  Module1::Alert("Track preparation failed", "The file is missing.", 0);
  Module1::Alert("Saved", "", 1);
  Module1::AutomationQuestion("Music refused the request", "Allow it in Settings.", 1);
  EXPECT_EQ(errorLines, QStringList({"Track preparation failed The file is missing.", "Saved",
                                     "Music refused the request Allow it in Settings."}));
}

TEST_F(ServicesStation, messagesGoToTheRegisteredDialogs) {
  RecordingDialogs dialogs;
  platform::registerDialogs(&dialogs);
  Module1::Alert("Saved", "", 1);
  Module1::AutomationQuestion("Music refused", "", 0);
  EXPECT_EQ(dialogs.calls, QStringList({"alert Saved||1", "question Music refused"}));
  // A message goes to one place only: once dialogs are registered, nothing is written to the error
  // log.
  EXPECT_TRUE(errorLines.isEmpty());
}

TEST_F(ServicesStation, setAppToFrontmostCallsTheWindowsHandler) {
  EXPECT_EQ(Module1::GetCurrentProcess().size(), 8);
  Module1::SetAppToFrontmost();  // no handler: nothing happens
  int raised = 0;
  platform::Processes::setFrontHandler([&raised] { ++raised; });
  Module1::SetAppToFrontmost();
  // Just one call is counted: the request made before there was a handler is not kept for later.
  EXPECT_EQ(raised, 1);
}
