#include <sys/stat.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <climits>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "platform/Secrets.h"
#include "settings/PreferenceValues.h"
#include "store/FileSet.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "store/SafeFile.h"
#include "store/StateReset.h"
#include "store/TextValues.h"
#include "tasks/TaskClass.h"
#include "tasks/TaskSaves.h"
#include "tasks/TasksView.h"

namespace {

std::atomic<int> nextTaskId{1};

// A task file is a handful of short lines; anything larger is not one.
constexpr qint64 kMaxTaskFileBytes = 1024 * 1024;
constexpr mode_t kTaskFileMode = 0600;
constexpr QFile::Permissions kTaskFolderPermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Files of the Tasks folder that could not be read this run; moved aside at the next save.
QStringList& unreadFiles() {
  static QStringList names;
  return names;
}

// The files of the Tasks folder that were read as tasks or written by the last save: the
// only ones a save may remove.
QSet<QString>& ownedFiles() {
  static QSet<QString> names;
  return names;
}
// The save worker reads and sets them too.
QMutex& ownedFilesMutex() {
  static QMutex mutex;
  return mutex;
}

// Values are stored unescaped, one line each.
QString oneLine(QString value) {
  value.remove(u'\r');
  value.remove(u'\n');
  return value;
}

QString keyFile() { return platform::Secrets::keyFile(Module1::KVFolder); }

void logKeyNote(const platform::Secrets::KeyNote& note) {
  if (note.tightened)
    Logging::LogError(QStringLiteral("The credentials key file was readable by others; it is now "
                                     "readable by its owner only: ") +
                      keyFile());
}

// The sealed text of one login field; none when the install key cannot be had.
std::optional<QString> sealedField(const QString& plain, const QString& kept,
                                   TaskClass::SealedLogin& last, const QString& fieldKey,
                                   const QString& taskName) {
  if (plain.isEmpty() && !kept.isEmpty()) return kept;
  platform::Secrets::KeyNote note;
  // Sealing takes a fresh nonce each time: an unchanged login keeps its stored text, as
  // long as it still opens to it (the keys may have changed since). With no key to check
  // it against, the stored text is still what the file holds, and stays.
  if (!last.sealed.isEmpty() && last.plain == plain) {
    const auto opened = platform::Secrets::open(keyFile(), fieldKey, last.sealed, &note);
    logKeyNote(note);
    if ((opened && *opened == plain) || !note.error.isEmpty()) return last.sealed;
    note = {};
  }
  // An empty login is written empty: a task without one needs no key.
  if (plain.isEmpty()) {
    last = {};
    return QString();
  }
  auto sealed = platform::Secrets::seal(keyFile(), fieldKey, plain, &note);
  logKeyNote(note);
  if (!sealed)
    Logging::LogError(QStringLiteral("Task \"%1\" not saved: the credentials key is not "
                                     "available: %2")
                          .arg(taskName, note.error));
  else
    last = {plain, *sealed};
  return sealed;
}

QString dayText(double seconds) {
  return platform::sqlDateText(platform::LocalSeconds::date(seconds));
}

bool ensureTasksFolder(const QString& folder) {
  if (!platform::Folders::ensure(folder)) return false;
  QFile::setPermissions(folder, kTaskFolderPermissions);
  return QFileInfo(folder).isDir();
}

void moveUnreadAside(const QString& folder) {
  QStringList& unread = unreadFiles();
  if (unread.isEmpty()) return;
  // Owner-only, as the Tasks folder: the files may hold logins.
  const QString aside = folder + QStringLiteral("/Unread");
  if (!ensureTasksFolder(aside)) {
    Logging::LogError(QStringLiteral("Task folder \"%1\" could not be made").arg(aside));
    return;
  }
  store::MoveRefusedAside(folder, unread, QStringLiteral("Unread"), QStringLiteral("Task file"));
  unread.clear();
}

struct TaskFileEntry {
  QString fileName;
  std::optional<Module1::ProgramFileTitle> title;
};

std::optional<QDate> storedDay(const QString& value) {
  const QDate day = QDate::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd"));
  if (!day.isValid()) return std::nullopt;
  return day;
}

// Opens a sealed login field; one that does not open is kept for writing back.
void openField(const QString& value, const QString& fieldKey, const QString& taskName,
               const char* fieldName, QString& plain, QString& kept, TaskClass::SealedLogin& last) {
  plain.clear();
  kept.clear();
  last = {};
  if (value.trimmed().isEmpty()) return;
  platform::Secrets::KeyNote note;
  const auto opened = platform::Secrets::open(keyFile(), fieldKey, value, &note);
  logKeyNote(note);
  if (opened) {
    plain = *opened;
    last = {plain, value};
    return;
  }
  kept = value;
  const QString why = note.error.isEmpty() ? QString() : QStringLiteral(" (") + note.error + u')';
  Logging::LogError(QStringLiteral("Task \"%1\": the %2 could not be decrypted%3; it is kept as "
                                   "stored until a new one is entered")
                        .arg(taskName, QLatin1String(fieldName), why));
}

// The number of the first line of `bytes` that is not UTF-8 text; none when all are.
std::optional<int> firstLineNotUtf8(QByteArrayView bytes) {
  int number = 1;
  for (qsizetype start = 0; start <= bytes.size(); ++number) {
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) end = bytes.size();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes.sliced(start, end - start));
    if (decoder.hasError()) return number;
    start = end + 1;
  }
  return std::nullopt;
}

