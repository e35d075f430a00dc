// The playlist audit and the preference-set and DJ-voice menus.
#include <QSignalBlocker>

#include "library/MenuLists.h"
#include "store/DJFolderLists.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/PlaylistAudit.h"
#include "store/ScopedFlag.h"
#include "ui/controls/MenuRefill.h"
#include "ui/programs/ProgramsPage.h"

namespace {

// A tag set only when it changes, so an unchanged row is not repainted.
void setTag(ui::Listbox* list, int row, int column, const QString& tag) {
  if (list->cellTag(row, column).toString() == tag) return;
  list->setCellTag(row, column, tag.isEmpty() ? QVariant() : QVariant(tag));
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
  script->ShowPlaylistOrphans(lines);
}

void ProgramsPage::ResetPrefSetMenu() {
  // The menus' own selection changes write nothing into the program shown.
  ScopedFlag day(host().dayClick());

  // A preference-set folder that is no folder leaves its menu as it is.
  if (const std::optional<QStringList> sets = DJFolderLists::PreferenceSets()) {
    const QSignalBlocker blocker(PreferenceSetMenu);
    if (ui::refillMenu(PreferenceSetMenu, {QString(), QStringLiteral("Default")}, *sets) < 0 &&
        PreferenceSetMenu->isEnabled())
      PreferenceSetMenu->setCurrentIndex(0);
  }

  const QStringList voices = DJFolderLists::Voices();
  {
    const QSignalBlocker blocker(DJVoiceMenu);
    if (ui::refillMenu(DJVoiceMenu, {QStringLiteral("Default")}, voices) < 0 &&
        DJVoiceMenu->isEnabled())
      DJVoiceMenu->setCurrentIndex(0);
  }

  host().ShowVoices(voices);
}

void ProgramsPage::SetSilenceProfileNames(const QStringList& names) {
  ui::PopupMenu* menu = SilenceSensorProfileMenu;
  const QSignalBlocker blocker(menu);
  const QString remembered = menu->currentIndex() < 0 ? QString() : menu->currentText();
  menu->clear();
  menu->addItem(QString());
  menu->addItem(QStringLiteral("\u2022Off\u2022"));
  int selected = -1;
  for (const QString& name : names) {
    // Names go in as they are: an "&" or a "-" of a profile's name is no caption mark.
    menu->addItem(name);
    if (name.compare(remembered, Qt::CaseInsensitive) == 0) selected = menu->count() - 1;
  }
  menu->setCurrentIndex(selected);
}
