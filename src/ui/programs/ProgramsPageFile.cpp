// The program's own program file and its send-to target.
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

#include "library/PlaylistList.h"
#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/SystemServices.h"
#include "store/Utilities.h"
#include "ui/programs/ProgramsPage.h"

void ProgramsPage::connectFileHandlers() {
  for (int i = 0; i < int(SendtoButton.size()); ++i)
    connect(SendtoButton[std::size_t(i)], &QAbstractButton::clicked, this,
            [this, i] { SendtoButton_Action(i); });
  connect(ChooseProgramButton, &QAbstractButton::clicked, this,
          [this] { ChooseProgramButton_Action(); });
  connect(ShowProgramButton, &QAbstractButton::clicked, this,
          [this] { ShowProgramButton_Action(); });
  connect(RemoveProgramButton, &QAbstractButton::clicked, this,
          [this] { RemoveProgramButton_Action(); });
}

QString ProgramsPage::ProgramFileDisplayName(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("None");
  // A bundle is a folder, whose stored path may end in "/".
  const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
  // What a Mac shows with the extension hidden, as Create… leaves it.
  for (const QLatin1String ending : {QLatin1String(".kvprg"), QLatin1String(".kvppb")})
    if (name.endsWith(ending, Qt::CaseInsensitive) && name.size() > ending.size())
      return name.left(name.size() - ending.size());
  return name;
}

void ProgramsPage::SendtoButton_Action(int index) {
  FormatSegment* program = selectedProgram();
  ui::BevelButton* clicked = SendtoButton[std::size_t(index)];
  // The pressed button clicked again: none is pressed, the target stays.
  if (!clicked->value()) return;
  for (int other = 0; other < int(SendtoButton.size()); ++other)
    if (other != index) SendtoButton[std::size_t(other)]->setValue(false);
  if (program) program->ProgramTo = index;
}

void ProgramsPage::ChooseProgramButton_Action() {
  const int index = selectedIndex();
  if (!selectedProgram()) return;
  const std::shared_ptr<FormatSegment> program = Module1::FormatSet[std::size_t(index)];
  const QString path =
      ProgramCopyLocation(PathComponent(program->name, u':') + QStringLiteral(".kvprg"), false);
  // The dialog's event loop may have changed the selection: the file goes to the program
  // the command was given for, and only while it is still the one selected.
  if (!path.isEmpty() && selectedProgram() == program.get()) {
    QSaveFile file(path);
    // The program files' line end is CR.
    if (!file.open(QIODevice::WriteOnly) || file.write("Duration:0\r") != 11 || !file.commit()) {
      Logging::LogIt(QStringLiteral("Unable to create the program file ") + path + u' ' + u'(' +
                     file.errorString() + u')');
    } else {
      Module1::GetPlayLists(false);
      program->ProgramFileCopy = path;
    }
  }
  if (FormatSegment* shown = selectedProgram())
    ShowProgramButton->setText(
        Module1::CleanforLabel(ProgramFileDisplayName(shown->ProgramFileCopy)));
}

void ProgramsPage::ShowProgramButton_Action() {
  const FormatSegment* program = selectedProgram();
  if (program && !program->ProgramFileCopy.isEmpty())
    Module1::RevealinFinder(program->ProgramFileCopy);
}

void ProgramsPage::RemoveProgramButton_Action() {
  ShowProgramButton->setText(QStringLiteral("None"));
  // The file stays on disk.
  if (FormatSegment* program = selectedProgram()) program->ProgramFileCopy.clear();
}
