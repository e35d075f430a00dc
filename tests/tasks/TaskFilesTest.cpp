/*
 * Checks the round trip between the task list in memory, TasksModule::Tasks, and a Tasks folder
 * that holds one text file per task. A test either writes raw files and calls Module1::ReadTasks,
 * or fills the list and calls Module1::SaveTasks, then compares the list, the bytes, the modes and
 * the error log. Read and save are linked: a save drops or moves aside files that the read before
 * it met, so the order of the two calls matters in many tests. The list and the login keys are
 * shared static state that tests change directly. The last test runs saves through a worker, with
 * outcomes delivered to the calling thread.
 */
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <algorithm>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "platform/Secrets.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/StateReset.h"
#include "support/Fifo.h"
#include "support/TestStation.h"
#include "tasks/TaskClass.h"
#include "tasks/TaskSaves.h"

namespace {

// The path helpers work from preferencesFolder(), and the raw helpers go round Module1 on purpose:
// a test can plant text that a save would not produce, or look at bytes and modes without relying
// on ReadTasks.
class TaskFiles : public TestStation {
 protected:
  QString tasks() const { return preferencesFolder() + "/Tasks"; }
  QString taskFile(const QString& name) const { return tasks() + "/" + name; }
  // ASSERT_TRUE ends only this helper, not the test that called it. After a failed write the test
  // still runs on and is likely to report follow-up failures, so look at the first one.
  void writeTask(const QString& name, const QByteArray& text) const {
    ASSERT_TRUE(QDir().mkpath(tasks()));
    ASSERT_TRUE(writeFile(taskFile(name), text));
  }
  // Splitting "a\nb\n" gives "a", "b" and an empty third part. Taking that part off leaves the two
  // real lines and at the same time proves the final LF. A text without it fails the check and
  // also loses its last line from the result.
  static QStringList lines(const QByteArray& text) {
    QStringList out = QString::fromUtf8(text).split('\n');
    EXPECT_EQ(out.takeLast(), "") << "the last line ends with LF";
    return out;
  }
  // A path that cannot be examined gives 0, which matches none of the modes expected here, so a
  // missing file fails the comparison. The mask drops the file type bits and leaves the nine
  // permission bits.
  static mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
  }
  // Hidden files are listed too, so a dot file left behind by a save would break an exact
  // comparison. Sub-folders are not listed; contents() is the helper that shows them.
  QStringList filesInTasks() const {
    return QDir(tasks()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }
  QStringList taskNames() const {
    QStringList out;
    for (const auto& task : TasksModule::Tasks) out << task->Name;
    return out;
  }
  // The returned pointer shares the object in the list, so fields set through it after the call
  // are what the next save writes. It also keeps the object alive once the list is cleared or read
  // anew.
  static std::shared_ptr<TaskClass> addTask(const QString& name) {
    auto task = std::make_shared<TaskClass>();
    task->Name = name;
    TasksModule::Tasks.push_back(task);
    return task;
  }
  // Every entry of the Tasks folder and of its sub-folders with its bytes, hidden ones too.
  QMap<QString, QByteArray> contents(const QString& under = {}) const {
    // Keys are paths relative to the Tasks folder, and QMap keeps them sorted, so keys() can be
    // compared with a list in fixed order whatever order the folder gives.
    QMap<QString, QByteArray> files;
    const QString folder = under.isEmpty() ? tasks() : tasks() + "/" + under;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot)) {
      const QString relative = under.isEmpty() ? name : under + "/" + name;
      if (QFileInfo(folder + "/" + name).isDir()) {
        // A folder gets its own key with a trailing slash and no bytes. That makes an empty folder
        // visible in a comparison and keeps it apart from an empty file of the same name.
        files[relative + "/"] = {};
        files.insert(contents(relative));
      } else {
        files[relative] = readFile(folder + "/" + name);
      }
    }
    return files;
  }
  // The demo station's task file, written by the demo script's own function.
  bool writeDemoTask() const {
    // The script's file name has no .py ending, so a normal import would not find it; the loader
    // is named explicitly instead. With -c, sys.argv[0] is "-c" itself, so the script path, the
    // home folder and the music folder arrive as arguments 1 to 3.
    static const char* const kWriter = R"(
import importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("demo", sys.argv[1])
demo = importlib.util.module_from_spec(importlib.util.spec_from_loader("demo", loader))
loader.exec_module(demo)
demo.make_demo_task(sys.argv[2], sys.argv[3])
)";
    QProcess python;
    // Lets a Python traceback appear in the test's own output, as the result here is only true or
    // false.
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start("python3",
                 {"-c", QString::fromUtf8(kWriter),
                  qEnvironmentVariable("QS_SCRIPTS_DIR") + "/demo-station", home(), musicFolder()});
    // The limit is in milliseconds, ten minutes, in place of Qt's default of 30 seconds.
    // exitCode() means something only after a normal exit, hence the order of the checks. The last
    // one catches a script that ends well but wrote its file elsewhere.
    return python.waitForFinished(600000) && python.exitStatus() == QProcess::NormalExit &&
           python.exitCode() == 0 && QFileInfo::exists(taskFile("001 - Demo Marker"));
  }
};

