// Building the selected program now, or into a program file or bundle.
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <memory>

#include "clock/BuildStarter.h"
#include "engine/builder/Builder.h"
#include "log/Logging.h"
#include "platform/Folders.h"
#include "store/FileTypes.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/TextValues.h"
#include "ui/menu/Menu.h"
#include "ui/programs/ProgramsPage.h"

namespace {

// A build runs, or one is queued and about to begin: the cancel button shows.
bool buildUnderWay() { return Module1::CancelButtonVisible(); }

void logNotBuilt(const QString& command, const QString& name, const QString& reason) {
  Logging::LogIt(command + QStringLiteral(" of \"") + name + QStringLiteral("\" not started: ") +
                 reason);
}

const QString kManualBuild = QStringLiteral("Manually Build");
const QString kBuildToFile = QStringLiteral("Build to Program File");

// The save dialog of a program copy. A bundle is a folder on disk, but here it is the
// item to write: an existing one is accepted as a file (with the replace question)
// instead of being entered as a folder.
class ProgramCopyDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  QString chosen() const { return chosen_.isEmpty() ? selectedFiles().value(0) : chosen_; }

  void accept() override {
    const QString path = selectedFiles().value(0);
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isDir() &&
        path.endsWith(QLatin1String(".kvppb"), Qt::CaseInsensitive)) {
      const auto answer = QMessageBox::warning(
          this, windowTitle(),
          tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
          QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
      if (answer != QMessageBox::Yes) return;
      chosen_ = info.absoluteFilePath();
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }

 private:
  QString chosen_;
};

}  // namespace

void ProgramsPage::connectBuildHandlers() {
  connect(ScheduleButton, &QAbstractButton::clicked, this, [this] { ScheduleButton_Action(); });
  // The window's File menu reaches the page's commands through the window.
  QObject* owner = page_->window();
  Menu::registerHandler(owner, QStringLiteral("FileBuildNow"), [this] { FileBuildNow(); });
  Menu::registerHandler(owner, QStringLiteral("FileScheduletoFile"),
                        [this] { FileScheduletoFile(); });
  connectFileHandlers();
  connectRotatedHandlers();
}

int ProgramsPage::StartSlotOfRow(const FormatSegment& program, int row) {
  if (row < 0) return 0;
  return store::leadingInteger(program.starttime.section(u'/', row, row));
}

void ProgramsPage::StartManualBuild(int index, int slot, const QString& outputFile) {
  FormatSegment& program = *Module1::FormatSet[std::size_t(index)];
  // Written only now, as the build starts: nothing reads them before.
  Module1::programnumber = index;
  program.currentStarttime = slot;
  program.ManualBuild = true;
  // A refusal (a build of another process, a slot outside the day) is logged there.
  Module1::BeginScheduling(outputFile);
}

void ProgramsPage::FileBuildNow() {
  const FormatSegment* program = selectedProgram();
  if (buildUnderWay()) {
    if (program) logNotBuilt(kManualBuild, program->name, QStringLiteral("a build is running"));
    return;
  }
  if (!program || ProgramListBox->selectedCount() != 1 || TimeListbox->listIndex() < 0) return;
  StartManualBuild(selectedIndex(), StartSlotOfRow(*program, TimeListbox->listIndex()), {});
}

void ProgramsPage::ScheduleButton_Action() {
  const FormatSegment* program = selectedProgram();
  if (!program || ProgramListBox->selectedCount() != 1) return;
  if (buildUnderWay()) {
    logNotBuilt(kManualBuild, program->name, QStringLiteral("a build is running"));
    return;
  }
  // No start-time row reads as the empty field: slot 0.
  StartManualBuild(selectedIndex(), StartSlotOfRow(*program, TimeListbox->listIndex()), {});
}

void ProgramsPage::FileScheduletoFile() {
  const int index = selectedIndex();
  if (index < 0 || index >= int(Module1::FormatSet.size())) return;
  // The program, its place and its slot are taken before the dialog: its event loop may
  // run the clock, an event or the list's handlers.
  const std::shared_ptr<FormatSegment> program = Module1::FormatSet[std::size_t(index)];
  if (!program) return;
  if (buildUnderWay()) {
    logNotBuilt(kBuildToFile, program->name, QStringLiteral("a build is running"));
    return;
  }
  const int row = TimeListbox->listIndex();
  if (row < 0 || ProgramListBox->selectedCount() != 1) return;
  const int slot = StartSlotOfRow(*program, row);

  const QString path =
      ProgramCopyLocation(PathComponent(program->name, u':') + QStringLiteral(".kvprg"), true);
  if (path.isEmpty()) return;
  if (buildUnderWay()) {
    logNotBuilt(kBuildToFile, program->name,
                QStringLiteral("a build started while the file dialog was open"));
    return;
  }
  if (index >= int(Module1::FormatSet.size()) ||
      Module1::FormatSet[std::size_t(index)] != program) {
    logNotBuilt(kBuildToFile, program->name,
                QStringLiteral("the program moved or was removed while the file dialog was open"));
    return;
  }
  StartManualBuild(index, slot, path);
}

QString ProgramsPage::ProgramCopyLocation(const QString& suggestedName, bool bundles) {
  const QString dataFolder =
      platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder);
  const QString programs = dataFolder + QStringLiteral("/Programs");
  if (!platform::Folders::ensure(programs))
    Logging::LogIt(QStringLiteral("Unable to create the folder ") + programs);

  ProgramCopyDialog dialog(host().hostWindow(), QStringLiteral("Program Copy Location"));
  dialog.setObjectName(QStringLiteral("ProgramCopyLocation"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setWindowModality(Qt::ApplicationModal);
  const QString filter =
      bundles ? FileTypes::FilterText({&FileTypes::ProgramFiles(), &FileTypes::PortableProgram()})
              : FileTypes::FilterText({&FileTypes::ProgramFiles()});
  dialog.setNameFilter(FileTypes::DialogFilter(filter));
  dialog.setDirectory(programs);
  dialog.selectFile(suggestedName);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    auto* prompt =
        new QLabel(QStringLiteral("Choose the location and name for the Program"), &dialog);
    prompt->setObjectName(QStringLiteral("PromptLabel"));
    grid->addWidget(prompt, grid->rowCount(), 0, 1, grid->columnCount());
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.chosen();
}

void ProgramsPage::ShowScheduleButtonBuilding() {
  ScheduleButton->setEnabled(false);
  ScheduleButton->setText(QStringLiteral("Building..."));
}

void ProgramsPage::ShowScheduleButtonIdle() {
  ScheduleButton->setText(QStringLiteral("Manually Build"));
}

void ProgramsPage::EnableScheduleButton() {
  if (TimeListbox->selectedCount() == 1) ScheduleButton->setEnabled(true);
}

void ProgramsPage::ShowNotification(const QString& message) { NotfiyLabel->setText(message); }

void ProgramsPage::SetShowLogWhenBuilding(bool show) { ShowLogBuildingButton->setChecked(show); }

bool ProgramsPage::ShowLogWhenBuilding() const { return ShowLogBuildingButton->isChecked(); }

void ProgramsPage::SetProgramColumnWidths(const QString& widths) {
  ProgramListBox->setColumnWidths(widths);
}

void ProgramsPage::SetBuildNote(const QString& text) { SchBLabel->setText(text); }
