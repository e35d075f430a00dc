// Restoring all programs or the selected one from the last backup.
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "clock/ClockState.h"
#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "store/ProgramRestore.h"
#include "store/ProgramSet.h"
#include "store/Stores.h"
#include "store/SystemServices.h"
#include "ui/programs/ProgramsPage.h"

using ProgramRestore::Outcome;

namespace {

const QString kProgramStore = QStringLiteral("programs");

// A sheet of the window with the backup's time; true only for "Restore from Backup".
bool confirmRestore(QWidget* window, const QString& question, const QDateTime& time) {
  QMessageBox box(QMessageBox::Warning, Module1::KVDisplayName, question, QMessageBox::NoButton,
                  window);
  box.setObjectName(QStringLiteral("RestoreConfirmation"));
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(QStringLiteral("Last backup: ") + ProgramRestore::BackupTimeText(time));
  QPushButton* restore =
      box.addButton(QStringLiteral("Restore from Backup"), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(restore);
  box.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  box.exec();
  return box.clickedButton() == restore;
}

void alertOutcome(Outcome outcome) {
  const QString text = ProgramRestore::AlertText(outcome);
  if (!text.isEmpty()) Module1::Alert(text, QString(), 0);
}

}  // namespace

void ProgramsPage::FileRestoreAllProgramsfromBackup() {
  const QString what = QStringLiteral("restoring all programs");
  if (RefusedDuringBuild(what)) return;
  QDateTime time;
  if (const Outcome check = ProgramRestore::CheckAll(&time); check != Outcome::Ready) {
    alertOutcome(check);
    return;
  }
  if (!confirmRestore(
          host().hostWindow(),
          QStringLiteral("Do you really want to restore all programs from the last backup?"), time))
    return;
  if (RefusedDuringBuild(what)) return;
  ProgramListBox->setListIndex(-1);

  // The store is swapped whole or not at all; on failure set and rows stay.
  // After the confirmation whatever keeps the restore from happening is a failure.
  if (ProgramRestore::RestoreAll() != Outcome::Restored) {
    alertOutcome(Outcome::Failed);
    return;
  }
  {
    const QSignalBlocker blocker(ProgramListBox->selectionModel());
    ProgramListBox->deleteAllRows();
    Module1::FormatSet.clear();
    // Through the store list where there is one, so a store that could not be read at
    // start-up is saved again once its restored files were read.
    if (store::StoreRegistered(kProgramStore))
      store::ReadStores({kProgramStore});
    else
      Module1::ReadFormatSegmentSettings();
    Module1::RenumberMyIndex();
    AssembleProgramList();
  }
  // The restored set holds other records: no index of the old one stands for the program
  // on air, and the list shows no mark until the clock finds that program again.
  Module1::CurrentFormatSet = -1;
  ApplyOnAirMark();
  // The load that emptied the editor ran before the rows came back.
  ResetCheckButtonProgramsMenu();
}

void ProgramsPage::FileRestoreSelectedProgramfromBackup() {
  const int r = selectedIndex();
  if (r < 0 || r >= static_cast<int>(Module1::FormatSet.size())) return;
  const QString what = QStringLiteral("restoring the selected program");
  if (RefusedDuringBuild(what)) return;
  const std::shared_ptr<FormatSegment> program = Module1::FormatSet[static_cast<size_t>(r)];
  if (!program) return;
  const QString name = program->name;
  QDateTime time;
  if (const Outcome check = ProgramRestore::CheckSelected(r, name, &time);
      check != Outcome::Ready) {
    alertOutcome(check);
    return;
  }
  if (!confirmRestore(
          host().hostWindow(),
          QStringLiteral(
              "Do you really want to restore the selected program from the last backup?"),
          time))
    return;
  if (RefusedDuringBuild(what)) return;
  if (r >= static_cast<int>(Module1::FormatSet.size()) ||
      Module1::FormatSet[static_cast<size_t>(r)] != program) {
    Logging::LogIt(
        QStringLiteral("The program \"") + name +
        QStringLiteral("\" moved while its restore was confirmed: nothing is restored."));
    return;
  }
  ProgramListBox->setListIndex(-1);

  QString file;
  if (ProgramRestore::RestoreSelected(r, name, &file) != Outcome::Restored) {
    alertOutcome(Outcome::Failed);
    return;
  }
  // A backup file that is no program file leaves the program as it is in memory; the
  // next save writes its file again.
  if (Module1::ReadSegmentFile(r, file) != Module1::SegmentRead::Read)
    Logging::LogIt(QStringLiteral("The backup of \"") + name +
                   QStringLiteral("\" is no program file: the program is kept as it is."));
  Module1::RenumberMyIndex();
  AssembleAProgram(r, false);
  ProgramListBox->setListIndex(r);
}