TEST_F(TaskFiles, aNewTaskIsWrittenAsTheLineFormatOwnerOnly) {
  TasksModule::Tasks.push_back(std::make_shared<TaskClass>());
  ASSERT_TRUE(Module1::SaveTasks());
  ASSERT_EQ(filesInTasks(), QStringList{"001 - Task Name"});
  // Twelve lines in a fixed order. Most empty fields still get their key, but an unset start date,
  // stop date or local file gets no line at all.
  QStringList written = lines(readFile(taskFile("001 - Task Name")));
  // Empty logins are written empty: a task without one needs no key.
  EXPECT_EQ(written, QStringList({"Enabled=True", "Hour=", "Minute=-1",
                                  "Minutes=", "DOTW=", "ASName=", "ASName1=", "Upload=False",
                                  "URLPath=", "Username=", "Password=", "ShellText="}));
  EXPECT_EQ(modeOf(taskFile("001 - Task Name")), 0600u);
  EXPECT_EQ(modeOf(tasks()), 0700u);
  // The key file is made only when there is a login to seal, so saving a plain task must not
  // create one as a side effect.
  EXPECT_FALSE(QFileInfo::exists(platform::Secrets::keyFile(Module1::KVFolder)));
}

TEST_F(TaskFiles, everyFieldReadsBackAsWritten) {
  // A slash cannot stand in a file name, so the file is named with a colon in its place. The read
  // turns it back, which the check of back.Name confirms.
  auto task = addTask("News/Weather");
  task->Enabled = false;
  task->StartDate = platform::LocalSeconds::from(QDate(2026, 3, 9), QTime(14, 30));
  task->StopDate = platform::LocalSeconds::from(QDate(2027, 1, 2), QTime(8, 0));
  task->Hour = "1,13";
  // Saved as two lines: Minutes holds the list as it is, and Minute holds the first entry less
  // one, here 16 - 1 = 15.
  task->Minute = "16,31";
  task->DOTW = "0111110";
  task->ASName = "Before.sh";
  task->ASName1 = "After.sh";
  task->Upload = true;
  // The equals signs here, in the password and in the shell text check that a line is divided at
  // its first "=" only, with the rest left in the value.
  task->URLPath = "sftp://files.example.org/My Files/a=b";
  task->Username = "news";
  task->Password = "p=ss wörd==";
  task->LocalFile = home() + "/My Music/news 1.mp3";
  // A line break inside a value would start a new line in the file, and what follows it could be
  // taken for another key. The save therefore drops CR and LF, and the two halves are joined.
  task->ShellText = "echo a=b\r\n; rm -rf x";
  ASSERT_TRUE(Module1::SaveTasks());
  ASSERT_EQ(filesInTasks(), QStringList{"001 - News:Weather"});
  const QByteArray text = readFile(taskFile("001 - News:Weather"));
  const QStringList written = lines(text);
  // The twelve lines of a new task plus StartDate, StopDate and LocalFile, which are set here.
  EXPECT_EQ(written.size(), 15);
  EXPECT_TRUE(written.contains("StartDate=2026-03-09"));
  EXPECT_TRUE(written.contains("Minute=15"));
  EXPECT_TRUE(written.contains("Minutes=16,31"));
  EXPECT_TRUE(written.contains("ShellText=echo a=b; rm -rf x"));
  EXPECT_FALSE(written.contains("Username=news") || text.contains("p=ss")) << text.constData();

  // With the list emptied, the values checked below can only have come from the file.
  TasksModule::Tasks.clear();
  ASSERT_TRUE(Module1::ReadTasks());
  ASSERT_EQ(TasksModule::Tasks.size(), 1u);
  const TaskClass& back = *TasksModule::Tasks[0];
  EXPECT_EQ(back.Name, "News/Weather");
  EXPECT_FALSE(back.Enabled);
  // Only the day is kept: a start from its first second, a stop through its last.
  EXPECT_EQ(back.StartDate, platform::LocalSeconds::from(QDate(2026, 3, 9)));
  EXPECT_EQ(back.StopDate, platform::LocalSeconds::from(QDate(2027, 1, 2), QTime(23, 59, 59)));
  EXPECT_EQ(back.Hour, "1,13");
  EXPECT_EQ(back.Minute, "16,31");
  EXPECT_EQ(back.DOTW, "0111110");
  EXPECT_EQ(back.ASName, "Before.sh");
  EXPECT_EQ(back.ASName1, "After.sh");
  EXPECT_TRUE(back.Upload);
  EXPECT_EQ(back.URLPath, "sftp://files.example.org/My Files/a=b");
  EXPECT_EQ(back.Username, "news");
  EXPECT_EQ(back.Password, "p=ss wörd==");
  EXPECT_EQ(back.LocalFile, home() + "/My Music/news 1.mp3");
  EXPECT_EQ(back.ShellText, "echo a=b; rm -rf x");
  EXPECT_EQ(back.working, 0);
  // The id is not stored: a read makes new objects with ids of their own, so an id taken before a
  // read does not find the same task after it.
  EXPECT_NE(back.id, task->id);
}

