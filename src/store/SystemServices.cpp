#include "store/SystemServices.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/Calendar.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "platform/ScriptRunner.h"
#include "store/DJFolderLists.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/TextValues.h"

namespace Module1 {

namespace {

// Seconds a script started without waiting may run before it is stopped.
constexpr int kUnwaitedScriptTimeoutSecs = 300;

// The file system's lock flags (what chattr +i and +a set), which block even root's
// delete; clearing them needs the right to set them. Failures leave the file as it was.
void clearLockFlags(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL))) {
    flags &= ~(FS_IMMUTABLE_FL | FS_APPEND_FL);
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  ::close(fd);
}

void logUnshownMessage(const QString& message, const QString& explanation) {
  LogHook::LogError(explanation.isEmpty() ? message : message + QLatin1Char(' ') + explanation);
}

}  // namespace

void Alert(const QString& message, const QString& explanation, int icon) {
  if (platform::Dialogs* dialogs = platform::registeredDialogs())
    dialogs->alert(message, explanation, icon);
  else
    logUnshownMessage(message, explanation);
}

void AutomationQuestion(const QString& message, const QString& explanation, int icon) {
  platform::Dialogs* dialogs = platform::registeredDialogs();
  if (!dialogs) {
    logUnshownMessage(message, explanation);
    return;
  }
  // Linux has no Automation privacy pane to open: the action button only closes the
  // dialog, as Cancel does.
  dialogs->automationQuestion(message, explanation, icon);
}

QByteArray GetCurrentProcess() { return platform::Processes::currentProcessSerial(); }

void SetAppToFrontmost() {
  const QByteArray serial = GetCurrentProcess();
  if (!serial.isEmpty()) platform::Processes::setFrontProcess(serial);
}

void RevealinFinder(const QString& path) { platform::Desktop::reveal(path); }

QString ScriptsFolder() {
  return platform::Folders::data(platform::SpecialFolder::Music, KVFolder) +
         QStringLiteral("/Scripts");
}

QString FindNamedAppleScript(const QString& name, const QString& label) {
  if (name.isEmpty()) return {};
  const QString folder = ScriptsFolder();
  platform::Folders::ensure(folder);
  // The name becomes one component of the Scripts folder, so no file outside it runs.
  const QString cleanName = PathComponent(name);
  if (cleanName.isEmpty()) {
    LogHook::LogError(QStringLiteral("Applescript name refused: ") + name);
    return {};
  }
  const QString path = platform::ScriptRunner::find(folder, cleanName);
  if (path.isEmpty()) return {};
  LogHook::LogIt(platform::sqlDateTimeText(LogHook::Now()) + QStringLiteral(" Running ") + label +
                 QStringLiteral(" Applescript: ") + name);
  return path;
}

void DoNamedAppleScript(const QString& name, int mode, const QString& label) {
  const QString path = FindNamedAppleScript(name, label);
  if (path.isEmpty()) return;

  if (mode != 0) {
    const platform::ScriptResult started =
        platform::ScriptRunner::start(path, {}, kUnwaitedScriptTimeoutSecs);
    if (!started.started)
      LogHook::LogError(label + QStringLiteral(" Applescript: ") + started.error);
    return;
  }
  LogScriptEnd(name, label, platform::ScriptRunner::run(path, {}, ScriptTimeoutSecs));
}

void LogScriptEnd(const QString& name, const QString& label, const platform::ScriptResult& result) {
  if (result.timedOut) {
    const QString text =
        label + QStringLiteral(" Applescript stopped after %1 seconds: ").arg(ScriptTimeoutSecs) +
        name;
    // The tag expands to the whole 12-character time column.
    LogHook::LogBoth(QStringLiteral("<time>") + text, text);
  } else if (!result.started) {
    LogHook::LogError(label + QStringLiteral(" Applescript: ") + result.error);
  }
}

void RescanScripts() {
  Scripts = QStringList(1, QString());
  const QString folder = ScriptsFolder();
  platform::Folders::ensure(folder);
  QDir dir(folder);
  const QFileInfo info(folder);
  if (!info.isDir() || !info.isReadable() || !info.isExecutable() || !dir.isReadable()) {
    LogHook::LogError(QStringLiteral("The Scripts folder cannot be read: ") + folder);
    return;
  }
  // The Finder's folder settings file is removed when it comes first in the listing.
  QFileInfoList entries = dir.entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  if (!entries.isEmpty() && entries.first().fileName() == QLatin1String(".DS_Store") &&
      QFile::remove(entries.first().absoluteFilePath()))
    entries.removeFirst();
  // The endings tried in this order; ".sh" for the shell scripts of this system.
  static const QStringList kSuffixes = {QStringLiteral(".scpt"), QStringLiteral(".scptd"),
                                        QStringLiteral(".txt"), QStringLiteral(".applescript"),
                                        QStringLiteral(".sh")};
  // Quillstone DJ's own event scripts begin with the Apple logo character.
  const QString djEvent = QStringLiteral("\uF8FF DJEvent");
  QFileInfoList accepted;
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    const bool script = std::any_of(kSuffixes.begin(), kSuffixes.end(), [&](const QString& s) {
      return name.endsWith(s, Qt::CaseInsensitive);
    });
    // A name with TAB, CR or LF cannot be stored in a program file, so no menu offers it.
    if (script && !name.startsWith(djEvent, Qt::CaseInsensitive) &&
        DJFolderLists::CanBeOffered(name))
      accepted.append(entry);
  }
  std::stable_sort(accepted.begin(), accepted.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return store::naturalNameLess(a.fileName(), b.fileName());
  });
  for (const QFileInfo& entry : accepted) Scripts.append(entry.absoluteFilePath());
}

int ScriptMenuRow(const QStringList& rows, const QString& stored) {
  if (stored.isEmpty()) return -1;
  // The exact name first: "a.sh" and "A.sh" can both be in the folder.
  for (int k = 1; k < rows.size(); ++k)
    if (rows[k] == stored) return k;
  for (int k = 1; k < rows.size(); ++k)
    if (rows[k].compare(stored, Qt::CaseInsensitive) == 0) return k;
  for (int k = 1; k < rows.size(); ++k) {
    const QString& text = rows[k];
    if (text.contains(u'.') &&
        QFileInfo(text).completeBaseName().compare(stored, Qt::CaseInsensitive) == 0)
      return k;
  }
  return -1;
}

void FullyDeleteFile(const QString& path) {
  QFile file(path);
  if (file.remove() || !file.exists()) return;
  // A locked file: clear its immutable and append-only flags and its write protection,
  // then try once more.
  clearLockFlags(path);
  file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
  if (file.remove() || !file.exists()) return;
  LogHook::LogError(QStringLiteral("Could not delete ") + path + QStringLiteral(": ") +
                    file.errorString());
}

}  // namespace Module1
