#include "store/SystemServices.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "platform/Calendar.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "platform/ScriptRunner.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/PathComponent.h"

namespace Module1 {

namespace {

// Seconds a script started without waiting may run before it is stopped.
constexpr int kUnwaitedScriptTimeoutSecs = 300;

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

void DoNamedAppleScript(const QString& name, int mode, const QString& label) {
  if (name.isEmpty()) return;
  const QString folder = ScriptsFolder();
  platform::Folders::ensure(folder);
  // The name becomes one component of the Scripts folder, so no file outside it runs.
  const QString cleanName = PathComponent(name);
  if (cleanName.isEmpty()) {
    LogHook::LogError(QStringLiteral("Applescript name refused: ") + name);
    return;
  }
  const QString path = platform::ScriptRunner::find(folder, cleanName);
  if (path.isEmpty()) return;

  LogHook::LogIt(platform::sqlDateTimeText(QDateTime::currentDateTime()) +
                 QStringLiteral(" Running ") + label + QStringLiteral(" Applescript: ") + name);

  if (mode != 0) {
    const platform::ScriptResult started =
        platform::ScriptRunner::start(path, {}, kUnwaitedScriptTimeoutSecs);
    if (!started.started)
      LogHook::LogError(label + QStringLiteral(" Applescript: ") + started.error);
    return;
  }
  const platform::ScriptResult result = platform::ScriptRunner::run(path, {}, ScriptTimeoutSecs);
  if (result.timedOut) {
    const QString text =
        label + QStringLiteral(" Applescript stopped after %1 seconds: ").arg(ScriptTimeoutSecs) +
        name;
    LogHook::LogIt(QStringLiteral("<time> ") + text);
    LogHook::LogError(text);
  } else if (!result.started) {
    LogHook::LogError(label + QStringLiteral(" Applescript: ") + result.error);
  }
}

void FullyDeleteFile(const QString& path) {
  QFile file(path);
  if (file.remove() || !file.exists()) return;
  // A write-protected file: make it writable and try once more.
  file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
  if (file.remove() || !file.exists()) return;
  LogHook::LogError(QStringLiteral("Could not delete ") + path + QStringLiteral(": ") +
                    file.errorString());
}

}  // namespace Module1
