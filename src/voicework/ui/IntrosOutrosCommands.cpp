// The Intros & Outros page's commands: Show folder, the playlist menu,
// Show in Finder and Set.
#include <QFileInfo>
#include <QLabel>

#include "store/SystemServices.h"
#include "voicework/ListRows.h"
#include "voicework/VoiceFileCommands.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkImport.h"
#include "voicework/ui/IntrosOutrosPage.h"

namespace {

constexpr int kRampColumn = 0;
constexpr int kURLColumn = 8;

}  // namespace

void IntrosOutrosPage::VoiceworkOpenButton_Action() {
  if (!Voicework::VoiceworkFolder.isEmpty()) Module1::RevealinFinder(Voicework::VoiceworkFolder);
}

void IntrosOutrosPage::VoiceworkPlaylistMenu_Change() {
  const QString text = VoiceworkPlaylistMenu->currentText();
  if (text.isEmpty() || Voicework::dontRefreshPlaylistMenu) return;
  Voicework::PlaylistChosen({text, VoiceworkPlaylistMenu->currentData().toString()});
}

QString IntrosOutrosPage::chosenVoiceFile() const {
  const int index = VoiceFilesMenu->currentIndex();
  if (index < 0) return {};
  const QString path = VoiceFilesMenu->itemData(index).toString();
  return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void IntrosOutrosPage::VoiceFileRevealButton_Action() {
  const QString path = chosenVoiceFile();
  if (!path.isEmpty()) Module1::RevealinFinder(path);
}

void IntrosOutrosPage::VoiceworkSetRampButton_Action() {
  const int row = VoiceworkList->listIndex();
  Voicework::ListRows& rows = Voicework::Rows();
  if (row < 0 || row >= rows.count()) return;
  const std::optional<QString> rampText =
      Voicework::SetRampFromPlayer(rows.row(row).cells[kURLColumn]);
  if (!rampText) return;
  rows.row(row).cells[kRampColumn] = *rampText;
  ListCellsChanged(row, row);
  VoiceworkTPlayerRampLabel->setText(QStringLiteral("0.0"));
}
