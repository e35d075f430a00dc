// The program's properties: name, length, separations, menus, switches, notes.
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextDocument>
#include <QTimer>
#include <QValidator>

#include "clock/ClockState.h"
#include "clock/Housekeeping.h"
#include "clock/SlotWalk.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "ui/controls/NotesText.h"
#include "ui/programs/EditorFlags.h"
#include "ui/programs/ProgramRows.h"
#include "ui/programs/ProgramsPage.h"

namespace {

// The name becomes the file name "NNNN - name", which the store cuts to 255 bytes.
constexpr qsizetype kNameBytes = 248;

// A name as the record keeps it: ":" is the file name's form of "/". A TAB or a line
// break would split the program file's lines, and the file name drops every control
// character, so each becomes a blank and the name reads back as it was stored.
QString storableName(QString text) {
  text.replace(u':', u'/');
  for (QChar& c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u' ';
  return text;
}

// Refuses an edit that would make the name longer than its file name can hold.
class NameBytesValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    return input.toUtf8().size() > kNameBytes ? Invalid : Acceptable;
  }
};

// The name field's key and focus behaviour: a typed ":" is swallowed, and the whole text
// is selected when the field gets the focus (after the click that gave it, which would
// otherwise place the cursor).
class NameFieldFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress)
      return static_cast<QKeyEvent*>(event)->text() == QStringLiteral(":");
    if (event->type() == QEvent::FocusIn) {
      if (auto* field = qobject_cast<QLineEdit*>(watched))
        QTimer::singleShot(0, field, [field] { field->selectAll(); });
    }
    return false;
  }
};

// One of the three separation sliders: the store, then its number label in every case.
void separationChanged(ProgramsPage& page, const QSlider* slider, QLabel* label,
                       int FormatSegment::*field) {
  if (!page.host().dayClick() && page.ProgramListBox->selectedCount() == 1) {
    if (FormatSegment* program = page.selectedProgram()) program->*field = slider->value();
  }
  label->setText(QString::number(slider->value()));
}

}  // namespace

void ProgramsPage::connectPropertyHandlers() {
  ProgramNameField->setValidator(new NameBytesValidator(ProgramNameField));
  ProgramNameField->installEventFilter(new NameFieldFilter(ProgramNameField));
  connect(ProgramNameField, &QLineEdit::textEdited, this,
          [this] { ProgramNameField_TextChange(); });
  connect(ProgramLengthMenu, &QComboBox::activated, this, [this] { ProgramLengthMenu_Change(); });
  connect(DJVoiceMenu, &QComboBox::activated, this, [this] { DJVoiceMenu_Change(); });
  connect(PreferenceSetMenu, &QComboBox::activated, this, [this] { PreferenceSetMenu_Change(); });
  connect(SilenceSensorProfileMenu, &QComboBox::activated, this,
          [this] { SilenceSensorProfileMenu_Change(); });
  // Tracking is on, so a drag reports every value it passes.
  connect(ArtistSepSlider, &QSlider::valueChanged, this,
          [this] { ArtistSepSlider_ValueChanged(); });
  connect(AlbumSepSlider, &QSlider::valueChanged, this, [this] { AlbumSepSlider_ValueChanged(); });
  connect(TitleSepSlider, &QSlider::valueChanged, this, [this] { TitleSepSlider_ValueChanged(); });
  connect(Displaybox, &QCheckBox::clicked, this, [this] { Displaybox_Action(); });
  connect(ProgramEnabledBox, &QCheckBox::clicked, this, [this] { ProgramEnabledBox_Action(); });
  connect(NotesArea, &QPlainTextEdit::textChanged, this, [this] { NotesArea_TextChange(); });
}

void ProgramsPage::ProgramNameField_TextChange() {
  if (host().dayClick() || ProgramListBox->selectedCount() != 1) return;
  FormatSegment* program = selectedProgram();
  if (!program) return;
  const QString text = ProgramNameField->text();
  const QString name = storableName(text);
  if (name != text) {
    const int cursor = ProgramNameField->cursorPosition();
    const QSignalBlocker blocker(ProgramNameField);
    ProgramNameField->setText(name);
    ProgramNameField->setCursorPosition(cursor);
  }
  ProgramListBox->setCell(selectedIndex(), 0, name);
  program->name = name;
  ResetCheckButtonProgramsMenu();
}

