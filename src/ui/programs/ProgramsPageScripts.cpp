// The scripts run before and after a build.
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QUrl>

#include "library/MenuLists.h"
#include "library/PlaylistList.h"
#include "log/Logging.h"
#include "platform/Desktop.h"
#include "platform/Folders.h"
#include "platform/ScriptRunner.h"
#include "settings/PreferenceValues.h"
#include "store/FileTypes.h"
#include "store/FormatSegment.h"
#include "store/MenuRows.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/SystemServices.h"
#include "ui/controls/MenuFill.h"
#include "ui/programs/EditorFlags.h"
#include "ui/programs/ProgramsPage.h"

namespace {

const char* const kTemplateName = "NewScript.sh";

// One of the two twin lines: its menu, its Edit button and the program's name it sets.
struct ScriptLine {
  ui::PopupMenu* menu;
  ui::BevelButton* edit;
  QString FormatSegment::*name;
};

ScriptLine preLine(const ProgramsPage& page) {
  return {page.PreAppleScriptMenu, page.PreAppleScriptEdit, &FormatSegment::PreScheduleScriptName};
}

ScriptLine postLine(const ProgramsPage& page) {
  return {page.PostAppleScriptMenu, page.PostAppleScriptEdit,
          &FormatSegment::PostScheduleScriptName};
}

// Edit opens a script: a row from 1 on.
void editFollowsMenu(const ScriptLine& line) { line.edit->setEnabled(line.menu->listIndex() >= 1); }

void menuChange(const ProgramsPage& page, const ScriptLine& line) {
  if (!Module1::SettingUpProgramSegmentInterface) {
    if (FormatSegment* program = page.selectedProgram())
      program->*line.name = line.menu->listIndex() >= 0 ? line.menu->currentText() : QString();
  }
  editFollowsMenu(line);
}

// Opens the script with the ScriptEditorCommand setting (a program and its arguments, the
// path added as one more argument, no shell), or without one in the desktop's application
// for the file. Nothing waits for it.
void openInScriptEditor(const QString& path) {
  const QString command = Module1::ScriptEditorCommand.trimmed();
  if (command.isEmpty()) {
    if (!platform::Desktop::openUrl(QUrl::fromLocalFile(path).toString()))
      Logging::LogError(QStringLiteral("The script could not be handed to the desktop: ") + path);
    return;
  }
  QStringList arguments = QProcess::splitCommand(command);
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

void editScript(const ScriptLine& line) {
  const QString name = line.menu->currentText();
  const QString folder = Module1::ScriptsFolder();
  if (!platform::Folders::ensure(folder)) {
    Logging::LogError(QStringLiteral("The Scripts folder could not be made: ") + folder);
    return;
  }
  // The name stays one component of the Scripts folder.
  const QString path = platform::ScriptRunner::find(folder, PathComponent(name));
  if (path.isEmpty()) {
    Logging::LogIt(QStringLiteral("The script \"") + name +
                   QStringLiteral("\" was not found in the Scripts folder"));
    return;
  }
  openInScriptEditor(path);
}

// The save dialog of New…; the chosen path, or empty after Cancel.
QString chooseNewScript(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, QStringLiteral("Create new AppleScript file"), folder);
  dialog.setObjectName(QStringLiteral("NewScriptDialog"));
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
    grid->addWidget(prompt, grid->rowCount(), 0, 1, grid->columnCount());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// Copies the template into the chosen file and opens it. False when the action ends here
// (no template, a failed write); a file that cannot be opened for writing is passed over.
bool writeFromTemplate(const QString& chosen) {
  QFile source(platform::Folders::resource(QLatin1String(kTemplateName)));
  if (!source.open(QIODevice::ReadOnly)) {
    Logging::LogError(QStringLiteral("The new-script template could not be read: ") +
                      source.fileName() + QStringLiteral(" (") + source.errorString() + u')');
    return false;
  }
  const QByteArray bytes = source.readAll();
  if (source.error() != QFileDevice::NoError) {
    Logging::LogError(QStringLiteral("The new-script template could not be read: ") +
                      source.errorString());
    return false;
  }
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

void newScript(ProgramsPage& page, const ScriptLine& line) {
  const QString folder = Module1::ScriptsFolder();
  if (!platform::Folders::ensure(folder)) {
    Logging::LogError(QStringLiteral("The Scripts folder could not be made: ") + folder);
    return;
  }
  QWidget* window = page.host().hostWindow();
  const QString chosen = chooseNewScript(window ? window : page.page()->window(), folder);
  if (chosen.isEmpty()) return;
  if (!writeFromTemplate(chosen)) return;

  // The lists now, and once more from the housekeeping tick.
  Module1::GetPlayLists(true);
  Module1::RescanScripts();
  Module1::PopulateMenusNow = false;
  page.host().PopulateMenus();

  // The new script's row, chosen as the user's choice: the program takes its name.
  const int row = Module1::ScriptMenuRow(ui::menuTexts(line.menu), QFileInfo(chosen).fileName());
  {
    const QSignalBlocker blocker(line.menu);
    line.menu->setListIndex(row);
  }
  menuChange(page, line);
}

}  // namespace

void ProgramsPage::connectScriptHandlers() {
  for (const ScriptLine& line : {preLine(*this), postLine(*this)}) {
    // Edit follows every change of the row; only a choice of the user stores a name.
    connect(line.menu, &QComboBox::currentIndexChanged, this, [line] { editFollowsMenu(line); });
  }
  connect(PreAppleScriptMenu, &QComboBox::activated, this,
          &ProgramsPage::PreAppleScriptMenu_Change);
  connect(PostAppleScriptMenu, &QComboBox::activated, this,
          &ProgramsPage::PostAppleScriptMenu_Change);
  connect(PreAppleScriptEdit, &QAbstractButton::clicked, this,
          &ProgramsPage::PreAppleScriptEdit_Action);
  connect(PostAppleScriptEdit, &QAbstractButton::clicked, this,
          &ProgramsPage::PostAppleScriptEdit_Action);
  connect(PreAppleScriptNew, &QAbstractButton::clicked, this,
          &ProgramsPage::PreAppleScriptNew_Action);
  connect(PostAppleScriptNew, &QAbstractButton::clicked, this,
          &ProgramsPage::PostAppleScriptNew_Action);
}

void ProgramsPage::FillScriptMenus(const MenuFill& fill) {
  // The program keeps its names: the rows change under a blocker and only Edit follows.
  for (const ScriptLine& line : {preLine(*this), postLine(*this)}) {
    ui::fillMenu(line.menu, fill);
    editFollowsMenu(line);
  }
}

void ProgramsPage::PreAppleScriptMenu_Change() { menuChange(*this, preLine(*this)); }

void ProgramsPage::PostAppleScriptMenu_Change() { menuChange(*this, postLine(*this)); }

void ProgramsPage::PreAppleScriptEdit_Action() { editScript(preLine(*this)); }

void ProgramsPage::PostAppleScriptEdit_Action() { editScript(postLine(*this)); }

void ProgramsPage::PreAppleScriptNew_Action() { newScript(*this, preLine(*this)); }

void ProgramsPage::PostAppleScriptNew_Action() { newScript(*this, postLine(*this)); }