TEST_F(TaskFiles, readingRulesOfTheLines) {
  const struct {
    const char* file;
    QByteArray text;
    bool enabled;
    bool upload;
    const char* minute;
    const char* shell;
  } cases[] = {
      {"001 - a", "", true, false, "", ""},
      {"002 - b", "Enabled=false\nUpload=true\n", false, true, "", ""},
      {"003 - c", "enabled=FALSE\nUPLOAD=TRUE\n", false, true, "", ""},
      {"004 - d", "Enabled=no\nUpload=yes\n", false, false, "", ""},
      // Only the older one-minute line: its minute plus one.
      {"005 - e", "Minute=15\n", true, false, "16", ""},
      {"006 - f", "Minute=-1\n", true, false, "0", ""},
      {"007 - g", "Minute=4\nMinutes=5,20\n", true, false, "5,20", ""},
      // The later line wins; CR before LF is part of the line end.
      {"008 - h", "Enabled=False\r\nShellText=one\r\nEnabled=True\r\nshelltext=two=2\r\n", true,
       false, "", "two=2"},
      {"009 - i", "no key here\n=\nOther=1\n", true, false, "", ""},
  };
  // The files are numbered in table order, which lets the loop below match row i with task i. The
  // first row is an empty file, so it shows the defaults: enabled, no upload. Row 004 shows that a
  // value other than true, in whatever case, counts as false, even for Enabled. Row 006 gives -1 +
  // 1 = 0, and in row 007 the Minutes line wins over Minute.
  for (const auto& c : cases) writeTask(c.file, c.text);
  ASSERT_TRUE(Module1::ReadTasks());
  ASSERT_EQ(TasksModule::Tasks.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TaskClass& task = *TasksModule::Tasks[i];
    SCOPED_TRACE(cases[i].file);
    // The prefix "001 - " is three digits and a three-character separator, six characters in all.
    EXPECT_EQ(task.Name, QString(cases[i].file).mid(6));
    EXPECT_EQ(task.Enabled, cases[i].enabled);
    EXPECT_EQ(task.Upload, cases[i].upload);
    EXPECT_EQ(task.Minute, cases[i].minute);
    EXPECT_EQ(task.ShellText, cases[i].shell);
  }
}

TEST_F(TaskFiles, filesAreOrderedByNumberThenName) {
  // The order is by numeric value: compared as text, "1000" would come before "999". The two files
  // numbered 002 are then ordered by name, A2 before B, and the file without a number comes last.
  for (const char* name : {"002 - B", "001 - A", "1000 - Big", "010 - Backup", "002 - A2",
                           "999 - Last of three", "Notes.txt", ".hidden"})
    writeTask(name, "Enabled=True\n");
  ASSERT_TRUE(QDir().mkpath(tasks() + "/Sub folder"));
  // Neither the dot file nor the sub-folder gives a task. "Notes.txt" becomes "txt", while "1000 -
  // Big" comes back as "Big" without a leading space, though its prefix is seven characters long.
  ASSERT_TRUE(Module1::ReadTasks());
  // A name without a number loses its first six characters, as the numbered ones do.
  EXPECT_EQ(taskNames(), QStringList({"A", "A2", "B", "Backup", "Last of three", "Big", "txt"}));
}

