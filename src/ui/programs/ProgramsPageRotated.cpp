// The rotated playlist and its playback in the music application.
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>

#include "clock/BuildStarter.h"
#include "log/Logging.h"
#include "platform/MusicApp.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "ui/programs/ProgramsPage.h"

namespace {

// The rotated-playlist field's own keys: a typed ":" is swallowed (pasted text is not
// filtered), and taking the focus selects the whole text.
class RotatedFieldKeys : public QObject {
 public:
  explicit RotatedFieldKeys(QLineEdit* field) : QObject(field), field_(field) {
    field->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != field_) return false;
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String(":"))
      return true;
    // After the focus event, so the click that gave the focus does not deselect it again.
    if (event->type() == QEvent::FocusIn)
      QTimer::singleShot(0, field_, [field = field_] { field->selectAll(); });
    return false;
  }

 private:
  QLineEdit* field_;
};

// A TAB, CR or LF would split the program file's line "text TAB True/False".
QString withoutLineBreaks(QString text) {
  for (QChar& c : text)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  return text;
}

}  // namespace

void ProgramsPage::connectRotatedHandlers() {
  new RotatedFieldKeys(PlayiTunesPlaylistField);
  connect(PlayiTunesPlaylistField, &QLineEdit::textEdited, this,
          [this] { PlayiTunesPlaylistField_TextChange(); });
  connect(GlobalRotatedCheckbox, &QAbstractButton::clicked, this,
          [this] { GlobalRotatedCheckbox_Action(); });
  connect(PlayRotatediniTunesCheckbox, &QAbstractButton::clicked, this,
          [this] { PlayRotatediniTunesCheckbox_Action(); });
  connect(PlayiTunesPlaylistTestButton, &QAbstractButton::clicked, this,
          [this] { PlayiTunesPlaylistTestButton_Action(); });
  // The captions name the music application in use.
  if (Module1::UseMusicAPI) {
    QString box = PlayRotatediniTunesCheckbox->text();
    const qsizetype at = box.indexOf(QLatin1String("iTunes"));
    if (at >= 0)
      PlayRotatediniTunesCheckbox->setText(box.replace(at, 6, QStringLiteral("Music app")));
    QString button = PlayiTunesPlaylistTestButton->text();
    const qsizetype inButton = button.indexOf(QLatin1String("iTunes"));
    if (inButton >= 0)
      PlayiTunesPlaylistTestButton->setText(button.replace(inButton, 6, QStringLiteral("Music")));
  }
}

void ProgramsPage::PlayiTunesPlaylistField_TextChange() {
  if (host().dayClick() || ProgramListBox->selectedCount() != 1) return;
  FormatSegment* program = selectedProgram();
  if (!program) return;
  const QString text = PlayiTunesPlaylistField->text();
  const QString stored = withoutLineBreaks(text);
  if (stored != text) {
    const int cursor = PlayiTunesPlaylistField->cursorPosition();
    QSignalBlocker blocker(PlayiTunesPlaylistField);
    PlayiTunesPlaylistField->setText(stored);
    PlayiTunesPlaylistField->setCursorPosition(cursor);
  }
  program->PlayiTunesPlaylist = stored;
}

void ProgramsPage::GlobalRotatedCheckbox_Action() {
  if (host().dayClick() || ProgramListBox->selectedCount() != 1) return;
  if (FormatSegment* program = selectedProgram())
    program->GlobalRotated = GlobalRotatedCheckbox->isChecked();
}

void ProgramsPage::PlayRotatediniTunesCheckbox_Action() {
  if (host().dayClick() || ProgramListBox->selectedCount() != 1) return;
  if (FormatSegment* program = selectedProgram())
    program->PlayRotatediniTunes = PlayRotatediniTunesCheckbox->isChecked();
}

void ProgramsPage::PlayiTunesPlaylistTestButton_Action() {
  if (ProgramListBox->selectedCount() != 1) return;
  FormatSegment* program = selectedProgram();
  if (!program) return;
  // The start sets programnumber and the program's slot and manual flag, which a running
  // build reads for its own header and end records; a start still under way would be
  // replaced half-way.
  QString refusal;
  if (Module1::CancelButtonVisible())
    refusal = QStringLiteral("a build is running");
  else if (platform::MusicApp::instance().startInProgress())
    refusal = QStringLiteral("a playlist start is still under way");
  if (!refusal.isEmpty()) {
    Logging::LogIt(QStringLiteral("Test Play of \"") + program->name +
                   QStringLiteral("\" not started: ") + refusal);
    return;
  }
  Module1::programnumber = selectedIndex();
  program->currentStarttime = StartSlotOfRow(*program, TimeListbox->listIndex());
  program->ManualBuild = true;
  program->StartiTunesPlaylist(true);
}

void ProgramsPage::ShowRotatedPlaylist(const QString& text) {
  // The same text again leaves the cursor and selection of someone typing alone.
  if (PlayiTunesPlaylistField->text() == text) return;
  QSignalBlocker blocker(PlayiTunesPlaylistField);
  PlayiTunesPlaylistField->setText(text);
}