// The local side of a transfer as a LocalFile line gives it: a file URL or an absolute
// path. Anything else is kept as stored (written back while no file is chosen) and logged.
void readLocalFile(const QString& value, const QString& fileName, TaskClass& task) {
  task.LocalFile.clear();
  task.keptLocalFile.clear();
  const QString path =
      value.startsWith(u"file:", Qt::CaseInsensitive) ? QUrl(value).toLocalFile() : value;
  if (QDir::isAbsolutePath(path)) {
    task.LocalFile = path;
    return;
  }
  if (value.isEmpty()) return;
  task.keptLocalFile = value;
  Logging::LogError(QStringLiteral("Task file \"%1\": its local file \"%2\" is not an absolute "
                                   "path; the task transfers nothing until a file is chosen, "
                                   "and the line is kept as stored")
                        .arg(fileName, value));
}

// Reads one task file; none, with `why`, when it cannot be read or holds a bad date.
std::shared_ptr<TaskClass> readTaskFile(const QString& path, const TaskFileEntry& entry,
                                        QString& why) {
  store::RegularFileBytes file;
  if (!file.load(path, &why)) return nullptr;
  if (file.bytes().size() > kMaxTaskFileBytes) {
    why = QStringLiteral("it is larger than 1 MB");
    return nullptr;
  }
  // Text that is not UTF-8 would be rewritten with replacement characters, and a command
  // or path changed: such a file is no task of this run and stays as it is.
  if (const std::optional<int> line = firstLineNotUtf8(file.bytes())) {
    why = QStringLiteral("line %1 is not UTF-8 text").arg(*line);
    return nullptr;
  }
  auto task = std::make_shared<TaskClass>();
  task->Name = entry.title ? entry.title->name : entry.fileName.mid(6);
  QString username, password, localFile;
  bool hasUsername = false, hasPassword = false, hasLocalFile = false;
  const QStringList lines = QString::fromUtf8(file.bytes()).split(u'\n');
  for (QString line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
    const qsizetype equals = line.indexOf(u'=');
    const QString key = (equals < 0 ? line : line.left(equals)).toLower();
    const QString value = equals < 0 ? QString() : line.mid(equals + 1);
    if (key == u"enabled") {
      task->Enabled = value.compare(u"true", Qt::CaseInsensitive) == 0;
    } else if (key == u"startdate" || key == u"stopdate") {
      const auto day = storedDay(value);
      if (!day) {
        why = QStringLiteral("its %1 \"%2\" is not a date").arg(line.left(equals), value);
        return nullptr;
      }
      // A start counts from the day's first second, a stop through its last.
      if (key == u"startdate")
        task->StartDate = platform::LocalSeconds::from(*day);
      else
        task->StopDate = platform::LocalSeconds::from(*day, QTime(23, 59, 59));
    } else if (key == u"hour") {
      task->Hour = value;
    } else if (key == u"minute") {
      task->Minute = QString::number(store::leadingInteger(value) + 1);
    } else if (key == u"minutes") {
      task->Minute = value;
    } else if (key == u"dotw") {
      task->DOTW = value;
    } else if (key == u"asname") {
      task->ASName = value;
    } else if (key == u"asname1") {
      task->ASName1 = value;
    } else if (key == u"upload") {
      if (value.compare(u"true", Qt::CaseInsensitive) == 0) task->Upload = true;
    } else if (key == u"urlpath") {
      task->URLPath = value;
    } else if (key == u"username") {
      username = value;
      hasUsername = true;
    } else if (key == u"password") {
      password = value;
      hasPassword = true;
    } else if (key == u"localfile") {
      localFile = value;
      hasLocalFile = true;
    } else if (key == u"shelltext") {
      task->ShellText = value;
    }
  }
  // The logins and the local file are taken once, after the later line of each has won.
  if (hasLocalFile) readLocalFile(localFile, entry.fileName, *task);
  if (hasUsername)
    openField(username, Module1::TaskUserNameKey, task->Name, "user name", task->Username,
              task->keptUsername, task->sealedUsername);
  if (hasPassword)
    openField(password, Module1::TaskPasswordKey, task->Name, "password", task->Password,
              task->keptPassword, task->sealedPassword);
  return task;
}

