// New and duplicate program: the "+" button under the program list.
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTabWidget>

#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramCopy.h"
#include "store/ProgramSet.h"
#include "ui/programs/ProgramRows.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/script/ListBoxScript.h"

void ProgramsPage::NewProgramButton_Action() {
  // A new row shifts the indexes of the programs after it, the one being built among them.
  if (Module1::Scheduling) {
    Logging::LogIt(QStringLiteral("No program added: a build is running"));
    return;
  }
  if (ProgramListBox->selectedCount() > 1) return;
  auto& set = Module1::FormatSet;
  const int s = selectedIndex();
  int t = -1;
  if (s < 0) {
    const int n = static_cast<int>(set.size());
    set.push_back(ProgramCopy::NewProgram(n));
    QSignalBlocker quiet(ProgramListBox->selectionModel());
    ProgramListBox->addRow({ProgramCopy::kNewProgramName, ProgramCopy::kNewProgramLength,
                            ProgramCopy::kNewProgramTimes});
    t = n;
  } else {
    if (s >= static_cast<int>(set.size()) || !set[static_cast<size_t>(s)]) return;
    const std::shared_ptr<FormatSegment> source = set[static_cast<size_t>(s)];
    auto copy = std::make_shared<FormatSegment>();
    set.insert(set.begin() + s + 1, copy);
    ProgramCopy::CopyTimes(*source, *copy);
    {
      QSignalBlocker quiet(ProgramListBox->selectionModel());
      ProgramListBox->insertRow(s + 1, {ProgramListBox->cell(s, 0), ProgramListBox->cell(s, 1),
                                        ProgramListBox->cell(s, 2)});
    }
    ProgramCopy::CopySettings(*source, *copy);
    setNameItalic(s + 1, ProgramRows::ItalicName(copy->Display, copy->enabled));
    ProgramCopy::CopyPlaylistAndNotes(*source, *copy);
    t = s + 1;
  }

  // The selection loads the new program into the editor.
  ProgramListBox->setListIndex(t);
  if (TabPanel1->currentIndex() == 0) {
    ProgramNameField->setFocus(Qt::OtherFocusReason);
    ProgramNameField->setSelection(0, static_cast<int>(ProgramNameField->text().size()));
  } else if (script) {
    script->FocusScriptList();
  }
  // A rotation synced by myIndex must reach this program, not the one now after it.
  Module1::RenumberMyIndex();
}