TEST_F(TaskFiles, aSaveRenumbersRemovesStaleFilesAndLeavesFolders) {
  writeTask("001 - Old", "Enabled=True\n");
  writeTask("002 - Gone", "Enabled=True\n");
  writeTask("003 - Task Name", "Enabled=True\n");
  ASSERT_TRUE(writeFile(tasks() + "/Sub folder/keep me", "x"));
  // The wider modes on the file and on the folder are there to show that a save sets its own modes
  // and does not take over those it finds.
  ASSERT_EQ(::chmod(QFile::encodeName(taskFile("003 - Task Name")).constData(), 0644), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(tasks()).constData(), 0755), 0);
  ASSERT_TRUE(Module1::ReadTasks());
  ASSERT_EQ(TasksModule::Tasks.size(), 3u);
  // Delete the middle one and move the last to the front.
  TasksModule::Tasks.erase(TasksModule::Tasks.begin() + 1);
  // The list goes from Old, Gone, Task Name to Old, Task Name, then to Task Name, Old, and the
  // next step adds a second Old. Two tasks may share a name because the number, taken from the
  // position in the list, keeps their file names apart.
  std::swap(TasksModule::Tasks[0], TasksModule::Tasks[1]);
  TasksModule::Tasks.push_back(std::make_shared<TaskClass>());
  TasksModule::Tasks.back()->Name = "Old";
  ASSERT_TRUE(Module1::SaveTasks());
  EXPECT_EQ(filesInTasks(), QStringList({"001 - Task Name", "002 - Old", "003 - Old"}));
  // The old file's wider mode is not kept.
  for (const QString& name : filesInTasks()) EXPECT_EQ(modeOf(taskFile(name)), 0600u) << name;
  EXPECT_EQ(modeOf(tasks()), 0700u);
  EXPECT_EQ(readFile(tasks() + "/Sub folder/keep me"), "x");
}

TEST_F(TaskFiles, unreadableFilesGiveNoRowAndAreMovedAsideAtTheSave) {
  writeTask("001 - Good", "Enabled=True\n");
  // Month 13 does not exist. A date that cannot be read refuses the whole file, since running the
  // task without its limit would change when it runs.
  writeTask("002 - Bad date", "StartDate=2026-13-01\n");
  writeTask("003 - Later date", "StopDate=next week\n");
  // The long run of x has no "=" and would be skipped as a line, so it is the size that makes this
  // file unreadable.
  writeTask("004 - Huge", "Enabled=True\n" + QByteArray(1024 * 1024, 'x'));
  ASSERT_TRUE(Module1::ReadTasks());
  EXPECT_EQ(taskNames(), QStringList{"Good"});
  const QString log = errorLog();
  for (const char* name : {"002 - Bad date", "003 - Later date", "004 - Huge"})
    EXPECT_TRUE(log.contains(name)) << name << "\n" << log.toStdString();

  // The three files have no task in the list, so a save that simply cleared out old files would
  // lose them. They go to the Unread sub-folder under their own names instead.
  ASSERT_TRUE(Module1::SaveTasks());
  EXPECT_EQ(filesInTasks(), QStringList{"001 - Good"});
  EXPECT_EQ(readFile(tasks() + "/Unread/002 - Bad date"), "StartDate=2026-13-01\n");
  // "Enabled=True\n" is 13 bytes, so this size means that the whole file was moved, not a
  // shortened copy.
  EXPECT_EQ(QFileInfo(tasks() + "/Unread/004 - Huge").size(), 13 + 1024 * 1024);
  EXPECT_TRUE(QFileInfo::exists(tasks() + "/Unread/003 - Later date"));
}