void ResetTasks() {
  TasksModule::WaitForTaskSaves();
  TasksModule::Tasks.clear();
  TasksModule::SelectedTask.reset();
  TasksModule::QueuedTasks.clear();
  unreadFiles().clear();
  const QMutexLocker lock(&ownedFilesMutex());
  ownedFiles().clear();
}

[[maybe_unused]] const bool kRegistered =
    store::RegisterReset(store::ResetRank::Records, "tasks", &ResetTasks);

}  // namespace

TaskClass::TaskClass() : id(nextTaskId.fetch_add(1)) {}

std::optional<store::FileSetWrite> TaskClass::SaveSettings(int index) const {
  const auto user =
      sealedField(Username, keptUsername, sealedUsername, Module1::TaskUserNameKey, Name);
  const auto pass =
      user ? sealedField(Password, keptPassword, sealedPassword, Module1::TaskPasswordKey, Name)
           : std::nullopt;
  if (!user || !pass) return std::nullopt;

  auto flag = [](bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); };
  QStringList lines;
  lines << QStringLiteral("Enabled=") + flag(Enabled);
  if (StartDate) lines << QStringLiteral("StartDate=") + dayText(*StartDate);
  if (StopDate) lines << QStringLiteral("StopDate=") + dayText(*StopDate);
  lines << QStringLiteral("Hour=") + oneLine(Hour)
        << QStringLiteral("Minute=") + QString::number(store::leadingInteger(Minute) - 1)
        << QStringLiteral("Minutes=") + oneLine(Minute) << QStringLiteral("DOTW=") + oneLine(DOTW)
        << QStringLiteral("ASName=") + oneLine(ASName)
        << QStringLiteral("ASName1=") + oneLine(ASName1) << QStringLiteral("Upload=") + flag(Upload)
        << QStringLiteral("URLPath=") + oneLine(URLPath)
        << QStringLiteral("Username=") + oneLine(*user)
        << QStringLiteral("Password=") + oneLine(*pass);
  if (!LocalFile.isEmpty())
    lines << QStringLiteral("LocalFile=") +
                 QString::fromUtf8(QUrl::fromLocalFile(oneLine(LocalFile)).toEncoded());
  else if (!keptLocalFile.isEmpty())
    lines << QStringLiteral("LocalFile=") + oneLine(keptLocalFile);
  lines << QStringLiteral("ShellText=") + oneLine(ShellText);
  return store::FileSetWrite{Module1::ProgramFileName(index, Name),
                             (lines.join(u'\n') + u'\n').toUtf8(), kTaskFileMode};
}

namespace TasksModule {

std::vector<std::shared_ptr<TaskClass>> Tasks;
std::shared_ptr<TaskClass> SelectedTask;
std::vector<std::shared_ptr<TaskClass>> QueuedTasks;

std::shared_ptr<TaskClass> TaskWithId(int id) {
  for (const auto& task : Tasks)
    if (task && task->id == id) return task;
  return nullptr;
}

}  // namespace TasksModule

