#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "support/TestStation.h"
#include "tasks/TaskClass.h"

namespace {

class TaskFiles : public TestStation {
 protected:
  QString tasks() const { return preferencesFolder() + "/Tasks"; }
  QString taskFile(const QString& name) const { return tasks() + "/" + name; }
  void writeTask(const QString& name, const QByteArray& text) const {
    ASSERT_TRUE(QDir().mkpath(tasks()));
    ASSERT_TRUE(writeFile(taskFile(name), text));
  }
  static QStringList lines(const QByteArray& text) {
    QStringList out = QString::fromUtf8(text).split('\n');
    EXPECT_EQ(out.takeLast(), "") << "the last line ends with LF";
    return out;
  }
  static mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
  }
  QStringList filesInTasks() const {
    return QDir(tasks()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }
  QStringList taskNames() const {
    QStringList out;
    for (const auto& task : TasksModule::Tasks) out << task->Name;
    return out;
  }
  static std::shared_ptr<TaskClass> addTask(const QString& name) {
    auto task = std::make_shared<TaskClass>();
    task->Name = name;
    TasksModule::Tasks.push_back(task);
    return task;
  }
};

TEST_F(TaskFiles, aNewTaskIsWrittenAsTheLineFormatOwnerOnly) {
  TasksModule::Tasks.push_back(std::make_shared<TaskClass>());
  ASSERT_TRUE(Module1::SaveTasks());
  ASSERT_EQ(filesInTasks(), QStringList{"001 - Task Name"});
  QStringList written = lines(readFile(taskFile("001 - Task Name")));
  ASSERT_EQ(written.size(), 12);
  // The sealed empty logins are Base64 text, not empty.
  for (int i : {9, 10}) {
    EXPECT_GT(written[i].size(), 10) << written[i];
    written[i] = written[i].section('=', 0, 0) + "=";
  }
  EXPECT_EQ(written, QStringList({"Enabled=True", "Hour=", "Minute=-1",
                                  "Minutes=", "DOTW=", "ASName=", "ASName1=", "Upload=False",
                                  "URLPath=", "Username=", "Password=", "ShellText="}));
  EXPECT_EQ(modeOf(taskFile("001 - Task Name")), 0600u);
  EXPECT_EQ(modeOf(tasks()), 0700u);
}

TEST_F(TaskFiles, everyFieldReadsBackAsWritten) {
  auto task = addTask("News/Weather");
  task->Enabled = false;
  task->StartDate = platform::LocalSeconds::from(QDate(2026, 3, 9), QTime(14, 30));
  task->StopDate = platform::LocalSeconds::from(QDate(2027, 1, 2), QTime(8, 0));
  task->Hour = "1,13";
  task->Minute = "16,31";
  task->DOTW = "0111110";
  task->ASName = "Before.sh";
  task->ASName1 = "After.sh";
  task->Upload = true;
  task->URLPath = "sftp://files.example.org/My Files/a=b";
  task->Username = "news";
  task->Password = "p=ss wörd==";
  task->LocalFile = home() + "/My Music/news 1.mp3";
  task->ShellText = "echo a=b\r\n; rm -rf x";
  ASSERT_TRUE(Module1::SaveTasks());
  ASSERT_EQ(filesInTasks(), QStringList{"001 - News:Weather"});
  const QByteArray text = readFile(taskFile("001 - News:Weather"));
  const QStringList written = lines(text);
  EXPECT_EQ(written.size(), 15);
  EXPECT_TRUE(written.contains("StartDate=2026-03-09"));
  EXPECT_TRUE(written.contains("Minute=15"));
  EXPECT_TRUE(written.contains("Minutes=16,31"));
  EXPECT_TRUE(written.contains("ShellText=echo a=b; rm -rf x"));
  EXPECT_FALSE(written.contains("Username=news") || text.contains("p=ss")) << text.constData();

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
  for (const auto& c : cases) writeTask(c.file, c.text);
  ASSERT_TRUE(Module1::ReadTasks());
  ASSERT_EQ(TasksModule::Tasks.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TaskClass& task = *TasksModule::Tasks[i];
    SCOPED_TRACE(cases[i].file);
    EXPECT_EQ(task.Name, QString(cases[i].file).mid(6));
    EXPECT_EQ(task.Enabled, cases[i].enabled);
    EXPECT_EQ(task.Upload, cases[i].upload);
    EXPECT_EQ(task.Minute, cases[i].minute);
    EXPECT_EQ(task.ShellText, cases[i].shell);
  }
}

TEST_F(TaskFiles, filesAreOrderedByNumberThenName) {
  for (const char* name : {"002 - B", "001 - A", "1000 - Big", "010 - Backup", "002 - A2",
                           "999 - Last of three", "Notes.txt", ".hidden"})
    writeTask(name, "Enabled=True\n");
  ASSERT_TRUE(QDir().mkpath(tasks() + "/Sub folder"));
  ASSERT_TRUE(Module1::ReadTasks());
  // A name without a number loses its first six characters, as the numbered ones do.
  EXPECT_EQ(taskNames(), QStringList({"A", "A2", "B", "Backup", "Last of three", "Big", "txt"}));
}

TEST_F(TaskFiles, aSaveRenumbersRemovesStaleFilesAndLeavesFolders) {
  writeTask("001 - Old", "Enabled=True\n");
  writeTask("002 - Gone", "Enabled=True\n");
  writeTask("003 - Task Name", "Enabled=True\n");
  ASSERT_TRUE(writeFile(tasks() + "/Sub folder/keep me", "x"));
  ASSERT_EQ(::chmod(QFile::encodeName(taskFile("003 - Task Name")).constData(), 0644), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(tasks()).constData(), 0755), 0);
  ASSERT_TRUE(Module1::ReadTasks());
  ASSERT_EQ(TasksModule::Tasks.size(), 3u);
  // Delete the middle one and move the last to the front.
  TasksModule::Tasks.erase(TasksModule::Tasks.begin() + 1);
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
  writeTask("002 - Bad date", "StartDate=2026-13-01\n");
  writeTask("003 - Later date", "StopDate=next week\n");
  writeTask("004 - Huge", "Enabled=True\n" + QByteArray(1024 * 1024, 'x'));
  ASSERT_TRUE(Module1::ReadTasks());
  EXPECT_EQ(taskNames(), QStringList{"Good"});
  const QString log = errorLog();
  for (const char* name : {"002 - Bad date", "003 - Later date", "004 - Huge"})
    EXPECT_TRUE(log.contains(name)) << name << "\n" << log.toStdString();