void ProgramsPage::ProgramLengthMenu_Change() {
  if (Module1::SettingUpProgramSegmentInterface || selectedIndex() < 0) return;
  const int row = ProgramLengthMenu->listIndex();
  FormatSegment* program = selectedProgram();
  if (row < 0 || !program) return;
  ProgramListBox->setCell(selectedIndex(), 1, ProgramLengthMenu->rowText(row));
  program->Lengthmins = (row + 1) * 30;
  Module1::RequestWeekRefresh();
}

void ProgramsPage::DJVoiceMenu_Change() {
  if (host().dayClick() || ProgramListBox->selectedCount() != 1) return;
  FormatSegment* program = selectedProgram();
  const int row = DJVoiceMenu->listIndex();
  if (!program || row < 0) return;
  const QString text = DJVoiceMenu->rowText(row);
  program->DJVoiceFolder =
      text.compare(QStringLiteral("Default"), Qt::CaseInsensitive) == 0 ? QString() : text;
}

void ProgramsPage::PreferenceSetMenu_Change() {
  if (host().dayClick() || ProgramListBox->selectedCount() != 1) return;
  FormatSegment* program = selectedProgram();
  const int row = PreferenceSetMenu->listIndex();
  if (!program || row < 0) return;
  // The empty row and "Default" are different values.
  program->preferenceset = PreferenceSetMenu->rowText(row);
}

void ProgramsPage::ArtistSepSlider_ValueChanged() {
  separationChanged(*this, ArtistSepSlider, ArtistSepField, &FormatSegment::artistsepmin);
}

void ProgramsPage::AlbumSepSlider_ValueChanged() {
  separationChanged(*this, AlbumSepSlider, AlbumSepField, &FormatSegment::AlbumSepMin);
}

void ProgramsPage::TitleSepSlider_ValueChanged() {
  separationChanged(*this, TitleSepSlider, TitleSepField, &FormatSegment::TitleSepMin);
}

void ProgramsPage::Displaybox_Action() {
  if (Module1::SettingUpProgramSegmentInterface || selectedIndex() < 0) return;
  FormatSegment* program = selectedProgram();
  if (!program) return;
  program->Display = Displaybox->isChecked();
  setNameItalic(selectedIndex(),
                ProgramRows::ItalicName(Displaybox->isChecked(), ProgramEnabledBox->isChecked()));
  Module1::RequestWeekRefresh();
}

void ProgramsPage::ProgramEnabledBox_Action() {
  if (Module1::SettingUpProgramSegmentInterface || selectedIndex() < 0) return;
  FormatSegment* program = selectedProgram();
  if (!program) return;
  const bool on = ProgramEnabledBox->isChecked();
  Displaybox->setEnabled(on);
  // Display follows Enabled; its handler stores the new value and sets the italic.
  if (Displaybox->isChecked() != on) {
    {
      const QSignalBlocker blocker(Displaybox);
      Displaybox->setChecked(on);
    }
    Displaybox_Action();
  }
  program->enabled = on;
  // Only the name cell is rewritten, with its own text: the length and start-time cells
  // stay as they are until their own edits rewrite them. The row is repainted, since a
  // disabled program's name is grey, and the name's italic follows the new state.
  const int row = selectedIndex();
  ProgramListBox->setCell(row, 0, ProgramListBox->cell(row, 0));
  setNameItalic(row, ProgramRows::ItalicName(Displaybox->isChecked(), on));
  for (int column = 0; column < ProgramListBox->columnCount(); ++column)
    ProgramListBox->update(ProgramListBox->model()->index(row, column));
  Module1::RequestWeekRefresh();
}

void ProgramsPage::SilenceSensorProfileMenu_Change() {
  if (host().dayClick() || ProgramListBox->selectedCount() != 1) return;
  FormatSegment* program = selectedProgram();
  const int row = SilenceSensorProfileMenu->listIndex();
  if (!program || row < 0) return;
  program->SilSenProf = SilenceSensorProfileMenu->rowText(row);
  // The program on air found again, so a change for it switches the sensor at once.
  const double now = platform::LocalSeconds::from(Logging::Now());
  Module1::CheckForCurrentProgram(now);
  ApplyOnAirMark();
  ShowCurrentTimeRows(Module1::CurrentFormatSet, Module1::CheckforCurrentTimeList(now));
}

void ProgramsPage::NotesArea_TextChange() {
  if (ProgramListBox->selectedCount() != 1) return;
  if (FormatSegment* program = selectedProgram())
    program->Notes = ui::NotesToRecord(NotesArea->document()->toRawText());
}