namespace Module1 {

QString TasksFolder() {
  return platform::Folders::data(platform::SpecialFolder::Preferences, KVFolder) +
         QStringLiteral("/Tasks");
}

namespace {

// The task files of one save, made on the window's thread; nullopt (logged) when a task
// cannot be written, which stops the whole save.
std::optional<std::vector<store::FileSetWrite>> taskFileWrites() {
  std::vector<store::FileSetWrite> writes;
  for (size_t row = 0; row < TasksModule::Tasks.size(); ++row) {
    const auto& task = TasksModule::Tasks[row];
    if (!task) continue;
    std::optional<store::FileSetWrite> file = task->SaveSettings(int(row) + 1);
    if (!file) {
      Logging::LogError(QStringLiteral("Tasks not saved: task %1 \"%2\" could not be written; "
                                       "the task files are left as they were")
                            .arg(row + 1)
                            .arg(task->Name));
      return std::nullopt;
    }
    writes.push_back(std::move(*file));
  }
  return writes;
}

// On the save worker: the set written in one step. Only files read as tasks, or written
// as such, ever go.
store::FileSetResult writeTaskFiles(const QString& folder,
                                    const std::vector<store::FileSetWrite>& writes) {
  QSet<QString> written;
  for (const store::FileSetWrite& write : writes) written.insert(write.name);
  QStringList stale;
  {
    const QMutexLocker lock(&ownedFilesMutex());
    for (const QString& name : std::as_const(ownedFiles()))
      if (!written.contains(name)) stale << name;
  }
  const store::FileSetResult saved = store::SaveFileSet(folder, writes, stale);
  const QMutexLocker lock(&ownedFilesMutex());
  if (saved.ok)
    ownedFiles() = written;
  else
    ownedFiles().unite(written);
  return saved;
}

void logFailedSave(const QString& folder, const store::FileSetResult& saved) {
  if (saved.ok) return;
  Logging::LogError(QStringLiteral("Tasks not saved: the task file \"%1\" could not be written "
                                   "in %2: %3")
                        .arg(saved.failedName, folder, saved.error));
}

}  // namespace

bool StartTaskSave(const std::function<void(bool)>& done) {
  const QString folder = TasksFolder();
  if (!ensureTasksFolder(folder)) {
    Logging::LogError(QStringLiteral("Task folder \"%1\" could not be made").arg(folder));
    return false;
  }
  moveUnreadAside(folder);
  // The whole set or nothing: a task left out would keep its old file beside the new
  // files of the others, and so be listed twice after a renumbering.
  std::optional<std::vector<store::FileSetWrite>> writes = taskFileWrites();
  if (!writes) return false;
  TasksModule::QueueTaskSave(
      [folder, writes = std::move(*writes)] { return writeTaskFiles(folder, writes); },
      [folder, done](const store::FileSetResult& saved) {
        logFailedSave(folder, saved);
        if (done) done(saved.ok);
      });
  return true;
}

bool SaveTasks() {
  bool saved = false;
  if (!StartTaskSave([&saved](bool ok) { saved = ok; })) return false;
  TasksModule::WaitForTaskSaves();
  return saved;
}

bool ReadTasks() {
  ResetTasks();
  // The list shows what the read gave, on every way out.
  struct ShowWhenDone {
    ~ShowWhenDone() {
      if (TasksModule::TasksView* view = TasksModule::CurrentTasksView()) view->ShowTasks();
    }
  } show;
  const QString folder = TasksFolder();
  const QFileInfo info(folder);
  if (!platform::Folders::ensure(info.absolutePath())) {
    Logging::LogError(
        QStringLiteral("Task folder \"%1\" cannot be reached").arg(info.absolutePath()));
    return false;
  }
  if (!info.exists() && !info.isSymLink()) return true;
  if (!info.isDir()) {
    Logging::LogError(QStringLiteral("\"%1\" is not a folder; no tasks were read").arg(folder));
    return false;
  }
  const QDir dir(folder);
  if (!dir.isReadable()) {
    Logging::LogError(QStringLiteral("Task folder \"%1\" cannot be read").arg(folder));
    return false;
  }
  store::FinishInterruptedSave(folder, QStringLiteral("task files"));
  std::vector<TaskFileEntry> entries;
  const QStringList names =
      dir.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    if (name.startsWith(u'.') || store::IsSaveWorkFile(folder, name) ||
        QFileInfo(dir.filePath(name)).isDir())
      continue;
    entries.push_back({name, ParseProgramFileName(name)});
  }
  // By number, then name; names without a number come last, by name.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TaskFileEntry& a, const TaskFileEntry& b) {
                     const int na = a.title ? a.title->number : INT_MAX;
                     const int nb = b.title ? b.title->number : INT_MAX;
                     if (na != nb) return na < nb;
                     return a.fileName < b.fileName;
                   });
  for (const TaskFileEntry& entry : entries) {
    QString why;
    auto task = readTaskFile(dir.filePath(entry.fileName), entry, why);
    if (!task) {
      Logging::LogError(QStringLiteral("Task file \"%1\" not read: %2").arg(entry.fileName, why));
      unreadFiles().append(entry.fileName);
      continue;
    }
    {
      const QMutexLocker lock(&ownedFilesMutex());
      ownedFiles().insert(entry.fileName);
    }
    TasksModule::Tasks.push_back(std::move(task));
  }
  return true;
}

}  // namespace Module1