  ASSERT_TRUE(Module1::SaveTasks());
  EXPECT_EQ(filesInTasks(), QStringList{"001 - Good"});
  EXPECT_EQ(readFile(tasks() + "/Unread/002 - Bad date"), "StartDate=2026-13-01\n");
  EXPECT_EQ(QFileInfo(tasks() + "/Unread/004 - Huge").size(), 13 + 1024 * 1024);
  EXPECT_TRUE(QFileInfo::exists(tasks() + "/Unread/003 - Later date"));
}

TEST_F(TaskFiles, aLoginThatDoesNotOpenIsKeptAsStoredUntilANewOneIsTyped) {
  auto task = addTask("Upload");
  task->Username = "news";
  task->Password = "secret";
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
  EXPECT_FALSE(log.contains("news") || log.contains("secret"));

  ASSERT_TRUE(Module1::SaveTasks());
  const QStringList second = lines(readFile(taskFile("001 - Upload")));
  const auto field = [](const QStringList& l, const char* key) {
    for (const QString& line : l)
      if (line.startsWith(key)) return line;
    return QString();
  };
  EXPECT_EQ(field(second, "Username="), field(first, "Username="));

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
  Module1::TaskPasswordKey = "another key";
  ASSERT_TRUE(Module1::SaveTasks());
  EXPECT_NE(readFile(taskFile("002 - Shell")), shellText);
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
  EXPECT_FALSE(Module1::ReadTasks());
  EXPECT_FALSE(Module1::SaveTasks());
  EXPECT_EQ(readFile(tasks()), "not a folder");
}

}  // namespace