TEST_F(TaskFiles, aLoginThatDoesNotOpenIsKeptAsStoredUntilANewOneIsTyped) {
  auto task = addTask("Upload");
  task->Username = "news";
  task->Password = "secret";
  // Only the user name's key is changed, so after the switch back below the user name fails to
  // open while the password still does. The two logins are handled apart from each other.
  Module1::TaskUserNameKey = "another key";
  ASSERT_TRUE(Module1::SaveTasks());
  const QStringList first = lines(readFile(taskFile("001 - Upload")));

  Module1::TaskUserNameKey = "Wp4kRz8mQe2J";
  ASSERT_TRUE(Module1::ReadTasks());
  ASSERT_EQ(TasksModule::Tasks.size(), 1u);
  EXPECT_TRUE(TasksModule::Tasks[0]->Username.isEmpty());
  EXPECT_EQ(TasksModule::Tasks[0]->Password, "secret");
  const QString log = errorLog();
  EXPECT_TRUE(log.contains("\"Upload\"") && log.contains("user name")) << log.toStdString();
  // The log may name the task and the field that failed, but not the login itself.
  EXPECT_FALSE(log.contains("news") || log.contains("secret"));

  // The user name is empty in memory at this point. Writing that empty value would destroy the
  // stored login for good, so the save has to put back the sealed text it read.
  ASSERT_TRUE(Module1::SaveTasks());
  const QStringList second = lines(readFile(taskFile("001 - Upload")));
  const auto field = [](const QStringList& l, const char* key) {
    for (const QString& line : l)
      if (line.startsWith(key)) return line;
    return QString();
  };
  EXPECT_EQ(field(second, "Username="), field(first, "Username="));

  // A typed value takes the place of the kept text and is sealed with the present key, so the next
  // read opens it.
  TasksModule::Tasks[0]->Username = "weather";
  ASSERT_TRUE(Module1::SaveTasks());
  ASSERT_TRUE(Module1::ReadTasks());
  EXPECT_EQ(TasksModule::Tasks[0]->Username, "weather");
}

