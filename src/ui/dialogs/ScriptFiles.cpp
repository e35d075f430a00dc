/*
 * Finds, creates and opens script files, handing them to an editor process or to the desktop
 * without waiting for it. Creating runs in a fixed order: folder, dialog, copy, open, rescan; an
 * empty path or a false result ends it at that step. Editing takes the shorter road from a name to
 * a path to the editor. Failures are logged where they occur, so callers get no reason back.
 */
#include "ui/dialogs/ScriptFiles.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

#include "library/PlaylistList.h"
#include "log/Logging.h"
#include "platform/Desktop.h"
#include "platform/Folders.h"
#include "platform/ScriptRunner.h"
#include "settings/PreferenceValues.h"
#include "store/FileTypes.h"
#include "store/PathComponent.h"
#include "store/SystemServices.h"

namespace ui {

namespace {

// Names both the resource that is copied and the file name the dialog proposes, so a change here
// needs a resource of the same name.
const char* const kTemplateName = "NewScript.sh";

bool ensureScriptsFolder(const QString& folder) {
  if (platform::Folders::ensure(folder)) return true;
  Logging::LogError(QStringLiteral("The Scripts folder could not be made: ") + folder);
  return false;
}

}  // namespace

void openInScriptEditor(const QString& path) {
  const QString command = Module1::ScriptEditorCommand.trimmed();
  if (command.isEmpty()) {
    if (!platform::Desktop::openUrl(QUrl::fromLocalFile(path).toString()))
      Logging::LogError(QStringLiteral("The script could not be handed to the desktop: ") + path);
    return;
  }
  // Quotes group words: open -a "My Editor" becomes open, -a and My Editor. The path is appended
  // after the split, so blanks in it cannot break it into several arguments.
  QStringList arguments = QProcess::splitCommand(command);
  // takeFirst below needs a list that is not empty.
  if (arguments.isEmpty()) {
    Logging::LogError(QStringLiteral("The ScriptEditorCommand setting names no program: ") +
                      command);
    return;
  }
  const QString program = arguments.takeFirst();
  arguments.append(path);
  if (!QProcess::startDetached(program, arguments))
    Logging::LogError(QStringLiteral("The script editor \"") + program +
                      QStringLiteral("\" could not be started for ") + path);
}

void editNamedScript(const QString& name) {
  const QString folder = Module1::ScriptsFolder();
  if (!ensureScriptsFolder(folder)) return;
  // The name stays one component of the Scripts folder.
  const QString path = platform::ScriptRunner::find(folder, PathComponent(name));
  if (path.isEmpty()) {
    Logging::LogIt(QStringLiteral("The script \"") + name +
                   QStringLiteral("\" was not found in the Scripts folder"));
    return;
  }
  openInScriptEditor(path);
}

QString chooseNewScript(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, QStringLiteral("Create new AppleScript file"), folder);
  dialog.setObjectName(QStringLiteral("NewScriptDialog"));
  // The prompt further down needs Qt's own dialog, whose layout is a grid; a native dialog would
  // not show a widget added to it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Create"));
  dialog.setNameFilters(
      {QStringLiteral("Shell Script (*.sh)"),
       FileTypes::DialogFilter(FileTypes::FilterText({&FileTypes::AppleScriptFile()}))});
  dialog.selectFile(QLatin1String(kTemplateName));
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    auto* prompt = new QLabel(QStringLiteral("Choose a name for your AppleScript"), &dialog);
    prompt->setObjectName(QStringLiteral("NewScriptPrompt"));
    // rowCount is the first row past the existing ones, so the prompt goes below them, across the
    // full width.
    grid->addWidget(prompt, grid->rowCount(), 0, 1, grid->columnCount());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

bool writeFromTemplate(const QString& chosen) {
  QFile source(platform::Folders::resource(QLatin1String(kTemplateName)));
  if (!source.open(QIODevice::ReadOnly)) {
    Logging::LogError(QStringLiteral("The new-script template could not be read: ") +
                      source.fileName() + QStringLiteral(" (") + source.errorString() + u')');
    return false;
  }
  const QByteArray bytes = source.readAll();
  // readAll returns what it got even when reading breaks off, so only the error state tells a
  // short template from a complete one.
  if (source.error() != QFileDevice::NoError) {
    Logging::LogError(QStringLiteral("The new-script template could not be read: ") +
                      source.errorString());
    return false;
  }
  // The bytes go to a temporary file that replaces the chosen one at commit. When write comes up
  // short, commit is skipped and a file already there keeps its content.
  QSaveFile target(chosen);
  if (!target.open(QIODevice::WriteOnly)) {
    Logging::LogError(QStringLiteral("The new script could not be created: ") + chosen +
                      QStringLiteral(" (") + target.errorString() + u')');
    return true;
  }
  if (target.write(bytes) != bytes.size() || !target.commit()) {
    Logging::LogError(QStringLiteral("The new script could not be written: ") + chosen +
                      QStringLiteral(" (") + target.errorString() + u')');
    return false;
  }
  if (QFileInfo::exists(chosen)) openInScriptEditor(chosen);
  return true;
}

QString newScriptFromTemplate(QWidget* parent) {
  const QString folder = Module1::ScriptsFolder();
  if (!ensureScriptsFolder(folder)) return {};
  const QString chosen = chooseNewScript(parent, folder);
  if (chosen.isEmpty() || !writeFromTemplate(chosen)) return {};
  // The lists now, and once more from the housekeeping tick.
  Module1::GetPlayLists(true);
  Module1::RescanScripts();
  return chosen;
}

}  // namespace ui
