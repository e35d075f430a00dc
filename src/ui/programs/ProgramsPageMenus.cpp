// The playlist audit and the preference-set and DJ-voice menus.
#include <QSignalBlocker>

#include "library/MenuLists.h"
#include "store/DJFolderLists.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/PlaylistAudit.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/programs/ScopedFlag.h"
#include "voicework/ui/IntrosOutrosPage.h"

namespace {

const QString kOrphan = QStringLiteral("orphan");

// A tag set only when it changes, so an unchanged row is not repainted.
void setTag(ui::Listbox* list, int row, int column, const QString& tag) {
  if (list->cellTag(row, column).toString() == tag) return;
  list->setCellTag(row, column, tag.isEmpty() ? QVariant() : QVariant(tag));
}

// Refills a menu with the fixed rows and the names, as they are (an "&" or a "-" is no
// caption mark), then shows again the last row equal to the text shown before (case
// ignored); none when no row is equal. The row chosen, -1 for none.
int refill(QComboBox* menu, const QStringList& fixedRows, const QStringList& names) {
  const QString kept = menu->currentText();
  menu->clear();
  menu->addItems(fixedRows);
  menu->addItems(names);
  int row = -1;
  for (int k = menu->count() - 1; k >= 0; --k) {
    if (menu->itemText(k).compare(kept, Qt::CaseInsensitive) == 0) {
      row = k;
      break;
    }
  }
  menu->setCurrentIndex(row);
  return row;
}

}  // namespace

void ProgramsPage::AuditPlaylists() {
  if (Module1::ExistingPlaylists.isEmpty()) return;
  const store::PlaylistAudit audit(Module1::ExistingPlaylists);
  const std::optional<std::vector<QString>> marks = audit.programMarks(Module1::FormatSet);
  if (!marks) return;

  // Rows and programs are kept in step; a row that is missing ends the run there.
  const int rows = qMin(static_cast<int>(marks->size()), ProgramListBox->listCount());
  for (int k = 0; k < rows; ++k) setTag(ProgramListBox, k, 0, (*marks)[static_cast<size_t>(k)]);

  if (ProgramListBox->selectedCount() != 1) return;
  const int b = selectedIndex();
  const FormatSegment* program = selectedProgram();
  if (!program || b >= rows) return;
  const std::vector<store::PlaylistAuditLine> lines =
      store::PlaylistAudit::lineMarks(program->Script, (*marks)[static_cast<size_t>(b)]);
  ui::Listbox* scriptList = script->ScriptListBox;
  const int scriptRows = qMin(scriptList->listCount(), static_cast<int>(lines.size()));
  for (int j = 0; j < scriptRows; ++j) {
    const store::PlaylistAuditLine& line = lines[static_cast<size_t>(j)];
    // Lines whose command names no playlist keep their marks.
    if (!line.audited) continue;
    setTag(scriptList, j, 5, line.playlistOrphan ? kOrphan : QString());
    setTag(scriptList, j, 6, line.fallbackOrphan ? kOrphan : QString());
  }
}

void ProgramsPage::ResetPrefSetMenu() {
  // The menus' own selection changes write nothing into the program shown.
  ScopedFlag day(host().dayClick());

  // A preference-set folder that is no folder leaves its menu as it is.
  if (const std::optional<QStringList> sets = DJFolderLists::PreferenceSets()) {
    const QSignalBlocker blocker(PreferenceSetMenu);
    if (refill(PreferenceSetMenu, {QString(), QStringLiteral("Default")}, *sets) < 0 &&
        PreferenceSetMenu->isEnabled())
      PreferenceSetMenu->setCurrentIndex(0);
  }

  const QStringList voices = DJFolderLists::Voices();
  {
    const QSignalBlocker blocker(DJVoiceMenu);
    if (refill(DJVoiceMenu, {QStringLiteral("Default")}, voices) < 0 && DJVoiceMenu->isEnabled())
      DJVoiceMenu->setCurrentIndex(0);
  }

  IntrosOutrosPage* voicework = host().introsOutrosPage();
  if (!voicework || !voicework->VoiceworkDJVoiceMenu) return;
  {
    const QSignalBlocker blocker(voicework->VoiceworkDJVoiceMenu);
    if (refill(voicework->VoiceworkDJVoiceMenu, {QStringLiteral("Default")}, voices) < 0)
      voicework->VoiceworkDJVoiceMenu->setCurrentIndex(0);
  }
  // The page works out its voice folder again from the row chosen.
  voicework->VoiceworkDJVoiceMenu_Change();
}