TEST_F(TaskFiles, aSaveLeavesUnchangedFilesByteForByteAndRewritesChangedOnes) {
  auto upload = addTask("Upload");
  upload->Username = "news";
  upload->Password = "secret";
  addTask("Shell")->ShellText = "date";
  ASSERT_TRUE(Module1::SaveTasks());
  // A rewritten file is a new file put at the same path and so has another inode number, as the
  // check after the change expects. An equal number shows that the file was not written at all,
  // which equal bytes alone could not prove.
  const auto inode = [this](const QString& name) {
    struct stat st {};
    ::stat(QFile::encodeName(taskFile(name)).constData(), &st);
    return st.st_ino;
  };
  const QByteArray uploadText = readFile(taskFile("001 - Upload"));
  const QByteArray shellText = readFile(taskFile("002 - Shell"));
  const auto uploadInode = inode("001 - Upload");

  // Read back (the logins opened from the file) and saved again unchanged: nothing is
  // written, not even the logins sealed anew.
  ASSERT_TRUE(Module1::ReadTasks());
  ASSERT_EQ(TasksModule::Tasks.size(), 2u);
  ASSERT_TRUE(Module1::SaveTasks());
  EXPECT_EQ(readFile(taskFile("001 - Upload")), uploadText);
  EXPECT_EQ(readFile(taskFile("002 - Shell")), shellText);
  EXPECT_EQ(inode("001 - Upload"), uploadInode);

  // A changed task is rewritten; its unchanged login keeps its sealed text.
  TasksModule::Tasks[0]->ShellText = "true";
  TasksModule::Tasks[0]->Password = "changed";
  ASSERT_TRUE(Module1::SaveTasks());
  const QStringList before = lines(uploadText);
  const QStringList after = lines(readFile(taskFile("001 - Upload")));
  EXPECT_NE(inode("001 - Upload"), uploadInode);
  EXPECT_EQ(after.filter("Username="), before.filter("Username="));
  EXPECT_NE(after.filter("Password="), before.filter("Password="));
  EXPECT_TRUE(after.contains("ShellText=true"));
  EXPECT_EQ(readFile(taskFile("002 - Shell")), shellText);

  // Same bytes but a wider mode: written again, owner only.
  ASSERT_TRUE(QFile::setPermissions(taskFile("002 - Shell"),
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  ASSERT_TRUE(Module1::SaveTasks());
  EXPECT_EQ(modeOf(taskFile("002 - Shell")), 0600u);
  EXPECT_EQ(readFile(taskFile("002 - Shell")), shellText);

  // A login key changed meanwhile: the stored text no longer opens, so it is sealed anew.
  // The task without a login has nothing sealed and stays.
  const QByteArray uploadSaved = readFile(taskFile("001 - Upload"));
  // The task in memory has not changed, yet its stored password can no longer be opened with this
  // key. Leaving the file alone would lose the password at the next read.
  Module1::TaskPasswordKey = "another key";
  ASSERT_TRUE(Module1::SaveTasks());
  EXPECT_NE(readFile(taskFile("001 - Upload")), uploadSaved);
  EXPECT_EQ(readFile(taskFile("002 - Shell")), shellText);
  // Reading back proves that the new text opens with the new key and that the user name, whose key
  // stayed the same, still opens too.
  ASSERT_TRUE(Module1::ReadTasks());
  EXPECT_EQ(TasksModule::Tasks[0]->Password, "changed");
  EXPECT_EQ(TasksModule::Tasks[0]->Username, "news");
}

TEST_F(TaskFiles, folderStates) {
  // None at all, then an empty one: no tasks; a save makes the folder.
  ASSERT_TRUE(Module1::ReadTasks());
  EXPECT_TRUE(TasksModule::Tasks.empty());
  ASSERT_TRUE(QDir().mkpath(tasks()));
  ASSERT_TRUE(Module1::ReadTasks());
  EXPECT_TRUE(TasksModule::Tasks.empty());
  ASSERT_TRUE(QDir(tasks()).removeRecursively());
  addTask("First");
  ASSERT_TRUE(Module1::SaveTasks());
  EXPECT_EQ(filesInTasks(), QStringList{"001 - First"});

  // A file where the folder belongs cannot be reached and is never written over.
  ASSERT_TRUE(QDir(tasks()).removeRecursively());
  ASSERT_TRUE(writeFile(tasks(), "not a folder"));
  // Unlike a missing folder, this must be reported as a failure: taking it for an empty list could
  // let a later save replace what is there.
  EXPECT_FALSE(Module1::ReadTasks());
  EXPECT_FALSE(Module1::SaveTasks());
  EXPECT_EQ(readFile(tasks()), "not a folder");
  // The log names the folder the save could not make.
  EXPECT_EQ(errorLog().count("Task folder \"" + tasks() + "\" could not be made"), 1) << errorLog();
}

TEST_F(TaskFiles, aSaveRemovesOnlyTheFilesItReadAsTasks) {
  writeTask("001 - News", "Enabled=True\nShellText=date\n");
  writeTask("002 - Weather", "Enabled=True\n");
  writeTask(".hidden notes", "kept\n");
  writeTask(".002 - Weather.bak", "an old copy\n");
  ASSERT_TRUE(Module1::ReadTasks());
  ASSERT_EQ(taskNames(), QStringList({"News", "Weather"}));
  // A file that came after the read is no task of this run.
  writeTask("003 - Arrived later", "Enabled=True\n");
  // The save now writes Weather Report as number 001 and removes both "001 - News" and "002 -
  // Weather", the two names the read took as tasks. The late file stays although it has a task's
  // form of name, because the removal goes by what was read and not by a pattern.
  TasksModule::Tasks[1]->Name = "Weather Report";
  TasksModule::Tasks.erase(TasksModule::Tasks.begin());
  ASSERT_TRUE(Module1::SaveTasks());
  const QMap<QString, QByteArray> after = contents();
  // Dot files come first here because "." sorts before the digits.
  EXPECT_EQ(after.keys(), QStringList({".002 - Weather.bak", ".hidden notes",
                                       "001 - Weather Report", "003 - Arrived later"}));
  EXPECT_EQ(after[".hidden notes"], "kept\n");
  EXPECT_EQ(after[".002 - Weather.bak"], "an old copy\n");
  EXPECT_EQ(after["003 - Arrived later"], "Enabled=True\n");
}

TEST_F(TaskFiles, aLocalFileThatIsNoAbsolutePathKeepsItsTaskAndItsLine) {
  writeTask("001 - First", "Enabled=True\n");
  writeTask("002 - Fetch",
            "URLPath=https://files.example.org/news.mp3\n"
            "LocalFile=music/news.mp3\nShellText=true\n");
  ASSERT_TRUE(Module1::ReadTasks());
  ASSERT_EQ(taskNames(), QStringList({"First", "Fetch"}));
  // A bad path is treated more mildly than a bad date: the task stays in the list with an empty
  // LocalFile, and the log gives the file and the value.
  EXPECT_TRUE(TasksModule::Tasks[1]->LocalFile.isEmpty());
  const QString log = errorLog();
  EXPECT_TRUE(log.contains("\"002 - Fetch\"") && log.contains("music/news.mp3") &&
              log.contains("not an absolute path"))
      << log.toStdString();

  // Renumbered and changed: the line is written back as it was stored.
  TasksModule::Tasks.erase(TasksModule::Tasks.begin());
  TasksModule::Tasks[0]->ShellText = "date";
  ASSERT_TRUE(Module1::SaveTasks());
  EXPECT_EQ(filesInTasks(), QStringList{"001 - Fetch"});
  const QStringList written = lines(readFile(taskFile("001 - Fetch")));
  EXPECT_TRUE(written.contains("LocalFile=music/news.mp3")) << written.join('\n').toStdString();
  EXPECT_TRUE(written.contains("ShellText=date"));

  // A file chosen for it replaces the stored line.
  TasksModule::Tasks[0]->LocalFile = home() + "/news.mp3";
  ASSERT_TRUE(Module1::SaveTasks());
  EXPECT_TRUE(lines(readFile(taskFile("001 - Fetch")))
                  .contains("LocalFile=" + QUrl::fromLocalFile(home() + "/news.mp3").toString()));
}

TEST_F(TaskFiles, aFileThatIsNotUtf8IsNeverRewritten) {
  writeTask("001 - Good", "Enabled=True\n");
  // In UTF-8 the byte E9 starts a three-byte sequence, and the space after it cannot continue one.
  // Decoding it anyway would put a replacement character into the shell command, and the next save
  // would make that permanent.
  const QByteArray latin = "Enabled=True\nShellText=echo caf\xe9 >> /tmp/x\n";
  writeTask("002 - Latin", latin);
  ASSERT_TRUE(Module1::ReadTasks());
  EXPECT_EQ(taskNames(), QStringList{"Good"});
  const QString log = errorLog();
  EXPECT_TRUE(log.contains("\"002 - Latin\"") && log.contains("UTF-8") && log.contains("line 2"))
      << log.toStdString();
  ASSERT_TRUE(Module1::SaveTasks());
  const QMap<QString, QByteArray> after = contents();
  EXPECT_EQ(after.keys(), QStringList({"001 - Good", "Unread/", "Unread/002 - Latin"}));
  // The bytes in Unread must equal the original ones, including the byte that could not be
  // decoded.
  EXPECT_EQ(after["Unread/002 - Latin"], latin);
}

TEST_F(TaskFiles, theDemoTaskFileIsLeftAsItIsByTheFirstSave) {
  ASSERT_TRUE(writeDemoTask());
  const QByteArray demo = readFile(taskFile("001 - Demo Marker"));
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(taskFile("001 - Demo Marker")).constData(), &before), 0);
  ASSERT_TRUE(Module1::ReadTasks());
  ASSERT_TRUE(Module1::SaveTasks());
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(taskFile("001 - Demo Marker")).constData(), &after), 0);
  EXPECT_EQ(readFile(taskFile("001 - Demo Marker")), demo);
  // The same inode number shows that the script's output already matches what a save would write,
  // mode included; otherwise the first save would have replaced the file.
  EXPECT_EQ(after.st_ino, before.st_ino);

  // Another field changed: the empty logins stay empty, and no key is made for them.
  TasksModule::Tasks[0]->Hour = "1";
  ASSERT_TRUE(Module1::SaveTasks());
  QByteArray expected = demo;
  // The line breaks on both sides make this match the whole Hour line only. Comparing the full
  // text then proves that no other line moved or changed.
  expected.replace("\nHour=0\n", "\nHour=1\n");
  EXPECT_EQ(readFile(taskFile("001 - Demo Marker")), expected);
  EXPECT_FALSE(QFileInfo::exists(platform::Secrets::keyFile(Module1::KVFolder)));
}

