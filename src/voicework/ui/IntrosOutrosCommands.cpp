// The Intros & Outros page's commands: the folder menus, Show folder, the playlist menu,
// the Add buttons, Edit, Show in Finder and Set.
#include <QFileInfo>
#include <QLabel>

#include "settings/PreferenceValues.h"
#include "store/SystemServices.h"
#include "voicework/ListRows.h"
#include "voicework/VoiceFiles.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkImport.h"
#include "voicework/ui/IntrosOutrosPage.h"

void IntrosOutrosPage::VoiceworkDJVoiceMenu_Change() { folderMenuChanged(); }

void IntrosOutrosPage::VoiceworkIntroOutroMenu_Change() { folderMenuChanged(); }

void IntrosOutrosPage::VoiceworkInnerFolderMenu_Change() { folderMenuChanged(); }

void IntrosOutrosPage::folderMenuChanged() {
  // The inner-folder menu's own refill changes nothing more.
  if (!Voicework::menusUpdating) Voicework::DetermineVoiceworkFolder();
}

void IntrosOutrosPage::VoiceworkOpenButton_Action() {
  if (!Voicework::VoiceworkFolder.isEmpty()) Module1::RevealinFinder(Voicework::VoiceworkFolder);
}

void IntrosOutrosPage::VoiceworkPlaylistMenu_Change() {
  const QString text = VoiceworkPlaylistMenu->currentText();
  if (text.isEmpty() || Voicework::dontRefreshPlaylistMenu) return;
  Voicework::PlaylistChosen({text, VoiceworkPlaylistMenu->currentData().toString()});
}

void IntrosOutrosPage::AddAIFButton_Action(int column) {
  const int row = VoiceworkList->listIndex();
  if (row < 0 || row >= Voicework::Rows().count()) return;
  // The name is taken from the folder as it is now, so a second press before the next
  // scan makes the next free name.
  Voicework::AddVoiceFile(column, Voicework::Rows().row(row).cell(column));
}

QString IntrosOutrosPage::chosenVoiceFile() const {
  const int index = VoiceFilesMenu->currentIndex();
  if (index < 0) return {};
  const QString path = VoiceFilesMenu->itemData(index).toString();
  return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void IntrosOutrosPage::VoiceFileEditButton_Action() {
  const QString path = chosenVoiceFile();
  if (path.isEmpty()) return;
  // "…" (one character) stands for no editor chosen yet.
  if (Module1::AudioEditor1.size() < 2 && !Module1::SelectAudioEditor(1)) return;
  Module1::OpenAudioFileWithApp(Module1::AudioEditor1, path);
}

void IntrosOutrosPage::VoiceFileRevealButton_Action() {
  const QString path = chosenVoiceFile();
  if (!path.isEmpty()) Module1::RevealinFinder(path);
}

void IntrosOutrosPage::VoiceworkSetRampButton_Action() {
  // The ramp point is where the player stands now.
  if (!Voicework::SetRampAtPlayer().isEmpty())
    VoiceworkTPlayerRampLabel->setText(QStringLiteral("0.0"));
}
