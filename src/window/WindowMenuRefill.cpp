// The menu refill's view: what it reads of the pages and the rows it hands each page.
#include <QScopedValueRollback>

#include "silence/ui/SilenceSensorPage.h"
#include "tasks/ui/TasksPage.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "ui/controls/MenuFill.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/script/ScriptTab.h"
#include "voicework/Voicework.h"
#include "voicework/ui/IntrosOutrosPage.h"
#include "window/ProgramList.h"

QString ProgramList::CommandText() const {
  return programsPage_->script->CommandMenu->currentText();
}

int ProgramList::SelectedProgramCount() const {
  return programsPage_->ProgramListBox->selectedCount();
}

QStringList ProgramList::VoiceMenuRows() const { return ui::menuTexts(programsPage_->DJVoiceMenu); }

void ProgramList::ShowMenuRows(const Module1::MenuRefill& refill) {
  // The script line's handlers store nothing while the rows change; both flags are back as
  // they were however the fill ends.
  ScriptTab* tab = programsPage_->script;
  const QScopedValueRollback<bool> changing(tab->ScriptListBoxItemChanging, true);
  if (refill.playlist && refill.fallback)
    tab->FillParameterMenus(*refill.playlist, *refill.fallback);
  if (refill.voiceworkPlaylists) {
    const QScopedValueRollback<bool> importing(Voicework::dontRefreshPlaylistMenu, true);
    introsOutrosPage_->FillPlaylistMenu(*refill.voiceworkPlaylists);
  }
  if (refill.trackPrepPlaylists) trackPrepPage_->FillPlaylistMenu(*refill.trackPrepPlaylists);
  tab->FillAppleScriptMenu(refill.scripts);
  programsPage_->FillScriptMenus(refill.scripts);
  tasksPage_->FillScriptMenus(refill.scripts);
  silencePage_->FillScriptMenus(refill.scripts);
  if (refill.stream) tab->FillStreamMenu(*refill.stream);
}