TEST_F(TaskFiles, aFifoInPlaceOfTheKeyFileHoldsNeitherTheReadNorTheSave) {
  auto task = addTask("Upload");
  task->Username = "news";
  task->Password = "secret";
  addTask("Plain")->ShellText = "date";
  ASSERT_TRUE(Module1::SaveTasks());
  const QMap<QString, QByteArray> before = contents();
  const QString key = platform::Secrets::keyFile(Module1::KVFolder);
  // Opening a FIFO for reading normally waits until some process opens it for writing, so a plain
  // open of the key file would hang start-up. Both calls below run under runBesideFifo, whose
  // result tells whether they came back without waiting.
  ASSERT_TRUE(QFile::remove(key));
  ASSERT_TRUE(makeFifo(key));

  // Start-up's read of a sealed login.
  bool read = false;
  EXPECT_TRUE(runBesideFifo(key, [&read] { read = Module1::ReadTasks(); }))
      << "the read waited on the FIFO";
  // An unusable key is no reason for the read to fail: both tasks are listed, and only the login
  // is left empty and logged.
  EXPECT_TRUE(read);
  ASSERT_EQ(taskNames(), QStringList({"Upload", "Plain"}));
  EXPECT_TRUE(TasksModule::Tasks[0]->Username.isEmpty());
  const QString log = errorLog();
  EXPECT_TRUE(log.contains("\"Upload\"") && log.contains("Credentials Key")) << log.toStdString();

  // A save writes the logins back as they were stored, and a changed task without one.
  TasksModule::Tasks[1]->ShellText = "true";
  bool saved = false;
  EXPECT_TRUE(runBesideFifo(key, [&saved] { saved = Module1::SaveTasks(); }))
      << "the save waited on the FIFO";
  EXPECT_TRUE(saved);
  // Everything but one line must equal the state before the key was lost. Upload keeps its sealed
  // logins, and Plain can be rewritten because it has no login and needs no key.
  QMap<QString, QByteArray> expected = before;
  expected["002 - Plain"].replace("ShellText=date", "ShellText=true");
  EXPECT_EQ(contents(), expected);
}

}  // namespace

// The saves the window starts go to the save worker: several in a row end in the order
// asked, each outcome comes back to the window's thread, and the folder holds the last set.
TEST_F(TaskFiles, savesStartedInARowEndInTheirOrderWithTheLastSetOnDisk) {
  for (const char* name : {"News", "Weather", "Traffic", "Sport"}) addTask(name);
  std::vector<QString> ended;
  const Qt::HANDLE window = QThread::currentThreadId();
  // The returned callback runs after noted() has ended, so it holds the label and the thread id by
  // value. It refers to the vector, which must outlive the last outcome. The vector needs no lock
  // as long as the outcomes come on this one thread, which each call checks.
  auto noted = [&](const QString& which) {
    return [&ended, window, which](bool saved) {
      EXPECT_EQ(QThread::currentThreadId(), window);
      ended.push_back(which + (saved ? " saved" : " failed"));
    };
  };
  ASSERT_TRUE(Module1::StartTaskSave(noted("first")));
  // Renamed and renumbered between the saves.
  std::reverse(TasksModule::Tasks.begin(), TasksModule::Tasks.end());
  TasksModule::Tasks[0]->Name = "Sport Desk";
  ASSERT_TRUE(Module1::StartTaskSave(noted("second")));
  TasksModule::Tasks.pop_back();
  ASSERT_TRUE(Module1::StartTaskSave(noted("third")));
  // The outcomes reach the window's thread at its event loop's turn.
  QElapsedTimer waited;
  waited.start();
  // The time limit keeps a lost outcome from hanging the run: the loop ends after a minute, and
  // the comparison below shows which outcome is missing.
  while (ended.size() < 3 && waited.elapsed() < 60000) {
    QThread::msleep(2);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(ended, std::vector<QString>({"first saved", "second saved", "third saved"}));
  const QMap<QString, QByteArray> after = contents();
  EXPECT_EQ(after.keys(), QStringList({"001 - Sport Desk", "002 - Traffic", "003 - Weather"}));

  // A save that fails says so to the window and in the log, naming the file and why, and
  // leaves the folder as it was.
  ASSERT_TRUE(QDir().mkpath(taskFile("004 - News")));
  addTask("News");
  ASSERT_TRUE(Module1::StartTaskSave(noted("fourth")));
  // No events are processed by hand this time, yet the outcome is expected right after this call,
  // so the wait must also deliver the callbacks and not just let the worker finish.
  TasksModule::WaitForTaskSaves();
  ASSERT_EQ(ended.size(), 4u);
  EXPECT_EQ(ended.back(), "fourth failed");
  EXPECT_TRUE(errorLog().contains("Tasks not saved: the task file \"004 - News\"")) << errorLog();
  QMap<QString, QByteArray> unchanged = after;
  // The only difference allowed is the folder made by the test itself; the files of the other
  // three tasks must be as the third save left them.
  unchanged["004 - News/"] = {};
  EXPECT_EQ(contents(), unchanged);
}
